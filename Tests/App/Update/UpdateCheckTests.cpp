// The update check: version texts and their order, the answer's judgement, the
// composed addresses, and the checks against the loopback server with the notice's
// rules (declined versions, the tour, manual checks, replaced checks).

#include "App/Update/UpdateChecker.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using sarnik::AboutUpdateState;
using sarnik::UpdateCheckResult;

// True means that the first text is the newer one. Equal versions and texts that are no version
// both give false, so false alone does not say that the second is newer.
TEST (UpdateCheck, CompareVersionTexts)
{
    struct Case
    {
        const char *a, *b;
        bool newer;
    };
    const Case cases[] = {
        {"1.4.10", "1.4.2", true}, {"1.4.2", "1.4.10", false}, {"1.4.2", "1.4.2", false}, {"1.4.2.0", "1.4.2", false},
        {"1.4.2", "1.4.2.0", false}, {"1.4.2.1", "1.4.2", true}, {"1.10", "1.9", true}, {"01.5", "1.5", false},
        {"1.5", "01.5", false}, {"2", "1.99.99", true}, {"1.4", "1.4.2", false}, {"1.5.0", "1.4.2", true},
        {"99999999999999999999", "9999999999999999999", true}, {"1.00000000000000000002", "1.1", true},
        {"1.5b", "1.4", false}, {"1.5", "1..4", false}, {"", "1", false}, {"1.5.", "1", false}, {".2", "1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (sarnik::compareVersionTexts (c.a, c.b), c.newer) << c.a << " against " << c.b;
}

TEST (UpdateCheck, ReadUpdateAnswer)
{
    struct Case
    {
        juce::String text;
        // 0 is a readable version that is not newer than 1.4.2, 1 a newer one, 2 an answer that
        // cannot be read, which leaves the version empty.
        int status;
        const char* version;
    };
    // An older version such as 1.4 is still reported by its text with status 0. The version must
    // be a JSON string inside an object: the number 1.5, a bare string and an array are refused.
    // The two long rows nest 200000 and 5001 levels deep, so the reader has to come back from them
    // without using up the stack.
    const Case cases[] = {
        {R"({"version": "1.4.2"})", 0, "1.4.2"},
        {R"({"version": "1.4.10", "notes": [1, 2]})", 1, "1.4.10"},
        {R"({"version": "1.4"})", 0, "1.4"},
        {R"({"version": "2"})", 1, "2"},
        {R"({"version": " 1.5.0 \t"})", 1, "1.5.0"},
        // A raw tab inside a string is no JSON: the answer goes through the strict reader.
        {R"({"version": " 1.5.0 	"})", 2, ""},
        {R"({"version": "1.5b"})", 2, ""},
        {R"({"version": "1..5"})", 2, ""},
        {R"({"version": ".1.5"})", 2, ""},
        {R"({"version": "1.5."})", 2, ""},
        {R"({"version": ""})", 2, ""},
        {R"({"version": 1.5})", 2, ""},
        {R"({"version": null})", 2, ""},
        {R"({"newest": "1.5.0"})", 2, ""},
        {R"(["1.5.0"])", 2, ""},
        {R"("1.5.0")", 2, ""},
        {"1.5", 2, ""},
        {"<html>Not here</html>", 2, ""},
        {"", 2, ""},
        {juce::String::repeatedString ("[", 200000), 2, ""},
        {"{\"a\":" + juce::String::repeatedString ("{\"a\":", 5000) + "1" + juce::String::repeatedString ("}", 5001), 2, ""},
    };
    for (const auto& c : cases)
    {
        const auto result = sarnik::readUpdateAnswer (c.text, "1.4.2");
        // The text is cut to 60 characters so that a failure does not print 200000 brackets.
        EXPECT_EQ (result.status, c.status) << c.text.substring (0, 60);
        EXPECT_EQ (result.version, c.version) << c.text.substring (0, 60);
    }
}

TEST (UpdateCheck, AddressesComeFromTheSettingsWithDefaultsNeverLookedUp)
{
    // The blank in the second place counts as not set, just like an empty setting, and gives the
    // default product page.
    const auto defaults = sarnik::composeServiceAddresses ("", " ", "");
    EXPECT_EQ (defaults.updateAnswer, "https://www.example.invalid/downloads/sarnik/version.json");
    EXPECT_EQ (defaults.download, "https://www.example.invalid/downloads/sarnik/" + sarnik::downloadFileName());
    EXPECT_EQ (defaults.changelog, "https://www.example.invalid/downloads/sarnik/changelog.txt");
    EXPECT_EQ (defaults.manual, "https://www.example.invalid/downloads/sarnik/Sarnik_Manual.pdf");
    EXPECT_EQ (defaults.productPage, "https://www.example.invalid/sarnik/");
    EXPECT_TRUE (defaults.privacyPage.startsWith ("https://www.example.invalid/"));
    // The top-level name .invalid is reserved and belongs to no real host. The refusal text has to
    // name it, so a build left with the defaults can say why it asks nobody.
    for (const auto& address : {defaults.updateAnswer, defaults.productPage, defaults.privacyPage})
        EXPECT_TRUE (sarnik::serviceAddressRefusal (address).contains (".invalid")) << address;
    EXPECT_TRUE (sarnik::downloadFileName().isNotEmpty());

    // This folder has no slash at its end and one is put in before version.json. The loopback
    // tests below pass a folder that ends in a slash and expect no second one.
    const auto stored = sarnik::composeServiceAddresses ("https://maker.example.com/downloads/sarnik",
                                                         "https://maker.example.com/sarnik/", "https://p.example.com/");
    EXPECT_EQ (stored.updateAnswer, "https://maker.example.com/downloads/sarnik/version.json");
    EXPECT_EQ (stored.productPage, "https://maker.example.com/sarnik/");
    EXPECT_EQ (stored.privacyPage, "https://p.example.com/");
}

/** Settings in a map, a notice that records and answers when told, a recorded browser. */
struct FakeWindow : sarnik::UpdateNoticeHost
{
    bool updateNoticeBlocked() override { return blocked; }
    // The answer function is kept instead of called, so the notice stays open until a test calls
    // answer: false for "not now", true for the download. Calling answer before a notice was shown
    // throws, as the function is still empty.
    void showUpdateNotice (const juce::String& version, const juce::String& current,
                           std::function<void (bool)> done) override
    {
        notices.add (version + " over " + current);
        answer = std::move (done);
    }
    void openAddress (const juce::String& address) override { opened.add (address); }

    // The functions hold a pointer to this window, so it has to outlive the checker that gets
    // them. The settings stay in the window when a checker goes, which lets a second checker stand
    // for the next program start.
    sarnik::UpdateEnvironment environment (const std::string& folder)
    {
        settings[sarnik::downloadFolderAddressKey] = folder;
        sarnik::UpdateEnvironment env;
        // Reading a key that was not written adds it with an empty text, so an unset setting reads
        // as empty.
        env.readSetting = [this] (const juce::String& key) { return settings[key]; };
        env.writeSetting = [this] (const juce::String& key, const juce::String& value) { settings[key] = value; };
        // Fixed here instead of taken from the build, so the expected results hold when the
        // program's own version moves on.
        env.currentVersion = "1.4.2";
        return env;
    }

    bool blocked = false;
    juce::StringArray notices, opened;
    std::function<void (bool)> answer;
    std::map<juce::String, juce::String> settings;
};

struct UpdateCheckOverLoopback : ::testing::Test
{
    // Results posted as messages wait in this queue until a test drains it, so nothing arrives
    // between two lines of a test. The former dispatcher is kept and put back by the destructor,
    // or later tests would post into this one.
    UpdateCheckOverLoopback() { previous = sarnik::platform::setMessageDispatcher (dispatcher); }
    ~UpdateCheckOverLoopback() override { sarnik::platform::setMessageDispatcher (previous); }

    /** Runs one check to its end; the about state it reached. */
    AboutUpdateState check (sarnik::UpdateChecker& checker, bool automatic)
    {
        bool done = false;
        // The callback runs from the queue, so the wait has to drain it. For a check that gets
        // replaced the callback does not come, which is why the last test starts that one
        // directly.
        checker.startUpdateCheck (automatic, [&] (AboutUpdateState, const juce::String&) { done = true; });
        EXPECT_TRUE (dispatcher->drainUntil ([&] { return done; }));
        return checker.aboutState();
    }

    std::shared_ptr<sarnik::platform::QueuedMessageDispatcher> dispatcher =
        std::make_shared<sarnik::platform::QueuedMessageDispatcher>();
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
    sarnik::test::LoopbackHttpServer server;
    // A member of the fixture, so it outlives the checkers, which are locals of the test bodies.
    FakeWindow window;
    sarnik::test::LogCapture log;
};

TEST_F (UpdateCheckOverLoopback, AnswersOfTheServerGiveTheAboutStateTheNoticeAndTheLog)
{
    struct Case
    {
        int status;
        std::string body;
        AboutUpdateState state;
        const char* version;
        bool notice;
        // Null means that no failure line may be logged at all. Otherwise this is the text after
        // "check failed, ".
        const char* failure;
    };
    // The 404 row carries a readable, newer version, which shows that the status is judged before
    // the body. The last body is well-formed JSON naming 9.0, so its length of over two megabytes
    // is what makes it unreadable.
    const Case cases[] = {
        {200, R"({"version": "1.4.2"})", AboutUpdateState::upToDate, "1.4.2", false, nullptr},
        {200, R"({"version": "1.4.10"})", AboutUpdateState::newer, "1.4.10", true, nullptr},
        {200, R"({"version": "1.5b"})", AboutUpdateState::failed, "", false, "unreadable answer"},
        {200, R"({"version": 15})", AboutUpdateState::failed, "", false, "unreadable answer"},
        {404, R"({"version": "9.0"})", AboutUpdateState::failed, "", false, "server answered 404"},
        {503, "Service Unavailable", AboutUpdateState::failed, "", false, "server answered 503"},
        {200, "{\"version\": \"9.0\", \"pad\": \"" + std::string (2 * 1024 * 1024, 'x') + "\"}",
         AboutUpdateState::failed, "", false, "unreadable answer"},
    };
    for (const auto& c : cases)
    {
        const auto label = std::to_string (c.status) + " " + c.body.substr (0, 40);
        // One reply is queued for the one request this row makes.
        server.script ({c.status, c.body, {}, false, false});
        window.notices.clear();
        log.clear();
        // A new checker begins without a result, which the wait below relies on. The notice is
        // left unanswered in this loop, so no declined version is stored that could hide the
        // notice of a later row.
        sarnik::UpdateChecker checker (window, window.environment (server.address ("/downloads/sarnik/")));
        checker.startAutomaticUpdateCheck();
        // The automatic start takes no callback, so the end of the check is seen by the state
        // leaving noResult.
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return checker.aboutState() != AboutUpdateState::noResult; }))
            << label;
        EXPECT_EQ (checker.aboutState(), c.state) << label;
        EXPECT_EQ (checker.serverVersion(), c.version) << label;
        EXPECT_EQ (window.notices.size(), c.notice ? 1 : 0) << label;
        if (c.notice)
        {
            EXPECT_EQ (window.notices[0], juce::String (c.version) + " over 1.4.2");
        }
        EXPECT_EQ (log.contains ("Update | check failed, "), c.failure != nullptr) << label;
        if (c.failure != nullptr)
        {
            EXPECT_TRUE (log.contains (juce::String ("Update | check failed, ") + c.failure)) << label;
        }
        // The summary line is written after a failure too, then with "nothing readable" in place
        // of the version.
        const juce::String server = c.state == AboutUpdateState::failed ? "nothing readable" : c.version;
        EXPECT_TRUE (log.contains ("Update | server has " + server + ", this is 1.4.2")) << label;
    }
    const auto seen = server.requests();
    // As many requests as rows: a failed check is not repeated by itself.
    ASSERT_EQ (seen.size(), std::size (cases));
    EXPECT_EQ (seen[0].method, "GET");
    EXPECT_TRUE (juce::String (seen[0].target).startsWith ("/downloads/sarnik/version.json?t=")) << seen[0].target;
    // getLargeIntValue gives 0 for text that does not start with a number, so this also shows that
    // digits follow the question mark part.
    EXPECT_GT (juce::String (seen[0].target).fromFirstOccurrenceOf ("?t=", false, false).getLargeIntValue(), 0);

    // A server whose certificate nobody signed: no connection.
    {
        // Declared before the server, so the folder with the certificate is removed after the
        // server has ended.
        sarnik::test::TempFolder certificates;
        sarnik::test::SelfSignedHttpsServer https (certificates.folder);
        // The port stays 0 when the server could not be started, for instance on a machine without
        // the two programs.
        ASSERT_GT (https.port, 0) << "openssl and python3 make the stand-in";
        log.clear();
        sarnik::UpdateChecker checker (window, window.environment (https.address ("/downloads/sarnik/")));
        EXPECT_EQ (check (checker, true), AboutUpdateState::failed);
        EXPECT_TRUE (log.contains ("Update | check failed, no connection"));
        EXPECT_EQ (checker.serverVersion(), "");
    }

    // Nobody listens: no connection.
    const auto closed = server.address ("/downloads/sarnik/");
    // The address was taken while the server still ran, so it is well-formed and names a port that
    // has just been given up.
    server.stop();
    log.clear();
    sarnik::UpdateChecker checker (window, window.environment (closed));
    EXPECT_EQ (check (checker, true), AboutUpdateState::failed);
    EXPECT_TRUE (log.contains ("Update | check failed, no connection"));
}

