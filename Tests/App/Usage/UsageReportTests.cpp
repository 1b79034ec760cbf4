// The pieces of the usage package: rough counts, the keys that may leave the
// computer, the system name, the format key of an extension, the consent
// question's decision, the outcome of a delivery and the developer flag.

#include "App/Usage/UsageReport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A count is cut to the largest power of ten that is not above it, so 37 gives 10 and 1234 gives
// 1000. Zero and negative counts give 0, and 10000 is the ceiling, even for 5000000000.
TEST (UsageReport, RoughCountKeepsThePowerOfTenUpToTenThousand)
{
    // The cases sit on both sides of the steps: 9 and 10, 99 and 100, 9999 and 10000. A comparison
    // that is off by one at such an edge fails here.
    const std::pair<juce::int64, int> cases[] = {{-3, 0}, {0, 0},      {1, 1},         {9, 1},        {10, 10},
                                                 {37, 10}, {99, 10},   {100, 100},     {999, 100},    {1234, 1000},
                                                 {9999, 1000}, {10000, 10000}, {12000, 10000}, {5000000000LL, 10000}};
    for (const auto& [count, rough] : cases)
        EXPECT_EQ (sarnik::roughCount (count), rough) << count;
}

// The sizes are pinned as well as sample keys, so a key that is added or dropped fails the test
// until the number here is changed with it.
TEST (UsageReport, ReportedKeysAreTheFixedLists)
{
    const auto& errors = sarnik::reportedErrorKeys();
    EXPECT_EQ (errors.size(), 366u);
    for (const char* key : {"scan.not_written", "app.unclean_exit", "scan.unreadable.ableton", "scan.unreadable.other",
                            "scan.reason.ableton.locked", "scan.reason.studioone.ambiguous"})
        EXPECT_EQ (errors.count (key), 1u) << key;
    // A known format does not let an unknown reason through: scan.reason.ableton.weird is absent
    // although scan.reason.ableton.locked is present. The tracker keys are absent even though
    // tracker is a format key of its own.
    for (const char* key : {"scan.unreadable.tracker", "scan.reason.tracker.xml", "scan.reason.ableton.weird"})
        EXPECT_EQ (errors.count (key), 0u) << key;
    EXPECT_EQ (sarnik::reportedFeatureKeys().size(), 11u);
    EXPECT_EQ (sarnik::reportedFeatureKeys().count ("plugins.tab_opened"), 1u);
}

// At most the leading whole number is kept, so "Windows 8.1" becomes "Windows 8" and "Mac OSX
// 12.6" becomes "macOS 12". A text without digits gives the bare family, with no trailing space.
TEST (UsageReport, OsNameTakesTheFamilyAndTheFirstDigits)
{
    using S = juce::SystemStats;
    EXPECT_EQ (sarnik::usageOsName (S::Windows10, "Windows 10"), "Windows 10");
    EXPECT_EQ (sarnik::usageOsName (S::Windows8_1, "Windows 8.1"), "Windows 8");
    EXPECT_EQ (sarnik::usageOsName (S::Windows, "Windows"), "Windows");
    EXPECT_EQ (sarnik::usageOsName (S::MacOS_12, "Mac OSX 12.6"), "macOS 12");
    // Linux drops its number altogether, and a system outside the three families gives empty text.
    EXPECT_EQ (sarnik::usageOsName (S::Linux, "Linux 6.1"), "Linux");
    EXPECT_EQ (sarnik::usageOsName (S::Android, "Android 13"), "");
}

TEST (UsageReport, FormatKeyOfAnExtension)
{
    // Case and leading dots make no difference: ALS, .als and ..als all give ableton. Unlisted
    // extensions, empty text and a lone dot fall back to other, so a caller gets a key for them
    // too.
    const std::pair<const char*, const char*> cases[] = {
        {"ALS", "ableton"},  {".als", "ableton"},   {"..als", "ableton"},     {"als", "ableton"},
        {"XM", "tracker"},   {"mmd2", "tracker"},   {"logicx", "logic"},      {"ptxt", "protools"},
        {"song", "studioone"}, {"sng", "cubase"},   {"acd-zip", "acid"},      {"rpp", "reaper"},
        {"dawproject", "dawproject"}, {"sid", "c64"}, {"xpa", "mpc"},          {"zip", "other"},
        {"", "other"},       {".", "other"},
    };
    for (const auto& [extension, key] : cases)
        EXPECT_EQ (sarnik::usageFormatKey (extension), key) << extension;
}

