// The real program under a display of its own: what a new library, a broken
// library file and a slow upgrade show first, that the quit loses no queued
// write, that every way of quitting runs the quit protocol, that a second start
// hands over to the first, and that one whose folder another program holds says
// so. Screenshots go to build/screenshots; the tests check chosen pixels, not
// whole pictures.

#include "Tests/Window/WindowTestSupport.h"

#include "App/Shell/SingleInstance.h"
#include "Window/FolderInUseNotice.h"

namespace sarnik::test
{
namespace
{
/** Steps the scale down once while a quit waits for the writer, until the window has shown the
    step; a key the busy machine lost is sent again. */
bool stepDownWhileQuitting (const X11Session& x11, const juce::File& data)
{
    const int before = countLines (data, "UI scale | ");
    for (int attempt = 0; attempt < 3 && countLines (data, "UI scale | ") == before; ++attempt)
    {
        const auto now = x11.windowsTitled ("Sarnik");
        if (now.empty())
            return false;
        x11.sendKey (now.front(), XK_minus, true);
        waitForLines (data, "UI scale | ", before + 1, attempt == 0 ? 4000 : 10000);
    }
    return countLines (data, "UI scale | ") > before;
}
} // namespace

TEST_F (WindowTest, AFirstStartShowsTheTabBarAndOpensTheImportDialog)
{
    ProgramRun run (x11, data);
    ASSERT_TRUE (run.started());
    const auto window = x11.waitForWindow ("Sarnik", isMainWindow, 20000);
    ASSERT_TRUE (window.has_value());
    // A new library usually opens within half a second; on a busy machine the
    // wait window may show first, but it is gone once the main window is there.
    for (const auto& w : x11.windowsTitled ("Sarnik"))
        EXPECT_FALSE (isWaitWindow (w)) << "the wait window stays beside the main window";
    EXPECT_EQ (window->bounds.getWidth(), 1100);
    EXPECT_EQ (window->bounds.getHeight(), 700);
    const auto shot = captureWhen (
        x11, *window, [] (const juce::Image& i) { return headerPainted (i) && near (rgb (i, 998, 400), 0xff212429u); });
    saveScreenshot (shot, "first-start");

    // The header band, its bottom line, and the accent bar on the selected tab
    // ("Project library", the first from the left after the title).
    EXPECT_EQ (rgb (shot, 1000, 4), 0xff1a1d21u);
    EXPECT_EQ (rgb (shot, 1000, 43), 0xff333840u);
    int accentAt = -1;
    for (int x = 80; x < 500 && accentAt < 0; ++x)
        if (rgb (shot, x, 15) == 0xffff8c00u)
            accentAt = x;
    EXPECT_GE (accentAt, 0) << "no accent bar on the selected tab";
    // The import dialog's card, right of its drop area, over the dimmed library.
    EXPECT_EQ (rgb (shot, 998, 400), 0xff212429u);

    EXPECT_TRUE (logHas (data, "Start | window | ms"));
    EXPECT_TRUE (logHas (data, "Start | project list | ms"));
    x11.requestClose (*window);
    EXPECT_EQ (run.waitForExit (20000), 0);
    EXPECT_EQ (logLines (data).strings.getLast().fromFirstOccurrenceOf (" ", false, false), "---- end of session");
    EXPECT_FALSE (data.getChildFile ("running").exists());
    EXPECT_EQ (Library (data).setting ("window_state"), "") << "nothing moved, nothing saved";
    EXPECT_EQ (Library (data).setting ("main_tab"), "0");
}

TEST_F (WindowTest, AQuitRightAfterAResizeKeepsTheWindowsSize)
{
    ProgramRun run (x11, data);
    const auto window = x11.waitForWindow ("Sarnik", isMainWindow, 20000);
    ASSERT_TRUE (window.has_value());
    ASSERT_TRUE (waitForLog (data, "Start | window | ms", 5000));
    ASSERT_TRUE (captureSettled (x11, *window, headerPainted).isValid()) << "the window is not drawn";
    // A scale step resizes the window; the close follows it at once, before the window
    // would save its size by itself half a second after the last resize.
    for (int attempt = 0; attempt < 6 && !logHas (data, "UI scale | "); ++attempt)
    {
        x11.sendKey (x11.windowsTitled ("Sarnik").front(), XK_equal, true);
        waitForLog (data, "UI scale | ", 3000);
    }
    ASSERT_TRUE (logHas (data, "UI scale | 1.25"));
    x11.requestClose (x11.windowsTitled ("Sarnik").front());
    EXPECT_EQ (run.waitForExit (20000), 0);
    EXPECT_NE (Library (data).setting ("window_state"), "") << "the resize before the quit is forgotten";
}

TEST (Program, APluginJobOrAMissingDisplayEndsAtOnceWithoutALog)
{
    TempFolder folder;
    const auto data = folder.file ("data");
    const struct
    {
        const char* argument;
        const char* display;
        int expected;
    } cases[] = {{"--vst3-kind", ":0", 1}, {"", "", 2}};
    for (const auto& c : cases)
    {
        const auto command = juce::String ("env SARNIK_DATA_DIR='") + data.getFullPathName() + "' DISPLAY='" +
                             c.display + "' '" + SARNIK_PROGRAM + "' " + c.argument + " 2>/dev/null";
        const int status = std::system (command.toRawUTF8());
        EXPECT_EQ (WEXITSTATUS (status), c.expected) << c.argument;
        EXPECT_FALSE (data.exists()) << "no data folder, log or run marker";
    }
}

TEST_F (WindowTest, ALibraryFileThatIsNoDatabaseShowsTheFailureText)
{
    data.createDirectory();
    data.getChildFile ("sarnik.db").replaceWithText (juce::String::repeatedString ("not a database ", 400));
    ProgramRun run (x11, data);
    const auto window = x11.waitForWindow ("Sarnik", isMainWindow, 20000);
    ASSERT_TRUE (window.has_value());
    const auto shot = captureWhen (x11, *window, headerPainted);
    saveScreenshot (shot, "failure-text");

    EXPECT_TRUE (logHas (data, "Database | not open | "));
    int windows = 0;
    for (const auto& line : logLines (data))
        windows += line.contains ("Start | window | ms") ? 1 : 0;
    EXPECT_EQ (windows, 1) << "the library start hands over its result exactly once";
    // No import dialog: the start view's plain background where its card would be,
    // and the headline's light text somewhere on the middle rows.
    EXPECT_EQ (rgb (shot, 550, 470), 0xff17191cu);
    int light = 0;
    for (int y = 250; y < 420; ++y)
        for (int x = 200; x < 900; ++x)
            light += (shot.getPixelAt (x, y).getBrightness() > 0.7f) ? 1 : 0;
    EXPECT_GT (light, 100);
    run.signal (SIGTERM);
    EXPECT_EQ (run.waitForExit (20000), 0);
}

TEST_F (WindowTest, AnUpgradeLongerThanHalfASecondShowsTheWaitWindow)
{
    // A library one version behind, held by another connection so that its upgrade waits.
    {
        SchemaFile old;
        ASSERT_EQ (old.raiseTo (currentSchemaVersion - 1), "");
        sqlite3_close_v2 (old.db);
        old.db = nullptr;
        data.createDirectory();
        ASSERT_TRUE (old.folder.file ("library.db").copyFileTo (data.getChildFile ("sarnik.db")));
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ (sqlite3_open_v2 (data.getChildFile ("sarnik.db").getFullPathName().toRawUTF8(), &holder,
                                SQLITE_OPEN_READWRITE, nullptr),
               SQLITE_OK);
    // An exclusive lock: the program cannot even read, and its busy handler waits.
    ASSERT_EQ (sqlite3_exec (holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    ProgramRun run (x11, data);
    const auto wait = x11.waitForWindow ("Sarnik", isWaitWindow, 15000);
    ASSERT_TRUE (wait.has_value()) << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (x11.windowsTitled ("Sarnik").size() == 1) << "the main window shows beside the wait window";
    // The card fades in from 0.4 s of the wait: it is fully there once its grid lines have their
    // own grey (the play-head may cover one of them).
    const auto cardShown = [] (const juce::Image& i)
    { return near (rgb (i, 5, 5), 0xff17191cu) && (near (rgb (i, 80 + 75, 29), 0xff3a3a3au) || near (rgb (i, 80 + 150, 29), 0xff3a3a3au)); };
    const auto shot = captureWhen (x11, *wait, cardShown);
    ASSERT_TRUE (cardShown (shot)) << "the card did not fade in";
    saveScreenshot (shot, "wait-view");
    // The card's play-head and notes are orange, on the dark view.
    EXPECT_EQ (rgb (shot, 5, 5), 0xff17191cu);
    int orange = 0;
    for (int y = 24; y < 120; ++y)
        for (int x = 80; x < 380; ++x)
        {
            const auto c = shot.getPixelAt (x, y);
            orange += (c.getRed() > 150 && c.getGreen() > 60 && c.getGreen() < 180 && c.getBlue() < 80) ? 1 : 0;
        }
    EXPECT_GT (orange, 50);

    sqlite3_exec (holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2 (holder);
    const auto window = x11.waitForWindow ("Sarnik", isMainWindow, 40000);
    ASSERT_TRUE (window.has_value());
    EXPECT_TRUE (x11.windowsTitled ("Sarnik").size() == 1) << "the wait window stays beside the main window";
    EXPECT_TRUE (logHas (data, "Database | open | "));
    run.signal (SIGTERM);
    EXPECT_EQ (run.waitForExit (20000), 0);
}

TEST_F (WindowTest, AQuitWhileTheWriterHoldsJobsWaitsAndLosesNone)
{
    ProgramRun run (x11, data);
    const auto window = x11.waitForWindow ("Sarnik", isMainWindow, 20000);
    ASSERT_TRUE (window.has_value());
    ASSERT_TRUE (waitForLog (data, "Start | window | ms", 5000));
    ASSERT_TRUE (captureSettled (x11, *window, headerPainted).isValid()) << "the window is not drawn";

    // Another connection holds the write lock: the scale changes queue behind it.
    Library other (data);
    ASSERT_TRUE (other.exec ("BEGIN IMMEDIATE"));
    // At least three steps up, each a queued write; a key that the busy machine lost
    // before the window had the focus is sent again. What counts is the last scale shown.
    auto scaleLines = [&]
    {
        juce::StringArray found;
        for (const auto& line : logLines (data))
            if (line.contains ("UI scale | "))
                found.add (line.fromFirstOccurrenceOf ("UI scale | ", false, false));
        return found;
    };
    for (int attempt = 0; attempt < 12 && scaleLines().size() < 3; ++attempt)
    {
        const int before = scaleLines().size();
        const auto now = x11.windowsTitled ("Sarnik");
        ASSERT_FALSE (now.empty());
        x11.sendKey (now.front(), XK_equal, true);
        for (int waited = 0; waited < 4000 && scaleLines().size() == before; waited += 50)
            juce::Thread::sleep (50);
    }
    ASSERT_GE (scaleLines().size(), 3);
    // The size of the last resize is saved at the latest by the quit.
    const auto current = x11.windowsTitled ("Sarnik");
    ASSERT_FALSE (current.empty());
    x11.requestClose (current.front());
    ASSERT_TRUE (waitForLog (data, "Quit | waiting for the writer", 5000));
    // A step down while the quit waits, one more queued write: once it is shown, the program
    // has gone on behind the quit request, and it must still be running.
    ASSERT_TRUE (stepDownWhileQuitting (x11, data)) << "the step taken while the quit waits";
    EXPECT_TRUE (run.isRunning()) << "quit without waiting for the writer";

    other.exec ("COMMIT");
    EXPECT_EQ (run.waitForExit (30000), 0);
    // The last scale the session showed, a late key's too.
    const auto lastScale = scaleLines().strings.getLast();

    // After a restart every queued write is there: the last scale is the one restored.
    EXPECT_EQ (Library (data).setting ("ui_scale"), lastScale);
    EXPECT_NE (Library (data).setting ("window_state"), "") << "the resize of the scale change is remembered";
    const int shownBefore = scaleLines().size();
    {
        ProgramRun again (x11, data);
        ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
        ASSERT_TRUE (waitForLog (data, "Start | window | ms", 5000));
        again.signal (SIGTERM);
        EXPECT_EQ (again.waitForExit (20000), 0);
    }
    const auto shown = scaleLines();
    ASSERT_EQ (shown.size(), shownBefore + 1);
    EXPECT_EQ (shown.strings.getLast(), lastScale) << "the restart did not start at the saved scale";
}

TEST_F (WindowTest, EveryWayOfQuittingRunsTheQuitProtocol)
{
    // Each way waits for a writer that holds a job, and ends once the job has landed.
    enum class Way
    {
        closeButton,
        quitShortcut,
        terminateSignal
    };
    for (const auto way : {Way::closeButton, Way::quitShortcut, Way::terminateSignal})
    {
        SCOPED_TRACE ((int)way);
        data.deleteRecursively();
        ProgramRun run (x11, data);
        const auto window = x11.waitForWindow ("Sarnik", isMainWindow, 20000);
        ASSERT_TRUE (window.has_value());
        ASSERT_TRUE (waitForLog (data, "Start | window | ms", 5000));
        ASSERT_TRUE (captureSettled (x11, *window, headerPainted).isValid()) << "the window is not drawn";

        Library other (data);
        ASSERT_TRUE (other.exec ("BEGIN IMMEDIATE"));
        for (int attempt = 0; attempt < 6 && !logHas (data, "UI scale | "); ++attempt)
        {
            x11.sendKey (x11.windowsTitled ("Sarnik").front(), XK_equal, true);
            waitForLog (data, "UI scale | ", 3000);
        }
        ASSERT_TRUE (logHas (data, "UI scale | 1.25"));

        const auto current = x11.windowsTitled ("Sarnik").front();
        if (way == Way::closeButton)
            x11.requestClose (current);
        else if (way == Way::terminateSignal)
            run.signal (SIGTERM);
        else
            for (int attempt = 0; attempt < 6 && !logHas (data, "Quit | waiting for the writer"); ++attempt)
            {
                x11.sendKey (current, XK_q, true);
                waitForLog (data, "Quit | waiting for the writer", 3000);
            }
        ASSERT_TRUE (waitForLog (data, "Quit | waiting for the writer", 10000));
        ASSERT_TRUE (stepDownWhileQuitting (x11, data)) << "the step taken while the quit waits";
        EXPECT_TRUE (run.isRunning());

        other.exec ("COMMIT");
        EXPECT_EQ (run.waitForExit (30000), 0);
        EXPECT_TRUE (logLines (data).strings.getLast().endsWith ("---- end of session"));
        EXPECT_FALSE (data.getChildFile ("running").exists());
        // Every queued step has landed, the one taken while the quit waited last.
        const auto lastShown = lastLineWith (data, "UI scale | ").fromFirstOccurrenceOf ("UI scale | ", false, false);
        EXPECT_EQ (Library (data).setting ("ui_scale"), lastShown);
    }
}

TEST_F (WindowTest, ARelaunchedProgramWaitsForTheOldOnesEndBeforeItStarts)
{
    ProgramRun old (x11, data);
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
    ASSERT_TRUE (waitForLog (data, "Start | window | ms", 5000));

    ProgramRun relaunched (x11, data, {"--after-exit-of", juce::String (old.processId())});
    // A plain second start hands over and ends: by then one started before it that did the
    // same would have ended too.
    {
        ProgramRun handedOver (x11, data);
        ASSERT_EQ (handedOver.waitForExit (20000), 0) << "a second start did not hand over";
    }
    EXPECT_TRUE (relaunched.isRunning()) << "it must wait rather than hand over and end";
    int opened = 0;
    for (const auto& line : logLines (data))
        opened += line.endsWith ("Start | log open") ? 1 : 0;
    EXPECT_EQ (opened, 1);

    old.signal (SIGTERM);
    EXPECT_EQ (old.waitForExit (20000), 0);
    auto windowsBuilt = [&]
    {
        int count = 0;
        for (const auto& line : logLines (data))
            count += line.contains ("Start | window | ms") ? 1 : 0;
        return count;
    };
    for (int waited = 0; waited < 20000 && windowsBuilt() < 2; waited += 50)
        juce::Thread::sleep (50);
    EXPECT_EQ (windowsBuilt(), 2) << "the relaunched program did not start after the old one ended";
    EXPECT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
    relaunched.signal (SIGTERM);
    EXPECT_EQ (relaunched.waitForExit (20000), 0);
    opened = 0;
    for (const auto& line : logLines (data))
        opened += line.endsWith ("Start | log open") ? 1 : 0;
    EXPECT_EQ (opened, 2);
}

TEST_F (WindowTest, ASecondStartHandsOverToTheRunningOneAndEnds)
{
    ProgramRun first (x11, data);
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
    ASSERT_TRUE (waitForLog (data, "Start | window | ms", 5000));

    ProgramRun second (x11, data);
    EXPECT_EQ (second.waitForExit (10000), 0);
    EXPECT_TRUE (first.isRunning());
    int opened = 0;
    for (const auto& line : logLines (data))
        opened += line.endsWith ("Start | log open") ? 1 : 0;
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (x11.windowsTitled ("Sarnik").size(), 1u);

    first.signal (SIGTERM);
    EXPECT_EQ (first.waitForExit (20000), 0);
}

TEST_F (WindowTest, AStartWhileAnotherProgramHoldsTheDataFolderSaysSoAndBringsNothingToTheFront)
{
    // A library whose user chose German, then a program without a window (a benchmark, say)
    // holding its data folder.
    runOnce (x11, data);
    {
        Library library (data);
        ASSERT_TRUE (library.exec ("INSERT OR REPLACE INTO app_config (key, value) VALUES ('language', 'de')"));
    }
    const int opened = countLines (data, "Start | log open");
    SingleInstance holder (data);
    ASSERT_TRUE (holder.acquire());

    ProgramRun second (x11, data);
    const auto notice = x11.waitForWindow ("Sarnik", [] (const X11Session::Window&) { return true; }, 20000);
    ASSERT_TRUE (notice.has_value()) << "no notice: the start claimed a window came to the front";
    const auto shot = captureWhen (x11, *notice, [] (const juce::Image& i) { return countDrawn (i, i.getBounds()) > 300; });
    saveScreenshot (shot, "start-folder-in-use");
    EXPECT_FALSE (isMainWindow (*notice)) << "a notice, not the program's window";
    EXPECT_GT (countDrawn (shot, shot.getBounds()), 300) << "the notice's text";
    EXPECT_TRUE (second.isRunning()) << "the notice waits to be read";
    EXPECT_EQ (countLines (data, "Start | log open"), opened) << "the second start opened nothing of the folder";

    x11.sendKey (*notice, XK_Return, false);
    EXPECT_EQ (second.waitForExit (20000), FolderInUseNotice::exitCode);
}

TEST_F (WindowTest, JapaneseAtScaleOneAndAHalf)
{
    runOnce (x11, data);
    {
        Library library (data);
        ASSERT_TRUE (library.exec ("INSERT OR REPLACE INTO app_config (key, value) VALUES ('language', 'ja'), "
                                   "('ui_scale', '1.50')"));
    }
    ProgramRun run (x11, data);
    const auto window = x11.waitForWindow ("Sarnik", isMainWindow, 20000);
    ASSERT_TRUE (window.has_value());
    const auto shot = captureWhen (x11, *window, headerPainted);
    saveScreenshot (shot, "japanese-scale-1.5");
    EXPECT_TRUE (logHas (data, "Language | ja"));
    EXPECT_TRUE (logHas (data, "UI scale | 1.50"));
    EXPECT_EQ (window->bounds.getWidth(), 1650);
    // The header band is 44 logical pixels: 66 on the screen.
    EXPECT_TRUE (near (rgb (shot, 1500, 60), 0xff1a1d21u));
    EXPECT_TRUE (near (rgb (shot, 1500, 70), 0xff17191cu));
    // The texts are drawn: light pixels on the tab of the library.
    int light = 0;
    for (int y = 30; y < 62; ++y)
        for (int x = 100; x < 400; ++x)
            light += (shot.getPixelAt (x, y).getBrightness() > 0.75f) ? 1 : 0;
    EXPECT_GT (light, 40) << "no text in the header";
    run.signal (SIGTERM);
    EXPECT_EQ (run.waitForExit (20000), 0);
}
} // namespace sarnik::test