TEST_F (UpdateCheckOverLoopback, NotNowKeepsTheVersionFromShowingAgainAndDownloadOpensTheFile)
{
    // The default reply serves the three checks made before it is changed to 1.5.1 below.
    server.setDefaultReply ({200, R"({"version": "1.5.0"})", {}, false, false});
    const juce::String folder = server.address ("/downloads/sarnik/");
    {
        // The block ends the checker's life like a program exit. What it wrote to the settings
        // stays in the window.
        sarnik::UpdateChecker checker (window, window.environment (folder.toStdString()));
        EXPECT_EQ (check (checker, true), AboutUpdateState::newer);
        ASSERT_EQ (window.notices.size(), 1);
        // Declining stores the version itself and not a mere flag, so a later version can be told
        // apart from the declined one.
        window.answer (false);
        EXPECT_EQ (window.settings[sarnik::updateDismissedKey], "1.5.0");
        EXPECT_TRUE (window.opened.isEmpty());
        check (checker, true);
        EXPECT_EQ (window.notices.size(), 1) << "declined in this run";
    }
    {
        // This checker knows of the refusal through the stored setting alone. The state is still
        // newer: declining hides the notice, while the about card goes on telling of the version.
        sarnik::UpdateChecker nextStart (window, window.environment (folder.toStdString()));
        EXPECT_EQ (check (nextStart, true), AboutUpdateState::newer);
        EXPECT_EQ (window.notices.size(), 1) << "declined at an earlier start";
    }
    server.setDefaultReply ({200, R"({"version": "1.5.1"})", {}, false, false});
    // 1.5.1 is not the stored 1.5.0, so the notice comes back even though the setting is still
    // there.
    sarnik::UpdateChecker newer (window, window.environment (folder.toStdString()));
    check (newer, true);
    ASSERT_EQ (window.notices.size(), 2) << "a newer version brings it back";
    window.answer (true);
    // The folder already ends in a slash, so the file name follows it directly.
    EXPECT_EQ (window.opened, juce::StringArray (folder + sarnik::downloadFileName()));
    EXPECT_EQ (window.settings[sarnik::updateDismissedKey], "1.5.0") << "a download stores nothing";
}

