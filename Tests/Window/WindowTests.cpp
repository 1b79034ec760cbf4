// The real program under a display of its own: what a new library, a broken
// library file and a slow upgrade show first, that the quit loses no queued
// write, that every way of quitting runs the quit protocol, and that a second
// start hands over to the first. Screenshots go to build/screenshots; the tests
// check chosen pixels, not whole pictures.

#include "Support/LoopbackHttpServer.h"
#include "Support/TestSupport.h"
#include "Tests/Core/Database/SchemaTestFile.h"
#include "Tests/Window/X11Session.h"

#include "Core/Database/SarnikDatabase.h"
#include "Core/Packets/NotesPacket.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <sqlite3.h>

#include <X11/keysym.h>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sarnik::test
{
namespace
{
/** Marks the tour as seen in the data folder's library, making the library as the program
    does when there is none yet: the tour starts at every first start and would cover what a
    test looks at. A library that cannot be written now (not a database, locked) is left alone. */
void markTourSeen (const juce::File& dataFolder)
{
    const auto file = dataFolder.getChildFile ("sarnik.db");
    if (!file.existsAsFile())
    {
        SarnikDatabase made;
        if (!made.open (file, SarnikDatabase::writerConnection))
            return;
        made.close();
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec (db, "INSERT OR IGNORE INTO app_config (key, value) VALUES ('tour_seen', '1')", nullptr, nullptr,
                      nullptr);
    sqlite3_close_v2 (db);
}

/** One run of the program with its own data folder and display; the tour is marked as seen
    unless the test wants to see it. */
class ProgramRun
{
public:
    ProgramRun (const X11Session& x11, const juce::File& dataFolder, const juce::StringArray& arguments = {},
                const juce::StringArray& environment = {}, bool tourSeen = true)
    {
        if (tourSeen)
            markTourSeen (dataFolder);
        const std::string program = SARNIK_PROGRAM;
        std::vector<std::string> env;
        // A name the test sets (HOME, say) replaces the inherited one: the first of two would win.
        std::set<std::string> overridden;
        for (const auto& entry : environment)
            overridden.insert (entry.upToFirstOccurrenceOf ("=", true, false).toStdString());
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry = *e;
            if (overridden.count (entry.substr (0, entry.find ('=') + 1)) != 0)
                continue;
            if (std::strncmp (*e, "DISPLAY=", 8) != 0 && std::strncmp (*e, "SARNIK_DATA_DIR=", 16) != 0 &&
                std::strncmp (*e, "LANG=", 5) != 0 && std::strncmp (*e, "LC_ALL=", 7) != 0)
                env.push_back (*e);
        }
        env.push_back ("DISPLAY=" + x11.displayName().toStdString());
        env.push_back ("SARNIK_DATA_DIR=" + dataFolder.getFullPathName().toStdString());
        env.push_back ("LANG=C.UTF-8");
        for (const auto& entry : environment)
            env.push_back (entry.toStdString());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);
        std::vector<std::string> words{program};
        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back (word.data());
        argv.push_back (nullptr);
        pid_t child = -1;
        if (posix_spawn (&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0)
            pid = (int)child;
    }

    ~ProgramRun()
    {
        if (pid > 0 && !exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }
    int processId() const { return pid; }

    /** The exit code once the process has ended within the time; -1 otherwise (still running). */
    int waitForExit (int timeoutMs)
    {
        if (exited)
            return exitCode;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        for (;;)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                exited = true;
                exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
                return exitCode;
            }
            if (juce::Time::getMillisecondCounter() >= deadline)
                return -1;
            juce::Thread::sleep (20);
        }
    }

    bool isRunning() { return waitForExit (0) == -1; }
    void signal (int number) { kill (pid, number); }

private:
    int pid = -1;
    bool exited = false;
    int exitCode = -1;
};

juce::StringArray logLines (const juce::File& dataFolder)
{
    juce::StringArray lines;
    lines.addLines (dataFolder.getChildFile ("logs/sarnik.log").loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

bool logHas (const juce::File& dataFolder, const juce::String& text)
{
    for (const auto& line : logLines (dataFolder))
        if (line.contains (text))
            return true;
    return false;
}

bool waitForLog (const juce::File& dataFolder, const juce::String& text, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!logHas (dataFolder, text))
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (50);
    }
    return true;
}

bool isMainWindow (const X11Session::Window& w)
{
    return w.bounds.getWidth() >= 640 && w.bounds.getHeight() >= 400;
}

bool isWaitWindow (const X11Session::Window& w)
{
    return w.bounds.getWidth() == 460 && w.bounds.getHeight() == 210;
}

juce::uint32 rgb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB() | 0xff000000;
}

/** Within one step per channel: scaled drawing rounds colours. */
bool near (juce::uint32 a, juce::uint32 b)
{
    for (int shift : {0, 8, 16})
        if (std::abs ((int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff)) > 2)
            return false;
    return true;
}

/** The window's picture once the test holds for it (the program has painted), or the last
    picture taken when the time runs out. */
juce::Image captureWhen (const X11Session& x11, const X11Session::Window& window,
                         const std::function<bool (const juce::Image&)>& painted, int timeoutMs = 15000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    juce::Image shot;
    do
    {
        shot = x11.capture (window);
        if (shot.isValid() && painted (shot))
        {
            // One more frame, so that children painted after the header are there too.
            juce::Thread::sleep (300);
            return x11.capture (window);
        }
        juce::Thread::sleep (100);
    } while (juce::Time::getMillisecondCounter() < deadline);
    return shot;
}

/** Clicks until the picture shows the click's effect; now and then the first click right
    after the view changed goes unseen, and a second one is taken. */
juce::Image clickUntil (const X11Session& x11, const std::function<X11Session::Window()>& win, juce::Point<int> point,
                        const std::function<bool (const juce::Image&)>& shows, int timeoutMs = 15000)
{
    juce::Image picture;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        x11.click (win(), point);
        picture = captureWhen (x11, win(), shows, attempt == 0 ? 3000 : timeoutMs);
        if (shows (picture))
            break;
    }
    return picture;
}

bool headerPainted (const juce::Image& shot)
{
    return shot.getWidth() > 1000 && near (rgb (shot, shot.getWidth() - 100, 2), 0xff1a1d21u);
}

/** The library, opened as another program would: settings and counts. */
struct Library
{
    explicit Library (const juce::File& dataFolder)
    {
        sqlite3_open_v2 (dataFolder.getChildFile ("sarnik.db").getFullPathName().toRawUTF8(), &db,
                         SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout (db, 10000);
    }
    ~Library() { sqlite3_close_v2 (db); }

    juce::String setting (const juce::String& key)
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2 (db, "SELECT value FROM app_config WHERE key=?1", -1, &stmt, nullptr);
        sqlite3_bind_text (stmt, 1, key.toRawUTF8(), -1, SQLITE_TRANSIENT);
        juce::String value;
        if (sqlite3_step (stmt) == SQLITE_ROW)
            value = juce::String::fromUTF8 ((const char*)sqlite3_column_text (stmt, 0));
        sqlite3_finalize (stmt);
        return value;
    }

    bool exec (const juce::String& sql)
    {
        return sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    sqlite3* db = nullptr;
};

/** Waits until the setting has the value (the writer stores it a moment later). */
bool waitForSetting (const juce::File& dataFolder, const juce::String& key, const juce::String& value, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (Library (dataFolder).setting (key) != value)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (50);
    }
    return true;
}

/** Starts the program on the folder, waits for the main window, and quits it again. */
void runOnce (const X11Session& x11, const juce::File& dataFolder)
{
    ProgramRun run (x11, dataFolder);
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
    run.signal (SIGTERM);
    ASSERT_EQ (run.waitForExit (20000), 0);
}

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!x11.isReady())
            GTEST_SKIP() << "no Xvfb could be started";
    }

    X11Session x11{1920, 1200};
    TempFolder folder;
    juce::File data = folder.file ("data");
};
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
    // The card fades in from 0.4 s and is fully there from 0.65 s of the wait.
    juce::Thread::sleep (800);
    const auto shot = captureWhen (x11, *wait, [] (const juce::Image& i) { return near (rgb (i, 5, 5), 0xff17191cu); });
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
    juce::Thread::sleep (500);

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
    juce::Thread::sleep (1000);
    const auto lastScale = scaleLines().strings.getLast();
    const auto current = x11.windowsTitled ("Sarnik");
    ASSERT_FALSE (current.empty());
    x11.requestClose (current.front());
    ASSERT_TRUE (waitForLog (data, "Quit | waiting for the writer", 5000));
    juce::Thread::sleep (1000);
    EXPECT_TRUE (run.isRunning()) << "quit without waiting for the writer";

    other.exec ("COMMIT");
    EXPECT_EQ (run.waitForExit (30000), 0);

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
        juce::Thread::sleep (300);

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
        juce::Thread::sleep (500);
        EXPECT_TRUE (run.isRunning());

        other.exec ("COMMIT");
        EXPECT_EQ (run.waitForExit (30000), 0);
        EXPECT_TRUE (logLines (data).strings.getLast().endsWith ("---- end of session"));
        EXPECT_FALSE (data.getChildFile ("running").exists());
        EXPECT_EQ (Library (data).setting ("ui_scale"), "1.25");
    }
}

TEST_F (WindowTest, ARelaunchedProgramWaitsForTheOldOnesEndBeforeItStarts)
{
    ProgramRun old (x11, data);
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
    ASSERT_TRUE (waitForLog (data, "Start | window | ms", 5000));

    ProgramRun relaunched (x11, data, {"--after-exit-of", juce::String (old.processId())});
    juce::Thread::sleep (1500);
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

namespace
{
/** The bounding box of the pixels near the colour inside the area; empty when there are none. */
juce::Rectangle<int> boxOf (const juce::Image& image, juce::uint32 colour, juce::Rectangle<int> area)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (rgb (image, x, y), colour))
            {
                left = juce::jmin (left, x);
                top = juce::jmin (top, y);
                right = juce::jmax (right, x);
                bottom = juce::jmax (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

int countNear (const juce::Image& image, juce::uint32 colour, juce::Rectangle<int> area)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near (rgb (image, x, y), colour) ? 1 : 0;
    return n;
}

/** Pixels of drawn text or lines in the area: far brighter than the dark backgrounds. */
int countDrawn (const juce::Image& image, juce::Rectangle<int> area, bool red = false)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            n += red ? (c.getRed() > 150 && c.getGreen() < 110 && c.getBlue() < 110) : c.getBrightness() > 0.35f;
        }
    return n;
}

int countLines (const juce::File& dataFolder, const juce::String& text)
{
    int n = 0;
    for (const auto& line : logLines (dataFolder))
        n += line.contains (text) ? 1 : 0;
    return n;
}

bool waitForLines (const juce::File& dataFolder, const juce::String& text, int count, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (countLines (dataFolder, text) < count)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (50);
    }
    return true;
}

/** Waits for a line with the second text after the first line with the first text. */
bool waitForLineAfter (const juce::File& dataFolder, const juce::String& first, const juce::String& then, int timeoutMs)
{
    const auto follows = [&]
    {
        const auto lines = logLines (dataFolder);
        int i = 0;
        while (i < lines.size() && !lines[i].contains (first))
            ++i;
        while (++i < lines.size())
            if (lines[i].contains (then))
                return true;
        return false;
    };
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!follows())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (50);
    }
    return true;
}

/** Double-clicks until the log has the count of lines with the text. Under load the program may
    take a double click for two clicks and open nothing: this process may sleep past the double
    click time between the presses, and JUCE, which stamps presses with the server's times,
    counts a press as long once its own clock runs 300 ms past them. It presses again only while
    the window still shows what was double-clicked: a slow answer must not take the second. */
bool doubleClickUntilLogged (const X11Session& x11, const std::function<X11Session::Window()>& win, juce::Point<int> point,
                             const std::function<bool (const juce::Image&)>& stillShown, const juce::File& dataFolder,
                             const juce::String& text, int count)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        x11.doubleClick (win(), point);
        if (waitForLines (dataFolder, text, count, 5000))
            return true;
        if (!stillShown (x11.capture (win())))
            return waitForLines (dataFolder, text, count, 15000);
    }
    return false;
}

juce::String lastLineWith (const juce::File& dataFolder, const juce::String& text)
{
    juce::String found;
    for (const auto& line : logLines (dataFolder))
        if (line.contains (text))
            found = line;
    return found;
}

/** The table's rows below its header start here; each is 32 px with a line at its bottom. */
constexpr int firstRowTop = 44 + 46 + 30;

