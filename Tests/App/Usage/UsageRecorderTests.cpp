// The usage recorder over a recording transport: counting under each consent,
// at most one report a day, retries and refusals, the stop of a running send at
// shutdown and at a withdrawn consent, the preview, and the counts of a
// finished library update; and the same consent rules over the service transport
// against the loopback server.

#include "App/Usage/UsageRecorder.h"

#include "App/Content/Library/LibraryFakes.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace
{
using sarnik::UsageRecorder;
using sarnik::test::LogCapture;
using sarnik::test::TempFolder;

// Milliseconds in 64 bits: the clock of these tests starts at 1000 days, which is 86400000000 and
// does not fit in 32 bits.
constexpr juce::int64 hour = 3600000;
constexpr juce::int64 day = 24 * hour;

/** What the fake server was sent and answers; a held answer waits until released or cancelled. */
struct FakeServer
{
    // The send runs on another thread, so the transport and the request helpers take this lock.
    // Tests touch the fields directly when no send is running, that is before one starts, after
    // settle() or once the recorder is gone.
    std::mutex lock;
    std::condition_variable wake;
    std::vector<sarnik::ServiceRequest> requests;
    std::vector<int> answers;
    int defaultAnswer = 200;
    bool hold = false;
    int cancels = 0;
};

class RecordingTransport : public sarnik::ServiceTransport
{
public:
    // The server is held by reference and belongs to the fixture, so its record remains when the
    // transport is destroyed.
    explicit RecordingTransport (FakeServer& s) : server (s) {}

    sarnik::ServiceAnswer send (const sarnik::ServiceRequest& request) override
    {
        sarnik::ServiceAnswer answer;
        std::unique_lock<std::mutex> guard (server.lock);
        // Recorded before the wait, so a test can see that a held send has arrived.
        server.requests.push_back (request);
        // The wait gives the lock up, which lets cancel() and requestCount() in meanwhile. As the
        // condition also reads the flag, a cancel that came before the send is not missed.
        server.wake.wait (guard, [this] { return !server.hold || cancelled; });
        // A cancelled send returns the answer as it was created, with no status from the server
        // set.
        if (cancelled)
            return answer;
        if (server.answers.empty())
            answer.status = server.defaultAnswer;
        else
        {
            answer.status = server.answers.front();
            server.answers.erase (server.answers.begin());
        }
        return answer;
    }

    void cancel() override
    {
        const std::lock_guard<std::mutex> guard (server.lock);
        // The flag belongs to this transport and is not cleared again, so a later send through it
        // would end at once too. The number of cancels is kept by the server and outlives the
        // transport.
        cancelled = true;
        ++server.cancels;
        server.wake.notify_all();
    }

private:
    FakeServer& server;
    bool cancelled = false;
};

struct RecordingTicker : sarnik::UsageTicker
{
    explicit RecordingTicker (std::vector<int>& d) : delays (d) {}
    // No timer runs. The delay is written down and the tests call tick() themselves, so time
    // passes just when they say so.
    void schedule (int delayMs) override { delays.push_back (delayMs); }
    // The -1 marks a stop among the recorded delays.
    void stop() override { delays.push_back (-1); }
    std::vector<int>& delays;
};

class UsageRecorderTest : public ::testing::Test
{
protected:
    // The recorder is not made here, because a test first sets the consent, the stored file or the
    // server's behaviour and then calls start().
    void SetUp() override { previous = sarnik::platform::setMessageDispatcher (dispatcher); }

    void TearDown() override
    {
        // The recorder goes while its dispatcher is still installed and the fixture members its
        // functions read still exist. Only then is the former dispatcher put back.
        recorder.reset();
        sarnik::platform::setMessageDispatcher (previous);
    }

    void start()
    {
        sarnik::UsageEnvironment env;
        // Read through the fixture at the time of the call, so "now += hour" reaches a recorder
        // that is already running. The developer flag works the same way.
        env.wallClockMs = [this] { return now; };
        env.facts = []
        {
            sarnik::UsageFacts facts;
            facts.os = "Linux";
            facts.uiLanguage = "en";
            return facts;
        };
        env.developerFlag = [this] { return developer; };
        // Chosen once per start, so a test has to set overLoopback before it.
        if (overLoopback)
            env.transports = [] { return sarnik::makeServiceTransport(); };
        else
            env.transports = [this] { return std::make_unique<RecordingTransport> (server); };
        env.ticker = std::make_unique<RecordingTicker> (delays);
        recorder = std::make_unique<UsageRecorder> (library, temp.folder, std::move (env));
    }

    /** Runs posted results until no send runs any more. */
    void settle()
    {
        // A send ends for the recorder when its posted result has run, so waiting without draining
        // would not get there. The assertion leaves just this helper; the test that called it goes
        // on.
        ASSERT_TRUE (dispatcher->drainUntil ([this] { return !recorder->isSending(); }, 5000));
    }

    int requestCount()
    {
        const std::lock_guard<std::mutex> guard (server.lock);
        return (int) server.requests.size();
    }

    juce::var sentPackage (int index)
    {
        const std::lock_guard<std::mutex> guard (server.lock);
        // at() throws for a package that was not sent, where plain indexing would read past the
        // end.
        return juce::JSON::parse (server.requests.at ((size_t) index).body);
    }

    // Read from the disk at the time of the call, so it shows what was saved and not what the
    // recorder holds in memory.
    juce::var stored() { return juce::JSON::parse (temp.file ("usage.json").loadFileAsString()); }

    void writeStored (const juce::String& text) { ASSERT_TRUE (temp.file ("usage.json").replaceWithText (text)); }

    TempFolder temp;
    sarnik::test::FakeLibrary library;
    FakeServer server;
    std::vector<int> delays;
    // Far more than a day after 0, so with a lastSendMs of 0 the first report is due at once.
    juce::int64 now = 1000 * day;
    bool developer = false;
    /** The program's transport instead of the recording one. */
    bool overLoopback = false;
    std::shared_ptr<sarnik::platform::QueuedMessageDispatcher> dispatcher =
        std::make_shared<sarnik::platform::QueuedMessageDispatcher>();
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
    std::unique_ptr<UsageRecorder> recorder;
};

TEST_F (UsageRecorderTest, BeforeTheQuestionErrorsCountButNothingIsSentAndAgreeingSendsThemAtOnce)
{
    // "running": true is what a run leaves behind that did not end properly. The start counts it
    // as one app.unclean_exit, which the package below contains.
    writeStored (R"({"errors": {}, "features": {}, "lastSendMs": 0, "running": true, "attempts": 0, "countedFiles": []})");
    start();
    EXPECT_EQ (delays, std::vector<int> ({UsageRecorder::firstTickMs}));
    EXPECT_TRUE ((bool) stored()["running"]) << "written at once";
    recorder->countError ("scan.not_written");
    // Before the question is answered, features are dropped while errors are counted, so the list
    // is still empty after the tick.
    recorder->countFeature ("plugins.tab_opened", 1);
    recorder->tick();
    EXPECT_EQ (delays.back(), UsageRecorder::tickMs);
    EXPECT_EQ (requestCount(), 0);
    EXPECT_EQ (recorder->counters().features.size(), 0u);

    LogCapture log;
    // Granting sends without waiting for a tick: the clock has not moved since start().
    recorder->setConsent (sarnik::consentGranted);
    EXPECT_EQ (library.values["usage_consent"], "granted");
    EXPECT_TRUE (log.contains ("Usage | consent granted"));
    settle();
    ASSERT_EQ (requestCount(), 1);
    const auto package = sentPackage (0);
    EXPECT_EQ ((int) package["errors"]["app.unclean_exit"], 1);
    EXPECT_EQ ((int) package["errors"]["scan.not_written"], 1);
    EXPECT_EQ (package["features"].getDynamicObject()->getProperties().size(), 0);
    EXPECT_FALSE (recorder->counters().hasPending());
    // The time of the delivery starts the day that must pass before the next report.
    EXPECT_EQ (recorder->counters().lastSendMs, now);
    EXPECT_TRUE (log.contains ("Usage | sent, answer 200"));

    // Read without the lock, which settle() allows: no send is running any more.
    const auto& request = server.requests.at (0);
    EXPECT_EQ (request.address, sarnik::defaultUsageReportAddress);
    EXPECT_TRUE (request.address.contains ("example.invalid"));
    juce::StringArray headers;
    headers.add ("Content-Type: application/json");
    headers.add ("x-sarnik-ingest: " + sarnik::defaultUsageIngestToken);
    EXPECT_EQ (request.headers, headers);
    EXPECT_EQ (request.connectionTimeoutMs, 10000);
}

TEST_F (UsageRecorderTest, ADeniedConsentCountsNothingAndKeepsOnlyTheTimes)
{
    library.values["usage_consent"] = "denied";
    // There is something in each field, so the empty ones found later were emptied by the recorder
    // and not missing from the beginning.
    writeStored (R"({"errors": {"scan.not_written": 4}, "features": {"export.ableton": 2}, "lastSendMs": 77,
                    "running": true, "pending": {"schema": 2, "batchId": "old"}, "attempts": 3, "countedFiles": ["k"]})");
    start();
    recorder->countError ("scan.not_written");
    recorder->countFileErrors ("k2", {"scan.unreadable.ableton"});
    recorder->countFeature ("export.ableton", 1);
    recorder->tick();
    recorder->sendIfDue();
    EXPECT_EQ (requestCount(), 0);
    const auto file = stored();
    EXPECT_EQ (file["errors"].getDynamicObject()->getProperties().size(), 0);
    EXPECT_EQ (file["features"].getDynamicObject()->getProperties().size(), 0);
    EXPECT_EQ (file["countedFiles"].size(), 0);
    EXPECT_EQ ((int) file["attempts"], 0);
    EXPECT_FALSE (file.hasProperty ("pending"));
    // The time of the last report survives the refusal, so a consent given later would still know
    // when the last one went out.
    EXPECT_EQ ((juce::int64) file["lastSendMs"], 77);
    EXPECT_TRUE ((bool) file["running"]);
}

