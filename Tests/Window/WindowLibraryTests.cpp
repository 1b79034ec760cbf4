// The real program reading a folder of sets into its table, its project menu, the
// tabs of each opened set, and moved folders and projects found again.

#include "Tests/Window/WindowTestSupport.h"

namespace sarnik::test
{
namespace
{
/** Clicks a popup menu's item once the menu has drawn its items. The menu closes once it has
    taken the click; one still open lets no click through in its first moments and gets another. */
bool chooseMenuItem (const X11Session& x11, const X11Session::Window& menu, juce::Point<int> item)
{
    if (!captureSettled (x11, menu, [] (const juce::Image& i) { return countDrawn (i, i.getBounds()) > 100; }).isValid())
    {
        ADD_FAILURE() << "the menu never drew its items";
        return false;
    }
    const auto closed = [&]
    {
        for (const auto& w : x11.windowsTitled ("menu"))
            if (w.id == menu.id)
                return false;
        return true;
    };
    for (int attempt = 0; attempt < 3 && !closed(); ++attempt)
    {
        x11.click (menu, item);
        waitUntil (closed, attempt == 0 ? 3000 : 10000);
    }
    return closed();
}

/** Waits until the window's picture holds still, so that a click is not taken by a view
    still changing; false when it never does. */
bool windowSettled (const X11Session& x11, const X11Session::Window& window)
{
    if (captureSettled (x11, window, [] (const juce::Image&) { return true; }).isValid())
        return true;
    ADD_FAILURE() << "the window's picture never held still";
    return false;
}
} // namespace

TEST_F (WindowTest, ANewUserReadsAFolderOfSetsSearchesAndDropsFolders)
{
    const juce::File fixtures = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton");
    if (!fixtures.isDirectory())
        GTEST_SKIP() << "fixtures not found";
    // The real sets in a folder of their own, and a folder to drop later: sixteen more
    // copies of them and a DAWproject file, enough to watch the read.
    const auto sets = folder.file ("music/Live sets");
    sets.createDirectory();
    for (const auto& file : fixtures.findChildFiles (juce::File::findFiles, false, "*.als"))
        ASSERT_TRUE (file.copyFileTo (sets.getChildFile (file.getFileName())));
    const auto more = folder.file ("music/More");
    for (int copy = 1; copy <= 16; ++copy)
    {
        const auto target = more.getChildFile ("set-" + juce::String (copy));
        target.createDirectory();
        for (const auto& file : fixtures.findChildFiles (juce::File::findFiles, false, "*.als"))
            ASSERT_TRUE (file.copyFileTo (target.getChildFile (file.getFileName())));
    }
    ASSERT_TRUE (juce::File (SARNIK_FIXTURES_DIR)
                     .getChildFile ("dawproject/note-regions.dawproject")
                     .copyFileTo (more.getChildFile ("note-regions.dawproject")));
    const auto loose = folder.file ("music/loose.als");
    ASSERT_TRUE (fixtures.getChildFile ("automation.als").copyFileTo (loose));

    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
    ASSERT_TRUE (waitForLog (data, "Start | window | ms", 5000));
    // The window is placed after it appears: its place is looked up again for every step.
    const auto win = [&]
    {
        const auto found = x11.waitForWindow ("Sarnik", isMainWindow, 5000);
        return found.value_or (X11Session::Window{});
    };

    // 1. A first start on an empty data folder: the import dialog waits for folders.
    auto shot = captureWhen (x11, win(), [] (const juce::Image& i) { return headerPainted (i) && near (rgb (i, 998, 400), 0xff212429u); });
    saveScreenshot (shot, "library-1-import-idle");
    const auto choose = boxOf (shot, 0xffff8c00u, {500, 100, 520, 100});
    ASSERT_FALSE (choose.isEmpty()) << "no \"Choose folders...\" button";
    EXPECT_GT (countNear (shot, 0xffe8eaedu, {100, 440, 900, 200}), 30) << "the workstation tiles with their badges";

    // 2. The folder chooser answers with the folder of sets; the read ends with two broken files.
    x11.click (win(), choose.getCentre());
    ASSERT_TRUE (waitForLines (data, "Scan | found 9 | read 7", 1, 30000)) << logLines (data).joinIntoString ("\n");
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return countNear (i, 0xffe04040u, {180, 150, 740, 120}) > 20; });
    saveScreenshot (shot, "library-2-import-done");
    EXPECT_TRUE (logHas (data, "Scan | not readable | " + sets.getChildFile ("empty.als").getFullPathName()));
    EXPECT_TRUE (logHas (data, "Scan | not readable | " + sets.getChildFile ("junk.als").getFullPathName()));
    EXPECT_GT (countNear (shot, 0xffe04040u, {180, 150, 740, 120}), 20) << "\"could not be read\" in red";
    EXPECT_GT (countDrawn (shot, {180, 330, 60, 200}, true), 20) << "the broken files' crosses in the log";
    EXPECT_EQ (Library (data).setting ("last_folder"), sets.getFullPathName());

    // 3. Closed, the table lists every stored project; without the folder column the
    //    workstation column shows its badges.
    x11.sendKey (win(), XK_Escape, false);
    ASSERT_TRUE (answerUsageQuestion (x11, data, win, false)) << logLines (data).joinIntoString ("\n");
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return tableRowsShown (i, 700) == 7; });
    saveScreenshot (shot, "library-3-table");
    EXPECT_EQ (tableRowsShown (shot, 700), 7);
    x11.click (win(), {29, 67});
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return countNear (i, 0xffe8eaedu, {890, 120, 40, 224}) > 50; });
    saveScreenshot (shot, "library-4-table-wide");
    EXPECT_GT (countNear (shot, 0xffe8eaedu, {890, 120, 40, 224}), 50) << "the Ableton Live badges";
    EXPECT_EQ (tableRowsShown (shot, 700), 7);

    // 4. A word of one set's track names finds that set; a word of none says so.
    x11.click (win(), {150, 67});
    x11.typeText (win(), "panda");
    x11.sendKey (win(), XK_Return, false);
    ASSERT_TRUE (waitForLog (data, "Search | project list | ms", 5000));
    EXPECT_TRUE (lastLineWith (data, "Search | project list").endsWith ("| 1 hits")) << lastLineWith (data, "Search |");
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return tableRowsShown (i, 700) == 1; });
    saveScreenshot (shot, "library-5-search-found");
    EXPECT_EQ (tableRowsShown (shot, 700), 1);
    x11.sendKey (win(), XK_a, true);
    x11.typeText (win(), "xylophone");
    x11.sendKey (win(), XK_Return, false);
    ASSERT_TRUE (waitForLines (data, "Search | project list | ms", 2, 5000));
    EXPECT_TRUE (lastLineWith (data, "Search | project list").endsWith ("| 0 hits"));
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return countDrawn (i, {300, 300, 500, 200}) > 30; });
    saveScreenshot (shot, "library-6-search-none");
    EXPECT_EQ (tableRowsShown (shot, 700), 0);
    EXPECT_GT (countDrawn (shot, {300, 300, 500, 200}), 30) << "the \"no project matches\" text";
    x11.sendKey (win(), XK_a, true);
    x11.sendKey (win(), XK_BackSpace, false);

    // 5. A drop that holds a file is refused whole: the hint says so, nothing is read.
    const int readsBefore = countLines (data, "Scan | found");
    EXPECT_TRUE (x11.dragFiles (win(), {more.getFullPathName(), loose.getFullPathName()}, {550, 400}, true,
                                [&]
                                {
                                    const auto hover = captureWhen (x11, win(), [] (const juce::Image& i)
                                                                    { return countNear (i, 0xff8b9099u, {540, 6, 20, 6}) > 10; });
                                    saveScreenshot (hover, "library-7-drop-refused");
                                    EXPECT_GT (countNear (hover, 0xff8b9099u, {540, 6, 20, 6}), 10) << "the grey hint outline";
                                }));
    ASSERT_TRUE (waitForLog (data, "Drop | refused", 5000));
    // The window has taken the drop once its hint is gone and the picture holds still; a file
    // read through it would also be among the projects counted at the end.
    shot = captureSettled (x11, win(), [] (const juce::Image& i) { return countNear (i, 0xff8b9099u, {540, 6, 20, 6}) <= 10; });
    ASSERT_TRUE (shot.isValid()) << "the refused drop's hint stays";
    EXPECT_EQ (countLines (data, "Scan | found"), readsBefore) << "not even the folder is read";

    // 6. A dropped folder is read, with the import panel's progress.
    juce::Image reading;
    EXPECT_TRUE (x11.dragFiles (win(), {more.getFullPathName()}, {550, 400}, true,
                                [&]
                                {
                                    const auto hover = captureWhen (x11, win(), [] (const juce::Image& i)
                                                                    { return countNear (i, 0xffff8c00u, {540, 6, 20, 6}) > 10; });
                                    saveScreenshot (hover, "library-8-drop-hover");
                                    EXPECT_GT (countNear (hover, 0xffff8c00u, {540, 6, 20, 6}), 10) << "the orange hint outline";
                                }));
    // Reading: the panel's progress bar, a long run of accent pixels below the folder being read.
    const auto isReading = [] (const juce::Image& i)
    {
        for (int y = 250; y < 520; ++y)
            if (countNear (i, 0xffff8c00u, {200, y, 700, 1}) > 150)
                return true;
        return false;
    };
    for (int tries = 0; tries < 200 && !isReading (reading); ++tries)
        reading = x11.capture (win());
    saveScreenshot (reading, "library-9-import-reading");
    EXPECT_TRUE (isReading (reading)) << "the folder being read, with the panel's progress";
    ASSERT_TRUE (waitForLines (data, "Scan | found", readsBefore + 1, 60000));
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return countNear (i, 0xffe04040u, {180, 150, 740, 120}) > 20; });
    saveScreenshot (shot, "library-10-drop-done");
    EXPECT_TRUE (lastLineWith (data, "Scan | found").contains ("| read 113 |")) << lastLineWith (data, "Scan | found");

    // 7. With two workstations the folder column gets its filter chips; reopened, the
    //    dialog counts the library's projects per workstation.
    x11.sendKey (win(), XK_Escape, false);
    x11.click (win(), {29, 67});
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return near (rgb (i, 12, 108), 0xffff8c00u); });
    saveScreenshot (shot, "library-11-tree-and-filter");
    EXPECT_TRUE (near (rgb (shot, 12, 108), 0xffff8c00u)) << "the active \"All\" chip";
    // The folder of copies folds into one row per song, each with its versions.
    EXPECT_GE (tableRowsShown (shot, 700), 8) << "one row per song";
    const auto add = boxOf (shot, 0xffff8c00u, {800, 50, 300, 34});
    ASSERT_FALSE (add.isEmpty());
    x11.click (win(), add.getCentre());
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return near (rgb (i, 998, 400), 0xff212429u); });
    saveScreenshot (shot, "library-12-import-counts");

    x11.requestClose (win());
    EXPECT_EQ (run.waitForExit (20000), 0);
    Library library (data);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2 (library.db, "SELECT count(*) FROM projects", -1, &count, nullptr);
    ASSERT_EQ (sqlite3_step (count), SQLITE_ROW);
    EXPECT_EQ (sqlite3_column_int (count, 0), 7 + 113);
    sqlite3_finalize (count);
}

