// Shared helpers of the tests that drive the real program under a display of its own:
// starting it on a data folder, reading its log and library, and looking at chosen
// pixels of its window.

#pragma once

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
#include <cstring>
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
/** Marks the tour as seen in the data folder's library, making the library as the program
    does when there is none yet: the tour starts at every first start and would cover what a
    test looks at. A library that cannot be written now (not a database, locked) is left alone. */
inline void markTourSeen (const juce::File& dataFolder)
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
        // What the program puts in the temporary folder (the lists it opens, its plugin jobs'
        // answers, its instance lock) stays beside its data folder, in the test's own folder.
        std::string temporary;
        if (overridden.insert ("TMPDIR=").second)
        {
            const auto folder = dataFolder.getSiblingFile ("temporary");
            folder.createDirectory();
            temporary = "TMPDIR=" + folder.getFullPathName().toStdString();
        }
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
        if (! temporary.empty())
            env.push_back (temporary);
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

inline juce::StringArray logLines (const juce::File& dataFolder)
{
    juce::StringArray lines;
    lines.addLines (dataFolder.getChildFile ("logs/sarnik.log").loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

inline bool logHas (const juce::File& dataFolder, const juce::String& text)
{
    for (const auto& line : logLines (dataFolder))
        if (line.contains (text))
            return true;
    return false;
}

/** Waits until the condition holds or the limit passes; the limit is wall time, so that a
    machine under load gets the same time as a quiet one. */
inline bool waitUntil (const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (50);
    }
    return true;
}

inline bool waitForLog (const juce::File& dataFolder, const juce::String& text, int timeoutMs)
{
    return waitUntil ([&] { return logHas (dataFolder, text); }, timeoutMs);
}

inline bool isMainWindow (const X11Session::Window& w)
{
    return w.bounds.getWidth() >= 640 && w.bounds.getHeight() >= 400;
}

inline bool isWaitWindow (const X11Session::Window& w)
{
    return w.bounds.getWidth() == 460 && w.bounds.getHeight() == 210;
}

inline juce::uint32 rgb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB() | 0xff000000;
}

/** Within one step per channel: scaled drawing rounds colours. */
inline bool near (juce::uint32 a, juce::uint32 b)
{
    for (int shift : {0, 8, 16})
        if (std::abs ((int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff)) > 2)
            return false;
    return true;
}

/** Whether the two pictures have the same pixels in the area (all of them when it is empty). */
inline bool samePicture (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area = {})
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return false;
    area = area.isEmpty() ? a.getBounds() : area.getIntersection (a.getBounds());
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    if (first.pixelFormat != second.pixelFormat)
        return false;
    const auto bytes = (size_t) (area.getWidth() * first.pixelStride);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        if (std::memcmp (first.getPixelPointer (area.getX(), y), second.getPixelPointer (area.getX(), y), bytes) != 0)
            return false;
    return true;
}

/** The window's picture once the test holds for it (the program has painted) and the picture
    holds still across two captures, so that children painted after the header are there too;
    the last picture taken when the time runs out. A picture that keeps moving (a play head)
    is taken as it is a few seconds after the test first held. */
inline juce::Image captureWhen (const X11Session& x11, const X11Session::Window& window,
                         const std::function<bool (const juce::Image&)>& painted, int timeoutMs = 15000)
{
    const auto now = [] { return juce::Time::getMillisecondCounter(); };
    const auto deadline = now() + (juce::uint32)timeoutMs;
    juce::Image shot, earlier;
    juce::uint32 heldSince = 0;
    do
    {
        shot = x11.capture (window);
        if (shot.isValid() && painted (shot))
        {
            if (samePicture (shot, earlier))
                return shot;
            heldSince = heldSince == 0 ? now() : heldSince;
            if (now() - heldSince >= 3000)
                return shot;
            earlier = shot;
        }
        else
        {
            earlier = {};
            heldSince = 0;
        }
        juce::Thread::sleep (100);
    } while (now() < deadline);
    return shot;
}

