/*
 * Drives DnaSummaryFlow from opening the describe dialog to the shown, saved or refused
 * description, with a loopback HTTP server in place of the real one. The fixture wires the flow to
 * a recording host and panel, a map of settings and callbacks that store what they are given, so a
 * test presses "Send" through the kept dialog and then reads the records. Replies reach the flow
 * only while the test drains the queued dispatcher, so waits go through drainUntil. The quota
 * question is sent when the dialog opens and the description request when it is confirmed, which
 * is why tests script the two replies in that order.
 */
#include "App/MusicDna/DnaSummaryFlow.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/DnaLibraryRows.h"
#include "Support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>

using namespace sarnik;
using sarnik::test::LoopbackHttpServer;

namespace
{
// Keeps the latest value of each setter. Preview and rows exclude each other: setting one clears
// the other, so non-empty rows mean that the last of these two calls delivered rows, which is what
// openDialog waits for.
class RecordingPanel : public MusicDnaDescribePanel
{
public:
    void setPayload (const DnaFilterSummary& s) override { payload = s; }
    void setNote (const juce::String& n) override { note = n; }
    void setPreview (const juce::String& m) override { preview = m; rows.clear(); }
    void setRows (const std::vector<DnaSendRow>& r, const juce::String& c) override { rows = r; countText = c; preview.clear(); }
    void setStatus (const juce::String& a, const juce::String& b) override { status = {a, b}; }
    void setNotice (const juce::String& n) override { notice = n; }
    DnaSummaryChoices getChoices() override { return choices; }

    DnaSummaryChoices choices;
    DnaFilterSummary payload;
    juce::String note, preview, countText, notice;
    std::vector<DnaSendRow> rows;
    std::pair<juce::String, juce::String> status;
};

// Stands in for the window. It keeps the last dialog with its callbacks, so a test can call
// onConfirm, canConfirm or onResult as the buttons would, and it counts openings and closings.
class RecordingHost : public DnaSummaryHost
{
public:
    std::shared_ptr<MusicDnaDescribePanel> makeDescribePanel (const DnaSummaryChoices& c, int) override
    {
        panel = std::make_shared<RecordingPanel>();
        // The panel starts with the choices the flow passes in. A test edits them in place, and
        // getChoices hands the edited ones back to the flow.
        panel->choices = c;
        return panel;
    }
    std::optional<std::pair<int, int>> topWindowSize() override { return std::nullopt; }
    void showDialog (std::shared_ptr<MusicDnaDescribePanel>, Dialog d) override { dialog = std::move (d); ++dialogs; }
    void refreshConfirmOf (MusicDnaDescribePanel&) override {}
    /** As the window's dialog does: closed as by its "Cancel". */
    void closeDialogOf (MusicDnaDescribePanel&) override
    {
        ++closed;
        // The flow hears of its own closing through the same callback as a cancel. The check
        // allows for a dialog that was given no result callback.
        if (dialog.onResult)
            dialog.onResult (false);
    }
    void copyText (const juce::String& t) override { copied = t; }