int tableRowsShown (const juce::Image& shot, int x)
{
    int rows = 0;
    while (firstRowTop + 32 * (rows + 1) < shot.getHeight() && near (rgb (shot, x, firstRowTop + 32 * rows + 31), 0xff212429u))
        ++rows;
    return rows;
}
} // namespace

/** Answers the usage question that comes once the library holds projects and the import
    dialog has closed: Return shares, Escape declines. The question is saved as a screenshot. */
bool answerUsageQuestion (const X11Session& x11, const juce::File& data, const std::function<X11Session::Window()>& win,
                          bool share)
{
    if (!waitForLog (data, "Usage | consent question", 10000))
        return false;
    juce::Thread::sleep (300);
    saveScreenshot (x11.capture (win()), "usage-consent-question");
    const juce::String answer = share ? "Usage | consent granted" : "Usage | consent denied";
    if (share)
    {
        // Return says nothing; only a click on "Share anonymously", the box's accent button, does.
        x11.sendKey (win(), XK_Return, false);
        juce::Thread::sleep (1000);
        if (logHas (data, "Usage | consent granted") || logHas (data, "Usage | consent denied"))
        {
            ADD_FAILURE() << "Return answered the usage question";
            return false;
        }
        for (int attempt = 0; attempt < 3 && !logHas (data, answer); ++attempt)
        {
            const auto shot = x11.capture (win());
            const auto yes = boxOf (shot, 0xffff8c00u, {shot.getWidth() / 2 - 220, 0, 440, shot.getHeight()});
            if (!yes.isEmpty())
                x11.click (win(), yes.getCentre());
            waitForLog (data, answer, 3000);
        }
        return logHas (data, answer);
    }
    for (int attempt = 0; attempt < 3 && !logHas (data, answer); ++attempt)
    {
        x11.sendKey (win(), XK_Escape, false);
        waitForLog (data, answer, 3000);
    }
    return logHas (data, answer);
}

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
    juce::Thread::sleep (300);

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
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return countNear (i, 0xffe8eaedu, {830, 120, 40, 224}) > 50; });
    saveScreenshot (shot, "library-4-table-wide");
    EXPECT_GT (countNear (shot, 0xffe8eaedu, {830, 120, 40, 224}), 50) << "the Ableton Live badges";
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
    juce::Thread::sleep (500);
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
} // namespace sarnik::test

namespace sarnik::test
{
/** The Live sets of the fixtures copied into the folder; no file when the fixtures are not there. */
juce::File copyTheLiveSets (const juce::File& sets)
{
    const juce::File fixtures = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton");
    if (!fixtures.isDirectory() || !sets.createDirectory())
        return {};
    for (const auto& file : fixtures.findChildFiles (juce::File::findFiles, false, "*.als"))
        if (!file.copyFileTo (sets.getChildFile (file.getFileName())))
            return {};
    return sets;
}

/** A first start: the import dialog's folder choice reads the sets (the chooser answers with
    their folder), Escape closes the dialog, the usage question is answered and the table
    shows the seven readable ones. */
bool showTheSetsInTheTable (const X11Session& x11, const juce::File& data, const std::function<X11Session::Window()>& win,
                            bool shareUsage = false)
{
    if (!x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value() || !waitForLog (data, "Start | window | ms", 5000))
        return false;
    juce::Thread::sleep (300);
    auto shot = captureWhen (x11, win(), [] (const juce::Image& i) { return headerPainted (i) && near (rgb (i, 998, 400), 0xff212429u); });
    const auto choose = boxOf (shot, 0xffff8c00u, {500, 100, 520, 100});
    if (choose.isEmpty())
        return false;
    // A click right after the window appeared may go unseen: a second one is taken.
    for (int attempt = 0; attempt < 2 && !logHas (data, "Folder | added"); ++attempt)
    {
        x11.click (win(), choose.getCentre());
        waitForLog (data, "Folder | added", attempt == 0 ? 5000 : 15000);
    }
    if (!waitForLines (data, "Scan | found 9 | read 7", 1, 30000))
        return false;
    // The scan thread writes that line before the window has taken the end of the read, where
    // the project list is read again and its plugins counted. An Escape before then only asks
    // the reading dialog to close, and the dialog comes back to show the unreadable files.
    if (!waitForLineAfter (data, "Scan | found 9 | read 7", "Library | plugin counts", 10000))
        return false;
    // Closing the dialog asks the usage question. Under load an Escape may go unseen: a
    // dialog still open takes another one.
    for (int attempt = 0; attempt < 3 && !logHas (data, "Usage | consent question"); ++attempt)
    {
        x11.sendKey (win(), XK_Escape, false);
        waitForLog (data, "Usage | consent question", 5000);
    }
    if (!answerUsageQuestion (x11, data, win, shareUsage))
        return false;
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return tableRowsShown (i, 700) == 7; });
    return tableRowsShown (shot, 700) == 7;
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
        juce::Thread::sleep (300);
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
        juce::Thread::sleep (300);
        x11.click (*menu, {40, 14 + 2 * 22});
        box = x11.waitForWindow ("Rename project", [] (const X11Session::Window&) { return true; }, 5000);
    }
    ASSERT_TRUE (box.has_value()) << "no rename box";
    juce::Thread::sleep (300);
    saveScreenshot (x11.capture (*box), "project-actions-2-rename");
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
    x11.click (win(), {75, 315});
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return tableRowsShown (i, 700) == 7; });
    saveScreenshot (shot, "project-actions-4-folder-chosen");
    ASSERT_EQ (tableRowsShown (shot, 700), 7) << "the folder's table, not the project";
    shot = reopen();
    ASSERT_TRUE (isDetail (shot));

    // Actions, then its last item, "Remove from library".
    const auto menu = openActions();
    ASSERT_TRUE (menu.has_value()) << "no project menu";
    juce::Thread::sleep (300);
    const auto items = x11.capture (*menu);
    saveScreenshot (items, "project-actions-5-menu");
    EXPECT_GT (countDrawn (items, {0, 0, items.getWidth(), items.getHeight()}), 500) << "the menu's items";
    x11.click (*menu, {menu->bounds.getWidth() / 2, menu->bounds.getHeight() - 14});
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
} // namespace sarnik::test

namespace sarnik::test
{
namespace
{
/** A short mono 16-bit WAV file of silence. */
bool writeWav (const juce::File& file)
{
    juce::MemoryOutputStream out;
    const int frames = 4410, rate = 44100;
    const auto word = [&] (int v) { out.writeInt (v); };
    out.write ("RIFF", 4);
    word (36 + frames * 2);
    out.write ("WAVEfmt ", 8);
    word (16);
    out.writeShort (1);
    out.writeShort (1);
    word (rate);
    word (rate * 2);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    word (frames * 2);
    for (int i = 0; i < frames; ++i)
        out.writeShort ((short) ((i % 100) * 100 - 5000));
    return file.replaceWithData (out.getData(), out.getDataSize());
}

/** The project's missing samples as "name|expected path" lines, and the stored choices. */
juce::StringArray missingOf (const juce::File& data, const juce::String& projectPath)
{
    Library library (data);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2 (library.db, "SELECT m.file_name, m.expected_path FROM missing_samples m JOIN projects p ON p.id = m.project_id "
                        "WHERE p.path = ?1 ORDER BY m.expected_path",
                        -1, &stmt, nullptr);
    sqlite3_bind_text (stmt, 1, projectPath.toRawUTF8(), -1, SQLITE_TRANSIENT);
    juce::StringArray lines;
    while (sqlite3_step (stmt) == SQLITE_ROW)
        lines.add (juce::String::fromUTF8 ((const char*) sqlite3_column_text (stmt, 0)) + "|"
                   + juce::String::fromUTF8 ((const char*) sqlite3_column_text (stmt, 1)));
    sqlite3_finalize (stmt);
    return lines;
}

int choicesStored (const juce::File& data)
{
    Library library (data);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2 (library.db, "SELECT count(*) FROM user_sample_choices", -1, &stmt, nullptr);
    const int n = sqlite3_step (stmt) == SQLITE_ROW ? sqlite3_column_int (stmt, 0) : -1;
    sqlite3_finalize (stmt);
    return n;
}
} // namespace

/** Clicks until the log has the line: now and then the first click right after a window
    changed goes unseen, and a second one is taken. */
bool clickUntilLogged (const X11Session& x11, const X11Session::Window& window, juce::Point<int> point,
                       const juce::File& data, const juce::String& line, int count = 1)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        x11.click (window, point);
        if (waitForLines (data, line, count, attempt == 0 ? 3000 : 8000))
            return true;
    }
    return false;
}

/** Asks the main window to close, a second time when the first request goes unseen. */
int closeAndWait (const X11Session& x11, const std::function<X11Session::Window()>& win, ProgramRun& run)
{
    x11.requestClose (win());
    const int code = run.waitForExit (10000);
    if (code != -1)
        return code;
    x11.requestClose (win());
    return run.waitForExit (10000);
}

/** The fixture sets read through the import dialog, the table of seven shown; returns the
    path of the Live 8 set (row 4) or an empty text when a step failed. */
juce::String readTheSets (const X11Session& x11, const juce::File& data, const juce::File& sets,
                          const std::function<X11Session::Window()>& win)
{
    if (!showTheSetsInTheTable (x11, data, win))
        return {};
    juce::StringArray names;
    for (const auto& file : sets.findChildFiles (juce::File::findFiles, false, "*.als"))
        if (file.getSize() > 100)
            names.add (file.getFullPathName());
    names.sortNatural();
    return names.size() == 7 ? names[4] : juce::String();
}

/** Opens the Live 8 set's samples tab; true once its first row shows the framed missing cell. */
bool openTheSamplesTab (const X11Session& x11, const juce::File& data, const std::function<X11Session::Window()>& win,
                        juce::Image& shot)
{
    // The set misses samples: the head carries its chips line and the tab row stands lower.
    constexpr int left = 255, tabsY = 219, samplesTop = 234 + 30;
    // Now and then the first click after the table changed goes unseen: one more double click.
    bool loaded = false;
    for (int attempt = 0; attempt < 2 && !loaded; ++attempt)
    {
        x11.doubleClick (win(), {500, firstRowTop + 16 + 32 * 4});
        loaded = waitForLines (data, "Project view | loaded | ms", 1, attempt == 0 ? 5000 : 10000);
    }
    if (!loaded)
        return false;
    const auto missingWord = [&] (const juce::Image& i) { return countNear (i, 0xffecd23cu, {left + 314 + 8, samplesTop + 6, 60, 20}) > 5; };
    for (int attempt = 0; attempt < 3 && !(shot.isValid() && missingWord (shot)); ++attempt)
    {
        x11.click (win(), {469, tabsY});
        shot = captureWhen (x11, win(), missingWord, 4000);
    }
    return missingWord (shot);
}

/** The window of the locate box of one of the samples, and that sample's name. */
std::optional<std::pair<X11Session::Window, juce::String>> waitForLocateBox (const X11Session& x11, const juce::StringArray& missing)
{
    for (int attempt = 0; attempt < 40; ++attempt, juce::Thread::sleep (100))
        for (const auto& line : missing)
        {
            const auto name = line.upToFirstOccurrenceOf ("|", false, false);
            const auto found = x11.windowsTitled ("Locate " + name);
            if (!found.empty())
                return std::make_pair (found.front(), name);
        }
    return std::nullopt;
}

/** Clicks a missing sample's cell until its locate box shows (twice at most). */
std::optional<std::pair<X11Session::Window, juce::String>> clickForLocateBox (const X11Session& x11,
                                                                              const X11Session::Window& window,
                                                                              juce::Point<int> cell,
                                                                              const juce::StringArray& missing)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        x11.click (window, cell);
        if (auto found = waitForLocateBox (x11, missing))
            return found;
    }
    return std::nullopt;
}

