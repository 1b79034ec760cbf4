// The import views: the dialog's phases, texts and close request, the panel's
// time left, steps, tabs and copy text, the log list's rows, the tiles' order,
// the drop area's animation and the texts of the folder results.

#include "App/Shell/GermanInterface.h"
#include "UI/Views/Library/ImportDialog.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Drives the import views without a real import: tests build progress, log rows and folder results
// by hand, feed them to the dialog, panel, list, tiles or drop area, and read back texts, bounds
// and pixels. Views that depend on time take a function returning milliseconds, which the tests
// step through this struct instead of waiting. In the dialog a phase and a list of folder results
// together decide which buttons, headline and support offer appear; the panel turns progress into
// rows that a filter narrows, and the log list shows such rows.
struct Clock
{
    juce::uint32 now = 100000;
    // The returned function points at this object, so a Clock has to outlive the view that holds
    // it and must not move. The tests declare the clock before the view, which destroys it after
    // the view.
    ImportClock function()
    {
        return [this] { return now; };
    }
};

// Without withFile the row's file stays empty, as for a row that has nothing on disk to show.
ImportLogRow logRow (const char* name, int status, const char* detail = "", bool withFile = false)
{
    ImportLogRow row;
    row.name = name;
    row.status = status;
    row.detail = detail;
    if (withFile)
        row.file = juce::File ("/music").getChildFile (name);
    return row;
}
} // namespace

TEST (ImportDialog, ThePhaseDecidesButtonsAndTexts)
{
    Clock clock;
    ImportDialog dialog (clock.function());
    dialog.setSize (1100, 650);
    dialog.setSupportAddress ("help@sarnik.test");
    EXPECT_TRUE (dialog.chooseButton().isVisible());
    EXPECT_FALSE (dialog.stopButton().isVisible());
    EXPECT_FALSE (dialog.copyButton().isVisible());
    EXPECT_TRUE (dialog.dropArea().isVisible());
    EXPECT_TRUE (dialog.statusText().contains ("Subfolders are searched too."));

    dialog.setPhase (ImportDialog::reading);
    EXPECT_FALSE (dialog.chooseButton().isVisible());
    EXPECT_EQ (dialog.stopButton().getButtonText(), "Stop");
    // The same button serves both actions: its caption turns from Stop to Pause when pausing
    // becomes possible, and no phase change is needed.
    dialog.setCanPause (true);
    EXPECT_EQ (dialog.stopButton().getButtonText(), "Pause");
    EXPECT_TRUE (dialog.showDawsButton().isVisible());
    EXPECT_TRUE (dialog.readingLayout().tilesCollapsed);
    dialog.setCanPause (false);
    EXPECT_EQ (dialog.statusText(), "");

    // Asking before Escape shows that entering the reading phase raises no request by itself. The
    // later pair of calls shows that taking the request clears it, so a caller can poll without
    // handling one Escape twice.
    EXPECT_FALSE (dialog.takeCloseRequest());
    dialog.onClose = [] {};
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (dialog.takeCloseRequest()) << "Escape while reading is a close request";
    EXPECT_FALSE (dialog.takeCloseRequest()) << "taken once";

    ImportFolderResult failed;
    failed.path = "/music/a";
    failed.status = ImportFolderResult::failed;
    ImportFolderResult stopped;
    stopped.status = ImportFolderResult::stopped;
    // A finished folder with counts of new, changed, unchanged, unreadable, removed and put back projects.
    const auto read = [] (int added, int changed, int unchanged, int unreadable, int removed, int putBack)
    {
        ImportFolderResult folder;
        folder.status = ImportFolderResult::done;
        folder.added = added;
        folder.changed = changed;
        folder.unchanged = unchanged;
        folder.failedCount = unreadable;
        folder.removed = removed;
        folder.putBack = putBack;
        return folder;
    };
    const juce::String upToDate = "The project library is up to date.", updated = "The project library was updated.";
    // One added, changed, removed or put back project in any folder is enough for "updated";
    // unreadable ones alone leave the library "up to date". Folder status goes before counts, and
    // a failed folder wins over a stopped one even when the stopped one comes first.
    const struct
    {
        std::vector<ImportFolderResult> folders;
        juce::String text;
    } done[] = {{{}, upToDate},
                {{read (0, 0, 5, 0, 0, 0)}, upToDate},
                {{read (0, 0, 5, 2, 0, 0)}, upToDate},
                {{read (1, 0, 0, 0, 0, 0)}, updated},
                {{read (0, 1, 4, 0, 0, 0)}, updated},
                {{read (0, 0, 4, 0, 1, 0)}, updated},
                {{read (0, 0, 4, 0, 0, 1)}, updated},
                {{read (0, 0, 3, 0, 0, 0), read (2, 0, 0, 1, 0, 0)}, updated},
                {{stopped}, "Reading stopped"},
                {{stopped, failed}, "Reading failed. Details are in the log."}};
    dialog.setPhase (ImportDialog::done);
    for (size_t i = 0; i < std::size (done); ++i)
    {
        dialog.setFolders (done[i].folders, false);
        EXPECT_EQ (dialog.statusText(), done[i].text) << "case " << i;
    }
    EXPECT_EQ (dialog.closeButton().getStyle(), 0) << "an accent Close when done";
    dialog.closeButton().onClick();
    EXPECT_FALSE (dialog.takeCloseRequest()) << "Close after the read is no close request";
    // The dialog still holds the loop's last case, a stopped and a failed folder. The failed one
    // brings the support offer, which also needs the address set at the start.
    EXPECT_EQ (dialog.supportHeadline(), "A folder could not be read.");
    EXPECT_NE (dialog.doneLayout().supportMode, 0);
}