TEST (UsageReport, ConsentIsAskedOnlyOnceWithAProjectAndAnIdleWindow)
{
    struct Case
    {
        int consent;
        bool project, busy;
        int decision;
    };
    // Decision 0 comes back for one combination: consent 0, a project and no busy window. Busy
    // turns that into 2, but only while the question is still open: without a project, or with
    // consent 2, the answer is 1 even when busy.
    const Case cases[] = {{0, true, false, 0}, {0, true, true, 2},  {0, false, false, 1}, {0, false, true, 1},
                          {1, true, false, 1}, {2, true, false, 1}, {2, true, true, 1}};
    for (const auto& c : cases)
        EXPECT_EQ (sarnik::consentPromptDecision (c.consent, c.project, c.busy), c.decision)
            << c.consent << c.project << c.busy;
}

TEST (UsageReport, SendOutcomeByStatus)
{
    struct Case
    {
        int status, attempts, outcome;
    };
    // A 2xx status gives 0 even at nine attempts. 400 and 404 give 1 at once, while 408 and 429
    // give 2 like the statuses outside 2xx and 4xx. The attempts decide only for those that give
    // 2: 503 after 8 attempts is still 2, after 9 it is 1.
    const Case cases[] = {{200, 0, 0}, {299, 9, 0}, {400, 0, 1}, {404, 3, 1}, {408, 0, 2}, {429, 0, 2},
                          {503, 0, 2}, {503, 8, 2}, {503, 9, 1}, {0, 0, 2},   {302, 0, 2}, {101, 0, 2},
                          // A count read from a damaged usage.json must not overflow.
                          {503, std::numeric_limits<int>::max(), 1}};
    for (const auto& c : cases)
        EXPECT_EQ (sarnik::usageSendOutcome (c.status, c.attempts), c.outcome) << c.status << " " << c.attempts;
}

TEST (UsageReport, PackageMembersInOrderWithTheDeveloperFlagInItsPlace)
{
    sarnik::UsageCounters counters;
    counters.beginRun ({}, 0, true);
    // The counts go straight into the maps, among them two keys that must not come out:
    // scan.unreadable.tracker and library.search. Leaving them out is therefore the work of
    // building the package, not of counting.
    counters.errors["scan.not_written"] = 37;
    counters.errors["scan.unreadable.tracker"] = 2;
    counters.features["export.ableton"] = 2;
    counters.features["plugins.tab_opened"] = 37;
    counters.features["library.search"] = 5;
    sarnik::UsageFacts facts;
    facts.os = "Linux";
    facts.uiLanguage = "de";
    const std::map<juce::String, int> numbers{{"ableton", 1234}, {"reaper", 12000}};
    const auto package = sarnik::buildUsagePackage (counters, facts, numbers, "id-1");
    const auto text = sarnik::usageJsonText (package);
    juce::StringArray names;
    // A JUCE object keeps its properties in the order in which they were set, so reading the names
    // back shows the order of the members.
    for (const auto& member : package.getDynamicObject()->getProperties())
        names.add (member.name.toString());
    EXPECT_EQ (names, juce::StringArray ({"schema", "batchId", "appVersion", "os", "arch", "uiLang", "projects",
                                          "errors", "features"}));
    EXPECT_EQ ((int) package["schema"], 2);
    EXPECT_EQ (package["appVersion"].toString(), "1.4.2");
    EXPECT_EQ ((int) package["projects"]["ableton"], 1000);
    EXPECT_EQ ((int) package["projects"]["reaper"], 10000);
    // Error counts go out exactly, while project and feature counts are rounded down: 37 errors
    // stay 37, but 37 openings of the tab become 10.
    EXPECT_EQ ((int) package["errors"]["scan.not_written"], 37);
    EXPECT_FALSE (package["errors"].hasProperty ("scan.unreadable.tracker"));
    EXPECT_EQ ((int) package["features"]["export.ableton"], 1);
    EXPECT_EQ ((int) package["features"]["plugins.tab_opened"], 10);
    EXPECT_FALSE (package["features"].hasProperty ("library.search"));

    // Without numbers the member is missing rather than empty, which keeps "not known" apart from
    // "no projects".
    const auto noNumbers = sarnik::buildUsagePackage (counters, facts, std::nullopt, "id-2");
    EXPECT_FALSE (noNumbers.hasProperty ("projects"));

    // Copying a juce::var shares the object behind it, so the flag has to go into a clone or the
    // first package would gain it too. Simply setting a property would also put it last, not
    // behind uiLang.
    const auto flagged = sarnik::withDevFlag (package, true);
    names.clear();
    for (const auto& member : flagged.getDynamicObject()->getProperties())
        names.add (member.name.toString());
    EXPECT_EQ (names.indexOf ("dev"), names.indexOf ("uiLang") + 1);
    EXPECT_FALSE (package.hasProperty ("dev")) << "a copy";
    // Passing false takes an existing flag out again; it does not merely refrain from adding one.
    EXPECT_FALSE (sarnik::withDevFlag (flagged, false).hasProperty ("dev"));

    const auto id = sarnik::newBatchId();
    // A UUID in text form has 32 hex digits and four dashes, 36 characters. The version digit
    // opens the third group: 8 digits, a dash, 4 digits and a dash put it at index 14.
    EXPECT_EQ (id.length(), 36);
    EXPECT_EQ (id, id.toLowerCase());
    EXPECT_EQ (id[14], '4') << "version 4";
    EXPECT_NE (id, sarnik::newBatchId());
}
} // namespace