TEST_F (WindowTest, TheActionsButtonOpensTheProjectMenuAndRemovesTheOpenProject)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";

    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
    juce::Image shot;

    // The rich set: its head shows the folder link and the missing samples' chip.
    x11.doubleClick (win(), {500, firstRowTop + 16 + 32 * 4});
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 1, 10000)) << logLines (data).joinIntoString ("\n");
    // The project's name where the table has its first row, and no table rows.
    const auto isDetail = [] (const juce::Image& i) { return countDrawn (i, {270, 135, 400, 25}) > 30 && tableRowsShown (i, 700) == 0; };
    shot = captureWhen (x11, win(), isDetail);
    saveScreenshot (shot, "project-actions-1-head");
    EXPECT_GT (countNear (shot, 0xffecd23cu, {263, 180, 12, 18}), 5) << "the warning triangle of the missing samples";
    EXPECT_GT (countNear (shot, 0xffff8c00u, {263, 180, 400, 18}), 20) << "the sample folders link";
    EXPECT_GT (countDrawn (shot, {380, 95, 120, 20}), 30) << "the folder link in the top bar";
    EXPECT_GT (countDrawn (shot, {1000, 95, 100, 20}), 10) << "the Actions button";

    // Actions, "Rename...": the box starts with the name; a new one shows in the head.
    // Now and then the first click right after the view changed goes unseen: a second one is taken.
    const auto openActions = [&]
    {
        std::optional<X11Session::Window> opened;
        if (!windowSettled (x11, win()))
            return opened;
        for (int attempt = 0; attempt < 3 && !opened.has_value(); ++attempt)
        {
            x11.click (win(), {1055, 104});
            opened = x11.waitForWindow ("menu", [] (const X11Session::Window& w) { return w.bounds.getHeight() > 200; },
                                        attempt == 0 ? 3000 : 10000);
        }
        return opened;
    };
    std::optional<X11Session::Window> box;
    for (int attempt = 0; attempt < 2 && !box.has_value(); ++attempt)
    {
        const auto menu = openActions();
        ASSERT_TRUE (menu.has_value()) << "no project menu";
        ASSERT_TRUE (chooseMenuItem (x11, *menu, {40, 14 + 2 * 22})) << "the menu did not take the click on \"Rename...\"";
        box = x11.waitForWindow ("Rename project", [] (const X11Session::Window&) { return true; }, 5000);
    }
    ASSERT_TRUE (box.has_value()) << "no rename box";
    const auto renameBox = captureSettled (x11, *box, [] (const juce::Image& i) { return countDrawn (i, i.getBounds()) > 100; });
    ASSERT_TRUE (renameBox.isValid()) << "the rename box is not drawn";
    saveScreenshot (renameBox, "project-actions-2-rename");
    x11.click (*box, {180, 101});
    x11.sendKey (*box, XK_a, true);
    x11.typeText (*box, "  renamed set ");
    x11.click (*box, {122, 169});
    const auto displayName = [&]
    {
        Library library (data);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2 (library.db, "SELECT display_name FROM user_project_data WHERE display_name IS NOT NULL", -1,
                            &stmt, nullptr);
        juce::String name;
        if (sqlite3_step (stmt) == SQLITE_ROW)
            name = juce::String::fromUTF8 ((const char*) sqlite3_column_text (stmt, 0));
        sqlite3_finalize (stmt);
        return name;
    };
    for (int waited = 0; waited < 10000 && displayName().isEmpty(); waited += 100)
        juce::Thread::sleep (100);
    EXPECT_EQ (displayName(), "renamed set") << "stored without the spaces";
    EXPECT_FALSE (logHas (data, "Project | could not be renamed"));
    // The list is read again: the table shows the new name, sorted last, and the recent
    // section holds the opened set.
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return tableRowsShown (i, 700) == 7; });
    saveScreenshot (shot, "project-actions-3-renamed");
    // The project still open behind the table comes back at once, without a read.
    const auto reopen = [&]
    {
        juce::Image picture;
        for (int attempt = 0; attempt < 2 && !isDetail (picture); ++attempt)
        {
            x11.doubleClick (win(), {500, firstRowTop + 16 + 32 * 6});
            picture = captureWhen (x11, win(), isDetail, attempt == 0 ? 3000 : 10000);
        }
        return picture;
    };
    shot = reopen();
    saveScreenshot (shot, "project-actions-4-shown-again");
    EXPECT_TRUE (isDetail (shot));
    EXPECT_EQ (countLines (data, "Project view | loaded | ms"), 1);
    // Choosing the folder in the panel shows its table in place of the project.
    shot = clickUntil (x11, win, {75, 315}, [] (const juce::Image& i) { return tableRowsShown (i, 700) == 7; });
    saveScreenshot (shot, "project-actions-4-folder-chosen");
    ASSERT_EQ (tableRowsShown (shot, 700), 7) << "the folder's table, not the project";
    shot = reopen();
    ASSERT_TRUE (isDetail (shot));

    // Actions, then its last item, "Remove from library".
    const auto menu = openActions();
    ASSERT_TRUE (menu.has_value()) << "no project menu";
    const auto items = captureWhen (x11, *menu, [] (const juce::Image& i) { return countDrawn (i, i.getBounds()) > 500; });
    saveScreenshot (items, "project-actions-5-menu");
    EXPECT_GT (countDrawn (items, {0, 0, items.getWidth(), items.getHeight()}), 500) << "the menu's items";
    ASSERT_TRUE (chooseMenuItem (x11, *menu, {menu->bounds.getWidth() / 2, menu->bounds.getHeight() - 14}))
        << "the menu did not take the click on \"Remove from library\"";
    const auto removedProjects = [&]
    {
        Library library (data);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2 (library.db, "SELECT count(*) FROM user_project_data WHERE removed_at IS NOT NULL", -1, &stmt,
                            nullptr);
        const int n = sqlite3_step (stmt) == SQLITE_ROW ? sqlite3_column_int (stmt, 0) : -1;
        sqlite3_finalize (stmt);
        return n;
    };
    for (int waited = 0; waited < 10000 && removedProjects() != 1; waited += 100)
        juce::Thread::sleep (100);
    ASSERT_EQ (removedProjects(), 1) << logLines (data).joinIntoString ("\n");
    // The list is read again and the table comes back without the project.
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return tableRowsShown (i, 700) == 6; });
    saveScreenshot (shot, "project-actions-6-removed");
    EXPECT_EQ (tableRowsShown (shot, 700), 6);
    EXPECT_FALSE (logHas (data, "Project | could not be removed"));

    x11.requestClose (win());
    EXPECT_EQ (run.waitForExit (20000), 0);
}