TEST_F (UsageRecorderTest, AtMostOneReportADayAndOneDecisionAnHour)
{
    library.values["usage_consent"] = "granted";
    // A stored address takes the place of the default one that the test above expects.
    library.values["usage_report_address"] = "https://ingest.example.invalid/sarnik/usage";
    start();
    recorder->tick();
    settle();
    ASSERT_EQ (requestCount(), 1);
    EXPECT_EQ (server.requests.at (0).address, "https://ingest.example.invalid/sarnik/usage");

    // Counts between reports go into the next one; ticks within the hour decide nothing.
    recorder->countFeature ("export.ableton", 2);
    recorder->countFeature ("plugins.tab_opened", 37);
    now += 10 * 60000;
    // The last decision is ten minutes old at this point. The tick saves the counters but leaves
    // this time as it was.
    const auto decided = recorder->lastAttemptMs();
    recorder->tick();
    EXPECT_EQ (recorder->lastAttemptMs(), decided);
    EXPECT_EQ ((int) stored()["features"]["plugins.tab_opened"], 37) << "a tick saves what changed";
    // 10 minutes and 23 hours make 23:10 since the report, so the hourly decisions find nothing
    // due. The two hours added below make 25:10 and the next tick sends.
    for (int i = 0; i < 23; ++i)
    {
        now += hour;
        recorder->tick();
    }
    settle();
    EXPECT_EQ (requestCount(), 1) << "less than a day since the last report";

    now += 2 * hour;
    recorder->tick();
    settle();
    ASSERT_EQ (requestCount(), 2);
    const auto second = sentPackage (1);
    EXPECT_EQ ((int) second["features"]["export.ableton"], 1);
    // The package carries a coarser number than the counter: 37 openings went out as 10 and 2
    // exports as 1, while the stored file above holds the exact 37.
    EXPECT_EQ ((int) second["features"]["plugins.tab_opened"], 10);
    EXPECT_NE (second["batchId"].toString(), sentPackage (0)["batchId"].toString());

    // A clock set back makes the next tick decide at once.
    now -= 2 * hour;
    // The last decision now lies two hours ahead. Waiting for a full hour after it would silence
    // the recorder for three hours, so a time in the future counts as due.
    recorder->tick();
    EXPECT_EQ (recorder->lastAttemptMs(), now);
}