/** Clicks until the picture shows the click's effect; now and then the first click right
    after the view changed goes unseen, and a second one is taken. */
inline juce::Image clickUntil (const X11Session& x11, const std::function<X11Session::Window()>& win, juce::Point<int> point,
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

/** Sends the key until the picture shows its effect: under load a key sent right after
    another program's window went may go unseen, and a second one is taken. */
inline juce::Image keyUntil (const X11Session& x11, const std::function<X11Session::Window()>& win, unsigned long keysym,
                      const std::function<bool (const juce::Image&)>& shows, int timeoutMs = 15000)
{
    juce::Image picture;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        x11.sendKey (win(), keysym, false);
        picture = captureWhen (x11, win(), shows, attempt == 0 ? 5000 : timeoutMs);
        if (shows (picture))
            break;
    }
    return picture;
}

inline bool headerPainted (const juce::Image& shot)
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
inline bool waitForSetting (const juce::File& dataFolder, const juce::String& key, const juce::String& value, int timeoutMs = 20000)
{
    return waitUntil ([&] { return Library (dataFolder).setting (key) == value; }, timeoutMs);
}

/** Starts the program on the folder, waits for the main window, and quits it again. */
inline void runOnce (const X11Session& x11, const juce::File& dataFolder)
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

/** The bounding box of the pixels near the colour inside the area; empty when there are none. */
inline juce::Rectangle<int> boxOf (const juce::Image& image, juce::uint32 colour, juce::Rectangle<int> area)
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

inline int countNear (const juce::Image& image, juce::uint32 colour, juce::Rectangle<int> area)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near (rgb (image, x, y), colour) ? 1 : 0;
    return n;
}

/** Pixels of drawn text or lines in the area: far brighter than the dark backgrounds. */
inline int countDrawn (const juce::Image& image, juce::Rectangle<int> area, bool red = false)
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

inline int countLines (const juce::File& dataFolder, const juce::String& text)
{
    int n = 0;
    for (const auto& line : logLines (dataFolder))
        n += line.contains (text) ? 1 : 0;
    return n;
}

inline bool waitForLines (const juce::File& dataFolder, const juce::String& text, int count, int timeoutMs)
{
    return waitUntil ([&] { return countLines (dataFolder, text) >= count; }, timeoutMs);
}

/** Waits for a line with the second text after the first line with the first text. */
inline bool waitForLineAfter (const juce::File& dataFolder, const juce::String& first, const juce::String& then, int timeoutMs)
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
    return waitUntil (follows, timeoutMs);
}

/** Double-clicks until the log has the count of lines with the text. Under load the program may
    take a double click for two clicks and open nothing: this process may sleep past the double
    click time between the presses, and JUCE, which stamps presses with the server's times,
    counts a press as long once its own clock runs 300 ms past them. It presses again only while
    the window still shows what was double-clicked: a slow answer must not take the second. */