TEST (ImportDialog, TheSupportRequestCountsTheUnreadableProjects)
{
    ImportDialog dialog;
    dialog.setSize (1100, 700);
    dialog.setSupportAddress ("help@sarnik.test");
    ImportFolderResult folder;
    folder.status = ImportFolderResult::done;
    // The headline counts rows with the failed status. The folder's failedCount is left untouched
    // here, and the row that was read does not count.
    folder.rows = {logRow ("a.als", ImportLogRow::failed, "x"), logRow ("b.als", ImportLogRow::read)};
    dialog.setPhase (ImportDialog::done);
    dialog.setFolders ({folder}, false);
    EXPECT_EQ (dialog.supportHeadline(), "One project could not be read.");
    EXPECT_TRUE (dialog.supportBody().contains ("help@sarnik.test"));
    folder.rows.push_back (logRow ("c.als", ImportLogRow::failed, "y"));
    // The braces copy the folder into a new vector, so the row added above reaches the dialog
    // through this second call and not before. The headline then changes from "One project" to the
    // plural form.
    dialog.setFolders ({folder}, false);
    EXPECT_EQ (dialog.supportHeadline(), "2 projects could not be read.");
    EXPECT_EQ (dialog.doneLayout().supportMode, 1);
    EXPECT_TRUE (dialog.emailButton().isVisible());
    EXPECT_TRUE (dialog.supportBoxBounds().contains (dialog.emailButton().getBounds().getCentre()));
    EXPECT_EQ (dialog.doneLayout().singleFolderRow, 40);
}