TEST_F (WindowTest, AMissingSampleIsLocatedWithAChosenFileAndTheChoiceUndone)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    const auto chosen = folder.file ("music/found/chosen kick.wav");
    chosen.getParentDirectory().createDirectory();
    ASSERT_TRUE (writeWav (chosen));

    ProgramRun run (x11, data, {},
                    {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_FILE_CHOOSER_ANSWER=" + chosen.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    const auto project = readTheSets (x11, data, sets, win);
    ASSERT_TRUE (project.isNotEmpty()) << logLines (data).joinIntoString ("\n");
    const auto missingBefore = missingOf (data, project);
    ASSERT_GT (missingBefore.size(), 1) << project;
    ASSERT_EQ (choicesStored (data), 0);

    // The Live 8 set's samples tab: the first row's framed cell opens the locate box.
    constexpr int left = 255, samplesTop = 234 + 30, waveX = left + 314;
    juce::Image shot;
    ASSERT_TRUE (openTheSamplesTab (x11, data, win, shot));
    const auto missingWord = [&] (const juce::Image& i, int r) { return countNear (i, 0xffecd23cu, {waveX + 8, samplesTop + 32 * r + 6, 60, 20}); };
    const auto rowsBefore = shot;
    const auto located = clickForLocateBox (x11, win(), {waveX + 100, samplesTop + 16}, missingBefore);
    saveScreenshot (x11.capture (win()), "samples-0-clicked");
    ASSERT_TRUE (located.has_value()) << "the locate box's window\n" << logLines (data).joinIntoString ("\n");
    const auto box = std::optional<X11Session::Window> (located->first);
    const auto sampleName = located->second;
    auto boxShot = captureWhen (x11, *box, [] (const juce::Image& i) { return i.getWidth() >= 500; });
    saveScreenshot (boxShot, "samples-1-locate-box");
    // Without sample folders "Choose file..." is the accent button in the empty list.
    const auto chooseFile = boxOf (boxShot, 0xffff8c00u, boxShot.getBounds().withTrimmedTop (40));
    ASSERT_FALSE (chooseFile.isEmpty());
    EXPECT_GT (countNear (boxShot, 0xff454b56u, boxShot.getBounds()), 100) << "the dashed empty list";
    // The chosen file is stored, the set read again, and the sample is found.
    ASSERT_TRUE (clickUntilLogged (x11, *box, chooseFile.getCentre(), data, "Sample choice | save | "))
        << logLines (data).joinIntoString ("\n");
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 2, 30000)) << logLines (data).joinIntoString ("\n");
    const auto barShown = [&] (const juce::Image& i) { return countNear (i, 0xff2a1f10u, {left + 40, 234 + 14, 300, 36}) > 1000; };
    shot = captureWhen (x11, win(), barShown);
    saveScreenshot (shot, "samples-2-chosen");
    EXPECT_TRUE (barShown (shot)) << "the choice bar";
    const auto missingAfter = missingOf (data, project);
    EXPECT_EQ (missingAfter.size(), missingBefore.size() - 1) << missingAfter.joinIntoString ("\n");
    for (const auto& line : missingAfter)
        EXPECT_FALSE (line.startsWith (sampleName + "|")) << line;
    EXPECT_EQ (choicesStored (data), 1);

    // Undo: the choice goes, the set is read again, and it misses what it missed before.
    const int barRight = shot.getWidth() - 16;
    const auto undo = boxOf (shot, 0xffe6e8eau, {barRight - 12 - 24 - 5 - 90, 234 + 18, 90, 28});
    ASSERT_FALSE (undo.isEmpty()) << "the Undo button's text";
    ASSERT_TRUE (clickUntilLogged (x11, win(), undo.getCentre(), data, "Sample choice | undo | action"))
        << logLines (data).joinIntoString ("\n");
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 3, 30000)) << logLines (data).joinIntoString ("\n");
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return !barShown (i) && missingWord (i, 0) > 5; });
    saveScreenshot (shot, "samples-3-undone");
    EXPECT_FALSE (barShown (shot));
    EXPECT_EQ (missingOf (data, project), missingBefore);
    EXPECT_EQ (choicesStored (data), 0);
    // The rows look as they did before the choice.
    int changed = 0;
    for (int y = samplesTop; y < samplesTop + 32 * 10; ++y)
        for (int x = left; x < left + 840; ++x)
            changed += rgb (shot, x, y) != rgb (rowsBefore, x, y) ? 1 : 0;
    EXPECT_EQ (changed, 0) << "pixels of the sample rows that differ after the undo";

    // Quitting with the box open: the box outlives the content and reports its close to no one.
    ASSERT_TRUE (clickForLocateBox (x11, win(), {waveX + 100, samplesTop + 16}, missingBefore).has_value())
        << "the locate box again";
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}

TEST_F (WindowTest, TheLocateBoxListsTheSampleFoldersFileAndUsesIt)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    const auto samples = folder.file ("music/samples");
    samples.createDirectory();

    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    const auto project = readTheSets (x11, data, sets, win);
    ASSERT_TRUE (project.isNotEmpty()) << logLines (data).joinIntoString ("\n");
    const auto missing = missingOf (data, project);
    {
        // The sample folder is set once the sets are read, so that the read itself finds nothing there.
        Library library (data);
        ASSERT_TRUE (library.exec ("INSERT OR REPLACE INTO app_config (key, value) VALUES ('sample_folders', '"
                                   + samples.getFullPathName().replace ("'", "''") + "')"));
    }

    juce::Image shot;
    ASSERT_TRUE (openTheSamplesTab (x11, data, win, shot));
    const juce::Point<int> firstCell{255 + 314 + 100, 234 + 30 + 16};
    auto located = clickForLocateBox (x11, win(), firstCell, missing);
    ASSERT_TRUE (located.has_value()) << logLines (data).joinIntoString ("\n");
    const auto name = located->second;
    // An empty folder: nothing found. The box goes with a click beside it.
    const auto searched = [] (const juce::Image& i) { return i.getWidth() >= 500 && countNear (i, 0xff454b56u, i.getBounds()) > 100; };
    auto boxShot = captureWhen (x11, located->first, searched, 5000);
    saveScreenshot (boxShot, "samples-4-nothing-found");
    EXPECT_TRUE (searched (boxShot)) << "the dashed empty list after the search";
    x11.click (win(), {700, 150});
    for (int attempt = 0; attempt < 40 && !x11.windowsTitled ("Locate " + name).empty(); ++attempt)
        juce::Thread::sleep (100);
    ASSERT_TRUE (x11.windowsTitled ("Locate " + name).empty()) << "the box closed";

    // A file of that name and, when the set knows it, that size.
    juce::String size;
    {
        Library library (data);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2 (library.db, "SELECT coalesce(lookup_size, '') FROM missing_samples WHERE file_name = ?1", -1, &stmt, nullptr);
        sqlite3_bind_text (stmt, 1, name.toRawUTF8(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step (stmt) == SQLITE_ROW)
            size = juce::String::fromUTF8 ((const char*) sqlite3_column_text (stmt, 0));
        sqlite3_finalize (stmt);
    }
    const auto file = samples.getChildFile (name);
    ASSERT_TRUE (writeWav (file));
    if (size.containsOnly ("0123456789") && size.isNotEmpty() && size.getLargeIntValue() > file.getSize())
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (file.getSize());
        juce::MemoryBlock padding ((size_t) (size.getLargeIntValue() - file.getSize()), true);
        out.write (padding.getData(), padding.getSize());
    }

    located = clickForLocateBox (x11, win(), firstCell, missing);
    ASSERT_TRUE (located.has_value());
    // The candidate's row: its name in bright text in the list.
    const auto listed = [] (const juce::Image& i) { return !boxOf (i, 0xffe6e8eau, {54, 70, 250, i.getHeight() - 130}).isEmpty(); };
    boxShot = captureWhen (x11, located->first, listed, 5000);
    saveScreenshot (boxShot, "samples-5-one-found");
    const auto row = boxOf (boxShot, 0xffe6e8eau, {54, 70, 250, boxShot.getHeight() - 130});
    ASSERT_FALSE (row.isEmpty()) << "the found file's row";
    const auto useEnabled = [] (const juce::Image& i) { return !boxOf (i, 0xffff8c00u, {i.getWidth() - 160, i.getHeight() - 44, 150, 30}).isEmpty(); };
    for (int attempt = 0; attempt < 2 && !useEnabled (boxShot); ++attempt)
    {
        x11.click (located->first, row.getCentre());
        boxShot = captureWhen (x11, located->first, useEnabled, 3000);
    }
    saveScreenshot (boxShot, "samples-6-selected");
    const auto use = boxOf (boxShot, 0xffff8c00u, {boxShot.getWidth() - 160, boxShot.getHeight() - 44, 150, 30});
    ASSERT_FALSE (use.isEmpty()) << "\"Use this file\" enabled";
    ASSERT_TRUE (clickUntilLogged (x11, located->first, use.getCentre(), data, "Sample choice | save | "))
        << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (lastLineWith (data, "Sample choice | save | ").endsWith (" | " + file.getFullPathName()))
        << lastLineWith (data, "Sample choice | save | ");
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 2, 30000));
    EXPECT_GE (choicesStored (data), 1);
    for (const auto& line : missingOf (data, project))
        EXPECT_FALSE (line.startsWith (name + "|")) << line;

    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}
} // namespace sarnik::test

namespace sarnik::test
{
TEST_F (WindowTest, ANewUserPlaysTheArrangementOfASet)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";

    // No sound card here: the program plays through its offline device, in real time.
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1"});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
    juce::Image shot;

    // The Live 8 set, whose arrangement has notes and audio clips.
    // The arrangement page under the head and the tabs: the play button left of the ruler,
    // then the sections strip and the lanes.
    constexpr int left = 255, pageTop = 234, rulerBottom = pageTop + 30;
    const juce::Rectangle<int> button (left + 8, pageTop + 6, 64, 18);
    const juce::Rectangle<int> timeline (left + 182, rulerBottom + 16, 650, 320);
    x11.doubleClick (win(), {500, firstRowTop + 16 + 32 * 4});
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 1, 10000)) << logLines (data).joinIntoString ("\n");
    const auto idleButton = [&] (const juce::Image& i) { return near (rgb (i, button.getX() + 4, button.getCentreY()), 0xff121417u); };
    shot = captureWhen (x11, win(), idleButton);
    saveScreenshot (shot, "play-1-arrangement");
    ASSERT_TRUE (idleButton (shot)) << "the play button above the lane names";
    EXPECT_GT (countDrawn (shot, button), 20) << "its icon and caption";
    EXPECT_EQ (countNear (shot, 0xffff8c00u, timeline), 0) << "no play head before the first play";

    // 1. The first play shows the notice; nothing plays until it is dismissed.
    // The card in the middle, the window around it darkened.
    const auto noticeShown = [] (const juce::Image& i)
    {
        const auto surround = i.isValid() ? i.getPixelAt (100, 650) : juce::Colour();
        return i.isValid() && near (rgb (i, 550, 350), 0xff212429u) && surround.getRed() < 0x12 && surround.getGreen() < 0x12;
    };
    shot = [&]
    {
        juce::Image picture;
        for (int attempt = 0; attempt < 2 && !noticeShown (picture); ++attempt)
        {
            x11.click (win(), button.getCentre());
            picture = captureWhen (x11, win(), noticeShown, attempt == 0 ? 3000 : 10000);
        }
        return picture;
    }();
    saveScreenshot (shot, "play-2-notice");
    ASSERT_TRUE (noticeShown (shot));
    const auto gotIt = boxOf (shot, 0xffff8c00u, {310, 220, 480, 260});
    ASSERT_FALSE (gotIt.isEmpty()) << "the accent button of the card";
    EXPECT_EQ (Library (data).setting ("arrangementNoticeSeen"), juce::String());

    // 2. "Got it": the preview starts, the button turns to Stop and the play head runs right.
    x11.click (win(), gotIt.getCentre());
    const auto playing = [&] (const juce::Image& i) { return near (rgb (i, button.getX() + 4, button.getCentreY()), 0xffff8c00u); };
    shot = captureWhen (x11, win(), playing, 20000);
    ASSERT_TRUE (playing (shot)) << logLines (data).joinIntoString ("\n");
    const auto headX = [&] (const juce::Image& i)
    {
        // The play head is the only accent line running down the lanes.
        for (int x = timeline.getX(); x < timeline.getRight(); ++x)
            if (countNear (i, 0xffff8c00u, {x, timeline.getY() + 30, 1, 200}) > 190)
                return x;
        return -1;
    };
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return headX (i) > timeline.getX(); }, 10000);
    const int firstX = headX (shot);
    ASSERT_GT (firstX, timeline.getX()) << "the play head has left the start";
    juce::Thread::sleep (1500);
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return headX (i) > firstX; }, 5000);
    saveScreenshot (shot, "play-3-playing");
    EXPECT_GT (headX (shot), firstX) << "the play head moves on";
    EXPECT_GT (countNear (shot, 0xffff8c00u, {headX (shot) - 5, rulerBottom - 8, 11, 8}), 8 + 10) << "its pointer in the ruler";
    EXPECT_TRUE (waitForSetting (data, "arrangementNoticeSeen", "1"));

    // 3. Stop: the button is Play again and the head goes (the preview started at 0).
    x11.click (win(), button.getCentre());
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return idleButton (i) && headX (i) < 0; }, 10000);
    saveScreenshot (shot, "play-4-stopped");
    ASSERT_TRUE (idleButton (shot));
    EXPECT_EQ (headX (shot), -1);

    // 4. The next play starts at once, without the notice.
    x11.click (win(), button.getCentre());
    shot = captureWhen (x11, win(), playing, 20000);
    EXPECT_TRUE (playing (shot));
    EXPECT_FALSE (noticeShown (shot));
    x11.click (win(), button.getCentre());
    shot = captureWhen (x11, win(), idleButton, 10000);
    EXPECT_TRUE (idleButton (shot));

    // 5. From the table: the master cell previews the set; opening it carries the preview over.
    const juce::Point<int> back{318, 110};
    // Now and then the first click after the view changed goes unseen: a second one is taken.
    for (int attempt = 0; attempt < 2 && tableRowsShown (shot, 700) != 7; ++attempt)
    {
        x11.click (win(), back);
        shot = captureWhen (x11, win(), [] (const juce::Image& i) { return tableRowsShown (i, 700) == 7; }, attempt == 0 ? 3000 : 15000);
    }
    saveScreenshot (shot, "play-5-back");
    ASSERT_EQ (tableRowsShown (shot, 700), 7);
    const int rowY = firstRowTop + 16 + 32 * 4;
    const auto previewCell = juce::Rectangle<int> (285, rowY - 8, 110, 16);
    const auto cellText = countDrawn (shot, previewCell);
    x11.click (win(), {270, rowY});
    shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return countDrawn (i, previewCell) != cellText; }, 15000);
    saveScreenshot (shot, "play-6-table-preview");
    EXPECT_NE (countDrawn (shot, previewCell), cellText) << "the cell shows the preview's time";
    x11.doubleClick (win(), {500, rowY});
    shot = captureWhen (x11, win(), playing, 20000);
    saveScreenshot (shot, "play-7-handed-over");
    EXPECT_TRUE (playing (shot)) << "the arrangement tab plays on";
    x11.click (win(), button.getCentre());
    shot = captureWhen (x11, win(), idleButton, 10000);
    EXPECT_TRUE (idleButton (shot));

    x11.requestClose (win());
    EXPECT_EQ (run.waitForExit (20000), 0);
}
} // namespace sarnik::test