inline bool doubleClickUntilLogged (const X11Session& x11, const std::function<X11Session::Window()>& win, juce::Point<int> point,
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

inline juce::String lastLineWith (const juce::File& dataFolder, const juce::String& text)
{
    juce::String found;
    for (const auto& line : logLines (dataFolder))
        if (line.contains (text))
            found = line;
    return found;
}

/** The table's rows below its header start here; each is 32 px with a line at its bottom. */
inline constexpr int firstRowTop = 44 + 46 + 30;

inline int tableRowsShown (const juce::Image& shot, int x)
{
    int rows = 0;
    while (firstRowTop + 32 * (rows + 1) < shot.getHeight() && near (rgb (shot, x, firstRowTop + 32 * rows + 31), 0xff212429u))
        ++rows;
    return rows;
}

/** Answers the usage question that comes once the library holds projects and the import
    dialog has closed: a click on its Share button shares (Return must not), Escape declines.
    The question is saved as a screenshot. */
inline bool answerUsageQuestion (const X11Session& x11, const juce::File& data, const std::function<X11Session::Window()>& win,
                          bool share)
{
    if (!waitForLog (data, "Usage | consent question", 10000))
        return false;
    // "Share anonymously", the box's accent button, in its own colour or lit under the pointer.
    const auto shareButton = [] (const juce::Image& shot, bool lit)
    { return boxOf (shot, lit ? 0xffffa12eu : 0xffff8c00u, {shot.getWidth() / 2 - 220, 0, 440, shot.getHeight()}); };
    // The line is written as the question opens; its box is drawn a moment later, over the
    // darkened window. The pointer waits in a corner, off the button.
    const auto boxDrawn = [&] (const juce::Image& i)
    { return i.isValid() && !near (rgb (i, i.getWidth() - 100, 2), 0xff1a1d21u) && !shareButton (i, false).isEmpty(); };
    x11.movePointer (win(), {4, 4});
    const auto asked = captureWhen (x11, win(), boxDrawn);
    saveScreenshot (asked, "usage-consent-question");
    const juce::String answer = share ? "Usage | consent granted" : "Usage | consent denied";
    const auto answered = [&] { return logHas (data, "Usage | consent granted") || logHas (data, "Usage | consent denied"); };
    if (share)
    {
        // Return says nothing; only a click on the button does.
        const auto button = shareButton (asked, false);
        if (!boxDrawn (asked))
        {
            ADD_FAILURE() << "waited for the usage question's box with its \"Share anonymously\" button";
            return false;
        }
        x11.sendKey (win(), XK_Return, false);
        // The pointer then rests on the button: the program handles its input in order, so once the
        // button is lit under the pointer, the Return before has been handled too.
        x11.movePointer (win(), button.getCentre());
        const auto lit = [&] (const juce::Image& i) { return countNear (i, 0xffffa12eu, button) > 20; };
        const auto hovered = captureWhen (x11, win(), [&] (const juce::Image& i) { return lit (i) || answered(); });
        if (answered())
        {
            ADD_FAILURE() << "Return answered the usage question";
            return false;
        }
        if (!lit (hovered))
        {
            ADD_FAILURE() << "waited for \"Share anonymously\" to light under the pointer after the Return";
            return false;
        }
        for (int attempt = 0; attempt < 3 && !logHas (data, answer); ++attempt)
        {
            const auto shot = x11.capture (win());
            auto yes = shareButton (shot, false);
            yes = yes.isEmpty() ? shareButton (shot, true) : yes;
            if (!yes.isEmpty())
                x11.click (win(), yes.getCentre());
            waitForLog (data, answer, attempt < 2 ? 3000 : 15000);
        }
        return logHas (data, answer);
    }
    for (int attempt = 0; attempt < 3 && !logHas (data, answer); ++attempt)
    {
        x11.sendKey (win(), XK_Escape, false);
        waitForLog (data, answer, attempt < 2 ? 3000 : 15000);
    }
    return logHas (data, answer);
}

/** The Live sets of the fixtures copied into the folder; no file when the fixtures are not there. */
inline juce::File copyTheLiveSets (const juce::File& sets)
{
    const juce::File fixtures = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton");
    if (!fixtures.isDirectory() || !sets.createDirectory())
        return {};
    for (const auto& file : fixtures.findChildFiles (juce::File::findFiles, false, "*.als"))
        if (!file.copyFileTo (sets.getChildFile (file.getFileName())))
            return {};
    return sets;
}

/** A first start: the import dialog's folder choice reads the folder the chooser answers with,
    the scan logs the line with the text, Escape closes the dialog and the usage question is
    answered. */
inline bool readTheFolderOnFirstStart (const X11Session& x11, const juce::File& data, const std::function<X11Session::Window()>& win,
                                       const juce::String& scanLine, bool shareUsage = false)
{
    if (!x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value() || !waitForLog (data, "Start | window | ms", 15000))
        return false;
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
    if (!waitForLines (data, scanLine, 1, 60000))
        return false;
    // The scan thread writes that line before the window has taken the end of the read, where
    // the project list is read again and its plugins counted. An Escape before then only asks
    // the reading dialog to close, and the dialog comes back to show the unreadable files.
    if (!waitForLineAfter (data, scanLine, "Library | plugin counts", 10000))
        return false;
    // Closing the dialog asks the usage question. Under load an Escape may go unseen: a
    // dialog still open takes another one.
    for (int attempt = 0; attempt < 3 && !logHas (data, "Usage | consent question"); ++attempt)
    {
        x11.sendKey (win(), XK_Escape, false);
        waitForLog (data, "Usage | consent question", attempt < 2 ? 5000 : 15000);
    }
    return answerUsageQuestion (x11, data, win, shareUsage);
}

/** The first start on the Live sets: the scan finds the nine and reads seven, and the table
    shows the seven readable ones. */
inline bool showTheSetsInTheTable (const X11Session& x11, const juce::File& data, const std::function<X11Session::Window()>& win,
                            bool shareUsage = false)
{
    if (!readTheFolderOnFirstStart (x11, data, win, "Scan | found 9 | read 7", shareUsage))
        return false;
    const auto shot = captureWhen (x11, win(), [] (const juce::Image& i) { return tableRowsShown (i, 700) == 7; });
    return tableRowsShown (shot, 700) == 7;
}

/** Asks the main window to close, a second time when the first request goes unseen. */
inline int closeAndWait (const X11Session& x11, const std::function<X11Session::Window()>& win, ProgramRun& run)
{
    x11.requestClose (win());
    const int code = run.waitForExit (10000);
    if (code != -1)
        return code;
    x11.requestClose (win());
    return run.waitForExit (10000);
}

/** A dialog of the window darkens everything around its box, the header too. */
inline bool dialogShown (const juce::Image& shot)
{
    return shot.getWidth() > 1000 && !near (rgb (shot, shot.getWidth() - 100, 2), 0xff1a1d21u) &&
           countDrawn (shot, {shot.getWidth() / 2 - 150, shot.getHeight() / 2 - 60, 300, 120}) > 100;
}

inline bool isSettingsWindow (const X11Session::Window& w)
{
    return w.bounds.getWidth() >= 700 && w.bounds.getHeight() >= 480;
}

/** Asks the settings window to close, a second time when the first request goes unseen. */
inline bool closeSettingsWindow (const X11Session& x11, const std::function<void()>& ask)
{
    for (int attempt = 0; attempt < 2 && !x11.windowsTitled ("Settings").empty(); ++attempt)
    {
        ask();
        waitUntil ([&] { return x11.windowsTitled ("Settings").empty(); }, attempt == 0 ? 3000 : 15000);
    }
    return x11.windowsTitled ("Settings").empty();
}

/** The window's picture once it meets the test and holds still across two captures: the
    program has drawn all of what it shows. An invalid image when the time runs out. */
inline juce::Image captureSettled (const X11Session& x11, const X11Session::Window& window,
                                   const std::function<bool (const juce::Image&)>& shows, int timeoutMs = 15000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    juce::Image last;
    do
    {
        const auto shot = x11.capture (window);
        if (shot.isValid() && shows (shot) && samePicture (last, shot))
            return shot;
        last = shot;
        juce::Thread::sleep (100);
    } while (juce::Time::getMillisecondCounter() < deadline);
    return {};
}

/** The window's picture once it differs from the one taken before the input and then holds
    still: the program has taken the input and drawn. An invalid image when the time runs out;
    the test then fails saying what it waited for, when that is given. */
inline juce::Image captureChanged (const X11Session& x11, const X11Session::Window& window, const juce::Image& before,
                                   const juce::String& what = {}, int timeoutMs = 15000)
{
    auto shot = captureSettled (x11, window, [&] (const juce::Image& i) { return !samePicture (before, i); }, timeoutMs);
    if (! shot.isValid() && what.isNotEmpty())
        ADD_FAILURE() << "waited " << timeoutMs << " ms for " << what
                      << ": the window's picture did not change and then hold still";
    return shot;
}
} // namespace sarnik::test