TEST_F (UsageRecorderTest, FailedDeliveriesRetryTheSamePackageTenTimesAndARefusalDropsIt)
{
    library.values["usage_consent"] = "granted";
    server.defaultAnswer = 503;
    start();
    // Nine failures, one short of the limit, so the package is still pending after the loop.
    for (int i = 0; i < 9; ++i)
    {
        recorder->sendIfDue();
        settle();
        now += hour;
    }
    ASSERT_EQ (requestCount(), 9);
    EXPECT_TRUE (recorder->counters().hasPending());
    EXPECT_EQ (recorder->counters().attempts, 9);
    // The same batchId in the first and the ninth body shows that the kept package is sent again
    // and not built anew.
    EXPECT_EQ (sentPackage (8)["batchId"].toString(), sentPackage (0)["batchId"].toString());
    // A failed delivery leaves the time of the last report alone. Otherwise the daily limit would
    // hold back the retries.
    EXPECT_EQ (recorder->counters().lastSendMs, 0);
    recorder->sendIfDue();
    settle();
    EXPECT_FALSE (recorder->counters().hasPending()) << "the tenth failure gives the package up";
    // Giving up counts like a report for the daily limit, so the clock has to move on a day below
    // before a new package is sent.
    EXPECT_EQ (recorder->counters().lastSendMs, now);

    now += day;
    // A 400 drops the package at its first answer, while a 503 kept it for ten tries. Ten requests
    // and this one make the 11 below.
    server.defaultAnswer = 400;
    recorder->sendIfDue();
    settle();
    EXPECT_EQ (requestCount(), 11);
    EXPECT_FALSE (recorder->counters().hasPending());
    EXPECT_EQ (recorder->counters().attempts, 0);
    EXPECT_EQ (recorder->counters().lastSendMs, now);
}

