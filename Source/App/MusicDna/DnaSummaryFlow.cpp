/*
 * Runs the path from "Describe my music" to a description on the page. Opening builds the
 * overview, shows the dialog and starts a job that reads extra figures; sending stays blocked
 * until that job reports. A send builds the page from the current choices, and the answer is
 * checked against that same page before it is cached and shown. At most one description request
 * and one quota request run at a time, marked by sender and quotaSender being set. The dialog's
 * state lives in openState, and callbacks hold it weakly so that late ones do nothing after it
 * closes.
 */
#include "App/MusicDna/DnaSummaryFlow.h"

#include "App/MusicDna/DnaFilterTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/UiLanguage.h"
#include "Core/Formats/JsonVar.h"

#include <juce_events/juce_events.h>

namespace sarnik
{

namespace
{
// The index is the mode number in the choices; the name is what goes into settings, requests and
// the cache. Both arrays must keep the same order, and a new mode also needs the bounds in the two
// lookups below raised.
const char* const modeNames[] = {"overview", "next_idea", "how_you_work"};
const char* const modeLabels[] = {"Overview", "Next idea", "How you work"};
constexpr juce::int64 msPerDay = 86400000;

juce::String flagText (bool on)
{
    return on ? "1" : "0";
}

// Local time with unpadded hours and two-digit minutes, such as 9:05.
juce::String timeOfDay (juce::int64 ms)
{
    const juce::Time at (ms);
    return juce::String (at.getHours()) + ":" + juce::String (at.getMinutes()).paddedLeft ('0', 2);
}
} // namespace

// A number outside 0 to 2 falls back to the first mode, so 3 gives "overview" and the array is not
// read past its end.
juce::String dnaSummaryModeName (std::int32_t mode)
{
    return modeNames[mode >= 0 && mode <= 2 ? mode : 0];
}

// The reverse of dnaSummaryModeName. Empty or unknown names, for example from a settings entry,
// give 0.
std::int32_t dnaSummaryModeIndex (const juce::String& modeName)
{
    for (std::int32_t i = 0; i < 3; ++i)
        if (modeName == modeNames[i])
            return i;
    return 0;
}

// Goes through the index, so an unknown name still gets a label, that of the overview.
juce::String dnaSummaryModeLabel (const juce::String& modeName)
{
    return juce::translate (modeLabels[dnaSummaryModeIndex (modeName)]);
}

// What one open dialog works with, from showPanel until it closes. The flow holds the owning
// pointer and callbacks take weak ones, so dropping openState ends the job and turns those
// callbacks into no-ops. The figures are a snapshot; libraryChanged marks them as outdated and is
// not taken back for this dialog.
struct DnaSummaryFlow::Open
{
    std::shared_ptr<const DnaFigures> figures;
    DnaOverview overview;
    DnaSummaryChoices choices;
    DnaProjectNames names;
    std::vector<DnaExtraCard> extraCards;
    bool extrasReady = false, libraryChanged = false;
    std::unique_ptr<DnaExtrasJob> extrasJob;
};

DnaSummaryFlow::DnaSummaryFlow (juce::File database, juce::File summary, DnaSummarySettings settingsAccess,
                                DnaSummaryService serviceAccess, DnaSummaryHost& hostAccess, Callbacks flowCallbacks)
    : databaseFile (std::move (database)), summaryFile (std::move (summary)), settings (std::move (settingsAccess)),
      service (std::move (serviceAccess)), host (hostAccess), callbacks (std::move (flowCallbacks))
{
    // The delay is a replaceable function, which is why showQuota checks that it is set before
    // arming its timer.
    afterDelay = [] (int delayMs, std::function<void()> call) { juce::Timer::callAfterDelay (delayMs, std::move (call)); };
}

// The panel can outlive the flow because the flow holds it only weakly, so its handlers, which
// capture this, are cleared first. Resetting alive does the same for a quota timer that is still
// waiting.
DnaSummaryFlow::~DnaSummaryFlow()
{
    if (auto shown = panel.lock())
    {
        shown->onChoicesChanged = nullptr;
        shown->onCopyAllAsText = nullptr;
    }
    alive.reset();
    openState.reset();
    sender.reset();
    quotaSender.reset();
}

// Uses the injected language function if there is one, otherwise the language of the interface.
// Requests and cache lookups both ask here, so a description is looked up in the language it was
// requested in.
juce::String DnaSummaryFlow::languageNow() const
{
    return language ? language() : currentUiLanguage();
}

bool DnaSummaryFlow::sampleNamesAllowed() const
{
    return settings.read ("dna_summary.sample_names") == "1";
}

void DnaSummaryFlow::setSampleNamesAllowed (bool allowed)
{
    settings.write ("dna_summary.sample_names", flagText (allowed));
}

void DnaSummaryFlow::open (std::shared_ptr<const DnaFigures> figures)
{
    // A new dialog is refused while one is open or a description is still on its way.
    if (figures == nullptr || sender != nullptr || openState != nullptr)
        return;
    // With no songs there is nothing to send, so the notice goes to the page through refresh and
    // no dialog opens.
    if (figures->songCount == 0)
    {
        noticeKey = dnaFilterKey (figures->filter);
        noticeText = TRANS ("There are no songs to describe.");
        refresh (figures->filter);
        return;
    }
    showPanel (std::move (figures));
}

void DnaSummaryFlow::showPanel (std::shared_ptr<const DnaFigures> figures)
{
    int panelHeight = 520, dialogWidth = 640;
    // The size pair is width, then height. A window 600 wide and 700 high gives a dialog 560 wide
    // and a panel 460 high; without a window size the largest values stay.
    if (const auto size = host.topWindowSize())
    {
        panelHeight = juce::jlimit (240, 520, size->second - 240);
        dialogWidth = juce::jlimit (440, 640, size->first - 40);
    }

    auto state = std::make_shared<Open>();
    state->figures = figures;
    state->overview = buildDnaOverview (*figures);
    // Choices from an earlier dialog of this flow win over the settings, which are read only the
    // first time.
    if (rememberedChoices)
        state->choices = *rememberedChoices;
    else
    {
        state->choices.mode = dnaSummaryModeIndex (settings.read ("dna_summary.mode"));
        state->choices.aboutOn = settings.read ("dna_summary.about_on") == "1";
        state->choices.projectNames = settings.read ("dna_summary.project_names") == "1";
        state->choices.aboutMusic = settings.read ("dna_summary.about_music");
        state->choices.aboutExplore = settings.read ("dna_summary.about_explore");
    }
    // Read from the settings even when choices are remembered, because setSampleNamesAllowed can
    // change the permission outside this dialog.
    state->choices.sampleNames = sampleNamesAllowed();
    state->names = requestProjectNames (figures->songRows);
    openState = state;

    auto shown = host.makeDescribePanel (state->choices, panelHeight);
    panel = shown;
    // The job is owned by the state, so a strong pointer in its callback would make the state keep
    // itself alive. The handlers below use the weak pointer too and stop acting once the dialog is
    // closed.
    const std::weak_ptr<Open> weakState = state;
    if (shown != nullptr)
    {
        shown->setPayload (buildDnaFilterSummary (*figures));
        shown->setNote (TRANS ("The cards go to the Sarnik server, which has Google Gemini (paid access, not used for "
                               "training) write the text. Only where you switch them on, it also gets what you write about "
                               "yourself, sample names and project names (the folder or file name of each song). Never "
                               "plugins, files, paths or the imported folders."));
        shown->onChoicesChanged = [this, weakState]
        {
            if (! weakState.expired())
                onChoicesChanged();
        };
        shown->onCopyAllAsText = [this, weakState]
        {
            if (! weakState.expired())
                copyAllAsText();
        };
    }
    // Comes before the job starts, so the panel first shows that the cards are being prepared;
    // onExtras replaces that with the rows.
    updatePreview();

    // The comparison with openState drops results that belong to a dialog other than the one now
    // open.
    state->extrasJob = std::make_unique<DnaExtrasJob> (databaseFile, figures->songRows,
                                                       [this, weakState] (std::vector<DnaSongExtras> extras, juce::String error)
                                                       {
                                                           if (auto s = weakState.lock(); s != nullptr && s == openState)
                                                               onExtras (std::move (extras), error);
                                                       });

    DnaSummaryHost::Dialog dialog;
    dialog.title = TRANS ("Describe my music");
    dialog.message = TRANS ("Sarnik sends your Music DNA cards to the Sarnik server, where Gemini writes a short text "
                            "about your music.");
    dialog.confirm = TRANS ("Send");
    dialog.cancel = TRANS ("Cancel");
    dialog.width = dialogWidth;
    dialog.canConfirm = [this, weakState] { return ! weakState.expired() && canSend(); };
    dialog.onConfirm = [this, weakState]
    {
        if (auto s = weakState.lock(); s != nullptr && s == openState)
            return onSendPressed();
        return true;
    };
    dialog.onResult = [this, weakState] (bool confirmed)
    {
        if (auto s = weakState.lock(); s != nullptr && s == openState)
            onDialogClosed (confirmed);
    };
    host.showDialog (shown, std::move (dialog));

    askQuota();
    showQuota();
}

// The order of the cases matters: a changed library hides the rows even if the extra cards are
// ready. The rows come from buildPage, the same function that send uses, so the preview follows
// the choices that decide what goes out. The confirm button is refreshed in each case because
// canSend depends on the same flags.
void DnaSummaryFlow::updatePreview()
{
    auto shown = panel.lock();
    if (shown == nullptr || openState == nullptr)
        return;
    if (openState->libraryChanged)
        shown->setPreview (TRANS ("Your library changed. Please open this again."));
    else if (openState->extrasReady)
    {
        const auto page = buildPage (*openState);
        const auto cards = dnaPageCardCount (page);
        shown->setRows (dnaSendTableRows (page, openState->names.allCount),
                        cards == 1 ? TRANS ("1 card") : interfaceCountedText (TRANS ("COUNT cards"), cards));
    }
    else
        shown->setPreview (TRANS ("Preparing ..."));
    host.refreshConfirmOf (*shown);
}

// Takes the new choices into openState at once, since the preview and a later send read them from
// there. The texts are not stored yet; that waits for sending or closing.
void DnaSummaryFlow::onChoicesChanged()
{
    auto shown = panel.lock();
    if (openState == nullptr || shown == nullptr)
        return;
    const auto previous = openState->choices;
    openState->choices = shown->getChoices();
    saveChoices (openState->choices, previous, false);
    updatePreview();
}

// Writes just what differs from previous. Callers that pass default choices as previous write the
// non-default values again; a switch back to a default is stored when onChoicesChanged compares it
// with the choices before.
void DnaSummaryFlow::saveChoices (const DnaSummaryChoices& next, const DnaSummaryChoices& previous, bool withTexts)
{
    if (next.mode != previous.mode)
        settings.write ("dna_summary.mode", dnaSummaryModeName (next.mode));
    if (next.aboutOn != previous.aboutOn)
        settings.write ("dna_summary.about_on", flagText (next.aboutOn));
    if (next.projectNames != previous.projectNames)
        settings.write ("dna_summary.project_names", flagText (next.projectNames));
    // Compared with the stored permission and not with previous, so the callback is told only when
    // the permission really changes.
    if (next.sampleNames != sampleNamesAllowed())
    {
        setSampleNamesAllowed (next.sampleNames);
        if (callbacks.onSampleNamesChanged)
            callbacks.onSampleNamesChanged (next.sampleNames);
    }
    if (withTexts)
    {
        if (next.aboutMusic != settings.read ("dna_summary.about_music"))
            settings.write ("dna_summary.about_music", next.aboutMusic);
        if (next.aboutExplore != settings.read ("dna_summary.about_explore"))
            settings.write ("dna_summary.about_explore", next.aboutExplore);
    }
}

// Sending needs an open dialog, finished extra figures, an unchanged library and no request under
// way. An unknown quota does not block, since the server decides then; a known quota with nothing
// left does.
bool DnaSummaryFlow::canSend() const
{
    if (openState == nullptr || ! openState->extrasReady || openState->libraryChanged || sender != nullptr)
        return false;
    const auto q = quotaState.current (now());
    return ! (q.known && q.leftToday < 1);
}

// Returns false on both paths. The dialog is closed from onReply through closeDialogOf once a good
// description has arrived, so a failed request can still show its notice in it.
bool DnaSummaryFlow::onSendPressed()
{
    if (! canSend())
        return false;
    saveChoices (openState->choices, DnaSummaryChoices(), true);
    rememberedChoices = openState->choices;
    // Clears the notice of an earlier attempt before the new one starts.
    if (auto shown = panel.lock())
        shown->setNotice ({});
    send (*openState);
    if (auto shown = panel.lock())
        host.refreshConfirmOf (*shown);
    return false;
}

// Stores the choices for the next dialog whether or not the user confirmed.
void DnaSummaryFlow::onDialogClosed (bool sendPressed)
{
    // openState is emptied before anything else runs, so the refresh inside send no longer sees an
    // open dialog. The local pointer keeps the data alive until the request is built.
    auto state = std::move (openState);
    openState.reset();
    saveChoices (state->choices, DnaSummaryChoices(), true);
    rememberedChoices = state->choices;
    // canSend would say no here because openState is already empty, so the conditions are checked
    // on the local state.
    if (sendPressed && state->extrasReady && ! state->libraryChanged && sender == nullptr)
        send (*state);
    state.reset();
}

// Texts about the user and project names go in only while their switches are on; switched off,
// they stay in the state but not on the page. Preview, copy and send all build their page here.
juce::var DnaSummaryFlow::buildPage (const Open& state) const
{
    DnaPageInputs inputs;
    inputs.extraCards = state.extraCards;
    if (state.choices.aboutOn)
    {
        inputs.aboutMusic = state.choices.aboutMusic;
        inputs.aboutExplore = state.choices.aboutExplore;
    }
    if (state.choices.projectNames)
        inputs.projectNames = state.names.names;
    return dnaSummaryRequestJson (state.overview, state.choices.sampleNames, inputs);
}

juce::String DnaSummaryFlow::buildRequest (const Open& state) const
{
    return dnaSummaryRequestBody (buildPage (state), languageNow(), dnaSummaryModeName (state.choices.mode));
}

// Without a token function the request is made with an empty token.
ServiceRequest DnaSummaryFlow::requestTo (const juce::String& address, const juce::String& body) const
{
    return dnaSummaryRequestFor (address, body, service.token ? service.token() : juce::String());
}

// Builds everything it needs from the state before returning, so the state may be dropped right
// after. The old notice is cleared and pendingKey set before refresh, which then reports this
// filter as in progress.
void DnaSummaryFlow::send (const Open& state)
{
    if (sender != nullptr)
        return;
    const auto page = buildPage (state);
    const auto lang = languageNow();
    const auto filter = state.figures->filter;
    pendingKey = dnaFilterKey (filter);
    noticeKey.clear();
    noticeText.clear();
    // Lets applyQuotaReply tell a quota answer asked for before this send from a newer one.
    ++requestGeneration;
    const auto modeName = dnaSummaryModeName (state.choices.mode);
    juce::Logger::writeToLog ("Music DNA | summary requested | " + lang + " | " + modeName);
    const auto body = dnaSummaryRequestBody (page, lang, modeName);
    // The page, language and filter are captured by value: the dialog may be gone and the page may
    // show another filter when the answer comes, yet it must be checked and saved with what was
    // sent.
    sender = std::make_unique<DnaSummarySender> (requestTo (service.address, body),
                                                 service.transports ? service.transports() : makeServiceTransport(),
                                                 [this, page, lang, filter] (int status, const std::string& reply)
                                                 { onReply (status, reply, page, lang, filter); });
    refresh (filter);
}

void DnaSummaryFlow::onReply (int status, const std::string& body, const juce::var& page, const juce::String& lang,
                              const DnaFilter& filter)
{
    // Safe inside its own callback: the posted call holds a copy of it.
    sender.reset();
    const auto key = dnaFilterKey (filter);
    pendingKey.clear();
    const auto reply = readJsonVar (body.data(), body.size());
    // Read before the status is looked at, so an error answer can update the quota as well.
    parseDnaQuota (quotaState, reply);
    showQuota();

    if (status == 200)
    {
        // Counted for each answer with status 200, even if the description is then rejected.
        if (callbacks.countUsage)
            callbacks.countUsage();
        const auto description = parseDnaDescription (body);
        // The text must have the expected form and its numbers must pass the check against the
        // page that was sent; otherwise it is not saved and the user gets a notice.
        if (description && descriptionNumbersKnown (*description, page))
        {
            const auto mode = reply.hasProperty ("mode") ? reply["mode"].toString() : juce::String ("overview");
            CachedDnaSummary saved {key, lang, mode, now(), *description};
            if (! writeDnaSummaryCache (summaryFile, saved))
                juce::Logger::writeToLog ("Music DNA | summary not saved");
            juce::Logger::writeToLog ("Music DNA | summary shown | " + mode);
            // The description is shown on the page: the dialog that asked for it has done its work.
            if (auto shown = panel.lock(); shown != nullptr && openState != nullptr)
                host.closeDialogOf (*shown);
        }
        else
        {
            juce::Logger::writeToLog (juce::String ("Music DNA | summary rejected | ") + (description ? "numbers" : "form"));
            noticeKey = key;
            noticeText = TRANS ("The description was not reliable. Please try again.");
            showNoticeInDialog();
        }
        // Redraws the filter shown now, which may differ from the one the answer is for. A notice
        // is tied to its own key and appears when that filter is shown.
        refresh (currentFilter);
        return;
    }

    juce::Logger::writeToLog ("Music DNA | summary failed | " + juce::String (status));
    noticeKey = key;
    // The next reset is taken as the coming midnight in UTC: the division drops the part of the
    // day already gone and one day is added. At 1.5 days after the epoch this gives day 2, which
    // timeOfDay then shows in local time.
    if (status == 429)
        noticeText = TRANS ("You have used today's 5 descriptions. The next one is possible from TIME.")
                         .replace ("TIME", timeOfDay ((now() / msPerDay + 1) * msPerDay));
    else if (status == 503)
    {
        // Only the service's own answer carries the count; any other 503 is a server that is down.
        DnaQuota answered;
        parseDnaQuota (answered, reply);
        noticeText = answered.known ? TRANS ("Too many descriptions were requested today. Please try again tomorrow.")
                                    : TRANS ("The Sarnik server is not available at the moment. Please try again later.");
    }
    else if (status == 0)
        noticeText = TRANS ("No connection to the Sarnik server. Please check your internet connection.");
    else
        noticeText = TRANS ("Gemini did not answer. Please try again in a moment.");
    showNoticeInDialog();
    refresh (currentFilter);
}

void DnaSummaryFlow::showNoticeInDialog()
{
    // The page's box may be scrolled out of sight; the dialog that sent says it where the user looks.
    if (auto shown = panel.lock(); shown != nullptr && openState != nullptr)
    {
        shown->setNotice (noticeText);
        host.refreshConfirmOf (*shown);
    }
}

// Decides what the page shows for a filter: a request in progress comes first, then a notice for
// this filter, then the saved description. If none applies the view keeps its default state. The
// filter is remembered so that onReply can redraw it later.
void DnaSummaryFlow::refresh (const DnaFilter& filter)
{
    currentFilter = filter;
    const auto key = dnaFilterKey (filter);
    MusicDnaSummaryView view;
    if (sender != nullptr && pendingKey == key)
        view.state = 1;
    else if (noticeKey == key && noticeText.isNotEmpty())
    {
        view.state = 3;
        view.notice = noticeText;
    }
    else if (auto saved = summaryForView (filter); saved.headline.isNotEmpty())
        view = saved;
    if (callbacks.onSummary)
        callbacks.onSummary (view);
    // Nothing goes online unless asked: the quota is only asked while the describe dialog is open.
    if (openState != nullptr && ! quotaState.current (now()).known)
        askQuota();
    showQuota();
}

// The saved description is read from the file on each call; without a match for filter and
// language the view stays at its defaults.
MusicDnaSummaryView DnaSummaryFlow::summaryForView (const DnaFilter& filter) const
{
    MusicDnaSummaryView view;
    const auto saved = cachedDnaSummaryFor (summaryFile, filter, languageNow());
    if (! saved)
        return view;
    view.state = 2;
    view.headline = saved->description.headline;
    view.paragraphs = saved->description.paragraphs;
    view.reasons = saved->description.reasons;
    const auto date = InterfaceDates().date (saved->written);
    // MODE and DATE are placeholders, so a translation can put them where its grammar needs them.
    view.footnote = TRANS ("MODE. Written by Gemini from the data you chose to send. DATE")
                        .replace ("DATE", date)
                        .replace ("MODE", dnaSummaryModeLabel (saved->mode));
    return view;
}

// Does nothing while a quota request is running or no dialog is open, so callers need not check
// first.
void DnaSummaryFlow::askQuota()
{
    if (quotaSender != nullptr || openState == nullptr)
        return;
    // Taken at the time of asking; if a send raises requestGeneration meanwhile, the two numbers
    // differ when the answer arrives.
    const auto generation = requestGeneration;
    quotaSender = std::make_unique<DnaSummarySender> (requestTo (service.address + "/left", "{}"),
                                                      service.transports ? service.transports() : makeServiceTransport(),
                                                      [this, generation] (int status, const std::string& body)
                                                      { onQuotaReply (status, body, generation); });
}

// An answer other than 200 leaves the quota as it was. The sender is released first so that a
// later askQuota can start.
void DnaSummaryFlow::onQuotaReply (int status, const std::string& body, int generation)
{
    quotaSender.reset();
    if (status == 200)
        applyQuotaReply (quotaState, readJsonVar (body.data(), body.size()), generation, requestGeneration);
    showQuota();
}

// Passes the current quota to the page and, if open, the dialog. With nothing left it also arms
// one timer for the reset; quotaTimerArmed keeps repeated calls from adding more.
void DnaSummaryFlow::showQuota()
{
    const auto t = now();
    const auto q = quotaState.current (t);
    if (q.known && q.leftToday == 0 && ! quotaTimerArmed && afterDelay)
    {
        quotaTimerArmed = true;
        // One second is added so that the timer fires after the reset, and the result is held
        // between one second and one day, which also fits an int. A reset 90 s away gives 91000
        // ms; one that passed 5 s ago gives 1000.
        const auto delay = (int) juce::jlimit<juce::int64> (1000, msPerDay, quotaState.resetsAt - t + 1000);
        afterDelay (delay, [this, weak = std::weak_ptr<bool> (alive)]
                    {
                        if (weak.expired())
                            return;
                        quotaTimerArmed = false;
                        askQuota();
                        showQuota();
                    });
    }
    if (callbacks.onDescribeStatus)
        callbacks.onDescribeStatus (q.known ? interfaceCountedText (TRANS ("COUNT left"), q.leftToday)
                                            : juce::String());
    if (auto shown = panel.lock(); shown != nullptr && openState != nullptr)
    {
        if (q.known)
            shown->setStatus (q.leftToday > 0
                                  ? interfaceCountedText (TRANS ("COUNT of 5 descriptions left today"), q.leftToday)
                                  : TRANS ("No descriptions left today"),
                              TRANS ("New ones from TIME").replace ("TIME", quotaState.resetTimeText()));
        else
            shown->setStatus ({}, {});
        host.refreshConfirmOf (*shown);
    }
}

// The figures of the open dialog no longer match the library, so its job is dropped and sending
// stays blocked until the dialog is opened again.
void DnaSummaryFlow::libraryChanged()
{
    if (openState == nullptr)
        return;
    openState->libraryChanged = true;
    openState->extrasJob.reset();
    updatePreview();
}

// A failed read still counts as ready: the dialog goes on without extra cards, where it would
// otherwise stay at "Preparing ..." and could not send.
void DnaSummaryFlow::onExtras (std::vector<DnaSongExtras> extras, const juce::String& error)
{
    if (error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Music DNA | extras not read | " + error);
        openState->extraCards.clear();
    }
    else
        openState->extraCards = buildExtraCards (extras);
    openState->extrasReady = true;
    updatePreview();
}

// Builds the request body in the same way as send and parses it back, so the text follows the
// current choices and holds the full list of names on the page, beyond the ten in the table.
void DnaSummaryFlow::copyAllAsText()
{
    if (openState == nullptr)
        return;
    host.copyText (dnaPageAsText (juce::JSON::parse (buildRequest (*openState))));
}

} // namespace sarnik