TEST_F (UpdateCheckOverLoopback, DownloadOffersTheProgramOfThePlatformItRunsOn)
{
    // The answer names the version only; the file is this platform's, in the notice and on the
    // about card alike. A Linux program offered "Sarnik.exe" got a file it cannot run.
#if JUCE_WINDOWS
    const juce::String file = "Sarnik.exe";
#elif JUCE_MAC
    // Asked before the ARM case, since a Mac can have an ARM processor too and must get the disk
    // image, not the AppImage.
    const juce::String file = "Sarnik.dmg";
#elif JUCE_ARM
    // Reached when the platform is neither Windows nor a Mac, so the processor alone decides
    // between the two AppImages.
    const juce::String file = "Sarnik-aarch64.AppImage";
#else
    const juce::String file = "Sarnik-x86_64.AppImage";
#endif
    server.setDefaultReply ({200, R"({"version": "1.5.0"})", {}, false, false});
    const juce::String folder = server.address ("/downloads/sarnik/");
    sarnik::UpdateChecker checker (window, window.environment (folder.toStdString()));
    EXPECT_EQ (check (checker, true), AboutUpdateState::newer);
    ASSERT_EQ (window.notices.size(), 1);
    window.answer (true);
    // Compared with the names written out above and not with downloadFileName(), which would agree
    // with itself even if it gave the wrong name. The joined text also fails if a second address
    // was opened.
    EXPECT_EQ (window.opened.joinIntoString ("\n"), folder + file);
    EXPECT_EQ (checker.addresses().download, folder + file);
}