TEST_F (UsageRecorderTest, ShutdownStopsARunningSendWithoutWaitingForIt)
{
    library.values["usage_consent"] = "granted";
    server.hold = true;
    start();
    recorder->sendIfDue();
    ASSERT_TRUE (recorder->isSending());
    // Without this wait the recorder could be gone before the send began, and the test would not
    // show that a running one is stopped.
    ASSERT_TRUE (sarnik::test::eventually ([&] { return requestCount() > 0; })) << "the send reached the server";
    const auto started = juce::Time::getMillisecondCounterHiRes();
    recorder.reset();
    // The server still holds its answer, so nothing but the cancel can end the send this soon.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
    EXPECT_EQ (server.cancels, 1);
    // Runs what the stopped send may have posted, now that the recorder is gone.
    dispatcher->drain();
    const auto file = stored();
    EXPECT_FALSE ((bool) file["running"]) << "a clean end";
    EXPECT_TRUE (file.hasProperty ("pending")) << "still to be delivered";
    // A send stopped by the shutdown is no failed delivery: the package stays pending and none of
    // its ten tries is used up.
    EXPECT_EQ ((int) file["attempts"], 0);
}

TEST_F (UsageRecorderTest, DenyingWhileSendingStopsTheSendAndEmptiesTheCounters)
{
    library.values["usage_consent"] = "granted";
    server.hold = true;
    start();
    recorder->sendIfDue();
    ASSERT_TRUE (sarnik::test::eventually ([&] { return requestCount() > 0; })) << "the send reached the server";
    // Counted after the package was made, so the denial has both a pending package and a fresh
    // count to remove.
    recorder->countError ("scan.not_written");
    LogCapture log;
    recorder->setConsent (sarnik::consentDenied);
    // Already false before the queue is drained, so the denial itself ends the send and does not
    // wait for its result.
    EXPECT_FALSE (recorder->isSending());
    EXPECT_TRUE (log.contains ("Usage | consent denied"));
    EXPECT_EQ (library.values["usage_consent"], "denied");
    // The result of the stopped send may still be in the queue. Run now, it must neither bring the
    // package back nor set the time of a report.
    dispatcher->drain();
    EXPECT_FALSE (recorder->counters().hasPending());
    EXPECT_TRUE (recorder->counters().errors.empty());
    EXPECT_EQ (recorder->counters().lastSendMs, 0) << "the late result changed nothing";
}

TEST_F (UsageRecorderTest, OverTheLoopbackServerOnlyAGrantedConsentSendsAndAWithdrawalOutrunsALateAnswer)
{
    sarnik::test::LoopbackHttpServer loopback;
    library.values["usage_report_address"] = juce::String (loopback.address ("/sarnik/usage"));
    overLoopback = true;
    for (const char* consent : {"", "denied"})
    {
        library.values["usage_consent"] = consent;
        // Each round gets a recorder of its own, which reads the consent set just before.
        start();
        recorder->countError ("scan.not_written");
        recorder->tick();
        recorder->sendIfDue();
        dispatcher->drain();
        // No sender, so no thread that could still send: the request below is the server's first.
        EXPECT_FALSE (recorder->isSending()) << consent;
        // Ended before the next round, so that two recorders do not work on the same usage.json at
        // once.
        recorder.reset();
    }
    EXPECT_TRUE (loopback.requests().empty()) << "the server saw no request";

    library.values["usage_consent"] = "granted";
    // A stored token of 64 characters, which must show up in the header in place of the default
    // one.
    library.values["usage_ingest_token"] = juce::String::repeatedString ("ab", 32);
    // The fourth field holds the reply back until release(), so the consent can be withdrawn while
    // the request is under way.
    loopback.setDefaultReply ({200, "", {}, true, false});
    start();
    recorder->sendIfDue();
    ASSERT_TRUE (loopback.waitForRequests (1));
    EXPECT_EQ (loopback.requests()[0].header ("x-sarnik-ingest"), juce::String::repeatedString ("ab", 32).toStdString());
    recorder->countError ("scan.not_written");
    LogCapture log;
    recorder->setConsent (sarnik::consentDenied);
    // The withdrawal waited for the send's thread: its late answer, if any, is queued by now.
    EXPECT_FALSE (log.contains ("Service | request did not stop in time"));
    // The 200 goes out after the withdrawal. Had it been taken as a delivery, lastSendMs would no
    // longer be 0.
    loopback.release();
    dispatcher->drain();
    EXPECT_FALSE (recorder->isSending());
    EXPECT_FALSE (recorder->counters().hasPending());
    EXPECT_TRUE (recorder->counters().errors.empty());
    EXPECT_EQ (recorder->counters().lastSendMs, 0) << "the late answer changed nothing";
    EXPECT_EQ (loopback.requests().size(), 1u);
}