TEST (ImportDialog, WithoutASupportAddressNoMailIsOffered)
{
    ImportDialog dialog;
    dialog.setSize (1100, 700);
    ImportFolderResult folder;
    folder.status = ImportFolderResult::done;
    folder.rows = {logRow ("a.als", ImportLogRow::failed, "x")};
    ImportFolderResult gone;
    gone.status = ImportFolderResult::failed;
    dialog.setPhase (ImportDialog::done);
    // Both reasons for a support offer are tried alone, an unreadable project in a finished folder
    // and a folder that failed as a whole. Without an address neither may show the box or reserve
    // height for it.
    for (const auto& folders : {std::vector<ImportFolderResult>{folder}, std::vector<ImportFolderResult>{gone}})
    {
        dialog.setFolders (folders, false);
        EXPECT_EQ (dialog.doneLayout().supportMode, 0);
        EXPECT_EQ (dialog.doneLayout().supportBoxHeight, 0);
        EXPECT_FALSE (dialog.emailButton().isVisible());
    }
    // The folders are not set again, so setSupportAddress has to update the layout and the button
    // by itself.
    dialog.setSupportAddress ("help@sarnik.test");
    EXPECT_NE (dialog.doneLayout().supportMode, 0);
    EXPECT_TRUE (dialog.emailButton().isVisible()) << "an address set later brings the offer in";
}

TEST (ImportDialog, TheFilesOfAFinishedReadGetTheRoomTheDialogHas)
{
    // A read of one folder of 98 projects, 12 of them unreadable, in a window of common sizes.
    ImportFolderResult folder;
    folder.path = "/music/projects";
    folder.status = ImportFolderResult::done;
    // Rows 0 to 11 fail and the other 86 are read, which matches the counts set below. The pointer
    // from toRawUTF8 is valid until the end of the statement, and logRow has copied the text into
    // the row by then.
    for (int i = 0; i < 98; ++i)
        folder.rows.push_back (logRow (("p" + juce::String (i) + ".als").toRawUTF8(), i < 12 ? ImportLogRow::failed : ImportLogRow::read,
                                       i < 12 ? "The file is damaged" : "Ableton Live 11"));
    folder.added = 86;
    folder.failedCount = 12;
    for (const int height : {600, 700, 900})
    {
        // A new dialog for each height, without a support address, so no support box takes room
        // from the list.
        ImportDialog dialog;
        dialog.setSize (1100, height);
        dialog.setPhase (ImportDialog::done);
        dialog.setFolders ({folder}, false);
        dialog.panel().setFilter (1);
        const auto list = dialog.panel().logList().getBounds();
        // Three tenths of the height is 180, 210 and 270 px for the three windows. The next check
        // asks for five times 36 px, also 180, so at 600 px both set the same limit and in taller
        // windows this one is the stricter.
        EXPECT_GE (list.getHeight(), height * 3 / 10) << height << ": the failed files are the dialog's main content";
        EXPECT_GE (list.getHeight() / 36, 5) << height;
    }
}

TEST (ImportDialog, CopyShowsCopiedForTwoSecondsAndAPhaseChangeEndsIt)
{
    ImportDialog dialog;
    dialog.setSize (1100, 700);
    dialog.setPhase (ImportDialog::done);
    dialog.copyButton().onClick();
    EXPECT_EQ (dialog.copyButton().getButtonText(), "Copy") << "an empty log copies nothing";
    ImportFolderResult folder;
    folder.rows = {logRow ("/m/a.als", ImportLogRow::read, "Ableton Live 11")};
    dialog.setFolders ({folder}, false);
    // Taken while the caption is still "Copy", since the point is that the longer "Copied" must
    // not resize the button.
    const int width = dialog.copyButton().getWidth();
    dialog.copyButton().onClick();
    EXPECT_EQ (dialog.copyButton().getButtonText(), "Copied");
    EXPECT_EQ (dialog.copyButton().getWidth(), width) << "the button keeps its width";
    // The phase change puts the caption back at once; the clock plays no part in it.
    dialog.setPhase (ImportDialog::reading);
    EXPECT_EQ (dialog.copyButton().getButtonText(), "Copy");
}