namespace sarnik::test
{
TEST_F (WindowTest, AUserWhoSharesUsageHasThePluginsTabCountedInUsageJson)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";

    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win, true)) << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (waitForSetting (data, "usage_consent", "granted"));
    // Agreeing sends the first report at once; its address lies under example.invalid.
    EXPECT_TRUE (waitForLog (data, "Usage | sent, answer no connection", 10000));

    // The rich Live set: its head has the line of missing-sample chips, so the tabs sit lower.
    x11.doubleClick (win(), {500, firstRowTop + 16 + 32 * 4});
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 1, 10000)) << logLines (data).joinIntoString ("\n");
    const int tabsY = 90 + 30 + 84 + 15;
    const auto tabChosen = [&] (const juce::Image& i, int x) { return countNear (i, 0xffff8c00u, {x - 40, tabsY - 15, 80, 2}) > 60; };
    auto shot = clickUntil (x11, win, {855, tabsY}, [&] (const juce::Image& i) { return tabChosen (i, 855); });
    saveScreenshot (shot, "usage-plugins-tab");
    ASSERT_TRUE (tabChosen (shot, 855)) << "the plugins tab";
    // A click on the tab already shown counts nothing; coming back from another tab counts again.
    x11.click (win(), {855, tabsY});
    juce::Thread::sleep (300);
    shot = clickUntil (x11, win, {721, tabsY}, [&] (const juce::Image& i) { return tabChosen (i, 721); });
    ASSERT_TRUE (tabChosen (shot, 721)) << "the sessions tab";
    shot = clickUntil (x11, win, {855, tabsY}, [&] (const juce::Image& i) { return tabChosen (i, 855); });
    ASSERT_TRUE (tabChosen (shot, 855)) << "the plugins tab again";
    // The "Music DNA" main tab counts when it is switched to, not when it is clicked while shown.
    const auto dnaChosen = [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {490, 13, 100, 3}) > 60; };
    shot = clickUntil (x11, win, {540, 28}, dnaChosen);
    saveScreenshot (shot, "usage-music-dna");
    ASSERT_TRUE (dnaChosen (shot)) << "the Music DNA tab";
    x11.click (win(), {540, 28});
    juce::Thread::sleep (300);

    x11.requestClose (win());
    ASSERT_EQ (run.waitForExit (20000), 0);
    const auto usage = juce::JSON::parse (data.getChildFile ("usage.json").loadFileAsString());
    ASSERT_TRUE (usage.isObject()) << data.getChildFile ("usage.json").loadFileAsString();
    EXPECT_EQ ((int) usage["features"]["plugins.tab_opened"], 2);
    EXPECT_EQ ((int) usage["features"]["music_dna.opened"], 1);
    EXPECT_FALSE ((bool) usage["running"]) << "a clean end";
    // The first report could not be delivered: it waits for the next hourly try.
    EXPECT_TRUE (usage["pending"].isObject());
    EXPECT_EQ ((int) usage["attempts"], 1);
}
} // namespace sarnik::test

namespace sarnik::test
{
namespace
{
/** The picture shown three times as large, for a person to look at. */
void saveEnlarged (const juce::Image& shot, juce::Rectangle<int> area, const juce::String& name)
{
    const auto part = shot.getClippedImage (area.getIntersection (shot.getBounds()));
    saveScreenshot (part.rescaled (part.getWidth() * 3, part.getHeight() * 3, juce::Graphics::lowResamplingQuality), name);
}
} // namespace

TEST_F (WindowTest, ASetWithoutAMasterIsPreviewedAndSoughtFromItsArrangementPicture)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    // No sound card here: the program plays through its offline device, in real time.
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1"});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
    juce::Image shot;
    constexpr juce::uint32 well = 0xff121417u, accent = 0xffff8c00u;
    const auto veiledWell = juce::Colour (well).overlaidWith (juce::Colour (accent).withAlpha (0.18f)).getARGB();
    // Clip bars: blue-grey, softened where a lane is thinner than a pixel.
    const auto barPixels = [] (const juce::Image& i, juce::Rectangle<int> area)
    {
        int n = 0;
        area = area.getIntersection (i.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = i.getPixelAt (x, y);
                n += c.getBrightness() > 0.2f && c.getBrightness() < 0.65f && c.getBlue() > c.getRed() + 10 ? 1 : 0;
            }
        return n;
    };
    // The x of the accent line running down the area, -1 when there is none.
    const auto lineX = [&] (const juce::Image& i, juce::Rectangle<int> area)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (countNear (i, accent, {x, area.getY(), 1, area.getHeight()}) >= area.getHeight() - 2)
                return x;
        return -1;
    };

    // 1. The Live 8 set has no master but notes to play: its master cell draws its arrangement
    // (the picture's box with the clip bars) beside the orange play button; a set without
    // arrangement clips says "(no master)".
    const int rowY = firstRowTop + 16 + 32 * 4;
    const juce::Rectangle<int> cell (255, rowY - 16, 150, 32);
    const auto cellPicture = [&] (const juce::Image& i) { return barPixels (i, cell) > 20; };
    shot = captureWhen (x11, win(), cellPicture, 15000);
    saveScreenshot (shot, "preview-picture-1-table");
    saveEnlarged (shot, cell.withHeight (32 * 3).translated (0, -32), "preview-picture-1-table-cells");
    ASSERT_TRUE (cellPicture (shot)) << "the row's picture";
    const auto cellWave = boxOf (shot, well, cell.withTrimmedLeft (30).withY (rowY + 6).withHeight (1));
    ASSERT_GT (cellWave.getWidth(), 80) << "the picture's box under its lanes";
    EXPECT_EQ (countNear (shot, well, cell.translated (0, -32 * 4)), 0) << "the first set has no arrangement clips: no picture";

    // 2. Opened, the head's strip stands in for the master with the same picture and its badge.
    x11.doubleClick (win(), {500, rowY});
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 1, 10000)) << logLines (data).joinIntoString ("\n");
    const juce::Rectangle<int> strip (780, 130, 308, 42);
    const auto stripPicture = [&] (const juce::Image& i) { return barPixels (i, strip.withTrimmedLeft (100)) > 20; };
    shot = captureWhen (x11, win(), stripPicture, 15000);
    saveScreenshot (shot, "preview-picture-2-strip");
    saveEnlarged (shot, strip.expanded (4), "preview-picture-2-strip-enlarged");
    ASSERT_TRUE (stripPicture (shot));
    // The lanes end 2 px above the picture's bottom: there only the box shows, edge to edge.
    const auto wave = boxOf (shot, well, {strip.getX() + 30, strip.getBottom() - 2, strip.getWidth() - 30, 1}).withY (strip.getY()).withHeight (42);
    ASSERT_GT (wave.getWidth(), 150) << "the picture between the play and the choose button";
    int badge = 0;
    for (int y = wave.getY() + 3; y < wave.getY() + 16; ++y)
        for (int x = wave.getX() + 4; x < wave.getX() + 50; ++x)
            badge += shot.getPixelAt (x, y).getBrightness() > 0.55f ? 1 : 0;
    EXPECT_GT (badge, 10) << "the PREVIEW badge";
    // The badge covers the top of the play position line.
    const auto belowBadge = wave.withTrimmedTop (17).withTrimmedBottom (1);
    EXPECT_EQ (lineX (shot, belowBadge), -1) << "no play position before playing";

    // 3. A press at a tenth of the picture: the first preview's notice, then the preview plays
    // from there, the played part veiled and the position line at about a tenth. (The set's
    // notes end before half of its length; its audio clips miss their samples.)
    const auto at = [&] (double fraction) { return juce::Point<int> (wave.getX() + (int) std::lround (fraction * (wave.getWidth() - 1)), wave.getCentreY()); };
    const auto noticeShown = [] (const juce::Image& i)
    {
        const auto surround = i.isValid() ? i.getPixelAt (100, 650) : juce::Colour();
        return i.isValid() && near (rgb (i, 550, 350), 0xff212429u) && surround.getRed() < 0x12 && surround.getGreen() < 0x12;
    };
    shot = clickUntil (x11, win, at (0.1), noticeShown, 10000);
    ASSERT_TRUE (noticeShown (shot));
    const auto gotIt = boxOf (shot, accent, {310, 220, 480, 260});
    ASSERT_FALSE (gotIt.isEmpty()) << "the accent button of the card";
    x11.click (win(), gotIt.getCentre());
    const juce::Point<int> stripPlay (strip.getX() + 6, strip.getCentreY());
    const auto playingNear = [&] (double fraction)
    {
        return [&, fraction] (const juce::Image& i)
        {
            const int x = lineX (i, belowBadge);
            return near (rgb (i, stripPlay.x, stripPlay.y), accent) && x >= 0
                   && std::abs (x - at (fraction).x) <= 12;
        };
    };
    shot = captureWhen (x11, win(), playingNear (0.1), 20000);
    saveScreenshot (shot, "preview-picture-3-playing-from-a-tenth");
    saveEnlarged (shot, strip.expanded (4), "preview-picture-3-playing-from-a-tenth-enlarged");
    ASSERT_TRUE (playingNear (0.1) (shot)) << "the filled play button and the line at " << lineX (shot, belowBadge)
                                           << " for " << at (0.1).x << "\n" << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (near (rgb (shot, wave.getX() + 10, wave.getBottom() - 2), veiledWell)) << "the played part is veiled";
    EXPECT_TRUE (near (rgb (shot, at (0.6).x, wave.getBottom() - 2), well)) << "the rest is not";
    EXPECT_TRUE (waitForSetting (data, "arrangementNoticeSeen", "1"));

    // 4. While it plays, a press at three tenths seeks there; the play button stops it.
    shot = clickUntil (x11, win, at (0.3), playingNear (0.3), 10000);
    saveScreenshot (shot, "preview-picture-4-sought-to-three-tenths");
    EXPECT_TRUE (playingNear (0.3) (shot)) << lineX (shot, belowBadge) << " for " << at (0.3).x;
    const auto stripIdle = [&] (const juce::Image& i) { return !near (rgb (i, stripPlay.x, stripPlay.y), accent) && lineX (i, belowBadge) < 0; };
    shot = clickUntil (x11, win, {strip.getX() + 13, strip.getCentreY()}, stripIdle, 10000);
    saveScreenshot (shot, "preview-picture-5-stopped");
    EXPECT_TRUE (stripIdle (shot));

    // 5. Back in the table, a press at a fifth of the row's picture starts the table preview
    // there: the cell's button shows pause and its position line stands near the press.
    const juce::Point<int> back{318, 110};
    shot = clickUntil (x11, win, back, [] (const juce::Image& i) { return tableRowsShown (i, 700) == 7; }, 15000);
    ASSERT_EQ (tableRowsShown (shot, 700), 7);
    const int cellPress = cellWave.getX() + (cellWave.getWidth() - 1) / 5;
    const auto cellPlaying = [&] (const juce::Image& i)
    {
        const int x = lineX (i, {cellWave.getX(), rowY - 8, cellWave.getWidth(), 15});
        return x >= 0 && std::abs (x - cellPress) <= 8 && countNear (i, accent, {cell.getX() + 7, rowY - 8, 17, 17}) > 120;
    };
    shot = clickUntil (x11, win, {cellPress, rowY}, cellPlaying, 20000);
    saveScreenshot (shot, "preview-picture-6-table-preview");
    saveEnlarged (shot, cell.withHeight (32 * 3).translated (0, -32), "preview-picture-6-table-preview-cells");
    ASSERT_TRUE (cellPlaying (shot)) << lineX (shot, {cellWave.getX(), rowY - 8, cellWave.getWidth(), 15}) << " for " << cellPress
                                     << "\n" << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (near (rgb (shot, cellWave.getX() + 8, rowY + 7), veiledWell)) << "the played part of the cell's picture";
    const auto cellIdle = [&] (const juce::Image& i) { return lineX (i, {cellWave.getX(), rowY - 8, cellWave.getWidth(), 15}) < 0; };
    shot = clickUntil (x11, win, {cell.getX() + 15, rowY}, cellIdle, 10000);
    EXPECT_TRUE (cellIdle (shot)) << "a press on the play button stops it";

    x11.requestClose (win());
    EXPECT_EQ (run.waitForExit (20000), 0);
}
} // namespace sarnik::test

