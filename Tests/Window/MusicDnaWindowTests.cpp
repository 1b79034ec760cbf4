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
    const std::string quota = R"({"left_today":4,"resets_at":"2030-01-01T00:00:00Z"})";
    LoopbackHttpServer::Reply quotaReply;
    quotaReply.body = quota;
    server.setDefaultReply (quotaReply);
    markSeenAndSet (data, {"dna_summary_address=" + juce::String (server.address ("/dna-summary")),
                           "usage_ingest_token=" + juce::String::repeatedString ("ab", 32)});

    const auto home = folder.file ("home");
    home.getChildFile ("Downloads").createDirectory();
    DnaProgramRun run (x11, data, {"SARNIK_CHOOSER_ANSWER=" + sets.getFullPathName(), "HOME=" + home.getFullPathName(),
                                   "SARNIK_AUDIO_OFFLINE=1"});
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

    // 2. The first card is selected: its orange outline, and the history below it.
    EXPECT_GT (countNear (shot, 0xffff8c00u, {289, 232, 252, 2}), 150) << "the selected card's outline";

    // 3. The list card of the DAWs: its bars in Ableton Live's colour below the cards.
    shot = clickUntil (x11, win, {415, 624}, [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {289, 588, 252, 2}) > 150; });
    x11.wheel (win(), {700, 500}, -10, false);
    shot = captureWhen (x11, win, [] (const juce::Image& i) { return countNear (i, 0xffe8eaedu, {289, 150, 780, 520}) > 300; });
    saveScreenshot (shot, "dna-3-daws");
    EXPECT_GT (countNear (shot, 0xffe8eaedu, {289, 150, 780, 520}), 300) << "an Ableton bar";
    x11.wheel (win(), {700, 500}, 20, false);
    juce::Thread::sleep (300);

    // 4. The trend card of the tempo: the chart with its dots.
    shot = clickUntil (x11, win, {415, 268}, [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {289, 232, 252, 2}) > 150; });
    x11.wheel (win(), {700, 500}, -6, false);
    shot = captureWhen (x11, win, [] (const juce::Image& i) { return countNear (i, 0xff121417u, {289, 150, 780, 520}) > 20000; });
    saveScreenshot (shot, "dna-4-tempo");
    EXPECT_GT (countNear (shot, 0xff121417u, {289, 150, 780, 520}), 20000) << "the history chart";
    x11.wheel (win(), {700, 500}, 20, false);
    juce::Thread::sleep (300);

    // 5. A DAW of the filter column: the figures load again for it.
    const int before = juce::StringArray::fromLines (logText (data)).size();
    shot = clickUntil (x11, win, {100, 245}, [] (const juce::Image& i) { return countNear (i, 0xff2a1f10u, {30, 232, 230, 26}) > 2000; });
    saveScreenshot (shot, "dna-5-daw-filter");
    EXPECT_GT (countNear (shot, 0xff2a1f10u, {30, 232, 230, 26}), 2000) << "the chosen DAW's row";
    EXPECT_GT (juce::StringArray::fromLines (logText (data)).size(), before);
    EXPECT_TRUE (server.requests().empty()) << "changing filters sends nothing";

    // 6. "Set years…" opens the years of the songs.
    shot = clickUntil (x11, win, {1020, 172}, [] (const juce::Image& i) { return countNear (i, 0xffff8c00u, {160, 100, 780, 500}) > 100; });
    saveScreenshot (shot, "dna-6-years");
    // A year typed into the first row's year box is stored by hand, and the figures load again.
    const auto loadsLogged = [&] {
        int n = 0;
        for (const auto& line : juce::StringArray::fromLines (logText (data)))
            n += line.contains ("Music DNA | projects") ? 1 : 0;
        return n;
    };
    const int loadsBefore = loadsLogged();
    x11.click (win(), {770, 261});
    juce::Thread::sleep (300);
    x11.typeText (win(), "2021");
    x11.sendKey (win(), XK_Return, false);
    EXPECT_TRUE (waitFor ([&] { return loadsLogged() > loadsBefore; }, 10000)) << logText (data);
    EXPECT_TRUE (logText (data).contains ("year dated 1 plausible 1 unsure 2"));
    // The song leaves the list of songs without a reliable year: two badges are left.
    const auto badges = [] (const juce::Image& i, int row) { return countNear (i, 0xffe8eaedu, {698, 252 + 28 * row, 26, 16}); };
    shot = captureWhen (x11, win, [&] (const juce::Image& i) { return badges (i, 1) > 50 && badges (i, 2) == 0; });
    saveScreenshot (shot, "dna-7-year-set");
    EXPECT_TRUE (badges (shot, 1) > 50 && badges (shot, 2) == 0) << "the dated song left the list";
    x11.click (win(), {885, 613});
    juce::Thread::sleep (500);

    // 7. "Describe my music": the panel asks for the quota while it is open, "Send" sends.
    LoopbackHttpServer::Reply described;
    described.body = R"({"headline":"Calm and steady","paragraphs":["You keep a calm tempo.","Your keys are bright.",)"
                     R"("You come back to songs."],"why":["Tempo card","Keys card","Versions card"]})";
    server.script (quotaReply);
    server.script (described);
    shot = clickUntil (x11, win, {858, 82}, [] (const juce::Image& i) { return countNear (i, 0xff2a1f10u, {100, 100, 900, 500}) > 2000; });
    saveScreenshot (shot, "dna-8-describe");
    ASSERT_TRUE (server.waitForRequests (1, 10000)) << "the quota while the panel is open";
    EXPECT_TRUE (server.requests()[0].target.find ("/left") != std::string::npos) << server.requests()[0].target;
    juce::Thread::sleep (500);
    shot = x11.capture (win());
    const auto send = boxOf (shot, 0xffff8c00u, {shot.getWidth() / 2, shot.getHeight() - 160, shot.getWidth() / 2, 160});
    ASSERT_FALSE (send.isEmpty()) << "the Send button";
    x11.click (win(), send.getCentre());
    ASSERT_TRUE (waitForLog (data, "Music DNA | summary shown", 15000)) << logText (data);
    ASSERT_GE (server.requests().size(), 2u);
    const auto request = server.requests()[1];
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.header ("x-sarnik-ingest"), juce::String::repeatedString ("ab", 32).toStdString());
    EXPECT_EQ (request.header ("content-type"), "application/json");
    EXPECT_TRUE (request.body.find (sets.getFullPathName().toStdString()) == std::string::npos) << "no folder path";
    // Both switched off in the panel: neither section goes out.
    EXPECT_TRUE (request.body.find ("\"about_you\"") == std::string::npos) << request.body;
    EXPECT_TRUE (request.body.find ("\"project_names\"") == std::string::npos) << request.body;
    shot = captureWhen (x11, win, [] (const juce::Image& i) { return countNear (i, 0xff212429u, {289, 150, 780, 60}) > 5000; });
    saveScreenshot (shot, "dna-9-description");
    EXPECT_TRUE (data.getChildFile ("dna_summary.json").existsAsFile());

    // 8. "Export report" saves the page into the Downloads folder.
    x11.click (win(), {1014, 82});
    ASSERT_TRUE (waitForLog (data, "Music DNA | report written | ", 10000)) << logText (data);
    const auto written = logText (data).fromLastOccurrenceOf ("Music DNA | report written | ", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    EXPECT_TRUE (juce::File (written).existsAsFile()) << written;
    EXPECT_TRUE (juce::File (written).loadFileAsString().contains ("Calm and steady"));

    x11.requestClose (win());
    EXPECT_EQ (run.waitForExit (20000), 0);
}
} // namespace sarnik::test
