// The library's table and the import window after a real read, checked against what the
// library holds and the files on disk: the Content cell and the Samples column count the same
// samples, and names with line breaks, separators and overrides stay on their line in the
// Copy list and are drawn as blanks. Pictures go to build/screenshots.

#include "Tests/UI/ViewShots.h"
#include "Tests/Window/ContentRig.h"

#include "Core/Database/SarnikDatabase.h"
#include "Core/Platform/SafeFileName.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "UI/Views/Library/LibraryView.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace sarnik
{
namespace
{
/** Folders read into a library of its own through the main content, as a user adds them. */
class ReadFolder : public test::ContentRig
{
public:
    ReadFolder() { openContent (1400, 800); }

    bool read() { return readFolders ({music.folder}); }

    /** A count the library holds for the project at the path. */
    std::int64_t count (const char* sql, const juce::String& path)
    {
        SarnikDatabase::Statement query (store.reader(), sql);
        EXPECT_NE (query.stmt, nullptr) << store.reader().lastError();
        if (query.stmt == nullptr)
            return -1;
        sqlite3_bind_text (query.stmt, 1, path.toRawUTF8(), -1, SQLITE_TRANSIENT);
        return sqlite3_step (query.stmt) == SQLITE_ROW ? sqlite3_column_int64 (query.stmt, 0) : -1;
    }
};
} // namespace

TEST (MainContentLibraryViews, TheContentCellAndTheSamplesColumnCountTheSamplesTheLibraryHolds)
{
    // Real sets without their samples: every audio file they name is missing.
    const juce::StringArray sets {"live9-patch-2-0point.als", "example-120.als", "live8-patch-markers-auto.als"};
    ReadFolder r;
    for (const auto& name : sets)
    {
        const auto fixture = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton").getChildFile (name);
        if (! fixture.existsAsFile())
            GTEST_SKIP() << "fixtures not found";
        ASSERT_TRUE (fixture.copyFileTo (r.music.file (name)));
    }
    // Wide enough for every column, the Content one beside the Samples one in the picture.
    r.content->setSize (2200, 500);
    ASSERT_TRUE (r.read());
    auto& view = r.content->libraryView();
    view.showImportDialog (false);
    const auto& rows = view.projectTable().rows();
    ASSERT_EQ (rows.size(), (size_t) sets.size());

    int missingSeen = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.path.toStdString());
        const auto found = r.count ("SELECT count(*) FROM samples s JOIN projects p ON p.id = s.project_id WHERE p.path = ?1",
                                    row.path);
        const auto missing = r.count ("SELECT count(*) FROM missing_samples m JOIN projects p ON p.id = m.project_id "
                                      "WHERE p.path = ?1",
                                      row.path);
        const auto unresolved = r.count ("SELECT count(*) FROM missing_samples m JOIN projects p ON p.id = m.project_id "
                                         "WHERE p.path = ?1 AND m.expected_path NOT IN (SELECT path FROM samples "
                                         "WHERE project_id = p.id)",
                                         row.path);
        const auto total = found + unresolved;
        const auto tracks = r.count ("SELECT count(*) FROM tracks t JOIN projects p ON p.id = t.project_id WHERE p.path = ?1",
                                     row.path);
        // One count in every place the row shows it: the Content cell, its missing line and the column.
        EXPECT_EQ (row.sampleCountText, juce::String (total));
        EXPECT_EQ (row.contentText, juce::String (tracks) + (tracks == 1 ? " track, " : " tracks, ")
                                        + (total == 1 ? juce::String ("1 sample") : juce::String (total) + " samples"));
        if (missing > 0)
        {
            ++missingSeen;
            EXPECT_TRUE (row.hasMissingSamples);
            EXPECT_EQ (row.contentDetail, total == 1 ? juce::String ("1 of 1 sample missing")
                                                     : juce::String (missing) + " of " + juce::String (total)
                                                           + " samples missing");
        }
    }
    EXPECT_GT (missingSeen, 0) << "the sets name samples that are not there";
    snapshotSaved (view, "library-content-beside-samples");
}

TEST (MainContentLibraryViews, NamesWithLineBreaksAndOverridesStayOnTheirLineInTheImportWindow)
{
    // Files a user can have: a line feed, a line or paragraph separator, a C1 next-line and a
    // right-to-left override in their names. None is a project the readers take.
    const juce::StringArray names {juce::String ("line\nfeed.als"), juce::String::fromUTF8 ("line\xe2\x80\xa8separator.als"),
                                   juce::String::fromUTF8 ("para\xe2\x80\xa9graph.als"),
                                   juce::String::fromUTF8 ("next\xc2\x85line.als"),
                                   juce::String::fromUTF8 ("over\xe2\x80\xaeride.als")};
    ReadFolder r;
    for (const auto& name : names)
        ASSERT_TRUE (r.music.file (name).replaceWithText ("not a set"));
    ASSERT_TRUE (r.read());

    auto& dialog = r.content->libraryView().importDialog();
    ASSERT_TRUE (dialog.isVisible());
    auto& panel = dialog.panel();
    const auto shown = panel.visibleRows();
    int failed = 0;
    for (const auto& item : shown)
        failed += ! item.row.header && item.row.status == ImportLogRow::failed ? 1 : 0;
    ASSERT_EQ (failed, names.size()) << "each file is a row of its own";

    // What "Copy" puts on the clipboard: one line per row, the names as on disk with each control a blank.
    const auto copied = juce::StringArray::fromLines (panel.copyText());
    ASSERT_EQ (copied.size(), (int) shown.size());
    for (const auto& line : copied)
        for (const auto c : line)
            EXPECT_FALSE (isNameControl ((std::uint32_t) c)) << "U+" << juce::String::toHexString ((int) c) << " in " << line;
    for (const auto& name : names)
    {
        const auto blanked = importLineText (name);
        int holding = 0;
        for (const auto& line : copied)
            holding += line.contains (blanked) ? 1 : 0;
        EXPECT_EQ (holding, 1) << blanked << " not on a line of its own in\n" << copied.joinIntoString ("\n");
    }

    // The rows as drawn are the rows with blanks in their names: no box, no broken line.
    auto& list = panel.logList();
    ASSERT_GT (list.getWidth(), 0);
    ImportLogList blankedList;
    blankedList.setSize (list.getWidth(), list.getHeight());
    auto blankedRows = list.shownRows();
    for (auto& item : blankedRows)
    {
        item.row.name = importLineText (item.row.name);
        item.row.detail = importLineText (item.row.detail);
    }
    blankedList.setRows (blankedRows, ImportLogList::toTop);
    list.setRows (list.shownRows(), ImportLogList::toTop);
    const auto drawn = snapshotSaved (list, "import-copy-list-with-controls");
    const auto expected = blankedList.createComponentSnapshot (blankedList.getLocalBounds(), true, 1.0f);
    ASSERT_EQ (drawn.getBounds(), expected.getBounds());
    int differing = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0) << "the names are drawn otherwise than with blanks";
    dialog.setSize (900, 640);
    snapshotSaved (dialog, "import-window-controls-in-names");
}
} // namespace sarnik