namespace sarnik::test
{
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

/** A dialog of the window darkens everything around its box, the header too. */
bool dialogShown (const juce::Image& shot)
{
    return shot.getWidth() > 1000 && !near (rgb (shot, shot.getWidth() - 100, 2), 0xff1a1d21u) &&
           countDrawn (shot, {shot.getWidth() / 2 - 150, shot.getHeight() / 2 - 60, 300, 120}) > 100;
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
        juce::Thread::sleep (300);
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
    juce::Thread::sleep (300);
    saveScreenshot (x11.capture (*menu), "change-location-2-folder-menu");
    x11.click (*menu, {40, 14 + 2 * 22});
    shot = captureWhen (x11, win(), dialogShown, 10000);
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
    x11.sendKey (win(), XK_Return, false);
    ASSERT_TRUE (waitUntil ([&] { return storedUnder (data, moved) == stored; }, 10000))
        << storedProjectPaths (data).joinIntoString ("\n") << logLines (data).joinIntoString ("\n");
    ASSERT_TRUE (waitForLines (data, "Scan | found 9 | read 7", 2, 30000)) << logLines (data).joinIntoString ("\n");
    shot = captureWhen (x11, win(), dialogShown, 10000);
    saveScreenshot (shot, "change-location-4-changed");
    ASSERT_TRUE (dialogShown (shot)) << "no report of the change";
    EXPECT_LT (confirmWidth (shot), 80) << "OK";
    x11.sendKey (win(), XK_Return, false);
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return !dialogShown (i) && tableRowsShown (i, 700) == 7; });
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
    juce::Thread::sleep (300);
    saveScreenshot (x11.capture (*menu), "change-location-6-project-menu");
    x11.click (*menu, {40, 14 + 5 * 22});
    ASSERT_TRUE (waitUntil ([&] { return storedUnder (data, elsewhere) == 1; }, 10000))
        << storedProjectPaths (data).joinIntoString ("\n");
    EXPECT_TRUE (storedProjectPaths (data).contains (elsewhere.getChildFile (first.getFileName()).getFullPathName()));
    EXPECT_EQ (storedUnder (data, moved), stored - 1) << "the others stay";
    ASSERT_TRUE (waitForLines (data, "Scan | found 1 | read 1", 1, 30000)) << logLines (data).joinIntoString ("\n");
    shot = captureWhen (x11, win(), dialogShown, 10000);
    saveScreenshot (shot, "change-location-7-project-changed");
    ASSERT_TRUE (dialogShown (shot));
    EXPECT_LT (confirmWidth (shot), 80) << "OK";
    x11.sendKey (win(), XK_Return, false);
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return !dialogShown (i) && tableRowsShown (i, 700) == 7; });
    EXPECT_EQ (tableRowsShown (shot, 700), 7);
    EXPECT_EQ (storedProjectPaths (data).size(), stored);

    EXPECT_EQ (closeAndWait (x11, win, run), 0);
}
} // namespace sarnik::test

namespace sarnik::test
{
namespace
{
/** The project's missing samples as file name and stored size (-1 when the set keeps none). */
std::vector<std::pair<juce::String, juce::int64>> missingWithSizes (const juce::File& data, const juce::String& projectPath)
{
    Library library (data);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2 (library.db, "SELECT m.file_name, coalesce(m.lookup_size, -1) FROM missing_samples m "
                        "JOIN projects p ON p.id = m.project_id WHERE p.path = ?1",
                        -1, &stmt, nullptr);
    sqlite3_bind_text (stmt, 1, projectPath.toRawUTF8(), -1, SQLITE_TRANSIENT);
    std::vector<std::pair<juce::String, juce::int64>> found;
    while (sqlite3_step (stmt) == SQLITE_ROW)
        found.emplace_back (juce::String::fromUTF8 ((const char*) sqlite3_column_text (stmt, 0)), sqlite3_column_int64 (stmt, 1));
    sqlite3_finalize (stmt);
    return found;
}

/** A short WAV of the name, cut or padded to the size when the set stores one. */
bool writeSampleOfSize (const juce::File& file, juce::int64 size)
{
    if (!writeWav (file))
        return false;
    if (size < 0 || size == file.getSize())
        return true;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return false;
    bytes.setSize ((size_t) size, true);
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

bool isSettingsWindow (const X11Session::Window& w)
{
    return w.bounds.getWidth() >= 700 && w.bounds.getHeight() >= 480;
}

/** Asks the settings window to close, a second time when the first request goes unseen. */
bool closeSettingsWindow (const X11Session& x11, const std::function<void()>& ask)
{
    for (int attempt = 0; attempt < 2 && !x11.windowsTitled ("Settings").empty(); ++attempt)
    {
        ask();
        for (int wait = 0; wait < 30 && !x11.windowsTitled ("Settings").empty(); ++wait)
            juce::Thread::sleep (100);
    }
    return x11.windowsTitled ("Settings").empty();
}
} // namespace

TEST_F (WindowTest, TheHeadsSampleFoldersLinkOpensTheSamplesPageWhoseFolderFindsTheSamples)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    const auto samples = folder.file ("music/found samples");
    ASSERT_TRUE (samples.createDirectory());

    // The first folder chooser reads the sets; every later one picks the samples' folder.
    ProgramRun run (x11, data, {},
                    {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName() + "\n--\n" + samples.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    const auto project = readTheSets (x11, data, sets, win);
    ASSERT_TRUE (project.isNotEmpty()) << logLines (data).joinIntoString ("\n");
    const auto missing = missingWithSizes (data, project);
    ASSERT_GT (missing.size(), 1u);
    // Every sample of the set, by its name and size, in the folder the user will add.
    std::map<juce::String, juce::int64> files;
    for (const auto& [name, size] : missing)
        files.emplace (name, size);
    for (const auto& [name, size] : files)
        ASSERT_TRUE (writeSampleOfSize (samples.getChildFile (name), size)) << name;

    juce::Image shot;
    ASSERT_TRUE (openTheSamplesTab (x11, data, win, shot));
    constexpr int left = 255, waveX = left + 314;
    const juce::Rectangle<int> headLine{left, 178, 700, 24};
    const auto link = boxOf (shot, 0xffff8c00u, headLine);
    ASSERT_FALSE (link.isEmpty()) << "the head's \"Add sample folders...\" link";

    // 1. The link opens the settings window at its Samples page, which is stored.
    std::optional<X11Session::Window> settings;
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.click (win(), link.getCentre());
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value()) << logLines (data).joinIntoString ("\n");
    EXPECT_EQ (settings->bounds.getWidth(), 760);
    EXPECT_EQ (settings->bounds.getHeight(), 790) << "the display's 1200 px less 40, at most 790";
    EXPECT_NEAR (settings->bounds.getCentreX(), 960, 2);
    EXPECT_TRUE (waitForSetting (data, "settings_page", "4"));
    const auto pagePainted = [] (const juce::Image& i) { return i.getWidth() >= 760 && near (rgb (i, 20, 16 + 32 * 4 + 15), 0xffff8c00u); };
    auto page = captureWhen (x11, *settings, pagePainted);
    saveScreenshot (page, "settings-1-samples-page");
    ASSERT_TRUE (pagePainted (page)) << "the side list's Samples row";
    EXPECT_TRUE (near (rgb (page, 400, 500), 0xff212429u)) << "the page";
    EXPECT_TRUE (near (rgb (page, 400, 790 - 52), 0xff333840u)) << "the button bar's line";
    const auto add = boxOf (page, 0xffe6e8eau, {150 + 24, 90, 200, 32});
    ASSERT_FALSE (add.isEmpty()) << "\"Add folder...\" right under the section title";

    // 2. "Add folder..." picks the samples' folder: stored, listed, and the head's link says so.
    for (int attempt = 0; attempt < 2 && Library (data).setting ("sample_folders") != samples.getFullPathName(); ++attempt)
    {
        x11.click (*settings, add.getCentre());
        waitForSetting (data, "sample_folders", samples.getFullPathName(), attempt == 0 ? 3000 : 8000);
    }
    ASSERT_EQ (Library (data).setting ("sample_folders"), samples.getFullPathName());
    const auto listed = [] (const juce::Image& i) { return countNear (i, 0xff1a1d21u, {150 + 30, 90, 400, 40}) > 4000; };
    page = captureWhen (x11, *settings, listed, 5000);
    saveScreenshot (page, "settings-2-folder-added");
    EXPECT_TRUE (listed (page)) << "the folder's row";

    // 3. Escape closes the window; the head's link now reads "Sample folders...".
    EXPECT_TRUE (closeSettingsWindow (x11, [&] { x11.sendKey (*settings, XK_Escape, false); }));
    const auto uncovered = [&] (const juce::Image& i) { return headerPainted (i) && !near (rgb (i, 200, 400), 0xff121417u); };
    shot = captureWhen (x11, win(), uncovered, 5000);
    saveScreenshot (shot, "settings-3-link-changed");
    ASSERT_TRUE (uncovered (shot)) << "the main window painted where the settings window was";
    const auto newLink = boxOf (shot, 0xffff8c00u, headLine);
    ASSERT_FALSE (newLink.isEmpty());
    EXPECT_LT (newLink.getWidth(), link.getWidth()) << "\"Sample folders...\" without the plus";

    // 4. The link again: a new window on the Samples page, whose "Search now" reads the sets again.
    settings.reset();
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.click (win(), newLink.getCentre());
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value());
    page = captureWhen (x11, *settings, [&] (const juce::Image& i) { return pagePainted (i) && listed (i); }, 5000);
    EXPECT_TRUE (listed (page)) << "the stored folder";
    const auto search = boxOf (page, 0xffff8c00u, {150 + 300, 90 + 46 + 32 + 12 + 92 + 12 + 28 + 6, 310, 48});
    ASSERT_FALSE (search.isEmpty()) << "\"Search now\" enabled";
    ASSERT_TRUE (clickUntilLogged (x11, *settings, search.getCentre(), data, "Sample folders | search now | "))
        << logLines (data).joinIntoString ("\n");
    EXPECT_FALSE (lastLineWith (data, "Sample folders | search now | ").endsWith ("| 0 projects"));
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 2, 60000)) << logLines (data).joinIntoString ("\n");
    const auto stillMissing = missingOf (data, project);
    EXPECT_TRUE (stillMissing.isEmpty()) << stillMissing.joinIntoString ("\n");
    page = captureWhen (x11, *settings, [&] (const juce::Image& i) { return pagePainted (i); }, 5000);
    saveScreenshot (page, "settings-4-searched");

    // 5. Close: the rows show the samples found in the folder, none missing.
    const auto close = boxOf (page, 0xffff8c00u, {500, 790 - 52, 260, 52});
    ASSERT_FALSE (close.isEmpty()) << "the Close button";
    EXPECT_NEAR (close.getRight(), 760 - 24, 2);
    EXPECT_TRUE (closeSettingsWindow (x11, [&] { x11.click (*settings, close.getCentre()); }));
    const auto found = [&] (const juce::Image& i)
    { return uncovered (i) && countNear (i, 0xffecd23cu, {waveX, 240, 200, 400}) == 0 && countDrawn (i, {waveX + 8, 244, 190, 24}) > 500; };
    shot = captureWhen (x11, win(), found, 10000);
    saveScreenshot (shot, "settings-5-samples-found");
    EXPECT_TRUE (found (shot)) << "no yellow \"missing\" word, the first row's waveform drawn: "
                               << countNear (shot, 0xffecd23cu, {waveX, 240, 200, 400}) << " "
                               << countDrawn (shot, {waveX + 8, 244, 190, 24});

    // 6. The gear opens the window too; the frame's close button ends it.
    settings.reset();
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.click (win(), {shot.getWidth() - 28, 22});
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value()) << "the gear's settings window";
    EXPECT_TRUE (closeSettingsWindow (x11, [&] { x11.requestClose (*settings); }));

    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}
} // namespace sarnik::test