TEST (ImportPanel, TimeLeftStepsAndCopyText)
{
    Clock clock;
    ImportPanel panel (clock.function());
    panel.setSize (700, 400);
    ImportProgress progress;
    progress.running = true;
    progress.hasTotal = true;
    progress.fraction = 0.1;
    // The estimate starts over here, and the progress that follows gives the reference: fraction
    // 0.1 at 100000 ms. The cases below are measured from that point.
    panel.resetEstimate();
    panel.setProgress (progress);
    EXPECT_EQ (panel.timeLeftText(), "") << "no estimate before 3 s";
    // Time left is the elapsed time divided by the progress since the reference, times what
    // remains. In the last case that is 6 s / 0.8999 * 0.0001, far below a second, and the text
    // still says 1 second instead of 0.
    const struct
    {
        juce::uint32 elapsed;
        double fraction;
        const char* text;
    } cases[] = {{3000, 0.1, ""},                          // no progress since the reference
                 {3000, 0.2, "About 24 seconds left"},     // 3 s for 0.1: 24 s for the last 0.8
                 {1000, 0.2, ""},                          // not 3 s yet
                 {60000, 0.5, "About 1 minute left"},     // 60 s / 0.4 * 0.5 = 75 s: (75 + 30) div 60
                 {6000, 0.9999, "About 1 second left"}};
    for (const auto& c : cases)
    {
        // Set from the fixed start and not added up, so the third case goes back to 1 s. The text
        // vanishes again there, which shows that it follows the elapsed time and does not keep an
        // earlier estimate.
        clock.now = 100000 + c.elapsed;
        progress.fraction = c.fraction;
        panel.setProgress (progress);
        EXPECT_EQ (panel.timeLeftText(), c.text) << c.elapsed << " " << c.fraction;
    }
    progress.currentName = "song.als";
    progress.step = 3;
    progress.stepDone = 2;
    progress.stepTotal = 7;
    panel.setProgress (progress);
    EXPECT_EQ (panel.stepText(), "Checking samples 2 of 7");
    // No progress arrives after this step, so the text has to read the clock when it is asked.
    // 2500 ms are shown as 2 s, cut and not rounded.
    clock.now += 2500;
    EXPECT_EQ (panel.currentFileText(), "song.als  2 s") << "the timer starts when the name changed";
    // With no current name the panel says it is searching, even though step 3 and its 2 of 7 are
    // still set in the progress.
    progress.currentName = {};
    progress.folders = 3;
    progress.projectsFound = 8;
    panel.setProgress (progress);
    EXPECT_EQ (panel.stepText(), "Searching...");
    EXPECT_EQ (panel.foundText(), "3 folders   8 projects");
}

TEST (ImportPanel, TabsFilterTheLogWhenSomethingFailed)
{
    ImportPanel panel ([] { return (juce::uint32) 0; });
    panel.setSize (700, 400);
    panel.setDone (true);
    ImportProgress log;
    ImportLogRow header;
    header.header = true;
    header.name = "/music/a";
    // Five rows, two of them headers. Headers are left out of the tab counts, hence "All 3".
    log.rows = {header, logRow ("x.als", ImportLogRow::read), logRow ("y.als", ImportLogRow::failed, "broken"), header,
                logRow ("z.als", ImportLogRow::skipped)};
    panel.setProgress (log);
    EXPECT_TRUE (panel.showsTabs());
    EXPECT_EQ (panel.tabText (0), "All 3");
    EXPECT_EQ (panel.tabText (1), "With errors 1");
    panel.setFilter (1);
    // The second header goes, as no failed row follows it. Source indices still count in the
    // unfiltered log, so y.als keeps index 2 behind the header and x.als.
    const auto rows = panel.visibleRows();
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_TRUE (rows[0].row.header) << "the header before the kept row";
    EXPECT_EQ (rows[1].sourceIndex, 2);
    // Copying takes the filtered view, not the whole log: the header and the failed row with its
    // detail after a dash.
    EXPECT_EQ (panel.copyText(), "/music/a\ny.als - broken");
    // The opposite filter drops the failed row. Both headers stay because x.als and z.als remain
    // below them: 5 - 1 = 4 rows.
    panel.setFilter (2);
    EXPECT_EQ (panel.visibleRows().size(), 4u);
    // Filter 2 is still set when the failure disappears. With the tabs gone a user could not
    // switch it back, so it must not hide rows any more.
    log.rows = {logRow ("x.als", ImportLogRow::read)};
    panel.setProgress (log);
    EXPECT_FALSE (panel.showsTabs());
    EXPECT_EQ (panel.visibleRows().size(), 1u) << "without failures the filter has no effect";
}