#include "App/Usage/UsageSender.h"

namespace
{
TEST (UsageSender, TheProgramsTransportNeverLooksUpANameUnderInvalid)
{
    const auto transport = sarnik::makeServiceTransport();
    // Host names ignore case and may end in a dot, so all three spellings fall under the reserved
    // top-level name. A plain check for a lower-case ".invalid" ending would miss the second and
    // the third.
    for (const char* address : {"https://api.example.invalid/sarnik/usage", "https://EXAMPLE.INVALID./sarnik/usage",
                                "https://invalid/sarnik/usage"})
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (transport->send (sarnik::usageRequestFor ("{}", address, "t")).status, 0) << address;
        // The time limit is there because a failed lookup could also end in status 0; only a quick
        // answer speaks for a refusal before the network is asked.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 50.0) << address;
    }
    // This request is only built and never sent. Of the default address just the scheme and the
    // path are pinned, so the host can change without touching the test.
    const auto request = sarnik::usageRequestFor ("{\"schema\": 2}", sarnik::defaultUsageReportAddress, "abc");
    EXPECT_TRUE (request.address.startsWith ("https://") && request.address.endsWith ("/sarnik/usage"));
    EXPECT_EQ (request.body, "{\"schema\": 2}");
    EXPECT_EQ (request.headers.joinIntoString ("|"), "Content-Type: application/json|x-sarnik-ingest: abc");
    EXPECT_EQ (sarnik::defaultUsageIngestToken.length(), 64);
}
} // namespace

#include "Core/Platform/MessageDispatch.h"

#include <condition_variable>
#include <mutex>

namespace
{
/** A request that ignores cancel and ends only when the test lets it; it says whether it
    was freed while its post still ran. */
struct StubbornRequest
{
    // Guards the flags below, which both the test's thread and the thread running send() use.
    std::mutex lock;
    std::condition_variable wake;
    bool released = false;
    bool inPost = false;
    // Copied from inPost when the transport is destroyed; true would mean that send() was still
    // using the object.
    bool freedInPost = false;
    bool freed = false;
};

// The state is shared rather than owned, so the test can still read the flags once the transport
// is gone.
class StubbornTransport : public sarnik::ServiceTransport
{
public:
    explicit StubbornTransport (std::shared_ptr<StubbornRequest> s) : state (std::move (s)) {}
    ~StubbornTransport() override
    {
        const std::lock_guard<std::mutex> guard (state->lock);
        state->freedInPost = state->inPost;
        state->freed = true;
        state->wake.notify_all();
    }

    sarnik::ServiceAnswer send (const sarnik::ServiceRequest&) override
    {
        std::unique_lock<std::mutex> guard (state->lock);
        state->inPost = true;
        state->wake.notify_all();
        // Waiting gives up the lock, which lets the test take it to look at the flags and to set
        // released.
        while (!state->released)
            state->wake.wait_for (guard, std::chrono::milliseconds (20));
        state->inPost = false;
        sarnik::ServiceAnswer answer;
        answer.status = 200;
        return answer;
    }