namespace sarnik::test
{
TEST_F (WindowTest, AClipOfAnOpenedSetIsSavedAsAMidiFileFromItsRow)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    // The folder chooser reads the sets; the save chooser answers with the file typed.
    const auto saved = folder.file ("saved/My clip.mid");
    ASSERT_TRUE (saved.getParentDirectory().createDirectory());
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName() + "\n--\n" + saved.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");

    // The Live 8 set, then its MIDI tab (the head grows by a line of chips for its missing samples).
    x11.doubleClick (win(), {500, firstRowTop + 16 + 32 * 4});
    ASSERT_TRUE (waitForLines (data, "Project view | loaded | ms", 1, 10000)) << logLines (data).joinIntoString ("\n");
    auto shot = captureWhen (x11, win(), [] (const juce::Image& i) { return countDrawn (i, {270, 135, 400, 25}) > 30; });
    const int tabsTop = countNear (shot, 0xffecd23cu, {263, 180, 12, 18}) > 5 ? 90 + 30 + 84 : 90 + 30 + 62;
    const int tabsY = tabsTop + 15, pageTop = tabsTop + 30;
    constexpr int left = 255;
    const juce::Rectangle<int> firstPicture (left + 54 + 2, pageTop + 30 + 2, 176, 44);
    const auto notesShown = [&] (const juce::Image& i) { return countNear (i, 0xffb86a20u, firstPicture) > 3; };
    for (int attempt = 0; attempt < 2 && !notesShown (shot); ++attempt)
    {
        x11.click (win(), {597, tabsY});
        shot = captureWhen (x11, win(), notesShown, attempt == 0 ? 3000 : 15000);
    }
    saveScreenshot (shot, "save-clip-1-midi");
    ASSERT_TRUE (notesShown (shot));

    // The first row's menu: "Save as...", answered by the chooser.
    const juce::Point<int> name (left + 234 + 60, pageTop + 30 + 24);
    std::optional<X11Session::Window> menu;
    juce::Thread::sleep (300);
    for (int attempt = 0; attempt < 3 && !menu.has_value(); ++attempt)
    {
        x11.click (win(), name, true);
        menu = x11.waitForWindow ("menu", [] (const X11Session::Window& w) { return w.bounds.getHeight() > 10; },
                                  attempt == 0 ? 3000 : 10000);
    }
    ASSERT_TRUE (menu.has_value()) << "no menu of the clip row";
    juce::Thread::sleep (300);
    saveScreenshot (x11.capture (*menu), "save-clip-2-menu");
    x11.click (*menu, {menu->bounds.getWidth() / 2, menu->bounds.getHeight() / 2});
    ASSERT_TRUE (waitForLog (data, "Save | File saved", 10000)) << logLines (data).joinIntoString ("\n");

    // The file holds the clip's notes; the box says so.
    juce::FileInputStream in (saved);
    juce::MidiFile midi;
    ASSERT_TRUE (in.openedOk() && midi.readFrom (in));
    int noteOns = 0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
            noteOns += event->message.isNoteOn() ? 1 : 0;
    EXPECT_GT (noteOns, 0);
    const auto boxShown = [] (const juce::Image& i)
    {
        // The card's face beside its title, its accent button "Show in folder" at the bottom right.
        return i.isValid() && near (rgb (i, 700, 300), 0xff212429u) && countNear (i, 0xffff8c00u, {600, 370, 160, 40}) > 2000;
    };
    shot = captureWhen (x11, win(), boxShown, 5000);
    saveScreenshot (shot, "save-clip-3-saved");
    EXPECT_TRUE (boxShown (shot));
    EXPECT_EQ (Library (data).setting ("save_as_folder"), saved.getParentDirectory().getFullPathName());
    x11.sendKey (win(), XK_Escape, false);
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}

TEST_F (WindowTest, TheUpdateCheckAfterTheStartOffersANewerVersionOnceAndNotNowKeepsItQuiet)
{
    LoopbackHttpServer server;
    server.setDefaultReply ({200, R"({"version": "1.5.0"})", {}, false, false});
    runOnce (x11, data);
    {
        Library library (data);
        ASSERT_TRUE (library.exec ("INSERT OR REPLACE INTO app_config (key, value) VALUES ('download_folder_address', '"
                                   + juce::String (server.address ("/downloads/sarnik/")) + "')"));
    }
    {
        ProgramRun run (x11, data);
        const auto window = x11.waitForWindow ("Sarnik", isMainWindow, 20000);
        ASSERT_TRUE (window.has_value());
        ASSERT_TRUE (waitForLog (data, "Update | notice shown for 1.5.0", 15000)) << logLines (data).joinIntoString ("\n");
        EXPECT_TRUE (logHas (data, "Update | server has 1.5.0, this is 1.4.2"));
        // The notice in the middle of the window: the orange "Download" right of "Not now".
        const auto shot = captureWhen (x11, *window, [] (const juce::Image& i) { return near (rgb (i, 662, 384), 0xffff8c00u); });
        saveScreenshot (shot, "update-notice");
        EXPECT_TRUE (near (rgb (shot, 662, 384), 0xffff8c00u)) << juce::String::toHexString (rgb (shot, 662, 384));
        EXPECT_FALSE (near (rgb (shot, 606, 376), 0xffff8c00u)) << "Not now is not the confirming button";
        const auto seen = server.requests();
        ASSERT_EQ (seen.size(), 1u);
        EXPECT_TRUE (juce::String (seen[0].target).startsWith ("/downloads/sarnik/version.json?t=")) << seen[0].target;
        x11.click (*window, {606, 384});
        EXPECT_TRUE (waitForSetting (data, "update_dismissed", "1.5.0"));
        run.signal (SIGTERM);
        EXPECT_EQ (run.waitForExit (20000), 0);
    }
    {
        ProgramRun run (x11, data);
        ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
        ASSERT_TRUE (waitForLines (data, "Update | server has 1.5.0", 2, 15000));
        juce::Thread::sleep (300);
        EXPECT_EQ (countLines (data, "Update | notice shown"), 1) << "declined at the last start";
        run.signal (SIGTERM);
        EXPECT_EQ (run.waitForExit (20000), 0);
    }
}
} // namespace sarnik::test

namespace sarnik::test
{
namespace
{
bool isShortcutsWindow (const X11Session::Window& w)
{
    return w.bounds.getWidth() >= 640 && w.bounds.getHeight() >= 420;
}

juce::String storedShortcuts (const juce::File& dataFolder)
{
    return Library (dataFolder).setting ("shortcuts");
}
} // namespace

TEST_F (WindowTest, KeysRunCommandsAndTheShortcutEditorGivesCtrlSToPlayStop)
{
    auto run = std::make_unique<ProgramRun> (x11, data);
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    // The import dialog of a new library keeps every key; its Close button ends it.
    const auto closeImportDialog = [&]
    {
        if (!x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value())
            return false;
        const auto dialogShown = [] (const juce::Image& i) { return near (rgb (i, 998, 400), 0xff212429u); };
        auto shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return headerPainted (i) && dialogShown (i); });
        for (int attempt = 0; attempt < 3 && dialogShown (shot); ++attempt)
        {
            // The dialog's Close button at the card's top right.
            const auto close = boxOf (shot, 0xffe6e8eau, {900, 120, 100, 50});
            x11.click (win(), close.isEmpty() ? juce::Point<int> (958, 144) : close.getCentre());
            shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return headerPainted (i) && !dialogShown (i); }, 5000);
        }
        return !dialogShown (shot);
    };
    const auto openEditor = [&]
    {
        std::optional<X11Session::Window> editor;
        for (int attempt = 0; attempt < 2 && !editor; ++attempt)
        {
            x11.sendKey (win(), XK_k, true);
            editor = x11.waitForWindow ("Keyboard shortcuts", isShortcutsWindow, attempt == 0 ? 5000 : 10000);
        }
        return editor;
    };
    ASSERT_TRUE (closeImportDialog()) << logLines (data).joinIntoString ("\n");

    // 1. Ctrl+2 is the Plugins tab, the fourth; Ctrl+1 the library again.
    x11.sendKey (win(), XK_2, true);
    ASSERT_TRUE (waitForSetting (data, "main_tab", "3")) << logLines (data).joinIntoString ("\n");
    x11.sendKey (win(), XK_1, true);
    ASSERT_TRUE (waitForSetting (data, "main_tab", "0"));

    // 2. Ctrl+K opens the shortcut editor: its header line, the side list's "All" row.
    auto editor = openEditor();
    ASSERT_TRUE (editor.has_value()) << logLines (data).joinIntoString ("\n");
    EXPECT_EQ (editor->bounds.getWidth(), 760);
    EXPECT_EQ (editor->bounds.getHeight(), 620);
    const auto editorPainted = [] (const juce::Image& i) { return i.getWidth() >= 760 && near (rgb (i, 400, 52), 0xff333840u); };
    auto page = captureWhen (x11, *editor, editorPainted);
    saveScreenshot (page, "shortcuts-1-editor");
    ASSERT_TRUE (editorPainted (page));
    EXPECT_TRUE (near (rgb (page, 400, 620 - 52), 0xff333840u)) << "the footer's line";
    EXPECT_TRUE (near (rgb (page, 136, 53 + 30), 0xffff8c00u)) << "the selected \"All\" row";

    // 3. The empty cap of "Play / stop" (the first command row) takes Ctrl+S.
    const juce::Rectangle<int> playRow (150 + 150, 53 + 30, 400, 32);
    // The empty cap's dashed outline, right of the Space cap.
    const auto plus = boxOf (page, 0xff454b56u, {430, 53 + 30, 150, 32});
    ASSERT_FALSE (plus.isEmpty()) << "the empty cap";
    // The window is made active first (a click on its header), so that the cap keeps the focus
    // it takes; a capture left over from an unseen attempt ends with Escape.
    const auto customShown = [&] (const juce::Image& i) { return countNear (i, 0xffa85c00u, playRow) > 20; };
    int attempts = 0;
    // The key is sent only once the cap captures, and is taken once the cap shows it; the stored
    // document may follow later on a slow machine. Escape only ends a capture still open: sent
    // after the capture ended, it would close the editor.
    const auto capturing = [&] { return countNear (x11.capture (*editor), 0xffff8c00u, playRow) > 20; };
    const auto taken = [&] { return storedShortcuts (data).contains ("ctrl + S") || customShown (x11.capture (*editor)); };
    for (int attempt = 0; attempt < 3 && !taken(); ++attempt)
    {
        ++attempts;
        x11.click (*editor, {300, 26});
        juce::Thread::sleep (300);
        x11.click (*editor, plus.getCentre());
        for (int wait = 0; wait < 30 && !capturing(); ++wait)
            juce::Thread::sleep (100);
        if (!capturing())
            continue;
        x11.sendKey (*editor, XK_s, true);
        for (int wait = 0; wait < 50 && !taken(); ++wait)
            juce::Thread::sleep (100);
        if (!taken() && capturing())
            x11.sendKey (*editor, XK_Escape, false);
    }
    for (int wait = 0; wait < 50 && !storedShortcuts (data).contains ("ctrl + S"); ++wait)
        juce::Thread::sleep (100);
    const auto stored = storedShortcuts (data);
    EXPECT_TRUE (stored.contains ("<MAPPING commandId=\"1\" description=\"Play / stop\" key=\"ctrl + S\"/>")) << stored;
    page = captureWhen (x11, *editor, customShown, 5000);
    if (!customShown (page) && countNear (page, 0xffff8c00u, playRow) > 20)
    {
        // A late click of an unseen attempt left the new cap capturing: Escape ends it unchanged.
        x11.sendKey (*editor, XK_Escape, false);
        page = captureWhen (x11, *editor, customShown, 5000);
    }
    saveScreenshot (page, "shortcuts-2-ctrl-s");
    EXPECT_TRUE (customShown (page)) << "the custom key cap's orange border; attempts " << attempts;

    // 4. Escape closes the editor.
    for (int attempt = 0; attempt < 2 && !x11.windowsTitled ("Keyboard shortcuts").empty(); ++attempt)
    {
        x11.sendKey (*editor, XK_Escape, false);
        for (int wait = 0; wait < 30 && !x11.windowsTitled ("Keyboard shortcuts").empty(); ++wait)
            juce::Thread::sleep (100);
    }
    EXPECT_TRUE (x11.windowsTitled ("Keyboard shortcuts").empty());

    // 5. Ctrl+comma opens the settings window; its Shortcuts page switches play while moving.
    std::optional<X11Session::Window> settings;
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.sendKey (win(), XK_comma, true);
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value()) << logLines (data).joinIntoString ("\n");
    // The side list holds the six pages: the last row is the Shortcuts page.
    const juce::Point<int> shortcutsRow (75, 16 + 32 * 5 + 15);
    auto settingsShot = captureWhen (x11, *settings, [] (const juce::Image& i) { return i.getWidth() >= 760; });
    for (int attempt = 0; attempt < 2 && Library (data).setting ("settings_page") != "5"; ++attempt)
    {
        x11.click (*settings, shortcutsRow);
        waitForSetting (data, "settings_page", "5", attempt == 0 ? 3000 : 8000);
    }
    ASSERT_EQ (Library (data).setting ("settings_page"), "5");
    const auto shortcutsPage = [] (const juce::Image& i) { return i.getWidth() >= 760 && near (rgb (i, 134, 16 + 32 * 5 + 15), 0xffff8c00u); };
    settingsShot = captureWhen (x11, *settings, shortcutsPage, 5000);
    saveScreenshot (settingsShot, "shortcuts-3-settings-page");
    EXPECT_TRUE (shortcutsPage (settingsShot)) << "the selected side-list row";
    // The switch is the row's control at the right end of the second row.
    const juce::Point<int> toggle (150 + 610 - 24 - 17, 18 + 38 + 34 + 48 + 24);
    for (int attempt = 0; attempt < 2 && Library (data).setting ("shortcuts_autoplay") != "1"; ++attempt)
    {
        x11.click (*settings, toggle);
        waitForSetting (data, "shortcuts_autoplay", "1", attempt == 0 ? 3000 : 8000);
    }
    EXPECT_EQ (Library (data).setting ("shortcuts_autoplay"), "1");
    EXPECT_TRUE (closeSettingsWindow (x11, [&] { x11.sendKey (*settings, XK_Escape, false); }));

    EXPECT_EQ (closeAndWait (x11, win, *run), 0) << logLines (data).joinIntoString ("\n");

    // 6. After a restart the editor shows Ctrl+S on Play / stop again.
    run = std::make_unique<ProgramRun> (x11, data);
    ASSERT_TRUE (closeImportDialog()) << logLines (data).joinIntoString ("\n");
    editor = openEditor();
    ASSERT_TRUE (editor.has_value()) << logLines (data).joinIntoString ("\n");
    page = captureWhen (x11, *editor, [&] (const juce::Image& i) { return editorPainted (i) && customShown (i); });
    saveScreenshot (page, "shortcuts-4-after-restart");
    EXPECT_TRUE (customShown (page)) << "the stored key after a restart";
    EXPECT_FALSE (logHas (data, "Shortcuts | saved keys not readable"));
    EXPECT_EQ (closeAndWait (x11, win, *run), 0) << logLines (data).joinIntoString ("\n");
}
/** A new user's read sets in the filter studio tab: the tiles with the first one chosen
    (its orange border), the dock beside them in its own colour. */
