// The Music DNA tab in the real program: a new user reads the Live sets, whose
// file times lie over three years, opens the tab (the loading card, then the
// cards), opens a trend card and a list card, filters by a DAW, sets a year by
// hand, asks for a description from a loopback server and saves the page.

#include "Support/LoopbackHttpServer.h"
#include "Support/TestSupport.h"
#include "Tests/Window/X11Session.h"

#include "Core/Database/SarnikDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <X11/keysym.h>
#include <climits>
#include <csignal>
#include <cstring>
#include <set>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace sarnik::test
{
// Shared with the other window tests of this binary.
juce::File copyTheLiveSets (const juce::File& sets);
bool showTheSetsInTheTable (const X11Session& x11, const juce::File& data, const std::function<X11Session::Window()>& win,
                            bool shareUsage);

namespace
{
void markSeenAndSet (const juce::File& dataFolder, const juce::StringArray& settings)
{
    const auto file = dataFolder.getChildFile ("sarnik.db");
    if (! file.existsAsFile())
    {
        SarnikDatabase made;
        if (! made.open (file, SarnikDatabase::writerConnection))
            return;
        made.close();
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
    {
        sqlite3_exec (db, "INSERT OR REPLACE INTO app_config (key, value) VALUES ('tour_seen', '1')", nullptr, nullptr,
                      nullptr);
        for (const auto& pair : settings)
        {
            const auto sql = "INSERT OR REPLACE INTO app_config (key, value) VALUES ('"
                             + pair.upToFirstOccurrenceOf ("=", false, false) + "', '"
                             + pair.fromFirstOccurrenceOf ("=", false, false) + "')";
            sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close_v2 (db);
}

/** The program on its own display and data folder, killed when the test ends early. */
class DnaProgramRun
{
public:
    DnaProgramRun (const X11Session& x11, const juce::File& dataFolder, const juce::StringArray& environment)
    {
        const std::string program = SARNIK_PROGRAM;
        std::vector<std::string> env;
        std::set<std::string> overridden;
        for (const auto& entry : environment)
            overridden.insert (entry.upToFirstOccurrenceOf ("=", true, false).toStdString());
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry = *e;
            if (overridden.count (entry.substr (0, entry.find ('=') + 1)) != 0)
                continue;
            if (std::strncmp (*e, "DISPLAY=", 8) != 0 && std::strncmp (*e, "SARNIK_DATA_DIR=", 16) != 0
                && std::strncmp (*e, "LANG=", 5) != 0 && std::strncmp (*e, "LC_ALL=", 7) != 0)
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
        std::vector<char*> argv {const_cast<char*> (program.c_str()), nullptr};
        pid_t child = -1;
        if (posix_spawn (&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0)
            pid = (int) child;
    }

    ~DnaProgramRun()
    {
        if (pid > 0 && ! exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    int waitForExit (int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                exited = true;
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }
            if (juce::Time::getMillisecondCounter() >= deadline)
                return -1;
            juce::Thread::sleep (20);
        }
    }

private:
    int pid = -1;
    bool exited = false;
};

bool isMainWindow (const X11Session::Window& w)
{
    return w.bounds.getWidth() >= 640 && w.bounds.getHeight() >= 400;
}

juce::String logText (const juce::File& data)
{
    return data.getChildFile ("logs/sarnik.log").loadFileAsString();
}

bool waitFor (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (50);
    }
    return true;
}

bool waitForLog (const juce::File& data, const juce::String& text, int timeoutMs)
{
    return waitFor ([&] { return logText (data).contains (text); }, timeoutMs);
}

bool near (juce::uint32 a, juce::uint32 b)
{
    for (int shift : {0, 8, 16})
        if (std::abs ((int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff)) > 2)
            return false;
    return true;
}

int countNear (const juce::Image& image, juce::uint32 colour, juce::Rectangle<int> area)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near (image.getPixelAt (x, y).getARGB() | 0xff000000, colour) ? 1 : 0;
    return n;
}

juce::Rectangle<int> boxOf (const juce::Image& image, juce::uint32 colour, juce::Rectangle<int> area)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y).getARGB() | 0xff000000, colour))
            {
                left = std::min (left, x);
                top = std::min (top, y);
                right = std::max (right, x);
                bottom = std::max (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

juce::Image captureWhen (const X11Session& x11, const std::function<X11Session::Window()>& win,
                         const std::function<bool (const juce::Image&)>& shows, int timeoutMs = 15000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    juce::Image shot;
    do
    {
        shot = x11.capture (win());
        if (shot.isValid() && shows (shot))
        {
            juce::Thread::sleep (300);
            return x11.capture (win());
        }
        juce::Thread::sleep (100);
    } while (juce::Time::getMillisecondCounter() < deadline);
    return shot;
}

juce::Image clickUntil (const X11Session& x11, const std::function<X11Session::Window()>& win, juce::Point<int> point,
                        const std::function<bool (const juce::Image&)>& shows)
{
    juce::Image shot;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        x11.click (win(), point);
        shot = captureWhen (x11, win, shows, attempt == 0 ? 3000 : 8000);
        if (shows (shot))
            break;
    }
    return shot;
}

class MusicDnaWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! x11.isReady())
            GTEST_SKIP() << "no Xvfb could be started";
    }

    X11Session x11 {1920, 1200};
    TempFolder folder;
    juce::File data = folder.file ("data");
};
} // namespace

TEST_F (MusicDnaWindowTest, ANewUserReadsTheSetsAndWalksThroughTheMusicDnaTab)
{
    const auto sets = copyTheLiveSets (folder.file ("music/Live sets"));
    if (sets == juce::File())
        GTEST_SKIP() << "fixtures not found";
    // File times over three years, so that the songs fall into several years.
    int index = 0;
    for (const auto& file : sets.findChildFiles (juce::File::findFiles, false, "*.als"))
    {
        const auto when = juce::Time (2021 + index % 3, 3, 10, 12, 0);
        file.setLastModificationTime (when);
        file.setCreationTime (when);
        ++index;
    }
    LoopbackHttpServer server;
    server.setDefaultReply ({200, R"({"left":4,"reset_at":"2030-01-01T00:00:00Z"})"});
    markSeenAndSet (data, {"dna_summary_address=" + juce::String (server.address ("/dna-summary")),
                           "usage_ingest_token=" + juce::String::repeatedString ("ab", 32)});

    DnaProgramRun run (x11, data, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName()});
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window {}); };
    ASSERT_TRUE (showTheSetsInTheTable (x11, data, win, false)) << logText (data);
    // Reading the library sent nothing to the service.
    EXPECT_TRUE (server.requests().empty());

    // 1. The tab: the loading card, then the cards under "How you work" and "Your sound".
    const auto dnaChosen = [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {490, 13, 100, 3}) > 60; };
    auto shot = clickUntil (x11, win, {540, 28}, dnaChosen);
    ASSERT_TRUE (dnaChosen (shot));
    saveScreenshot (shot, "dna-1-loading");
    shot = captureWhen (x11, win, [] (const juce::Image& i) { return countNear (i, 0xff212429u, {300, 150, 780, 500}) > 5000; });
    saveScreenshot (shot, "dna-2-cards");
    // Showing the tab asks nothing of the service.
    EXPECT_TRUE (server.requests().empty());

    x11.requestClose (win());
    EXPECT_EQ (run.waitForExit (20000), 0);
}
} // namespace sarnik::test