TEST_F (WindowTest, ANewUserOpensEachSetAndLooksThroughItsTabs)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";

    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
    juce::Image shot;

    // The detail view covers the table's place: top bar, head, tabs, then the page. The head
    // grows by a line of chips when the set misses samples (the warning triangle at its left).
    constexpr int left = 255;
    int tabsY = 0, pageTop = 0, laneTop = 0, richLaneTop = 0, samplesTop = 0;
    const auto placeRows = [&] (const juce::Image& i)
    {
        const int tabsTop = countNear (i, 0xffecd23cu, {263, 180, 12, 18}) > 5 ? 90 + 30 + 84 : 90 + 30 + 62;
        tabsY = tabsTop + 15;
        pageTop = tabsTop + 30;
        laneTop = pageTop + 30;
        richLaneTop = laneTop + 16;
        samplesTop = pageTop + 30;
    };
    const juce::Point<int> back{318, 110};
    const auto isDetail = [] (const juce::Image& i) { return countDrawn (i, {270, 135, 400, 25}) > 30; };
    const auto rowMid = [] (int row) { return firstRowTop + 16 + 32 * row; };
    const auto tableShown = [] (const juce::Image& i) { return tableRowsShown (i, 700) == 7; };

    // The table lists the readable sets by name; each track with arrangement clips gets a lane.
    juce::StringArray names;
    for (const auto& file : sets.findChildFiles (juce::File::findFiles, false, "*.als"))
        if (file.getSize() > 100)
            names.add (file.getFullPathName());
    names.sortNatural();
    ASSERT_EQ (names.size(), 7);
    const auto tracksOf = [&] (const juce::String& path)
    {
        Library library (data);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2 (library.db, "SELECT count(DISTINCT c.track_id) FROM clips c JOIN projects p ON p.id = c.project_id "
                            "WHERE p.path = ?1 AND c.placement = 'arrangement'",
                            -1, &stmt, nullptr);
        sqlite3_bind_text (stmt, 1, path.toRawUTF8(), -1, SQLITE_TRANSIENT);
        const int n = sqlite3_step (stmt) == SQLITE_ROW ? sqlite3_column_int (stmt, 0) : -1;
        sqlite3_finalize (stmt);
        return n;
    };
    const auto lanesShown = [&] (const juce::Image& i)
    {
        int lanes = 0;
        while (laneTop + 46 * (lanes + 1) <= i.getHeight() && countDrawn (i, {left + 8, laneTop + 46 * lanes + 10, 160, 26}) > 10)
            ++lanes;
        return lanes;
    };

    // 1. Every set opens; the sets without clips say so, the others draw a lane per track.
    for (int row = 0; row < 7; ++row)
    {
        ASSERT_TRUE (doubleClickUntilLogged (x11, win, {500, rowMid (row)}, tableShown, data, "Project view | loaded | ms", row + 1))
            << logLines (data).joinIntoString ("\n");
        shot = captureWhen (x11, win(), isDetail);
        placeRows (shot);
        saveScreenshot (shot, "project-" + juce::String (row + 1) + "-arrangement");
        EXPECT_GT (countDrawn (shot, {270, 135, 400, 25}), 30) << "the project's name, row " << row;
        EXPECT_GT (countDrawn (shot, {270, tabsY - 8, 800, 16}), 50) << "the tab captions, row " << row;
        const int lanes = lanesShown (shot);
        if (lanes == 0)
            EXPECT_GT (countDrawn (shot, {600, 440, 340, 60}), 30) << "the empty arrangement's text, row " << row;
        else
        {
            EXPECT_GE (lanes, std::min (tracksOf (names[row]), (700 - 24 - 42 - laneTop) / 46)) << names[row]; // above the bottom bar and the details
            EXPECT_GT (countDrawn (shot, {440, pageTop, 640, 30}), 30) << "the ruler's bar numbers, or why it has none: " << names[row];
        }
        shot = clickUntil (x11, win, back, tableShown);
        ASSERT_EQ (tableRowsShown (shot, 700), 7) << "back to the table from row " << row;
    }

    // 2. The Live 8 set: its tiles, with the missing samples' word; its sections strip
    //    pushes the lanes 16 px down.
    const int richRow = 4;
    ASSERT_TRUE (doubleClickUntilLogged (x11, win, {500, rowMid (richRow)}, tableShown, data, "Project view | loaded | ms", 8));
    ASSERT_TRUE (lastLineWith (data, "Project view | loaded").endsWith ("| 32 clips")) << lastLineWith (data, "Project view |");
    const auto yellowIn = [] (const juce::Image& i, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = i.getPixelAt (x, y);
                n += c.getRed() > 90 && c.getGreen() > 80 && c.getBlue() * 2 < c.getRed() ? 1 : 0;
            }
        return n;
    };
    const auto markedOf = [&] (const juce::Image& i)
    {
        int marked = 0;
        for (int lane = 0; lane < 8; ++lane)
            marked += yellowIn (i, {436, richLaneTop + 46 * lane + 20, 650, 20}) > 20 ? 1 : 0;
        return marked;
    };
    // The log line comes before the view has taken the posted result: wait for the tiles, and
    // for the MIDI lane's picker, which shows the instrument chosen a moment later.
    const auto midiPicker = [&] (const juce::Image& i) { return countDrawn (i, {360, richLaneTop + 46 * 5 + 26, 60, 13}); };
    shot = captureWhen (x11, win(), [&] (const juce::Image& i)
                        {
                            placeRows (i);
                            return isDetail (i) && markedOf (i) >= 3 && midiPicker (i) > 30;
                        });
    placeRows (shot);
    saveScreenshot (shot, "project-8-arrangement-tiles");
    EXPECT_GE (markedOf (shot), 3) << "the lanes whose audio clips miss their samples";
    // Those are audio lanes, without the instrument picker that the MIDI track below them has.
    for (int lane = 1; lane <= 4; ++lane)
        EXPECT_LT (countDrawn (shot, {360, richLaneTop + 46 * lane + 26, 60, 13}), 5) << "a picker on audio lane " << lane;
    EXPECT_GT (midiPicker (shot), 30) << "the MIDI lane's instrument picker";
    // The bar lines: the ruler says why this set has none.
    EXPECT_GT (countDrawn (shot, {440, pageTop, 300, 30}), 30) << "the reason for no bar grid";

    // 3. Ctrl and the wheel zoom in around the pointer: the tile under it grows.
    // The outline along the bottom of the seventh lane's first tile, above the details bar
    // under a head with its chips line.
    const int laneY = richLaneTop + 46 * 6 + 4 + 37;
    const auto tileRun = [&] (const juce::Image& i, int fromX)
    {
        int x = fromX;
        while (x < i.getWidth() && i.getPixelAt (x, laneY).getSaturation() < 0.3f)
            ++x;
        const int start = x;
        while (x < i.getWidth() && i.getPixelAt (x, laneY).getSaturation() >= 0.3f)
            ++x;
        return juce::Range<int> (start, x);
    };
    const auto before = tileRun (shot, 436);
    ASSERT_GT (before.getLength(), 20);
    x11.wheel (win(), {before.getStart() + 2, laneY}, 2, true);
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return tileRun (i, 436).getLength() > before.getLength() * 1.3; });
    saveScreenshot (shot, "project-9-arrangement-zoomed");
    const auto after = tileRun (shot, 436);
    EXPECT_GT (after.getLength(), before.getLength() * 1.3) << before.getLength() << " " << after.getLength();
    EXPECT_NEAR (after.getStart(), before.getStart(), 4) << "the tick under the pointer stays";

    // A click on the tile selects it: its frame turns orange and the details panel names it.
    const auto detailsRow = juce::Rectangle<int> (left + 4, 700 - 24, 400, 24);
    EXPECT_LT (countDrawn (shot, detailsRow), 10) << "no clip selected yet";
    shot = clickUntil (x11, win, {after.getStart() + 10, laneY - 12}, [&] (const juce::Image& i) { return countDrawn (i, detailsRow) > 30; });
    saveScreenshot (shot, "project-9-arrangement-selected");
    EXPECT_GT (countDrawn (shot, detailsRow), 30) << "the selected clip's details";
    EXPECT_GT (countNear (shot, 0xffff8c00u, {after.getStart(), laneY - 40, after.getLength(), 42}), 40) << "the selected tile";

    // 4. The tabs: samples all missing, MIDI clips with their note counts, the session's clips.
    // The samples: every row's waveform cell is the framed "missing" cell, its word in yellow.
    const auto missingWord = [&] (const juce::Image& i, int r) { return countNear (i, 0xffecd23cu, {left + 314 + 8, samplesTop + 32 * r + 6, 60, 20}); };
    shot = clickUntil (x11, win, {469, tabsY}, [&] (const juce::Image& i) { return missingWord (i, 0) > 5; });
    saveScreenshot (shot, "project-10-samples");
    const int sampleRows = (700 - samplesTop) / 32;
    for (int r = 0; r < sampleRows; ++r)
    {
        EXPECT_GT (missingWord (shot, r), 5) << "the missing word of sample row " << r;
        EXPECT_GT (countNear (shot, 0xff454b56u, {left + 314, samplesTop + 32 * r + 3, 200, 2}), 30) << "the dashed frame of row " << r;
    }

    // The MIDI table: 30 px header, 48 px rows; the note picture after the play and grip columns, then the name.
    const auto pictureOf = [&] (int r) { return juce::Rectangle<int> (left + 54 + 2, pageTop + 30 + 48 * r + 2, 176, 44); };
    const auto nameOf = [&] (int r) { return juce::Rectangle<int> (left + 234 + 6, pageTop + 30 + 48 * r + 12, 200, 24); };
    // The samples page has text where the names go: wait for the notes of the first row.
    shot = clickUntil (x11, win, {597, tabsY}, [&] (const juce::Image& i) { return countNear (i, 0xffb86a20u, pictureOf (0)) > 3; });
    saveScreenshot (shot, "project-11-midi");
    const int clipRowsShown = (700 - pageTop - 30) / 48;
    for (int r = 0; r < clipRowsShown; ++r)
    {
        EXPECT_GT (countDrawn (shot, nameOf (r)), 5) << "the name of clip row " << r;
        EXPECT_GT (countNear (shot, 0xffb86a20u, pictureOf (r)), 3) << "the notes of clip row " << r;
    }

    // The chosen tab carries an orange line along its top: a page full of drawing may still be the last tab's.
    const auto tabChosen = [&] (const juce::Image& i, int x) { return countNear (i, 0xffff8c00u, {x - 40, tabsY - 15, 80, 2}) > 60; };
    shot = clickUntil (x11, win, {721, tabsY}, [&] (const juce::Image& i)
                       { return tabChosen (i, 721) && countDrawn (i, {left + 8, pageTop + 28, 600, 28 * 5}) > 200; });
    saveScreenshot (shot, "project-12-sessions");
    EXPECT_GT (countDrawn (shot, {left + 8, pageTop + 28, 600, 28 * 5}), 200) << "the scenes' clips";
    // The plugins tab by track: a line of device chips per track below the buttons and the summary.
    const juce::Rectangle<int> chips (left + 160, pageTop + 102, 400, 200);
    shot = clickUntil (x11, win, {855, tabsY}, [&] (const juce::Image& i) { return tabChosen (i, 855) && countDrawn (i, chips) > 200; });
    saveScreenshot (shot, "project-13-plugins");
    EXPECT_GT (countDrawn (shot, chips), 200) << "the device chips";
    EXPECT_GT (countDrawn (shot, {left + 12, pageTop + 44, 300, 28}), 30) << "the summary line";
    // The import notes: the rows that stand for a loss carry the yellow bar.
    const juce::Rectangle<int> bars (left, pageTop + 30, 4, 400);
    shot = clickUntil (x11, win, {973, tabsY}, [&] (const juce::Image& i) { return countNear (i, 0xffecd23cu, bars) > 20; });
    saveScreenshot (shot, "project-14-import-notes");
    EXPECT_GT (countNear (shot, 0xffecd23cu, bars), 20) << "the left-out bars";

    // 5. Back: the table again, with the opened set still selected.
    shot = clickUntil (x11, win, back, tableShown);
    saveScreenshot (shot, "project-15-back");
    EXPECT_NE (rgb (shot, 700, rowMid (richRow)), rgb (shot, 700, rowMid (richRow + 1))) << "the selected row";
    EXPECT_NE (rgb (shot, 700, rowMid (richRow)), rgb (shot, 700, rowMid (richRow - 1)));

    x11.requestClose (win());
    EXPECT_EQ (run.waitForExit (20000), 0);
}