TEST_F (WindowTest, ANewUsersSetsShowAsTilesInTheFilterStudio)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";

    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");

    // Ctrl+3 shows the studio, which loads its data once.
    for (int attempt = 0; attempt < 2 && !logHas (data, "Filter studio | loaded"); ++attempt)
    {
        x11.sendKey (win(), XK_3, true);
        waitForLog (data, "Filter studio | loaded", attempt == 0 ? 10000 : 20000);
    }
    ASSERT_TRUE (logHas (data, "Filter studio | loaded")) << logLines (data).joinIntoString ("\n");

    // The tiles lie between the filter panel (250 px and its handle) and the dock (300 px).
    const auto tilesOf = [] (const juce::Image& i)
    { return juce::Rectangle<int> (262, 140, juce::jmax (0, i.getWidth() - 262 - 312), juce::jmax (0, i.getHeight() - 150)); };
    const auto shot = captureWhen (x11, win(), [&] (const juce::Image& i)
                                   { return countNear (i, 0xffff8c00u, tilesOf (i)) > 300; });
    saveScreenshot (shot, "filter-studio-tiles");
    EXPECT_GT (countNear (shot, 0xffff8c00u, tilesOf (shot)), 300) << "the chosen tile's border";
    EXPECT_TRUE (near (rgb (shot, shot.getWidth() - 6, shot.getHeight() - 20), 0xff212429u)) << "the dock";
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}

namespace
{
/** The note-ons of a MIDI file as python3-mido counts them (a note-on of velocity 0 is an end); -1 when
    mido could not read it. */
int midoNoteOns (const juce::File& file)
{
    juce::ChildProcess python;
    const juce::StringArray command {"/usr/bin/python3", "-c",
                                     "import sys, mido\n"
                                     "print(sum(1 for track in mido.MidiFile(sys.argv[1]).tracks for m in track "
                                     "if m.type == 'note_on' and m.velocity > 0))",
                                     file.getFullPathName()};
    if (!python.start (command))
        return -1;
    const auto output = python.readAllProcessOutput().trim();
    return python.getExitCode() == 0 && output.containsOnly ("0123456789") && output.isNotEmpty() ? output.getIntValue()
                                                                                                 : -1;
}

/** The notes the dock counts for a clip: those of its stored used notes. */
int storedNoteCount (const juce::File& dataFolder, std::int64_t clipId)
{
    Library library (dataFolder);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2 (library.db, "SELECT used_notes FROM clip_analysis WHERE clip_id=?1", -1, &stmt, nullptr);
    sqlite3_bind_int64 (stmt, 1, clipId);
    int count = -1;
    if (sqlite3_step (stmt) == SQLITE_ROW)
        if (const auto n = notesPacketCount ((const std::uint8_t*) sqlite3_column_blob (stmt, 0),
                                             (std::size_t) sqlite3_column_bytes (stmt, 0));
            n.has_value())
            count = (int) *n;
    sqlite3_finalize (stmt);
    return count;
}
} // namespace

/** A pattern dragged by its tile's grip: its MIDI file is written into the data folder's "clips"
    and dragged, and python3-mido reads as many notes from it as the dock counts. */
TEST_F (WindowTest, AGripDragWritesThePatternsMidiFileIntoClips)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win)) << logLines (data).joinIntoString ("\n");
    for (int attempt = 0; attempt < 2 && !logHas (data, "Filter studio | loaded"); ++attempt)
    {
        x11.sendKey (win(), XK_3, true);
        waitForLog (data, "Filter studio | loaded", attempt == 0 ? 10000 : 20000);
    }
    ASSERT_TRUE (logHas (data, "Filter studio | loaded")) << logLines (data).joinIntoString ("\n");

    // The chosen tile's orange border; its grip is the strip at its left edge.
    const auto tilesOf = [] (const juce::Image& i)
    { return juce::Rectangle<int> (262, 140, juce::jmax (0, i.getWidth() - 262 - 312), juce::jmax (0, i.getHeight() - 150)); };
    const auto shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return countNear (i, 0xffff8c00u, tilesOf (i)) > 300; });
    const auto tile = boxOf (shot, 0xffff8c00u, tilesOf (shot));
    ASSERT_FALSE (tile.isEmpty()) << "no chosen tile";
    const juce::Point<int> grip (tile.getX() + 11, tile.getCentreY());
    const auto clips = data.getChildFile ("clips");
    const auto written = [&] { return clips.findChildFiles (juce::File::findFiles, false, "*.mid"); };
    for (int attempt = 0; attempt < 2 && written().isEmpty(); ++attempt)
    {
        x11.dragMouse (win(), grip, grip + juce::Point<int> (240, 120), [&]
        {
            for (int wait = 0; wait < 30 && written().isEmpty(); ++wait)
                juce::Thread::sleep (100);
            saveScreenshot (x11.capture (win()), "filter-studio-grip-drag");
        });
        juce::Thread::sleep (500);
    }
    const auto files = written();
    ASSERT_EQ (files.size(), 1) << logLines (data).joinIntoString ("\n");
    EXPECT_FALSE (logHas (data, "Drag | ")) << "the drag started: " << logLines (data).joinIntoString ("\n");

    // The file is named after the clip and its id: the pattern the dock shows.
    const auto id = files[0].getFileNameWithoutExtension().fromLastOccurrenceOf (" ", false, false).getLargeIntValue();
    ASSERT_GT (id, 0) << files[0].getFileName();
    const auto stored = storedNoteCount (data, id);
    ASSERT_GT (stored, 0);
    EXPECT_EQ (midoNoteOns (files[0]), stored);
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
}
} // namespace sarnik::test

namespace sarnik::test
{
namespace
{
/** How many of a grid of points differ between two pictures of one size. */
int changedPoints (const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return INT_MAX;
    int changed = 0;
    for (int y = 4; y < a.getHeight(); y += 8)
        for (int x = 4; x < a.getWidth(); x += 8)
            changed += near (rgb (a, x, y), rgb (b, x, y)) ? 0 : 1;
    return changed;
}

/** The box of the orange ring below the header: the pixels of the accent orange joined to the
    topmost one, so that the card's progress bar further down is not part of it. Empty when
    there is no orange there. */
juce::Rectangle<int> targetOutline (const juce::Image& shot)
{
    const auto orange = [&] (int x, int y)
    { return x >= 0 && y >= 44 && x < shot.getWidth() && y < shot.getHeight() && near (rgb (shot, x, y), 0xffff8c00u); };
    std::vector<juce::Point<int>> open;
    for (int y = 44; y < shot.getHeight() && open.empty(); ++y)
        for (int x = 0; x < shot.getWidth() && open.empty(); ++x)
            if (orange (x, y))
                open.push_back ({x, y});
    std::set<std::pair<int, int>> seen;
    juce::Rectangle<int> box;
    while (!open.empty())
    {
        const auto p = open.back();
        open.pop_back();
        if (!orange (p.x, p.y) || !seen.insert ({p.x, p.y}).second)
            continue;
        box = box.isEmpty() ? juce::Rectangle<int> (p.x, p.y, 1, 1) : box.getUnion ({p.x, p.y, 1, 1});
        const juce::Point<int> around[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
        for (const auto& d : around)
            open.push_back (p + d);
    }
    return box;
}
} // namespace

/** A first start on an empty data folder: the tour starts by itself over its example projects,
    walks its eleven steps with the arrow keys (each captured), and Done stores "tour_seen" and
    gives back the empty library with its import dialog. */
TEST_F (WindowTest, AFirstStartWalksTheNewUserThroughTheTour)
{
    ProgramRun run (x11, data, {}, {}, false);
    ASSERT_TRUE (run.started());
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());

    // Step 1: the card in the middle of the window, everything else dimmed.
    auto shot = captureWhen (x11, win(), [] (const juce::Image& i)
                             { return i.getWidth() > 1000 && near (rgb (i, i.getWidth() / 2, i.getHeight() / 2), 0xff212429u)
                                      && !near (rgb (i, i.getWidth() - 100, 2), 0xff1a1d21u); });
    saveScreenshot (shot, "tour-01");
    EXPECT_TRUE (near (rgb (shot, shot.getWidth() / 2, shot.getHeight() / 2), 0xff212429u)) << "the card";
    EXPECT_FALSE (near (rgb (shot, shot.getWidth() - 100, 2), 0xff1a1d21u)) << "the header is dimmed";
    EXPECT_TRUE (Library (data).setting ("tour_seen").isEmpty());