    std::shared_ptr<RecordingPanel> panel;
    Dialog dialog;
    int dialogs = 0, closed = 0;
    juce::String copied;
};

LoopbackHttpServer::Reply reply (int status, const std::string& body)
{
    LoopbackHttpServer::Reply r;
    r.status = status;
    r.body = body;
    return r;
}

// The count of 4 is the starting point for the expected quotas below, and the reset time lies far
// enough ahead that it does not pass during a run.
const char* const quotaReply = R"({"left_today":4,"resets_at":"2099-01-01T00:00:00Z"})";

class DnaSummaryFlowTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The queued dispatcher goes in before any flow exists, so posted calls wait until the
        // test drains them. The one it replaces is kept for TearDown.
        previous = platform::setMessageDispatcher (dispatcher);
        rows.addSong (1, "/m/Night Drive.rpp");
        rows.addSong (2, "/m/Sunrise.rpp");
        // These figures decide which numbers a description may name: 128 and 2 occur here, 31 does
        // not. The song ids 1 and 2 match the library rows added above.
        figures = std::make_shared<DnaFigures>();
        figures->songCount = 2;
        figures->projectCount = 2;
        figures->tempo.count = 2;
        figures->tempo.central = 128;
        figures->topSamples = {{"Kick 01.wav", 2}};
        figures->songRows = {{1, "Night Drive", "4/4", false, false, 20}, {2, "Sunrise", "4/4", false, false, 10}};
        DnaGoToFigure instruments, effects;
        instruments.title = "Go-to instruments";
        instruments.value = "Serum";
        // The plugin name is planted here so that the request test can search for it in the body
        // that is sent.
        instruments.groups = {{"Third-party plugins", {{"Serum", 2, {}}}}};
        effects.title = "Go-to effects";
        figures->goTo.figures = {instruments, effects};
    }

    void TearDown() override
    {
        // The flow goes first, then the calls still queued are run, and only then does the former
        // dispatcher return. In another order, left-over calls could stay queued or land in the
        // next test.
        flow.reset();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    void makeFlow (const std::string& address)
    {
        // Reading through operator[] makes an unset key come back as an empty string, so a fresh
        // fixture behaves like a user without stored choices.
        DnaSummarySettings access {[this] (const juce::String& k) { return stored[k]; },
                                   [this] (const juce::String& k, const juce::String& v) { stored[k] = v; }};
        // The key is "ab" repeated 32 times, 64 characters, which the request test compares with
        // the header. Counting the transports shows that a request was started even before it
        // reaches the server.
        DnaSummaryService service {juce::String (address), [] { return juce::String::repeatedString ("ab", 32); },
                                   [this] { ++transportsMade; return makeServiceTransport(); }};
        DnaSummaryFlow::Callbacks callbacks;
        callbacks.onSummary = [this] (const MusicDnaSummaryView& v) { views.push_back (v); };
        callbacks.countUsage = [this] { ++usage; };
        callbacks.onSampleNamesChanged = [this] (bool on) { sampleSwitch = on; };
        flow = std::make_unique<DnaSummaryFlow> (rows.file(), rows.folder.file (dnaSummaryFileName), access, service, host, callbacks);
        flow->language = [] { return juce::String ("en"); };
        // Delays are recorded and their functions dropped, so nothing scheduled for later runs
        // during a test.
        flow->afterDelay = [this] (int ms, std::function<void()>) { timers.push_back (ms); };
    }

    /** Opens the dialog and waits for the extras. */
    void openDialog()
    {
        // Usable once per count of dialogs, since it expects exactly one so far. A failed ASSERT
        // leaves only this helper, and the calling test carries on.
        flow->open (figures);
        ASSERT_EQ (host.dialogs, 1);
        ASSERT_TRUE (dispatcher->drainUntil ([this] { return ! host.panel->rows.empty(); }));
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    sarnik::test::DnaLibraryRows rows;
    std::shared_ptr<DnaFigures> figures;
    RecordingHost host;
    std::map<juce::String, juce::String> stored;
    std::unique_ptr<DnaSummaryFlow> flow;
    /** Every request goes out through a transport made for it. */
    std::atomic<int> transportsMade { 0 };
    std::vector<MusicDnaSummaryView> views;
    std::vector<int> timers;
    int usage = 0;
    // Empty until the callback has run, which tells "not called" apart from "called with false".
    std::optional<bool> sampleSwitch;
};

// The paragraph text is repeated as often as asked, and `left` is pasted in without quotes. That
// lets a case send a negative number or, with its own quotes, a string. Neither text is escaped.
std::string description (const std::string& paragraph, int paragraphs = 3, const std::string& left = "3")
{
    std::string json = R"({"headline":"Late nights","mode":"next_idea","paragraphs":[)";
    // The comma comes before every element but the first: two paragraphs of "Fine." give
    // "Fine.","Fine." inside the brackets.
    for (int i = 0; i < paragraphs; ++i)
        json += (i ? "," : "") + ("\"" + paragraph + "\"");
    return json + R"(],"why":["a","b","c"],"left_today":)" + left + R"(,"resets_at":"2099-01-01T00:00:00Z"})";
}
} // namespace