TEST_F (UsageRecorderTest, ThePreviewShowsThePendingPackageOrAFreshOne)
{
    library.values["usage_consent"] = "granted";
    start();
    recorder->countError ("scan.not_written");
    const auto preview = temp.file ("usage_preview.json");
    ASSERT_TRUE (recorder->writePreview (preview));
    const auto first = juce::JSON::parse (preview.loadFileAsString());
    EXPECT_EQ ((int) first["errors"]["scan.not_written"], 1);
    // The preview is written with Windows line ends, whatever the platform.
    EXPECT_TRUE (preview.loadFileAsString().contains ("\r\n"));
    ASSERT_TRUE (recorder->writePreview (preview));
    // With nothing pending, a preview builds its package anew, which gives it another batchId. It
    // is not kept as pending either, so looking at it changes nothing.
    EXPECT_NE (juce::JSON::parse (preview.loadFileAsString())["batchId"].toString(), first["batchId"].toString());
    EXPECT_EQ (recorder->counters().errors.at ("scan.not_written"), 1) << "a preview keeps the counts";

    // The failed delivery leaves a pending package, which the preview has to show from now on.
    server.defaultAnswer = 503;
    recorder->sendIfDue();
    settle();
    // Switched on after the package was built, so the flag cannot come from the package itself.
    developer = true;
    ASSERT_TRUE (recorder->writePreview (preview));
    const auto pending = juce::JSON::parse (preview.loadFileAsString());
    EXPECT_EQ (pending["batchId"].toString(), recorder->counters().pending["batchId"].toString());
    EXPECT_TRUE ((bool) pending["dev"]);
    // The flag goes into a copy made for the preview or the send, and the kept package stays
    // without it.
    EXPECT_FALSE (recorder->counters().pending.hasProperty ("dev"));
    // Sends again although the clock has not moved: the limit of one decision an hour belongs to
    // tick(), not to this call.
    recorder->sendIfDue();
    settle();
    EXPECT_TRUE ((bool) sentPackage (1)["dev"]) << "the sent body carries the flag as it is now";

    // The folder does not exist, so the file cannot be written and the result is false.
    EXPECT_FALSE (recorder->writePreview (temp.file ("missing/usage_preview.json")));
}

TEST_F (UsageRecorderTest, AFinishedUpdateCountsEachUnreadableFileOnce)
{
    start();
    sarnik::FolderScan::Progress progress;
    // A key for the file, its extension and the reason. The extension picks the group: .als counts
    // as ableton, .xm as tracker and no extension as other.
    progress.failures = {{"k1", ".als", "locked"}, {"k2", ".xm", "reader"}, {"k3", "", "other"}};
    progress.notWritten = 3;
    sarnik::countScanOutcomes (*recorder, progress);
    // The same outcome a second time: the three keys are known by now, so their counts stay at 1.
    sarnik::countScanOutcomes (*recorder, progress);
    const auto& errors = recorder->counters().errors;
    EXPECT_EQ (errors.at ("scan.unreadable.ableton"), 1);
    EXPECT_EQ (errors.at ("scan.reason.ableton.locked"), 1);
    EXPECT_EQ (errors.at ("scan.unreadable.tracker"), 1);
    EXPECT_EQ (errors.at ("scan.reason.other.other"), 1);
    // A bare number without file keys, so both calls add their 3.
    EXPECT_EQ (errors.at ("scan.not_written"), 6) << "projects not written are not de-duplicated";

    recorder->setConsent (sarnik::consentGranted);
    settle();
    ASSERT_EQ (requestCount(), 1);
    const auto sent = sentPackage (0)["errors"];
    EXPECT_EQ ((int) sent["scan.not_written"], 6);
    // The counter stands at 1 above, yet the package leaves it out, so a name being counted does
    // not mean that it is sent.
    EXPECT_FALSE (sent.hasProperty ("scan.unreadable.tracker")) << "counted, never sent";
}
} // namespace