    for (int step = 2; step <= 11; ++step)
    {
        const auto before = shot;
        x11.sendKey (win(), XK_Right, false);
        shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return changedPoints (before, i) > 200; }, 5000);
        if (changedPoints (before, shot) <= 200)
        {
            // A key lost on a busy machine: once more.
            x11.sendKey (win(), XK_Right, false);
            shot = captureWhen (x11, win(), [&] (const juce::Image& i) { return changedPoints (before, i) > 200; });
        }
        ASSERT_GT (changedPoints (before, shot), 200) << "step " << step << " did not show";
        saveScreenshot (shot, juce::String ("tour-") + (step < 10 ? "0" : "") + juce::String (step));
        if (step == 2)
        {
            // The "Add projects" button of the library bar, outlined in orange: its left edge is
            // orange, and a few pixels in, between the outline and the button, the bar is not.
            const auto outline = targetOutline (shot);
            ASSERT_GE (outline.getHeight(), 30) << "no orange outline around the target: " << outline.toString();
            ASSERT_GE (outline.getWidth(), 40) << outline.toString();
            EXPECT_TRUE (near (rgb (shot, outline.getX() + 1, outline.getCentreY()), 0xffff8c00u));
            EXPECT_FALSE (near (rgb (shot, outline.getX() + 4, outline.getCentreY()), 0xffff8c00u));
            EXPECT_GT (outline.getCentreX(), shot.getWidth() / 2) << "the button sits at the bar's right";
        }
    }
    EXPECT_TRUE (Library (data).setting ("tour_seen").isEmpty()) << "not seen before its end";

    // Done on the last step: the tour is seen, and the empty library asks for folders again.
    x11.sendKey (win(), XK_Return, false);
    ASSERT_TRUE (waitForSetting (data, "tour_seen", "1", 10000));
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return near (rgb (i, 998, 400), 0xff212429u) && headerPainted (i); });
    saveScreenshot (shot, "tour-done");
    EXPECT_TRUE (headerPainted (shot)) << "nothing dims the window any more";
    EXPECT_EQ (rgb (shot, 998, 400), 0xff212429u) << "the import dialog's card";
    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");

    // The next start shows no tour.
    ProgramRun again (x11, data, {}, {}, false);
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
    shot = captureWhen (x11, win(), [] (const juce::Image& i) { return headerPainted (i) && near (rgb (i, 998, 400), 0xff212429u); });
    EXPECT_TRUE (headerPainted (shot));
    EXPECT_EQ (closeAndWait (x11, win, again), 0);
}
} // namespace sarnik::test

namespace sarnik::test
{
namespace
{
/** The points of the area whose colour differs between the two pictures. */
int differingPoints (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            changed += near (rgb (a, x, y), rgb (b, x, y)) ? 0 : 1;
    return changed;
}

/** Clicks the settings window's side-list row until the page is stored as shown. */
bool showSettingsPage (const X11Session& x11, const juce::File& data, const X11Session::Window& settings, int page)
{
    for (int attempt = 0; attempt < 2 && Library (data).setting ("settings_page") != juce::String (page); ++attempt)
    {
        x11.click (settings, {75, 16 + 32 * page + 15});
        waitForSetting (data, "settings_page", juce::String (page), attempt == 0 ? 3000 : 8000);
    }
    return Library (data).setting ("settings_page") == juce::String (page);
}
} // namespace

TEST_F (WindowTest, TheSettingsPagesTurnTooltipsOffPlayTheChordWriteTheReportAndTheAboutCardFindsAnUpdate)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    // A home of its own, so that the report lands in a Downloads folder the test can look into.
    const auto home = folder.file ("home");
    const auto downloads = home.getChildFile ("Downloads");
    ASSERT_TRUE (downloads.createDirectory());

    // The check at the start finds nothing; the about card's own check then finds 1.5.0.
    LoopbackHttpServer server;
    server.script ({404, "not here", {}, false, false});
    server.setDefaultReply ({200, R"({"version": "1.5.0"})", {}, false, false});
    markTourSeen (data);
    ASSERT_TRUE (Library (data).exec ("INSERT OR REPLACE INTO app_config (key, value) VALUES ('download_folder_address', '"
                                      + juce::String (server.address ("/downloads/sarnik/")) + "')"));

    ProgramRun run (x11, data, {},
                    {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1", "HOME=" + home.getFullPathName(),
                     "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    // Reading the fixtures brings the usage question, which Return does not answer.
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win, true)) << logLines (data).joinIntoString ("\n");
    EXPECT_TRUE (waitForSetting (data, "usage_consent", "granted"));
    ASSERT_TRUE (server.waitForRequests (1, 15000)) << "the check at the start";
    EXPECT_EQ (countLines (data, "Update | notice shown"), 0);

    std::optional<X11Session::Window> settings;
    for (int attempt = 0; attempt < 2 && !settings; ++attempt)
    {
        x11.sendKey (win(), XK_comma, true);
        settings = x11.waitForWindow ("Settings", isSettingsWindow, attempt == 0 ? 5000 : 10000);
    }
    ASSERT_TRUE (settings.has_value()) << logLines (data).joinIntoString ("\n");
    captureWhen (x11, *settings, [] (const juce::Image& i) { return i.getWidth() >= 760; });

    // 1. Look and Feel: the selected side-list row, then its tooltips switch turned off.
    ASSERT_TRUE (showSettingsPage (x11, data, *settings, 1));
    const auto rowSelected = [] (const juce::Image& i, int page)
    { return i.getWidth() >= 760 && near (rgb (i, 20, 16 + 32 * page + 15), 0xffff8c00u) && near (rgb (i, 134, 16 + 32 * page + 15), 0xffff8c00u); };
    auto page = captureWhen (x11, *settings, [&] (const juce::Image& i) { return rowSelected (i, 1); }, 5000);
    saveScreenshot (page, "settings-walk-1-look-and-feel");
    EXPECT_TRUE (rowSelected (page, 1)) << "the selected Look and Feel row";
    EXPECT_FALSE (near (rgb (page, 20, 16 + 15), 0xffff8c00u)) << "General is no longer selected";
    EXPECT_NE (Library (data).setting ("tooltips"), "0") << "on for a new user";
    const juce::Point<int> tooltipsSwitch (150 + 610 - 24 - 17, 18 + 38 + 34 + 48 + 24);
    for (int attempt = 0; attempt < 2 && Library (data).setting ("tooltips") != "0"; ++attempt)
    {
        x11.click (*settings, tooltipsSwitch);
        waitForSetting (data, "tooltips", "0", attempt == 0 ? 3000 : 8000);
    }
    EXPECT_EQ (Library (data).setting ("tooltips"), "0");
    const auto switchedOff = [&] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {tooltipsSwitch.x - 17, tooltipsSwitch.y - 10, 34, 20}) < 20; };
    page = captureWhen (x11, *settings, switchedOff, 5000);
    saveScreenshot (page, "settings-walk-2-tooltips-off");
    EXPECT_TRUE (switchedOff (page)) << "the switch drawn off";

    // 2. Audio: "Play" in the last row starts the test chord, its button then offers "Stop".
    ASSERT_TRUE (showSettingsPage (x11, data, *settings, 2));
    page = captureWhen (x11, *settings, [&] (const juce::Image& i) { return rowSelected (i, 2); }, 5000);
    ASSERT_TRUE (rowSelected (page, 2)) << "the selected Audio row";
    const int testRowTop = 18 + 38 + 34 + 48 * 3 + 36 + 34 + 48;
    const juce::Rectangle<int> testButton (150 + 610 - 24 - 240, testRowTop + 10, 240, 28);
    const auto beforePlay = page;
    // Inside the border, which only the pointer over the button changes. The chord is short:
    // the button says "Stop" only while it sounds, so the pictures are taken often.
    const juce::Rectangle<int> label (testButton.getCentreX() - 40, testButton.getCentreY() - 8, 80, 16);
    const auto playing = [&] (const juce::Image& i) { return differingPoints (beforePlay, i, label) > 20; };
    juce::Image played;
    for (int attempt = 0; attempt < 2 && !playing (played); ++attempt)
    {
        x11.click (*settings, testButton.getCentre());
        for (int wait = 0; wait < 60; ++wait)
        {
            played = x11.capture (*settings);
            if (played.isValid() && playing (played))
                break;
            juce::Thread::sleep (50);
        }
    }
    saveScreenshot (played, "settings-walk-3-test-chord");
    EXPECT_TRUE (played.isValid() && playing (played)) << "the button's text changed to Stop";
    EXPECT_FALSE (logHas (data, "Audio output | error")) << logLines (data).joinIntoString ("\n");

    // 3. General: "Create" asks first; its confirming button writes the zip into Downloads.
    ASSERT_TRUE (showSettingsPage (x11, data, *settings, 0));
    page = captureWhen (x11, *settings, [&] (const juce::Image& i) { return rowSelected (i, 0); }, 5000);
    const auto create = boxOf (page, 0xffff8c00u, {400, 90, 320, 44});
    ASSERT_FALSE (create.isEmpty()) << "the orange Create button in the recommended box";
    // The question dims the whole window, the side list's orange row too.
    const auto asked = [&] (const juce::Image& i) { return differingPoints (page, i, {0, 0, 760, 60}) > 2000; };
    auto question = clickUntil (x11, [&] { return *settings; }, create.getCentre(), asked, 5000);
    saveScreenshot (question, "settings-walk-4-report-question");
    ASSERT_TRUE (asked (question)) << "the question over the page";
    EXPECT_TRUE (downloads.findChildFiles (juce::File::findFiles, false, "*.zip").isEmpty()) << "nothing before the answer";
    for (int attempt = 0; attempt < 3 && !logHas (data, "Diagnostic report | "); ++attempt)
    {
        const auto shot = x11.capture (*settings);
        const auto confirm = boxOf (shot, 0xffff8c00u, shot.getBounds());
        if (!confirm.isEmpty())
            x11.click (*settings, confirm.getCentre());
        waitForLog (data, "Diagnostic report | ", 5000);
    }
    ASSERT_TRUE (logHas (data, "Diagnostic report | written | " + downloads.getFullPathName() + "/"))
        << logLines (data).joinIntoString ("\n");
    const auto zips = downloads.findChildFiles (juce::File::findFiles, false, "*.zip");
    ASSERT_EQ (zips.size(), 1);
    {
        juce::ZipFile zip (zips[0]);
        EXPECT_GT (zip.getNumEntries(), 1);
        EXPECT_NE (zip.getEntry ("sarnik.log"), nullptr);
    }
    juce::Thread::sleep (500);
    saveScreenshot (x11.capture (*settings), "settings-walk-5-report-saved");
    // Escape ends the notice, a second one the window.
    x11.sendKey (*settings, XK_Escape, false);
    juce::Thread::sleep (500);
    EXPECT_TRUE (closeSettingsWindow (x11, [&] { x11.sendKey (*settings, XK_Escape, false); }));

    // 4. The title opens the about card; its check finds 1.5.0 and the button becomes "Download".
    const auto uncovered = [&] (const juce::Image& i) { return headerPainted (i) && x11.windowsTitled ("Settings").empty(); };
    auto shot = captureWhen (x11, win(), uncovered, 5000);
    for (int attempt = 0; attempt < 2 && !logHas (data, "Window | about shown"); ++attempt)
    {
        x11.click (win(), {40, 22});
        waitForLog (data, "Window | about shown", attempt == 0 ? 3000 : 8000);
    }
    ASSERT_TRUE (logHas (data, "Window | about shown")) << logLines (data).joinIntoString ("\n");
    juce::Thread::sleep (500);
    shot = x11.capture (win());
    saveScreenshot (shot, "settings-walk-6-about");
    const int centreX = shot.getWidth() / 2, cardTop = shot.getHeight() / 2 - 220;
    const auto face = rgb (shot, centreX, cardTop + 4);
    int cardRight = centreX;
    while (cardRight < shot.getWidth() && near (rgb (shot, cardRight, cardTop + 4), face))
        ++cardRight;
    const int updateY = cardTop + 297 + 16;
    int buttonRight = cardRight - 20;
    while (buttonRight > centreX - 200 && near (rgb (shot, buttonRight, updateY), face))
        --buttonRight;
    ASSERT_GT (buttonRight, centreX - 200) << "the update button on the card";
    const juce::Rectangle<int> updateRow (cardRight - 460, updateY - 16, 460, 32);
    const int orangeBefore = countNear (shot, 0xffff8c00u, updateRow);
    const size_t requestsBefore = server.requests().size();
    const auto offered = [&] (const juce::Image& i) { return countNear (i, 0xffff8c00u, updateRow) > orangeBefore + 800; };
    x11.click (win(), {buttonRight - 15, updateY});
    ASSERT_TRUE (server.waitForRequests (requestsBefore + 1, 10000)) << "the card's own check";
    shot = captureWhen (x11, win(), offered, 10000);
    saveScreenshot (shot, "settings-walk-7-about-download");
    EXPECT_TRUE (offered (shot)) << "the orange Download button: " << countNear (shot, 0xffff8c00u, updateRow) << " against "
                                 << orangeBefore;
    EXPECT_TRUE (waitForLog (data, "Update | server has 1.5.0", 5000)) << logLines (data).joinIntoString ("\n");
    x11.sendKey (win(), XK_Escape, false);

    EXPECT_EQ (closeAndWait (x11, win, run), 0) << logLines (data).joinIntoString ("\n");
    // The switch stays off for the next start.
    EXPECT_EQ (Library (data).setting ("tooltips"), "0");
}
} // namespace sarnik::test