namespace
{
/** The stored paths of the projects, sorted. */
juce::StringArray storedProjectPaths (const juce::File& data)
{
    Library library (data);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2 (library.db, "SELECT path FROM projects ORDER BY path", -1, &stmt, nullptr);
    juce::StringArray paths;
    while (sqlite3_step (stmt) == SQLITE_ROW)
        paths.add (juce::String::fromUTF8 ((const char*) sqlite3_column_text (stmt, 0)));
    sqlite3_finalize (stmt);
    return paths;
}

/** The projects stored under the folder. */
int storedUnder (const juce::File& data, const juce::File& folder)
{
    int n = 0;
    for (const auto& path : storedProjectPaths (data))
        n += juce::File (path).isAChildOf (folder) ? 1 : 0;
    return n;
}


/** The width of the dialog's orange button: "Choose another folder..." is wide, "OK" narrow. */
int confirmWidth (const juce::Image& shot)
{
    return boxOf (shot, 0xffff8c00u, {shot.getWidth() / 2 - 250, shot.getHeight() / 2 - 150, 500, 300}).getWidth();
}
} // namespace

TEST_F (WindowTest, AMovedFolderAndAMovedProjectAreFoundAgainThroughChangeLocation)
{
    const auto music = folder.file ("music");
    const auto sets = copyTheLiveSets (music.getChildFile ("Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    const auto moved = music.getChildFile ("Moved sets");
    const auto wrong = music.getChildFile ("Other things");
    const auto elsewhere = music.getChildFile ("Elsewhere");
    ASSERT_TRUE (wrong.createDirectory());
    // The folder chooser answers: the sets to read, then the wrong folder, the moved one and
    // the project's new folder.
    const auto answers = sets.getFullPathName() + "\n--\n" + wrong.getFullPathName() + "\n--\n" +
                         moved.getFullPathName() + "\n--\n" + elsewhere.getFullPathName();
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + answers});
    // The limits of the waits for the program's work only bound a fault: under a CI's load a
    // move and a read of the sets take many times what they take alone.
    constexpr int workLimitMs = 180000;
    constexpr int boxLimitMs = 60000;
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
    const int stored = storedProjectPaths (data).size();
    ASSERT_EQ (storedUnder (data, sets), stored);
    auto shot = x11.capture (win());
    saveScreenshot (shot, "change-location-1-read");

    // The folder is moved on disk; its menu's "Change location..." first gets the wrong folder.
    ASSERT_TRUE (sets.moveFileTo (moved));
    const auto openMenu = [&] (juce::Point<int> at)
    {
        std::optional<X11Session::Window> opened;
        if (!windowSettled (x11, win()))
            return opened;
        for (int attempt = 0; attempt < 3 && !opened.has_value(); ++attempt)
        {
            x11.click (win(), at, true);
            opened = x11.waitForWindow ("menu", [] (const X11Session::Window& w) { return w.bounds.getHeight() > 80; },
                                        attempt == 0 ? 3000 : 10000);
        }
        return opened;
    };
    auto menu = openMenu ({75, 255});
    ASSERT_TRUE (menu.has_value()) << "no folder menu";
    saveScreenshot (captureWhen (x11, *menu, [] (const juce::Image& i) { return countDrawn (i, i.getBounds()) > 100; }),
                    "change-location-2-folder-menu");
    ASSERT_TRUE (chooseMenuItem (x11, *menu, {40, 14 + 2 * 22})) << "the menu did not take the click on \"Change location...\"";
    shot = captureWhen (x11, win(), dialogShown, boxLimitMs);
    saveScreenshot (shot, "change-location-3-not-found");
    ASSERT_TRUE (dialogShown (shot)) << "no dialog for the wrong folder";
    EXPECT_GT (confirmWidth (shot), 150) << "Choose another folder...";
    EXPECT_EQ (storedUnder (data, moved), 0);
    EXPECT_EQ (storedUnder (data, sets), stored) << "nothing was changed";

    // "Choose another folder..." (Return) asks again; the moved folder is the answer. Every
    // stored path moves, and the sets are read again from there.
    const auto waitUntil = [] (const std::function<bool()>& done, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs && !done(); waited += 100)
            juce::Thread::sleep (100);
        return done();
    };
    // Return takes the dialog's button; one lost on a busy machine is sent again while the dialog
    // is still there (a second one on the table would open its project).
    const auto confirmDialog = [&]
    {
        const auto gone = [&] { return !dialogShown (x11.capture (win())); };
        for (int attempt = 0; attempt < 3 && !gone(); ++attempt)
        {
            x11.sendKey (win(), XK_Return, false);
            waitUntil (gone, attempt < 2 ? 5000 : boxLimitMs);
        }
        return gone();
    };
    x11.sendKey (win(), XK_Return, false);
    ASSERT_TRUE (waitUntil ([&] { return storedUnder (data, moved) == stored; }, workLimitMs))
        << storedProjectPaths (data).joinIntoString ("\n") << logLines (data).joinIntoString ("\n");
    ASSERT_TRUE (waitForLines (data, "Scan | found 9 | read 7", 2, workLimitMs)) << logLines (data).joinIntoString ("\n");
    shot = captureWhen (x11, win(), dialogShown, boxLimitMs);
    saveScreenshot (shot, "change-location-4-changed");
    ASSERT_TRUE (dialogShown (shot)) << "no report of the change";
    EXPECT_LT (confirmWidth (shot), 80) << "OK";
    ASSERT_TRUE (confirmDialog()) << "the report of the change stays";
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return !dialogShown (i) && tableRowsShown (i, 700) == 7; },
                        boxLimitMs);
    saveScreenshot (shot, "change-location-5-table-again");
    EXPECT_EQ (tableRowsShown (shot, 700), 7);
    EXPECT_EQ (storedProjectPaths (data).size(), stored) << "no project was added twice";
    for (const auto& path : storedProjectPaths (data))
        EXPECT_TRUE (juce::File (path).existsAsFile()) << path;
    EXPECT_FALSE (logHas (data, "Location | could not be changed"));

    // One project moved to a folder of its own: the project menu of its table row moves it alone.
    const auto first = moved.getChildFile ("automation.als");
    ASSERT_TRUE (first.existsAsFile());
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (first.moveFileTo (elsewhere.getChildFile (first.getFileName())));
    menu = openMenu ({500, firstRowTop + 16});
    ASSERT_TRUE (menu.has_value()) << "no project menu";
    saveScreenshot (captureWhen (x11, *menu, [] (const juce::Image& i) { return countDrawn (i, i.getBounds()) > 100; }),
                    "change-location-6-project-menu");
    ASSERT_TRUE (chooseMenuItem (x11, *menu, {40, 14 + 5 * 22})) << "the menu did not take the click on \"Change location...\"";
    ASSERT_TRUE (waitUntil ([&] { return storedUnder (data, elsewhere) == 1; }, workLimitMs))
        << storedProjectPaths (data).joinIntoString ("\n");
    EXPECT_TRUE (storedProjectPaths (data).contains (elsewhere.getChildFile (first.getFileName()).getFullPathName()));
    EXPECT_EQ (storedUnder (data, moved), stored - 1) << "the others stay";
    ASSERT_TRUE (waitForLines (data, "Scan | found 1 | read 1", 1, workLimitMs)) << logLines (data).joinIntoString ("\n");
    shot = captureWhen (x11, win(), dialogShown, boxLimitMs);
    saveScreenshot (shot, "change-location-7-project-changed");
    ASSERT_TRUE (dialogShown (shot));
    EXPECT_LT (confirmWidth (shot), 80) << "OK";
    ASSERT_TRUE (confirmDialog()) << "the report of the project's change stays";
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return !dialogShown (i) && tableRowsShown (i, 700) == 7; },
                        boxLimitMs);
    EXPECT_EQ (tableRowsShown (shot, 700), 7);
    EXPECT_EQ (storedProjectPaths (data).size(), stored);

    EXPECT_EQ (closeAndWait (x11, win, run), 0);
}
} // namespace sarnik::test
