// The library's table after a real read, checked against what the library holds: the
// Content cell and the Samples column count the same samples. Pictures go to
// build/screenshots.

#include "Support/TestSupport.h"
#include "Support/WindowPump.h"
#include "Tests/UI/ViewShots.h"

#include "Core/Database/LibraryStore.h"
#include "Core/Database/SarnikDatabase.h"
#include "UI/Views/Library/LibraryView.h"
#include "Window/MainContent.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace sarnik
{
namespace
{
/** Folders read into a library of its own through the main content, as a user adds them. */
class ReadFolder
{
public:
    ReadFolder()
    {
        previous = platform::setMessageDispatcher (dispatcher);
        EXPECT_EQ (store.open(), "");
        content = std::make_unique<MainContent> (store, shell, false);
        content->setSize (1400, 800);
    }

    ~ReadFolder()
    {
        content.reset();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    bool read()
    {
        content->addImportFolders ({music.folder});
        const auto poll = [this] { content->libraryTab().pollFolderScan(); };
        return test::pumpUntil (*dispatcher, poll, [this] { return ! content->logic().readingActive(); }, 60000);
    }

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

    test::TempFolder data, music;
    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    LibraryStore store {data.folder};
    RecordingPlatformShell shell {data.folder};
    std::unique_ptr<MainContent> content;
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
} // namespace sarnik