TEST_F (DnaSummaryFlowTest, repliesGiveTheirNoticesLogsAndSavedDescription)
{
    // One reply of the server and everything it must lead to. A status of 0 stands for no server
    // at all. The default of 4 for `left` is the count from the quota reply, kept when the second
    // reply brings no usable one.
    struct Case
    {
        const char* what;
        int status;
        std::string body;
        // In the views, 1 is shown while sending, 2 goes with a description and 3 with a notice.
        std::int32_t state;
        const char* text; // the notice, or the headline of a saved description
        const char* log;
        /** The count the quota holds afterwards. */
        int left = 4;
    };
    // The quota in a reply is taken over even when its description is rejected: the case with 31
    // songs ends at 3. A count of -2 is held at 0, and the string "2" is ignored, so 4 remains.
    // The two 503 cases differ only in their body: JSON with a quota means too many requests, an
    // HTML page means a server that is down.
    const std::vector<Case> cases {
        {"a description", 200, description ("You work at 128 BPM in 2 songs."), 2, "Late nights", "Music DNA | summary shown | next_idea", 3},
        {"a quota below zero", 200, description ("Fine.", 3, "-2"), 2, "Late nights", "Music DNA | summary shown | next_idea", 0},
        {"a quota as a string", 200, description ("Fine.", 3, "\"2\""), 2, "Late nights", "Music DNA | summary shown | next_idea", 4},
        {"a number not in the page", 200, description ("You made 31 songs."), 3,
         "The description was not reliable. Please try again.", "Music DNA | summary rejected | numbers", 3},
        {"two paragraphs", 200, description ("Fine.", 2), 3, "The description was not reliable. Please try again.",
         "Music DNA | summary rejected | form", 3},
        {"used up", 429, "{}", 3, "You have used today's 5 descriptions. The next one is possible from ", "Music DNA | summary failed | 429"},
        {"too many", 503, R"({"left_today":3,"resets_at":"2099-01-01T00:00:00Z"})", 3,
         "Too many descriptions were requested today. Please try again tomorrow.", "Music DNA | summary failed | 503", 3},
        {"a server that is down", 503, "<html><body>503 Service Unavailable</body></html>", 3,
         "The Sarnik server is not available at the moment. Please try again later.", "Music DNA | summary failed | 503"},
        {"server error", 500, "oops", 3, "Gemini did not answer. Please try again in a moment.", "Music DNA | summary failed | 500"},
        {"refused", 0, "", 3, "No connection to the Sarnik server. Please check your internet connection.",
         "Music DNA | summary failed | 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A description saved by the case before would otherwise make the file check pass or fail
        // for the wrong reason.
        rows.folder.file (dnaSummaryFileName).deleteFile();
        LoopbackHttpServer server;
        server.script (reply (200, quotaReply));
        // With status 0 the 200 is only a filler, because the server is stopped before anything is
        // asked of it.
        server.script (reply (c.status == 0 ? 200 : c.status, c.body));
        // The address is taken while the server still runs, since the status 0 case needs it after
        // the stop.
        auto address = server.address ("/sarnik/dna-summary");
        if (c.status == 0)
        {
            server.stop(); // nothing listens on the port any more
        }
        sarnik::test::LogCapture log;
        views.clear();
        // openDialog expects exactly one dialog, so the count starts again for each case.
        host.dialogs = 0;
        makeFlow (address);
        openDialog();
        // The server answers in the order it is asked: the quota question goes first.
        if (c.status != 0)
        {
            // Waiting here also makes sure that the quota reply is applied before the
            // description's reply changes the count. Without a server the quota never becomes
            // known, so that case skips the wait.
            ASSERT_TRUE (dispatcher->drainUntil ([this] { return flow->quota().known; }, 20000));
        }
        host.closed = 0;
        // "Send" keeps the dialog open while the description is written: no second request meanwhile.
        EXPECT_FALSE (host.dialog.onConfirm());
        EXPECT_TRUE (flow->isSending());
        EXPECT_TRUE (flow->isDialogOpen());
        EXPECT_FALSE (flow->canSend());
        ASSERT_FALSE (views.empty());
        // Checked before any draining: the busy view is set within onConfirm itself, not by a
        // posted call.
        EXPECT_EQ (views.back().state, 1);
        ASSERT_TRUE (dispatcher->drainUntil ([this] { return ! flow->isSending(); }, 20000));
        ASSERT_FALSE (views.empty());
        EXPECT_EQ (views.back().state, c.state);
        const auto shown = c.state == 2 ? views.back().headline : views.back().notice;
        // Only the beginning is compared, because the text for a used-up quota goes on with a time
        // that depends on the reset.
        EXPECT_TRUE (shown.startsWith (c.text)) << shown;
        // A description closes the dialog; a failure is said in the dialog, which stays open.
        EXPECT_EQ (host.closed, c.state == 2 ? 1 : 0);
        EXPECT_EQ (flow->isDialogOpen(), c.state != 2);
        EXPECT_EQ (host.panel->notice, c.state == 2 ? juce::String() : shown);
        if (c.status == 0)
        {
            EXPECT_TRUE (flow->canSend()) << "sent again once the connection is back";
        }
        EXPECT_EQ (log.countStartingWith (c.log), 1) << log.all().joinIntoString ("\n");
        EXPECT_EQ (rows.folder.file (dnaSummaryFileName).existsAsFile(), c.state == 2);
        // Usage is counted for each reply with status 200, rejected descriptions included, and not
        // for the other statuses.
        EXPECT_EQ (usage > 0, c.status == 200);
        if (c.status != 0)
        {
            EXPECT_TRUE (flow->quota().known);
            EXPECT_EQ (flow->quota().leftToday, c.left);
        }
        if (c.state == 2)
        {
            const auto saved = readDnaSummaryCache (rows.folder.file (dnaSummaryFileName));
            ASSERT_TRUE (saved.has_value());
            // This is the key of the default filter, which the fixture's figures carry.
            EXPECT_EQ (saved->filterKey, "folder:|all");
            // The mode is the one named in the reply. With untouched choices the request asks for
            // "overview", as the next test shows.
            EXPECT_EQ (saved->mode, "next_idea");
            EXPECT_TRUE (views.back().footnote.startsWith ("Next idea. Written by Gemini from the data you chose to send."));
        }
        usage = 0;
        // The flow is destroyed before the server and the log capture, which are local to this
        // round of the loop.
        flow.reset();
    }
}

TEST_F (DnaSummaryFlowTest, requestsCarryTheHeadersAndOnlyWhatWasAllowed)
{
    LoopbackHttpServer server;
    server.script (reply (200, quotaReply));
    server.script (reply (200, description ("Fine.")));
    makeFlow (server.address ("/sarnik/dna-summary"));

    // Showing the figures sends nothing.
    flow->refresh ({});
    DnaFilter other;
    other.daws = {"reaper"};
    flow->refresh (other);
    dispatcher->drain();
    // The transports are checked as well as the server, since an empty request list alone could
    // also mean a request that is still on its way.
    EXPECT_EQ (transportsMade.load(), 0) << "a request was started";
    EXPECT_TRUE (server.requests().empty());

    openDialog();
    ASSERT_TRUE (server.waitForRequests (1));
    const auto quota = server.requests()[0];
    // The quota question goes to the summary address with "/left" added.
    EXPECT_EQ (quota.target, "/sarnik/dna-summary/left");
    EXPECT_EQ (quota.body, "{}");
    EXPECT_EQ (quota.header ("x-sarnik-ingest"), juce::String::repeatedString ("ab", 32).toStdString());
    // The status line is filled from the reply, so it is read only once the quota is known.
    ASSERT_TRUE (dispatcher->drainUntil ([this] { return flow->quota().known; }));
    EXPECT_EQ (host.panel->status.first, "4 of 5 descriptions left today");

    // With everything off: no about texts, no names, no sample card.
    EXPECT_FALSE (host.dialog.onConfirm());
    ASSERT_TRUE (server.waitForRequests (2));
    const auto plain = server.requests()[1];
    EXPECT_EQ (plain.method, "POST");
    EXPECT_EQ (plain.target, "/sarnik/dna-summary");
    EXPECT_EQ (plain.header ("content-type"), "application/json");
    // The full key again, 2 characters times 32.
    EXPECT_EQ (plain.header ("x-sarnik-ingest").size(), 64u);
    const auto body = juce::JSON::parse (juce::String::fromUTF8 (plain.body.c_str()));
    EXPECT_EQ (body["lang"].toString(), "en");
    EXPECT_EQ (body["mode"].toString(), "overview");
    // The property must be missing altogether, not just empty, when its switch is off.
    EXPECT_FALSE (body["page"].hasProperty ("about_you"));
    EXPECT_FALSE (body["page"].hasProperty ("project_names"));
    EXPECT_TRUE (body["page"].hasProperty ("more_about_your_songs"));
    // The raw body is searched rather than the parsed fields, so a name is found wherever it might
    // stand.
    for (const auto* secret : {"/m/", "Night Drive", "Kick 01.wav", "Serum", ".rpp"})
        EXPECT_EQ (plain.body.find (secret), std::string::npos) << secret;
    // The accepted description closes the dialog. Until then another open would do nothing, so the
    // second half of the test has to wait here.
    ASSERT_TRUE (dispatcher->drainUntil ([this] { return ! flow->isSending(); }, 20000));

    // Switched on in the panel: the names and texts go, and the sample switch follows at once.
    server.script (reply (200, quotaReply));
    server.script (reply (200, description ("Fine.")));
    // Opened directly, because openDialog insists on a dialog count of 1 and this is the second.
    flow->open (figures);
    ASSERT_TRUE (dispatcher->drainUntil ([this] { return ! host.panel->rows.empty(); }));
    host.panel->choices.aboutOn = true;
    host.panel->choices.aboutMusic = "House since 2010";
    host.panel->choices.projectNames = true;
    host.panel->choices.sampleNames = true;
    host.panel->choices.mode = 2;
    // Editing the choices alone tells the flow nothing; this call makes it read them. The mode and
    // the sample switch take effect here, before anything is sent.
    host.panel->onChoicesChanged();
    EXPECT_EQ (sampleSwitch, std::optional<bool> (true));
    EXPECT_EQ (stored["dna_summary.mode"], "how_you_work");
    EXPECT_FALSE (host.dialog.onConfirm());
    EXPECT_EQ (stored["dna_summary.about_music"], "House since 2010");
    ASSERT_TRUE (server.waitForRequests (4));
    // The reopened dialog's quota question may still be on its way: the description is the
    // summary request after the first two, whichever reached the server last.
    const auto later = server.requests();
    const auto summary = std::find_if (later.begin() + 2, later.end(),
                                       [] (const auto& request) { return request.target == "/sarnik/dna-summary"; });
    ASSERT_NE (summary, later.end());
    const auto named = *summary;
    const auto namedBody = juce::JSON::parse (juce::String::fromUTF8 (named.body.c_str()));
    EXPECT_EQ (namedBody["mode"].toString(), "how_you_work");
    EXPECT_EQ (namedBody["page"]["about_you"]["my_music"].toString(), "House since 2010");
    EXPECT_EQ (namedBody["page"]["project_names"][0].toString(), "Night Drive");
    EXPECT_NE (named.body.find ("Kick 01.wav"), std::string::npos);
    // Folder paths, the plugin name and the file extension stay out even with every switch of this
    // test on. The project goes as "Night Drive", without its ending.
    for (const auto* secret : {"/m/", "Serum", ".rpp"})
        EXPECT_EQ (named.body.find (secret), std::string::npos) << secret;
    // The server is local and ends before TearDown destroys the flow, so the sending is brought to
    // its end first.
    ASSERT_TRUE (dispatcher->drainUntil ([this] { return ! flow->isSending(); }, 20000));
}

TEST_F (DnaSummaryFlowTest, repliesNestedFarTooDeepReadAsNoJson)
{
    // The quota is asked as soon as the dialog opens: no choice of the user stands before
    // that reply. Both it and the description's reply come a million levels deep.
    LoopbackHttpServer server;
    // The body is 300000 opening brackets without a closing one. As the default reply it answers
    // both requests, so their order does not matter here.
    server.setDefaultReply (reply (200, std::string (300000, '[')));
    sarnik::test::LogCapture log;
    makeFlow (server.address ("/sarnik/dna-summary"));
    openDialog();
    // The quota cannot be awaited through `known`, which stays false with such a reply, so the
    // arrival of the request is awaited instead.
    ASSERT_TRUE (server.waitForRequests (1));
    EXPECT_FALSE (host.dialog.onConfirm());
    ASSERT_TRUE (dispatcher->drainUntil ([this] { return ! flow->isSending(); }, 20000));
    ASSERT_FALSE (views.empty());
    EXPECT_EQ (views.back().state, 3);
    EXPECT_EQ (views.back().notice, "The description was not reliable. Please try again.");
    // Unreadable JSON ends like a description of the wrong shape: the same notice, the log reason
    // "form" and no saved file.
    EXPECT_EQ (log.countStartingWith ("Music DNA | summary rejected | form"), 1) << log.all().joinIntoString ("\n");
    EXPECT_FALSE (flow->quota().known);
    EXPECT_FALSE (rows.folder.file (dnaSummaryFileName).existsAsFile());
}

TEST_F (DnaSummaryFlowTest, aUsedUpQuotaBlocksSendingAndAsksAgainAfterTheReset)
{
    LoopbackHttpServer server;
    // The reset is set relative to now, so that the delay of the timer can be worked out below.
    const auto resets = juce::Time::getCurrentTime() + juce::RelativeTime::minutes (30);
    server.script (reply (200, "{\"left_today\":0,\"resets_at\":\"" + resets.toISO8601 (true).toStdString() + "\"}"));
    makeFlow (server.address ("/sarnik/dna-summary"));
    openDialog();
    ASSERT_TRUE (dispatcher->drainUntil ([this] { return flow->quota().known; }));
    EXPECT_FALSE (host.dialog.canConfirm());
    EXPECT_EQ (host.panel->status.first, "No descriptions left today");
    EXPECT_TRUE (host.panel->status.second.startsWith ("New ones from "));
    ASSERT_EQ (timers.size(), 1u);
    // Half an hour is 1800000 ms, and one second is added so that the question comes after the
    // reset. The tolerance of 2000 covers the time that passed since `resets` was computed.
    EXPECT_NEAR (timers[0], 30 * 60 * 1000 + 1000, 2000);

    // A quota given as a string changes nothing.
    DnaQuota q = flow->quota();
    parseDnaQuota (q, juce::JSON::parse (R"({"left_today":"7","resets_at":"2099-01-01T00:00:00Z"})"));
    EXPECT_EQ (q.leftToday, 0);

    // A second open while the dialog is open does nothing; a library change stops sending.
    flow->open (figures);
    EXPECT_EQ (host.dialogs, 1);
    flow->libraryChanged();
    EXPECT_EQ (host.panel->preview, "Your library changed. Please open this again.");
    host.dialog.onResult (false);
    EXPECT_FALSE (flow->isDialogOpen());
}

TEST_F (DnaSummaryFlowTest, aFilterWithoutSongsShowsItsOwnNotice)
{
    makeFlow ("http://127.0.0.1:9/sarnik/dna-summary");
    // These figures keep their default song count, so there is nothing to describe and the flow
    // answers with a notice instead of a dialog.
    auto none = std::make_shared<DnaFigures>();
    none->filter.daws = {"bitwig"};
    flow->open (none);
    EXPECT_EQ (host.dialogs, 0);
    ASSERT_FALSE (views.empty());
    EXPECT_EQ (views.back().state, 3);
    EXPECT_EQ (views.back().notice, "There are no songs to describe.");
    // The notice belongs to the filter it was made for. Another filter shows the empty state 0,
    // and going back to the first brings state 3 again.
    flow->refresh ({});
    EXPECT_EQ (views.back().state, 0);
    flow->refresh (none->filter);
    EXPECT_EQ (views.back().state, 3);
}