    // Doing nothing here is what makes the request stubborn: send() returns only after the test
    // sets released.
    void cancel() override {}

private:
    std::shared_ptr<StubbornRequest> state;
};

TEST (UsageSender, ARequestThatIgnoresTheStopOutlivesTheSenderWithoutBeingKilledOrFreed)
{
    auto dispatcher = std::make_shared<sarnik::platform::QueuedMessageDispatcher>();
    const auto previous = sarnik::platform::setMessageDispatcher (dispatcher);
    auto state = std::make_shared<StubbornRequest>();
    bool called = false;
    auto sender = std::make_unique<sarnik::UsageSender> (sarnik::usageRequestFor ("{}", "https://x.invalid/", "t"),
                                                         std::make_unique<StubbornTransport> (state),
                                                         [&called] (int) { called = true; });
    {
        std::unique_lock<std::mutex> guard (state->lock);
        // The sender may be destroyed only once send() is running; otherwise the test could pass
        // without a request in progress.
        ASSERT_TRUE (state->wake.wait_for (guard, std::chrono::seconds (5), [&] { return state->inPost; }));
    }
    const auto started = juce::Time::getMillisecondCounterHiRes();
    sender.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 4000.0) << "waits about 3 s, not for ever";
    {
        std::unique_lock<std::mutex> guard (state->lock);
        EXPECT_FALSE (state->freed) << "the request still runs and keeps what it uses";
        // From here send() can return. The transport must be freed after that, with inPost already
        // false, although the sender that was given it no longer exists.
        state->released = true;
        state->wake.notify_all();
        EXPECT_TRUE (state->wake.wait_for (guard, std::chrono::seconds (5), [&] { return state->freed; }))
            << "the request ran to its end";
        EXPECT_FALSE (state->freedInPost);
    }
    // Posted calls wait in the queue until it is drained. Without this step a late answer could
    // sit there unseen and the next check would pass for the wrong reason.
    dispatcher->drain();
    EXPECT_FALSE (called) << "a late answer reaches no one";
    sarnik::platform::setMessageDispatcher (previous);
}
} // namespace

#include "Support/LoopbackHttpServer.h"
#include "Support/TestSupport.h"

namespace
{
TEST (UsageSender, APackageReachesTheLoopbackServerWithItsTokenWhichIsNeverLogged)
{
    auto dispatcher = std::make_shared<sarnik::platform::QueuedMessageDispatcher>();
    const auto previous = sarnik::platform::setMessageDispatcher (dispatcher);
    sarnik::test::LogCapture log;
    sarnik::test::LoopbackHttpServer server;
    // Only the first answer is scripted; the second request gets the server's usual 200.
    server.script ({503, "busy", {}, false, false});
    // 64 characters, as long as the program's own token, and easy to find in the log if it leaks.
    const juce::String token = juce::String::repeatedString ("5e", 32);
    std::vector<int> statuses;
    for (int round = 0; round < 2; ++round)
    {
        sarnik::UsageSender sender (sarnik::usageRequestFor ("{\"schema\": 2}", server.address ("/sarnik/usage"), token),
                                    sarnik::makeServiceTransport(), [&] (int status) { statuses.push_back (status); });
        // The status callback runs while the queue is drained here, so the sender has to live
        // until its answer has arrived.
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return (int) statuses.size() == round + 1; }));
    }
    EXPECT_EQ (statuses, (std::vector<int> {503, 200}));
    const auto seen = server.requests();
    // Two senders made two requests, so a sender does not itself repeat one that was answered with
    // 503.
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[1].method, "POST");
    EXPECT_EQ (seen[1].body, "{\"schema\": 2}");
    EXPECT_EQ (seen[1].header ("x-sarnik-ingest"), token.toStdString());
    EXPECT_TRUE (log.contains ("Usage | sent, answer 503"));
    // The capture was set up before the first sender, so the text covers both deliveries.
    const auto text = log.all().joinIntoString ("\n");
    EXPECT_FALSE (text.contains (token)) << text;
    sarnik::platform::setMessageDispatcher (previous);
}
} // namespace