TEST (ImportLogList, TheStatusWordsFollowTheInterfaceLanguage)
{
    // Lives until the end of the test; the next one expects English words from the same function.
    const test::GermanInterface german;
    // The fixed details "removed, skipped" and "put back in library" are translated, while the
    // reason of a failure is passed through as it came.
    const struct
    {
        ImportLogRow row;
        const char* text;
    } cases[] = {
        {logRow ("a", ImportLogRow::reading), "wird gelesen"},
        {logRow ("a", ImportLogRow::skipped), "unverändert"},
        {logRow ("a", ImportLogRow::skipped, "removed, skipped"), "entfernt, übersprungen"},
        {logRow ("a", ImportLogRow::skipped, "put back in library"), "zurück in die Bibliothek"},
        {logRow ("a", ImportLogRow::read, "put back in library"), "zurück in die Bibliothek"},
        {logRow ("a", ImportLogRow::failed, "it broke"), "it broke"},
    };
    // The German words hold umlauts, so they have to be decoded as UTF-8; a String made straight
    // from the char pointer expects plain ASCII.
    for (const auto& c : cases)
        EXPECT_EQ (logRowStatusText (c.row), juce::String::fromUTF8 (c.text)) << c.text;
}

TEST (ImportLogList, RowsTellTheirStatusAndFailuresTakeMoreRoom)
{
    const struct
    {
        ImportLogRow row;
        const char* text;
    } cases[] = {
        {logRow ("a", ImportLogRow::reading), "reading"},
        {logRow ("a", ImportLogRow::skipped), "unchanged"},
        {logRow ("a", ImportLogRow::skipped, "removed, skipped"), "removed, skipped"},
        {logRow ("a", ImportLogRow::read, "put back in library"), "put back in library"},
        {logRow ("a", ImportLogRow::failed, "it broke"), "it broke"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (logRowStatusText (c.row), c.text);
    // A measured duration, in milliseconds, stands in for the status word of a read row.
    auto timed = logRow ("a", ImportLogRow::read);
    timed.duration = 2500;
    timed.hasDuration = true;
    EXPECT_EQ (logRowStatusText (timed), "2.5 s");

    ImportLogList list;
    list.setSize (600, 200);
    // This row has a detail to wrap and a file to reveal; the one after it has neither, so it
    // stays at 24 px and gets no button.
    ImportListRow failed{logRow ("a.als", ImportLogRow::failed, "a long reason that wraps", true), 0};
    ImportListRow plain{logRow ("b.als", ImportLogRow::failed), 1};
    EXPECT_GT (list.rowHeight (failed), 24);
    EXPECT_EQ (list.rowHeight (plain), 24) << "a failure without a detail is one line";
    list.setRows ({failed, plain}, ImportLogList::toTop);
    EXPECT_FALSE (list.revealButtonBounds (0).isEmpty());
    EXPECT_TRUE (list.revealButtonBounds (1).isEmpty());
    // The row height depends on the width as well as the row, so heights have to be worked out
    // again after a resize.
    list.setSize (150, 200);
    EXPECT_EQ (list.rowHeight (failed), 24) << "too narrow for the text beside the button";
}

TEST (ImportLogList, ARebuildKeepsTheFirstVisibleRowInPlace)
{
    ImportLogList list;
    list.setSize (600, 100);
    std::vector<ImportListRow> rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back ({logRow ("f.als", ImportLogRow::read), i});
    list.setRows (rows, ImportLogList::followEnd);
    // Following the end puts the last row at the bottom edge: 480 px of rows less 100 px of view
    // is 380.
    EXPECT_EQ (list.scrollPosition(), 20 * 24 - 100);
    // Has to be read before the erase, which shifts the indices. 380 / 24 gives row 15; after five
    // rows go, the same row is at index 10, so the list has to scroll to 380 - 5 * 24 = 260 to
    // keep it in place.
    const int anchorSource = rows[(size_t) (list.scrollPosition() / 24)].sourceIndex;
    rows.erase (rows.begin(), rows.begin() + 5);
    list.setRows (rows, ImportLogList::keepAnchor);
    EXPECT_EQ (rows[(size_t) (list.scrollPosition() / 24)].sourceIndex, anchorSource);
    list.setRows (rows, ImportLogList::toTop);
    EXPECT_EQ (list.scrollPosition(), 0);
}

TEST (ImportDawTiles, WorkstationsWithProjectsComeFirst)
{
    ImportDawTiles tiles;
    tiles.setSize (800, 300);
    EXPECT_FALSE (tiles.hasLibrarySection());
    EXPECT_EQ (tiles.countText (0), "");
    // The key "unknown" matches no format, so its 99 projects must not add a tile: the height
    // below counts two formats with projects, not three.
    tiles.setCounts (std::map<juce::String, int>{{"dawproject", 1}, {"ableton", 7}, {"unknown", 99}});
    EXPECT_TRUE (tiles.hasLibrarySection());
    EXPECT_TRUE (tiles.isSplit());
    EXPECT_EQ (tiles.slotOf (1), 0) << "ableton first";
    EXPECT_EQ (tiles.slotOf (24), 1) << "then dawproject";
    EXPECT_EQ (tiles.slotOf (0), 2) << "the others keep the table order";
    EXPECT_EQ (tiles.countText (0), "") << "no 0 in the full grid";
    // Six rows of 28 px, less the gap after the last one, plus 20 px between the groups: 168 - 2 +
    // 20 = 186.
    EXPECT_EQ (tiles.blockHeight (26), (5 + 1) * 28 - 2 + 20) << "two with projects, 24 others: 1 + 5 rows";
    // Tile 0 has no projects, so it opens the second group, below the single row that holds tile
    // 1: a 2 px gap and then the 20 px between groups.
    EXPECT_EQ (tiles.tileBounds (0).getY(), tiles.tileBounds (1).getBottom() + 2 + 20);
    // Compact mode drops the grouping and shows zeros, so tile 0 moves back to slot 0 and its
    // empty count becomes "0".
    tiles.setCompact (true);
    EXPECT_EQ (tiles.slotOf (0), 0) << "compact keeps the table order";
    EXPECT_EQ (tiles.countText (0), "0");
    EXPECT_TRUE (tiles.tooltipFor (tiles.tileBounds (1).getCentre()).startsWith ("Ableton Live (.als)"));
    tiles.setTooltipsOn (false);
    EXPECT_EQ (tiles.tooltipFor (tiles.tileBounds (1).getCentre()), "");
}

TEST (ImportDawTiles, FormatsNotReadYetAreDrawnFaintWithTheirSupportLevel)
{
    ImportDawTiles tiles;
    tiles.setSize (800, 300);
    // Stay -1 until the first format of that level is found. Which formats are read can differ
    // between builds, so the test looks them up and checks both before using them as indices.
    int read = -1, notRead = -1;
    for (int i = 0; i < dawFormatCount; ++i)
    {
        const auto level = overallSupportLevel (dawFormatSupport()[(size_t) i]);
        if (level == DawVersionSupport::read && read < 0)
            read = i;
        if (level == DawVersionSupport::notRead && notRead < 0)
            notRead = i;
        EXPECT_EQ (tiles.drawsDimmed (i), level == DawVersionSupport::notRead) << dawFormatSupport()[(size_t) i].key;
        EXPECT_EQ (tiles.supportTag (i), supportTagText (level)) << dawFormatSupport()[(size_t) i].key;
    }
    ASSERT_GE (read, 0);
    if (notRead < 0)
        GTEST_SKIP() << "this build reads every format";
    EXPECT_EQ (tiles.supportTag (notRead), "Not read yet");
    EXPECT_EQ (tiles.supportTag (read), "");

    // The brightest pixel of each tile: a read format's name is drawn brighter than a faint one's.
    juce::Image image (juce::Image::ARGB, tiles.getWidth(), tiles.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff17191c));
        tiles.paintEntireComponent (g, false);
    }
    // The maximum is compared and not the average, because a name covers few pixels of its tile
    // and the background would hide the difference.
    const auto brightest = [&] (int index)
    {
        float most = 0.0f;
        const auto r = tiles.tileBounds (index);
        for (int x = r.getX(); x < r.getRight(); ++x)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                most = juce::jmax (most, image.getPixelAt (x, y).getBrightness());
        return most;
    };
    EXPECT_GT (brightest (read), brightest (notRead) + 0.2f);
    const auto file = juce::File (SARNIK_SCREENSHOT_DIR).getChildFile ("import-daw-tiles.png");
    file.getParentDirectory().createDirectory();
    // A FileOutputStream on an existing file starts at its end, so an old picture has to go first
    // or the new one would be appended to it. The picture is there to be looked at; no check reads
    // it.
    file.deleteFile();
    if (juce::FileOutputStream out (file); out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

TEST (ImportDawTiles, EverySupportLevelStaysInsideItsTileAndTheGrid)
{
    const struct
    {
        int width;
        bool compact;
    } sizes[] = {{800, false}, {804, false}, {620, false}, {1040, false}, {800, true}, {520, true}};
    for (const auto& size : sizes)
    {
        ImportDawTiles tiles;
        tiles.setCompact (size.compact);
        tiles.setSize (size.width, 300);
        int tagged = 0;
        for (int i = 0; i < dawFormatCount; ++i)
        {
            const auto tag = tiles.supportTagBounds (i);
            // A tile without a tag must also report empty bounds, so that no room is kept for it.
            if (tiles.supportTag (i).isEmpty())
            {
                EXPECT_TRUE (tag.isEmpty()) << i;
                continue;
            }
            ++tagged;
            const auto tile = tiles.tileBounds (i);
            EXPECT_FALSE (tag.isEmpty()) << size.width << " " << dawFormatSupport()[(size_t) i].key;
            // The tag has to keep 2 px from the left and right edges of its tile, and the same
            // from the edges of the whole grid.
            EXPECT_TRUE (tile.reduced (2, 0).contains (tag) && tiles.getLocalBounds().reduced (2, 0).contains (tag))
                << size.width << " " << dawFormatSupport()[(size_t) i].key << ": " << tag.toString() << " in " << tile.toString();
        }
        if (tagged == 0)
            GTEST_SKIP() << "this build reads every format";

        // What is drawn: no label's ink in the last pixels before the grid's right edge.
        juce::Image image (juce::Image::ARGB, tiles.getWidth(), tiles.getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff17191c));
            tiles.paintEntireComponent (g, false);
        }
        // Bounds alone would not reveal text drawn past them, so the last three columns are
        // searched too. The background's brightness is 28 / 255, about 0.11, well under the 0.2
        // that counts as ink.
        int inked = 0;
        for (int x = tiles.getWidth() - 3; x < tiles.getWidth(); ++x)
            for (int y = 0; y < tiles.getHeight(); ++y)
                inked += image.getPixelAt (x, y).getBrightness() > 0.2f ? 1 : 0;
        EXPECT_EQ (inked, 0) << size.width << (size.compact ? " compact" : "");
    }
}