TEST_F (UpdateCheckOverLoopback, NoNoticeDuringTheTourOrForAManualCheckUnlessItReplacedAnAutomaticOne)
{
    server.setDefaultReply ({200, R"({"version": "1.5.0"})", {}, false, false});
    sarnik::UpdateChecker checker (window, window.environment (server.address ("/downloads/sarnik/")));
    // A blocked window suppresses the notice but not the check: the state still becomes newer.
    window.blocked = true;
    EXPECT_EQ (check (checker, true), AboutUpdateState::newer);
    EXPECT_TRUE (window.notices.isEmpty()) << "the tour shows";
    window.blocked = false;
    EXPECT_EQ (check (checker, false), AboutUpdateState::newer);
    EXPECT_TRUE (window.notices.isEmpty()) << "a manual check shows none";

    // An automatic check replaced before its answer: its callback never runs, and the
    // manual check that replaced it shows the notice.
    server.script ({200, R"({"version": "1.5.0"})", {}, true, false});
    // The checker has already made two requests, so the wait below counts from here.
    const auto before = server.requests().size();
    bool replacedCalled = false;
    checker.startUpdateCheck (true, [&] (AboutUpdateState, const juce::String&) { replacedCalled = true; });
    // The automatic request must have reached the server and taken the held reply before it is
    // replaced. Otherwise the manual check could get the held reply and wait on it.
    ASSERT_TRUE (server.waitForRequests (before + 1));
    EXPECT_TRUE (checker.isChecking());
    // This request gets the default reply at once. The check is manual, yet it takes over the
    // notice the replaced automatic one would have shown.
    EXPECT_EQ (check (checker, false), AboutUpdateState::newer);
    // The replaced check's thread was waited for: its answer, if any, is queued by now.
    EXPECT_FALSE (log.contains ("Service | request did not stop in time"));
    // Frees the held reply and then runs whatever was posted, so a late result of the replaced
    // check would show up in the two expectations below.
    server.release();
    dispatcher->drain();
    EXPECT_FALSE (replacedCalled);
    EXPECT_EQ (window.notices.size(), 1);
}
} // namespace
