/*
 * Finds, draws and plays a project's master, for the strip in the detail view and for the rows of
 * the project table. A lookup may answer later: the strip asks again by timer, while the caller of
 * findMaster() is told by its result to repeat the call. Waveforms are requested under the
 * generation of the master lookups, so resetPreviewLookups() renews both together. Sound runs
 * through shared players, samples for master files and table for arrangement previews, and their
 * keys tell which project is heard.
 */
#include "Window/MasterPreview.h"

#include "App/ProjectDetail/SampleTexts.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Database/UserProjectData.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"

#include <cmath>
#include <set>

namespace sarnik
{
// Only connects the callbacks. The lookups are set up later, by the first projectShown() or
// findMaster() that meets generation 0.
MasterPreview::MasterPreview (LibraryPort& port, NativeChoosers& chooserAccess, ProjectDetailView& detailView, Players& play,
                              Hooks playbackHooks)
    : library (port), choosers (chooserAccess), view (detailView), samples (play.samples), table (play.table),
      master (play.master), hooks (std::move (playbackHooks))
{
    connectMaster();
    connectTablePreview();
    connectMasterStrip();
}

MasterPreview::~MasterPreview()
{
    stopTimer();
}

MasterStrip& MasterPreview::masterStrip()
{
    return view.masterStrip();
}

// Stores what refreshMaster() reads; the strip itself is not updated here. The project id is kept
// because startTablePreview() cannot start without it.
void MasterPreview::projectShown (const juce::String& projectUid, const juce::String& file, std::int64_t projectId,
                                  std::shared_ptr<const ProjectDetails> shownDetails, const std::string& tempo, bool varies)
{
    uid = projectUid;
    projectFile = file;
    details = std::move (shownDetails);
    tempoText = tempo;
    tempoVaries = varies;
    if (master.generation() == 0)
        resetPreviewLookups();
    master.projectIds[uid] = projectId;
}

void MasterPreview::connectMaster()
{
    master.databaseFile = library.databaseFile().getFullPathName().toStdString();
    master.stopPreviews = [this] { hooks.stopPreviews(); };
    master.enqueueUserWrite = [this] (WriteJob::Work work, WriteJob::Done done)
    {
        // done is passed as a copy because it is still needed when the job is refused. The refusal
        // is then reported here, so whoever waits for the write gets an answer.
        if (!library.enqueueUserData (std::move (work), done) && done)
            done (false, "no writer");
    };
    // onMasterChoiceSaved is tested at the time of the call, so it may be set after construction.
    master.onChoiceSaved = [this]
    {
        if (onMasterChoiceSaved)
            onMasterChoiceSaved();
    };
    master.startTablePreview = [this] (const juce::String& project, PlayPosition position)
    {
        // The table's preview is a preview too: the notice comes before the first.
        hooks.afterPreviewNotice ([this, project, position] { startTablePreview (project, position); });
    };
}

void MasterPreview::connectTablePreview()
{
    table.playback.onStateChanged = [this]
    {
        // A project with nothing to play leaves the playable ones, and no failure is reported for
        // it. Any other return to idle is passed on with its reason, read before table.stop().
        // Without a held project only the bar is updated.
        if (table.heldProject().isNotEmpty() && table.playback.reason() == "nothing_to_play")
        {
            table.removePlayable (table.heldProject());
            table.stop();
        }
        else if (table.heldProject().isNotEmpty() && table.playback.state() == sarnik::ArrangementPlayback::Idle)
        {
            hooks.reportPlayFailure (table.playback.reason(), previewPressed.getComponent());
            table.stop();
        }
        updatePreviewBar();
    };
    table.playback.onTick = [this] { updatePreviewBar(); };
    table.onPreparationFailed = [this] { updatePreviewBar(); };
}

void MasterPreview::connectMasterStrip()
{
    auto& strip = masterStrip();
    // What the strip shows decides what its button does: an arrangement preview uses the project's
    // own player, anything else goes to the master file.
    strip.onPlay = [this]
    {
        if (masterStrip().state() == MasterState::arrangementPreview)
            hooks.toggleArrangement();
        else
            playMaster();
    };
    strip.onChoose = [this] { chooseMasterFile(); };
    strip.onSeek = [this] (double fraction)
    {
        if (masterStrip().state() != MasterState::arrangementPreview)
        {
            previewPressed = &masterStrip();
            master.playMasterAt (uid, fraction);
            reportMasterFailure (uid, &masterStrip());
            return;
        }
        // The fraction is turned into the nearest tick: 0.25 of an endTick of 38400 gives 9600.
        // Without a picture there is no length to measure by, and the click does nothing.
        if (const auto picture = masterStrip().previewWaveform())
            hooks.playArrangementFromTicks ((std::int64_t) std::llround ((double) picture->endTick * fraction));
    };
}

// Asks for the master of the shown project and passes the answer to the strip. It is made to be
// repeated: while the lookup or the waveform is unfinished, the timer brings it back every 200 ms.
void MasterPreview::refreshMaster()
{
    if (uid.isEmpty())
        return;
    MasterRowFacts facts;
    facts.uid = uid;
    facts.projectFile = projectFile;
    facts.noTempo = !positiveNumber (tempoText).known;
    facts.tempoVaries = tempoVaries;
    const auto lookup = master.findMaster (facts);
    MasterInfo info;
    info.state = lookup.state;
    info.name = lookup.label;
    bool wavePending = false;
    if (lookup.state == MasterState::found)
        wavePending = masterWaveform (info);
    // Only a finished search without a result falls back to the arrangement, and only if the
    // project's details are there and hold clips.
    if (lookup.state == MasterState::noneFound && details != nullptr && !details->laneClipRefs.empty())
    {
        info.state = MasterState::arrangementPreview;
        info.name = TRANS ("Preview of the arrangement: no plugins, no mix. Right click to choose a master.");
    }
    // Not looked up yet means a lookup runs: keep asking until it answers.
    masterPending = lookup.state == MasterState::notLookedUp || wavePending;
    const auto& shown = masterStrip().master();
    // Polling comes through here again and again, so the strip is set only when something differs.
    // Peaks are compared by their number, not one by one.
    if (info.state != shown.state || info.name != shown.name || info.note != shown.note
        || info.peaks.size() != shown.peaks.size())
    {
        masterStrip().setMaster (std::move (info));
        // The head keeps room for the strip while it has a state to show.
        view.setMasterStrip (&masterStrip(), masterStrip().state() != MasterState::noLookup);
    }
    if (masterPending && !isTimerRunning())
        startTimer (200);
}

bool MasterPreview::masterWaveform (MasterInfo& info)
{
    return masterPeaks (uid, projectFile, info.peaks, info.note);
}

// True means the waveform is still being read and the caller should ask again. False covers a
// finished one, a failed one with its reason in note, and a project without a resolved master.
// Peaks are appended, so callers pass an empty list.
bool MasterPreview::masterPeaks (const juce::String& projectUid, const juce::String& file,
                                   std::vector<PeakRecord>& peaks, juce::String& note)
{
    const auto path = master.resolvedMaster (projectUid);
    if (!path)
        return false;
    // Made on first use, with its cache folder beside the database. It has missed earlier resets
    // and so takes the current generation at once.
    if (waves == nullptr)
    {
        waves = std::make_unique<WaveformProbe> (library.databaseFile().getSiblingFile ("wavecache"));
        waves->reset (master.generation());
    }
    if (const auto summary = waves->lookup (master.generation(), projectUid))
    {
        if (summary->peaks.empty())
            note = fileNameReasonTextOf (summary->message);
        peaks.reserve (summary->peaks.size());
        for (size_t i = 0; i < summary->peaks.size(); ++i)
        {
            // Peaks beyond the end of the bands count as all mid. With 400 peaks and 300 bands,
            // the last 100 get low 0, mid 1 and high 0.
            PeakRecord record{summary->peaks[i].min, summary->peaks[i].max, 0.0f, 1.0f, 0.0f};
            if (i < summary->bands.size())
                record = {summary->peaks[i].min, summary->peaks[i].max, summary->bands[i].low, summary->bands[i].mid,
                          summary->bands[i].high};
            peaks.push_back (record);
        }
        return false;
    }
    note = TRANS ("Reading the waveform...");
    WaveSource source;
    source.projectFile = juce::File (file);
    source.id = projectUid;
    // The cache key follows the file's path, while lookup() above asks by project uid.
    source.cacheKey = ("ext:" + *path).toStdString();
    source.entryPath = path->toStdString();
    source.plainFile = true;
    waves->request (master.generation(), source);
    return true;
}

void MasterPreview::timerCallback()
{
    pollMaster();
}

// The timer ends one tick after the last answer: refreshMaster() clears masterPending, and the
// next tick finds nothing to wait for.
void MasterPreview::pollMaster()
{
    if (!masterPending)
    {
        stopTimer();
        return;
    }
    refreshMaster();
}

// Discards the answers so far and starts a new round for strip and table. Without a database
// reader the set of playable projects is empty.
void MasterPreview::resetPreviewLookups()
{
    std::set<juce::String> playable;
    if (auto* reader = library.reader())
        playable = readPlayableProjects (*reader);
    master.resetLookups (std::move (playable));
    // Read after resetLookups(), so that the probe works under the generation valid from now on.
    if (waves != nullptr)
        waves->reset (master.generation());
}

// Fills the master fields of one table row and returns true while the lookup or its waveform is
// unfinished. An id of 0 is not stored and leaves a known one in place.
bool MasterPreview::findMaster (ProjectRow& row, std::int64_t id)
{
    if (master.generation() == 0)
        resetPreviewLookups();
    if (id != 0)
        master.projectIds[row.key] = id;
    MasterRowFacts facts;
    facts.uid = row.key;
    facts.projectFile = row.path;
    facts.available = row.available && !row.removed;
    facts.noTempo = row.tempoUnknown;
    facts.tempoVaries = row.tempoAutomated;
    const auto lookup = master.findMaster (facts);
    row.masterText = lookup.label;
    row.hasMaster = lookup.masterFound;
    row.noMaster = lookup.noMasterFound;
    row.hasPreview = lookup.previewAvailable;
    row.previewTip = lookup.previewNotice;
    row.previewPicture = lookup.picture;
    // The row may still hold an earlier answer, and masterPeaks() appends to what it finds.
    row.masterColumns.clear();
    row.masterWaveNote.clear();
    if (lookup.masterFound && row.available)
        return masterPeaks (row.key, row.path, row.masterColumns, row.masterWaveNote) || lookup.pending;
    return lookup.pending;
}

// A seek in the table has no button to attach a failure to, so the one remembered from an earlier
// press is cleared.
void MasterPreview::seekTableMaster (const juce::String& projectUid, double fraction)
{
    previewPressed = nullptr;
    master.playMasterAt (projectUid, fraction);
    reportMasterFailure (projectUid);
    updatePreviewBar();
}

// Works as a switch. A master that is loaded or still loading is stopped, and so is a running
// arrangement preview of the same project; otherwise playing starts.
void MasterPreview::playTableMaster (const juce::String& projectUid)
{
    const auto key = MasterPlayback::keyOf (projectUid);
    if (samples.loadedKey() == key || samples.loadingKey() == key)
    {
        samples.stop();
        return;
    }
    // A second click on the previewing project stops its preview.
    if (table.heldProject() == projectUid)
    {
        table.stop();
        updatePreviewBar();
        return;
    }
    playMasterOf (projectUid, nullptr);
    updatePreviewBar();
}

void MasterPreview::startTablePreview (const juce::String& project, PlayPosition position)
{
    // Ids come from projectShown() and findMaster(); a project that neither has seen is not
    // started.
    const auto id = master.projectIds.find (project);
    if (id == master.projectIds.end())
        return;
    hooks.stopProjectPlayers();
    if (table.begin (project))
        table.prepare (project, id->second, master.databaseFile, position);
    updatePreviewBar();
}

void MasterPreview::updatePreviewBar()
{
    if (!showTableState)
        return;
    const auto state = master.tableState();
    showTableState (state.uid, state.fraction, state.text);
}

// The sample player is shared, so its keys are compared with this project's. Another project's
// sound leaves the strip idle, without a position and without that sound's error.
void MasterPreview::showMasterPlayState()
{
    updatePreviewBar();
    auto& strip = masterStrip();
    if (strip.state() != MasterState::found)
        return;
    const auto key = MasterPlayback::keyOf (uid);
    const bool playing = samples.loadedKey() == key, loading = samples.loadingKey() == key;
    std::optional<double> fraction;
    if (playing)
        fraction = samples.progress();
    const auto detail = samples.failedKey() == key ? samples.errorText() : juce::String();
    strip.setPlayState (playing, loading, fraction, detail);
}

void MasterPreview::playMaster()
{
    if (uid.isNotEmpty())
        playMasterOf (uid, &masterStrip().playButton());
}

// The pressed component is remembered because an arrangement preview can fail later, in the table
// player's state callback. A failure of the master file already known here is reported at once.
void MasterPreview::playMasterOf (const juce::String& projectUid, juce::Component* pressed)
{
    previewPressed = pressed;
    master.playMaster (projectUid);
    reportMasterFailure (projectUid, pressed);
}

void MasterPreview::reportMasterFailure (const juce::String& projectUid, juce::Component* pressed)
{
    // The key is compared so that a failure left by another sound is not reported for this
    // project.
    if (projectUid.isNotEmpty() && samples.failedKey() == MasterPlayback::keyOf (projectUid))
        hooks.reportPlayFailure (samples.errorText(), pressed);
}

void MasterPreview::chooseMasterFile()
{
    if (uid.isNotEmpty())
        chooseMasterFile (uid, juce::File (projectFile));
}

void MasterPreview::chooseMasterFile (const juce::String& projectUid, const juce::File& file)
{
    if (projectUid.isEmpty())
        return;
    // The dialog may answer after this object is gone. The weak pointer is tested before this is
    // used.
    std::weak_ptr<int> living = alive;
    const auto folder = file != juce::File() ? file.getParentDirectory() : juce::File();
    choosers.chooseFileToOpenIn (TRANS ("Choose the master file"), "*.wav;*.aiff;*.aif;*.mp3;*.flac;*.m4a;*.ogg", folder,
                                 [this, living, projectUid] (const juce::Array<juce::File>& files)
                                 {
                                     // A cancelled dialog, or a folder, chooses nothing.
                                     if (living.expired() || files.isEmpty() || !files.getFirst().existsAsFile())
                                         return;
                                     setMasterChoice (projectUid, files.getFirst().getFullPathName());
                                 });
}

// An empty path takes the choice back. The map is changed before the lookups are reset, so the
// refresh below searches with the new choice; a project that is not shown needs no refresh.
void MasterPreview::setMasterChoice (const juce::String& projectUid, const juce::String& path)
{
    if (path.isEmpty())
        master.chosenMasters.erase (projectUid);
    else
        master.chosenMasters[projectUid] = path;
    master.setMasterChoice (projectUid, path);
    resetPreviewLookups();
    if (projectUid == uid)
        refreshMaster();
}

// Replaces all choices at once and resets no lookups, unlike setMasterChoice().
void MasterPreview::setChosenMasters (const std::map<juce::String, juce::String>& chosen)
{
    master.chosenMasters = chosen;
}

} // namespace sarnik