TEST (ImportDropArea, TheHintPlaysThreeFallsThenRests)
{
    // One fall lasts 2600 ms, from -6 and invisible to 40 and opaque, and at 2600 it starts over.
    // After three of them, 3 * 2600 = 7800, the hint rests at 40 and stays there however late it
    // is.
    const struct
    {
        juce::uint32 t;
        float offset, alpha;
    } frames[] = {{0, -6.0f, 0.0f}, {1430, 40.0f, 1.0f}, {2600, -6.0f, 0.0f}, {7800, 40.0f, 1.0f}, {99999, 40.0f, 1.0f}};
    for (const auto& f : frames)
    {
        const auto frame = dropHintFrame (f.t);
        EXPECT_NEAR (frame.offset, f.offset, 0.01) << f.t;
        EXPECT_NEAR (frame.alpha, f.alpha, 0.01) << f.t;
    }
    EXPECT_EQ (dropHintFrame (7800).mix, 0.0f);
    Clock clock;
    ImportDropArea area (clock.function());
    area.setSize (400, 200);
    area.setAnimationAllowed (true);
    area.startAnimation();
    EXPECT_TRUE (area.isAnimating());
    area.setDragState (true, true);
    EXPECT_FALSE (area.isAnimating()) << "a drag stops the hint";
    // Starting again is refused as long as the drag state set above holds.
    area.startAnimation();
    EXPECT_FALSE (area.isAnimating());
}

TEST (ImportDrawing, FolderResultsNameEveryCount)
{
    // Checked is the sum of new, changed, unchanged, other checked and unreadable: 2 + 1 + 4 + 1 +
    // 1 = 9. The 3 removed projects are named but not added.
    ImportFolderResult f;
    f.added = 2;
    f.changed = 1;
    f.unchanged = 4;
    f.otherChecked = 1;
    f.failedCount = 1;
    f.removed = 3;
    // The unreadable file is among the checked ones, and said to be.
    EXPECT_EQ (folderResultText (f),
               juce::String::fromUTF8 ("9 checked \xc2\xb7 2 new \xc2\xb7 1 changed \xc2\xb7 4 unchanged \xc2\xb7 3 no longer "
                                       "there; 1 could not be read"));
    f.putBack = 2;
    EXPECT_TRUE (folderResultText (f).endsWith ("; 2 put back"));
    // Unchanged files read again are unchanged, and said to be read.
    f.readUnchanged = 5;
    EXPECT_EQ (folderResultText (f),
               juce::String::fromUTF8 ("14 checked \xc2\xb7 2 new \xc2\xb7 1 changed \xc2\xb7 9 unchanged \xc2\xb7 3 no longer "
                                       "there; 5 unchanged read again; 1 could not be read; 2 put back"));
    // The first number is what was skipped, the second what was read again. With both present
    // neither addition would be true of the whole, so the plain word is left.
    EXPECT_EQ (unchangedTileText (4, 0), "unchanged, skipped");
    EXPECT_EQ (unchangedTileText (0, 5), "unchanged, read again");
    EXPECT_EQ (unchangedTileText (4, 5), "unchanged");
    // A failed folder shows its status alone, although the counts are still set.
    f.status = ImportFolderResult::failed;
    EXPECT_EQ (folderResultText (f), "Failed");
    EXPECT_EQ (folderStatusColour (ImportFolderResult::done), 0xff4caf50u);
    EXPECT_EQ (elideMiddle ("short", juce::Font (12.0f), 500), "short");
    // The cut is made in the middle, so the start of the path survives beside the ellipsis
    // character.
    const auto elided = elideMiddle ("/a/very/long/path/to/somewhere/deep/inside", juce::Font (12.0f), 80);
    EXPECT_TRUE (elided.contains (juce::String::charToString ((juce::juce_wchar) 0x2026)));
    EXPECT_TRUE (elided.startsWith ("/a")) << elided;
}
} // namespace sarnik
