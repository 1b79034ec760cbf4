/*
 * Gives an export panel the sound of one project track, read from that track's plugin state, to
 * use in place of the instrument's default. A panel's state is found by its address; the panel's
 * handlers and the picker's handlers all act on it. Slow reads run in SoundJobs, which carry
 * copies and a weak pointer, and post their results to the message thread. There a result is
 * applied only if its generation is still current and the cancel flag is unset. The usual path is:
 * open the picker, load the projects that use the instrument, choose a track, read its state,
 * store it as the preset, and copy that into the export's instrument choice.
 */
#include "App/ExportSound/ExportSoundState.h"

#include "App/ExportSound/TrackSoundRows.h"
#include "Core/Database/Queries/Instruments/InstrumentProjectQueries.h"
#include "Core/Database/Queries/NoteTrackCounts.h"
#include "Core/Export/PluginStates/TrackInstrumentState.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Plugins/ChildRunner.h"
#include "Core/Plugins/PluginJobAnswers.h"

#include <unordered_map>

namespace sarnik
{
namespace
{
// Built at the first call and keyed by panel address. An entry has to go when its panel is
// destroyed, or a later panel at the same address would inherit its sound; openExportSoundState
// sets onDestroyed for that.
std::unordered_map<const ExportSoundPanel*, std::shared_ptr<ExportSoundState>>& exportSoundStates()
{
    static std::unordered_map<const ExportSoundPanel*, std::shared_ptr<ExportSoundState>> states = []
    {
        std::unordered_map<const ExportSoundPanel*, std::shared_ptr<ExportSoundState>> made (8);
        made.max_load_factor (1.0f);
        return made;
    }();
    return states;
}

bool startsWithPluginPrefix (const juce::String& id)
{
    return id.startsWith ("vst3:") || id.startsWith ("clap:");
}

/** Stops the reads in flight: their results are dropped. */
void cancelSoundReads (ExportSoundState& state)
{
    // The flag and the generation do different work: a running job can see the flag and end early,
    // while the raised generation makes a result that is already posted stale. Nothing here waits
    // for a thread, so the call returns at once.
    state.cancelFlag->exchange (true);
    ++state.generation;
    if (state.picker != nullptr)
        state.picker->setReadingSettings (false);
    if (state.preview != nullptr)
        state.preview->stop();
}

void stopPreview (ExportSoundState& state)
{
    if (state.preview != nullptr)
        state.preview->stop();
}

void hidePicker (ExportSoundState& state)
{
    if (state.picker != nullptr)
        state.picker->hidePicker();
}

void clearExportSoundPreset (ExportSoundState& state)
{
    state.preset = {};
    if (auto* panel = state.window.get())
        panel->setSoundText ({});
}

// The format comes from the panel's own row with the same id and name. If no row matches, the id's
// prefix decides, so "vst3:ABC" gives "vst3"; an id with neither prefix gives an empty format.
juce::String cardInstrumentFormat (const ExportSoundPanel& panel)
{
    const auto current = panel.currentInstrument();
    for (const auto& item : panel.instrumentRows())
        if (item.pluginId == current.pluginId && item.name == current.name)
            return item.format;
    if (current.pluginId.startsWith ("vst3:"))
        return "vst3";
    if (current.pluginId.startsWith ("clap:"))
        return "clap";
    return {};
}

// ---- the projects read

struct ProjectsResult
{
    std::weak_ptr<ExportSoundState> state;
    std::uint64_t generation = 0;
    juce::String error;
    std::int32_t midiTrackCount = -1;
    std::vector<PreviewProject> projects;
};

struct TrackPreviewsResult
{
    std::weak_ptr<ExportSoundState> state;
    std::uint64_t generation = 0;
    std::int64_t projectId = 0;
    std::vector<TrackPreview> previews;
};

// Hands the previews to the picker together with their project id, so that they can be matched to
// the right row even if another row was picked meanwhile.
void applyTrackPreviews (const TrackPreviewsResult& result)
{
    const auto state = result.state.lock();
    if (state == nullptr || result.generation != state->generation || state->cancelFlag->load()
        || state->picker == nullptr)
        return;
    state->picker->setTrackPresets (result.projectId, result.previews);
}

// Starts the preview read for one project row. The handler that calls this keeps the generation of
// the list it was made for, so once the generation has moved on it starts no job.
void loadTrackPreviews (const std::weak_ptr<ExportSoundState>& weak, std::uint64_t generation, std::int64_t projectId)
{
    const auto state = weak.lock();
    if (state == nullptr || generation != state->generation)
        return;
    const PreviewProject* found = nullptr;
    for (const auto& project : state->projects)
        if (project.projectId == projectId)
        {
            found = &project;
            break;
        }
    if (found == nullptr)
        return;
    // The project is copied into the job: the pointer found above leads into state->projects,
    // which a newly loaded list replaces while the job may still run.
    startSoundJob (state, [weak, project = *found, databaseFile = state->databaseFile, generation, projectId]
                   {
                       TrackPreviewsResult result { weak, generation, projectId,
                                                    prepareTrackPreviews (databaseFile, project) };
                       platform::postToMessageThread ([result = std::move (result)] { applyTrackPreviews (result); });
                   });
}

// Takes over the loaded projects, fills the picker and then finishes a pending "use in new
// project" request. The result is not const because its project list is moved out.
void applyInstrumentProjects (ProjectsResult& result)
{
    const auto state = result.state.lock();
    if (state == nullptr || result.generation != state->generation || state->cancelFlag->load()
        || state->picker == nullptr)
        return;
    auto& picker = *state->picker;
    // The projects are stored before the pending request is handled below, since chooseTrackSound
    // looks up its project and track in this list.
    state->projects = std::move (result.projects);
    state->noteTrackCount = result.midiTrackCount;
    picker.midiTrackCount = result.midiTrackCount;
    picker.rebuildProjectRows();
    picker.repaintPicker();
    picker.setLoadingProjects (false);
    if (result.error.isNotEmpty())
        picker.setStatusText (result.error);
    else
        picker.setProjectRows (buildSoundProjectRows (state->projects));

    // Second half of applyPendingSoundUse: the instrument is already picked in the panel and its
    // projects have now arrived, so the wanted track can be read. The ids are copied first because
    // the reset destroys the request. A failed load drops the request as well, without choosing a
    // track.
    if (state->pendingApplied && state->pendingUse.has_value())
    {
        const auto projectId = state->pendingUse->projectId;
        const auto trackId = state->pendingUse->trackId;
        state->pendingUse.reset();
        state->pendingApplied = false;
        if (result.error.isEmpty())
            chooseTrackSound (state, projectId, trackId);
    }
    // With no rows there is nothing to ask previews for. A handler left from an earlier list holds
    // an older generation, so it does nothing if it is called.
    if (state->picker == nullptr || state->picker->projectRowCount() < 1)
        return;
    std::weak_ptr<ExportSoundState> weak = state;
    const auto generation = result.generation;
    state->picker->onProjectRow = [weak, generation] (std::int64_t projectId)
    { loadTrackPreviews (weak, generation, projectId); };
    // A row that is already selected gets its previews at once, without waiting for the user to
    // pick it again. Rows with an id of 0 or less are passed over.
    const int selected = state->picker->selectedProjectRow;
    if (selected >= 0 && selected < state->picker->projectRowCount())
    {
        const auto projectId = state->picker->projectRowId (selected);
        if (projectId > 0)
            state->picker->onProjectRow (projectId);
    }
}

// ---- a track's plugin state

struct TrackSoundResult
{
    std::weak_ptr<ExportSoundState> state;
    std::vector<std::uint8_t> bytes;
    juce::String error;
    juce::String projectName;
    juce::String trackName;
    std::int64_t projectId = 0;
    std::int64_t trackId = 0;
    std::uint64_t generation = 0;
};

// Turns the bytes read into the panel's preset. On an error the picker stays open with the message
// and the earlier preset is kept.
void applyTrackSoundState (const TrackSoundResult& result)
{
    const auto state = result.state.lock();
    if (state == nullptr || result.generation != state->generation || state->cancelFlag->load())
        return;
    if (state->picker != nullptr)
        state->picker->setReadingSettings (false);
    // An empty state is no sound: taking it would replace the preset with nothing.
    const auto error = result.error.isEmpty() && result.bytes.empty()
                           ? TRANS ("No preset data was found for this track")
                           : result.error;
    if (error.isNotEmpty())
    {
        if (state->picker != nullptr)
            state->picker->setStatusText (error);
        return;
    }
    // The panel has to accept the picker's instrument before the preset changes. If it refuses,
    // the earlier preset and its label stay, so the stored sound is not replaced by one for an
    // instrument the panel did not take.
    auto* panel = state->window.get();
    if (panel == nullptr || !applySoundChoiceToWindow (*state))
        return;
    // The preset remembers the plugin it was read for. The card and the export compare this id
    // with their own instrument, so the state is not given to a different plugin.
    state->preset.pluginId = juce::String (state->instrument.pluginId);
    state->preset.state = std::make_shared<const std::vector<std::uint8_t>> (result.bytes);
    state->preset.name =
        TRANS ("TRACK from PROJECT").replace ("TRACK", result.trackName).replace ("PROJECT", result.projectName);
    state->preset.projectId = result.projectId;
    state->preset.trackId = result.trackId;
    // The card shows the short form, for example "Bass (Demo)" for track Bass of project Demo; the
    // translated sentence in preset.name is what goes with the export.
    state->preset.label = result.trackName + " (" + result.projectName + ")";
    panel->setSoundText (state->preset.label);
    hidePicker (*state);
    if (state->onChanged)
        state->onChanged();
}

void saveSoundPickerSettings (AppConfig& settings, const juce::String& windowState, const juce::String& columns)
{
    settings.write ("export_instrument_window", windowState);
    settings.write ("export_instrument_columns", columns);
}

// Makes the picker on demand if there is none yet. Without a picker and without a function to make
// one, nothing is shown, and callers have to test state.picker afterwards.
void showExportSoundPicker (ExportSoundState& state)
{
    if (state.picker == nullptr && state.makePicker)
        state.picker = state.makePicker();
    if (state.picker == nullptr)
        return;
    state.picker->midiTrackCount = state.noteTrackCount;
    state.picker->rebuildProjectRows();
    state.picker->repaintPicker();
    state.picker->present();
}

// Opens the picker on the instrument the panel shows now, not on one left from an earlier visit.
// The choice is set before loadInstrumentProjects, which copies state->instrument into its job.
void openExportSoundPicker (const std::shared_ptr<ExportSoundState>& state)
{
    auto* panel = state->window.get();
    if (panel == nullptr)
        return;
    const auto current = panel->currentInstrument();
    ExportInstrumentChoice choice;
    choice.format = cardInstrumentFormat (*panel).toStdString();
    choice.pluginId = current.pluginId.toStdString();
    choice.name = current.name.toStdString();
    choice.vendor = current.vendor.toStdString();
    state->instrument = choice;
    showExportSoundPicker (*state);
    if (state->picker == nullptr)
        return;
    stopPreview (*state);
    syncSoundPickerFromWindow (*panel, state);
    // Points the picker at the project and track of the current preset, so that opening it again
    // leads back to the sound in use.
    state->picker->setContext (state->preset.projectId, state->preset.trackId);
    loadInstrumentProjects (state);
}

// Drops the preset so that the instrument's own sound is used. The panel must first accept the
// picker's instrument; if it refuses, the preset, the running reads and the open picker all stay
// as they were.
void useDefaultSound (ExportSoundState& state)
{
    if (state.window.get() == nullptr || !applySoundChoiceToWindow (state))
        return;
    cancelSoundReads (state);
    clearExportSoundPreset (state);
    hidePicker (state);
    if (state.onChanged)
        state.onChanged();
}

// Runs when the panel reports another instrument: a preset belongs to one plugin, so it goes along
// with the reads that could still set a new one.
void resetExportSound (ExportSoundState& state)
{
    stopPreview (state);
    cancelSoundReads (state);
    clearExportSoundPreset (state);
    if (auto* panel = state.window.get())
        updateInstrumentCardSound (*panel, panel->exportTarget(), true);
    hidePicker (state);
}

// Follows a change of export target. The preset itself is kept: target 3 only ends the reads and
// closes the picker, and going back to a target that shows the sound row brings the label back.
void changeExportSoundTarget (ExportSoundState& state, int target)
{
    stopPreview (state);
    if (state.picker != nullptr)
        state.picker->previewStatus (0, {}, false);
    if (target == 3)
    {
        cancelSoundReads (state);
        hidePicker (state);
    }
    if (auto* panel = state.window.get())
        updateInstrumentCardSound (*panel, target, true);
}
/** The panel's cancel: closes the picker, then runs the handler that was there before. */
struct CancelWrap
{
    std::shared_ptr<ExportSoundState> state;
    std::function<void()> earlier;

    void operator()() const
    {
        stopPreview (*state);
        cancelSoundReads (*state);
        hidePicker (*state);
        if (earlier)
            earlier();
    }
};

/** The picker's saved window, demo picture, previews and events. */
void wireSoundPicker (const std::shared_ptr<ExportSoundState>& state, AppConfig* settings)
{
    auto& picker = *state->picker;
    if (settings != nullptr)
    {
        // The save handler keeps the plain settings pointer, so the settings have to outlive the
        // picker.
        picker.restoreState (settings->read ("export_instrument_window"), settings->read ("export_instrument_columns"));
        picker.onSaveState = [settings] (const juce::String& windowState, const juce::String& columns)
        { saveSoundPickerSettings (*settings, windowState, columns); };
    }
    auto demo = makeNotePicture (demoPreviewPhrase());
    demo.beatWidth = 0.03125;
    picker.setDemoPicture (std::move (demo));
    if (state->preview != nullptr)
        wireExportSoundPreview (picker, *state->preview, state->databaseFile, state->projects, state->instrument,
                                state->installedPlugins);
    // The picker's handlers hold the state weakly. The state owns the picker, so a strong pointer
    // in them would make a circle that keeps both alive.
    std::weak_ptr<ExportSoundState> weak = state;
    picker.onClosed = [weak]
    {
        if (const auto living = weak.lock())
        {
            stopPreview (*living);
            cancelSoundReads (*living);
        }
    };
    picker.onUseDefault = [weak]
    {
        if (const auto living = weak.lock())
            useDefaultSound (*living);
    };
    picker.onUseTrack = [weak] (std::int64_t projectId, std::int64_t trackId)
    {
        if (const auto living = weak.lock())
            chooseTrackSound (living, projectId, trackId);
    };
}
} // namespace

// A variable and not a plain function, so another lookup can be put in its place;
// chooseSoundInstrument tests it first, and an empty one leaves the item without an id. The
// default asks the separate plugin job program for the class id of the file.
std::function<juce::String (const juce::String&)> vst3ClassIdOf = [] (const juce::String& pluginFile)
{
    juce::StringArray command;
    command.add (pluginJobProgram().getFullPathName());
    command.add ("--vst3-class-id");
    command.add (pluginFile);
    return juce::String (queryVst3ClassIdCached (command, 5000));
};

// Replaceable in the same way. chooseTrackSound calls it on a job's thread, so a replacement must
// not touch the panel or the picker. The cancel flag is passed by reference and can change during
// the read.
std::function<TrackInstrumentState (const PreviewProject&, const PreviewItem&, const ExportInstrumentChoice&,
                                   const std::atomic<bool>&)>
    readTrackSoundState = [] (const PreviewProject& project, const PreviewItem& track,
                              const ExportInstrumentChoice& instrument, const std::atomic<bool>& cancel)
{
    return readTrackInstrumentState ({ juce::String (project.path), juce::String (project.sourceFormat),
                                       juce::String (project.sourceChecksum) },
                                     { juce::String (track.trackKey), track.slot }, instrument, cancel);
};

// ---- SoundJob

SoundJob::SoundJob (std::function<void()> w, std::function<void()> d)
    : juce::Thread ("Export sound read"), work (std::move (w)), done (std::move (d))
{
}

std::shared_ptr<SoundJob> SoundJob::make (std::function<void()> work, std::function<void()> done)
{
    return std::shared_ptr<SoundJob> (new SoundJob (std::move (work), std::move (done)));
}

// Waits without a time limit for the thread to end, so this must run on another thread than the
// job's own. By then run() has given up the keep-alive, so the work is done and only the last
// steps of run() can be left to wait for.
SoundJob::~SoundJob()
{
    keepAlive.reset();
    done = nullptr;
    work = nullptr;
    stopThread (-1);
}

void SoundJob::run()
{
    if (work)
        work();
    // The message takes the keep-alive over: the last reference then goes on the
    // message thread, never here, where the destructor would wait for itself.
    auto self = std::move (keepAlive);
    // The handler is copied into the message, so run() does not need its own members after
    // posting, even if the message is handled before run() has returned.
    auto finished = done;
    platform::postToMessageThread ([self = std::move (self), finished = std::move (finished)]
                                   {
                                       if (finished)
                                           finished();
                                   });
}

// Runs the work on a thread of its own and clears out ended jobs when it is finished. The work
// must not use the state directly: it may run on after the state is gone.
void startSoundJob (const std::shared_ptr<ExportSoundState>& state, std::function<void()> work)
{
    std::weak_ptr<ExportSoundState> weak = state;
    auto job = SoundJob::make (std::move (work), [weak]
                               {
                                   if (const auto living = weak.lock())
                                       pruneSoundJobs (*living);
                               });
    // The job holds itself until run() passes this reference on. Dropping the state's list while
    // the work runs therefore neither destroys the job nor makes the message thread wait for it.
    job->keepAlive = job;
    state->jobs.push_back (job);
    job->startThread();
}

// A job whose thread is still on its way out counts as running and stays in the list until a later
// prune.
void pruneSoundJobs (ExportSoundState& state)
{
    std::erase_if (state.jobs, [] (const std::shared_ptr<SoundJob>& job) { return !job->isThreadRunning(); });
}

// Starts the read of the projects that use state->instrument. The old rows are cleared first, so
// the picker does not show another instrument's projects while it waits. Does nothing without a
// picker or a panel.
void loadInstrumentProjects (const std::shared_ptr<ExportSoundState>& state)
{
    if (state->picker == nullptr || state->window.get() == nullptr)
        return;
    auto& picker = *state->picker;
    auto name = juce::String (state->instrument.name);
    // The list may name a plugin by its file: "Synth.vst3" becomes "Synth" by dropping the five
    // characters of the ending.
    if (name.endsWithIgnoreCase (".vst3"))
        name = name.dropLastCharacters (5);
    picker.setInstrumentName (name);
    picker.setSelection (juce::String (state->instrument.pluginId), name, juce::String (state->instrument.vendor));
    picker.setProjectRows ({});
    picker.setLoadingProjects (true);
    // Raising the generation makes the results of all earlier reads stale. That has to go with
    // clearing the flag: older jobs share it and may then run to their end, but their results no
    // longer match.
    ++state->generation;
    state->cancelFlag->store (false);

    std::weak_ptr<ExportSoundState> weak = state;
    // The job gets copies of everything it reads, taken now, so later changes to the instrument or
    // the export's projects do not reach it.
    startSoundJob (state, [weak, databaseFile = state->databaseFile, instrument = state->instrument,
                           ids = state->exportProjectIds, generation = state->generation]
                   {
                       ProjectsResult result;
                       result.state = weak;
                       result.generation = generation;
                       SarnikDatabase db;
                       if (!db.open (databaseFile, SarnikDatabase::readerConnection))
                           result.error = db.lastError();
                       else
                       {
                           // For a format that cannot be hosted the project list stays empty
                           // without an error; the note tracks of the export's projects are
                           // counted all the same.
                           if (isHostableFormat (instrument))
                               result.error = projectsUsingInstrument (result.projects, db, instrument, 0);
                           result.midiTrackCount = countUninstrumentedNoteTracks (db, ids);
                       }
                       db.close();
                       platform::postToMessageThread ([result = std::move (result)]() mutable
                                                      { applyInstrumentProjects (result); });
                   });
}

// ---- the picker's instrument list

ExportInstrumentItem cardInstrumentItem (const ExportSoundPanel& panel)
{
    const auto current = panel.currentInstrument();
    ExportInstrumentItem item;
    item.name = current.name;
    item.vendor = current.vendor;
    item.pluginId = current.pluginId;
    item.usable = true;
    item.projectCount = -1;
    return item;
}

// Gives the picker its instruments and the handler for a pick. The handler keeps its own copy of
// the list, so an index from the picker means the same item even after the panel's rows have
// changed.
void showSoundInstruments (std::vector<ExportInstrumentItem> items, const std::shared_ptr<ExportSoundState>& state)
{
    if (state->picker == nullptr)
        return;
    std::weak_ptr<ExportSoundState> weak = state;
    auto held = items;
    state->picker->setInstrumentList (std::move (items), [weak, held = std::move (held)] (int index)
                                      { return chooseSoundInstrument (weak, held, index); });
}

// Sets the picker to what the panel shows: the instrument list, the selection and whether projects
// are listed. This replaces selectedItem, so a pick made in the picker but not yet taken by the
// panel is lost.
void syncSoundPickerFromWindow (ExportSoundPanel& panel, const std::shared_ptr<ExportSoundState>& state)
{
    const auto current = panel.currentInstrument();
    const auto items = panel.instrumentRows();
    // If no row matches the panel's instrument this stays empty, which applySoundChoiceToWindow
    // takes to mean that there is nothing to change in the panel.
    state->selectedItem.reset();
    for (const auto& item : items)
        if (item.pluginId == current.pluginId && item.name == current.name)
            state->selectedItem = item;
    if (state->picker == nullptr)
        return;
    state->picker->setFlStudioTarget (panel.flStudioTarget());
    showSoundInstruments (items, state);

    std::weak_ptr<ExportSoundState> weak = state;
    juce::WeakReference<ExportSoundPanel> window (&panel);
    // The counts are copied into a message that holds both sides weakly, because the panel or its
    // state may be gone by the time it runs.
    panel.onUseCounts = [weak, window] (const std::vector<std::int32_t>& counts)
    {
        platform::postToMessageThread ([weak, window, counts] { onInstrumentUsageCounts (weak, window, counts); });
    };
    state->picker->setSelection (current.pluginId, current.name, current.vendor);
    state->picker->setChoiceMissing (current.choiceMissing);
    state->picker->setProjectListShown (startsWithPluginPrefix (current.pluginId) && !current.choiceMissing);
}

// Handles a pick in the picker and returns whether it was accepted. The panel is not changed yet:
// the pick waits in selectedItem until a track's sound or the default sound is taken.
bool chooseSoundInstrument (const std::weak_ptr<ExportSoundState>& weak, const std::vector<ExportInstrumentItem>& items,
                            int index)
{
    const auto state = weak.lock();
    if (state == nullptr || state->window.get() == nullptr)
        return false;
    // Refused picks end here, before the running reads are stopped. With three items, index 2 is
    // the last one possible and 3 is refused; a negative index goes on and means no instrument.
    if (index >= 0 && (index >= (int) items.size() || !items[(size_t) index].usable))
        return false;

    state->cancelFlag->store (true);
    ++state->generation;
    if (state->picker != nullptr)
        state->picker->setReadingSettings (false);
    stopPreview (*state);
    if (state->picker != nullptr)
        state->picker->setChoiceMissing (false);

    // "No instrument" is stored as an item with an empty name, which applySoundChoiceToWindow
    // later turns into a quiet pick of -1.
    if (index < 0)
    {
        ExportInstrumentItem none;
        none.usable = true;
        none.projectCount = -1;
        state->selectedItem = none;
        state->instrument = {};
        if (state->picker != nullptr)
        {
            state->picker->setSelection ({}, {}, {});
            state->picker->setInstrumentName ({});
            state->picker->setProjectListShown (false);
        }
        return true;
    }

    auto item = items[(size_t) index];
    // A VST3 known only by its file has no id yet, and projects are listed only for an item with
    // one. An answer of "ABC" gives "vst3:ABC"; an empty answer leaves the id empty and the
    // project list hidden. Only this copy gets the id, not the panel's row.
    if (item.format == "vst3" && item.pluginId.isEmpty() && item.file.isNotEmpty() && vst3ClassIdOf)
    {
        const auto answer = vst3ClassIdOf (item.file);
        if (answer.isNotEmpty())
            item.pluginId = "vst3:" + answer;
    }
    state->selectedItem = item;
    ExportInstrumentChoice choice;
    choice.format = item.format.toStdString();
    choice.pluginId = item.pluginId.toStdString();
    choice.name = item.name.toStdString();
    choice.vendor = item.vendor.toStdString();
    state->instrument = choice;
    if (state->picker != nullptr)
    {
        state->picker->setSelection (item.pluginId, item.name, item.vendor);
        // The project and track marked so far belong to the instrument chosen before.
        state->picker->setContext (std::nullopt, std::nullopt);
    }
    if ((item.format == "vst3" || item.format == "clap") && item.pluginId.isNotEmpty())
    {
        if (state->picker != nullptr)
            state->picker->setProjectListShown (true);
        // Also clears the cancel flag set above; while it stays set, results are dropped.
        loadInstrumentProjects (state);
    }
    else if (state->picker != nullptr)
        state->picker->setProjectListShown (false);
    return true;
}

// Takes new use counts from the panel. An open picker gets only the counts, or a new list if the
// instruments differ, so the user's selection stays; a closed one is synced in full. Counts from a
// panel that is no longer this state's window are ignored.
void onInstrumentUsageCounts (const std::weak_ptr<ExportSoundState>& weak,
                              const juce::WeakReference<ExportSoundPanel>& window,
                              const std::vector<std::int32_t>& counts)
{
    const auto state = weak.lock();
    auto* panel = window.get();
    if (state == nullptr || state->picker == nullptr || panel == nullptr || state->window.get() != panel)
        return;
    const auto items = panel->instrumentRows();
    if (state->picker->isPickerVisible())
    {
        if (state->picker->hasSameInstruments (items))
            state->picker->setUsageCounts (counts);
        else
            showSoundInstruments (items, state);
    }
    else
        syncSoundPickerFromWindow (*panel, state);
}

// Makes the panel take the instrument picked in the picker, through onQuietPick. Returns true if
// there was nothing to change, and false if the panel is gone, refuses the pick or no longer lists
// the item.
bool applySoundChoiceToWindow (ExportSoundState& state)
{
    if (!state.selectedItem.has_value())
        return true;
    auto* panel = state.window.get();
    if (panel == nullptr || !panel->onQuietPick)
        return false;
    const auto& selected = *state.selectedItem;
    if (selected.name.isEmpty())
        return panel->onQuietPick (-1);
    const auto items = panel->instrumentRows();
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        if (item.name != selected.name || item.format != selected.format)
            continue;
        // Files are compared first because chooseSoundInstrument may have added an id that the
        // panel's row still lacks; by id the two would not match. Ids decide only when one side
        // has no file.
        const bool same = item.file.isNotEmpty() && selected.file.isNotEmpty()
                              ? juce::File (item.file) == juce::File (selected.file)
                              : item.pluginId == selected.pluginId;
        if (same)
            return panel->onQuietPick ((int) i);
    }
    return false;
}

// ---- the state of a panel

ExportSoundState::~ExportSoundState()
{
    // The picker's preview functions refer to members below it.
    picker.reset();
    preview.reset();
}

std::shared_ptr<ExportSoundState> exportSoundStateOf (const ExportSoundPanel& panel)
{
    const auto found = exportSoundStates().find (&panel);
    return found == exportSoundStates().end() ? nullptr : found->second;
}

// Ties a panel to its state, making it at the first call and reusing it later. A second call keeps
// the preset, the picker and the preview player, but sets the handlers, the database file and the
// plugin list anew.
void openExportSoundState (ExportSoundPanel& panel, ExportSoundSetup setup)
{
    auto& entry = exportSoundStates()[&panel];
    if (entry == nullptr)
        entry = std::make_shared<ExportSoundState>();
    const auto state = entry;
    state->window = &panel;
    state->databaseFile = setup.databaseFile;
    state->noteTrackCount = setup.noteTrackCount;
    state->onChanged = std::move (setup.onChanged);
    if (setup.makePicker)
        state->makePicker = std::move (setup.makePicker);
    if (setup.installedPlugins != nullptr)
        state->installedPlugins = *setup.installedPlugins;
    else
        state->installedPlugins.reset();
    if (state->preview == nullptr && setup.samplePlayer != nullptr)
        state->preview = std::make_unique<PreviewPlayback> (*setup.samplePlayer, setup.dataFolder,
                                                            exportSoundPreviewPrefix, false);
    // The preview player and the picker have to exist before wireSoundPicker, which connects the
    // one to the other.
    if (state->picker == nullptr && state->makePicker)
        state->picker = state->makePicker();
    if (state->picker != nullptr)
        wireSoundPicker (state, setup.settings);
    syncSoundPickerFromWindow (panel, state);
    panel.onChange = [state] { openExportSoundPicker (state); };
    updateInstrumentCardSound (panel, panel.exportTarget(), setup.installedListKnown);
    panel.instrumentListener = [state] { resetExportSound (*state); };
    panel.targetListener = [state] (int target) { changeExportSoundTarget (*state, target); };
    // Opened again, the panel keeps one wrap around the handler it had first.
    if (auto* wrapped = panel.onCancel.target<CancelWrap>())
        wrapped->state = state;
    else
        panel.onCancel = CancelWrap { state, std::move (panel.onCancel) };
    ExportSoundPanel* address = &panel;
    panel.onDestroyed = [address] { dropExportSoundState (*address); };
}

// Changes which projects the export covers. The note track count belonged to the old ones, so it
// goes to -1 until the next project list load counts again with the new ids.
void setExportSoundProjects (ExportSoundPanel& panel, std::vector<std::int64_t> projectIds)
{
    const auto state = exportSoundStateOf (panel);
    if (state == nullptr)
        return;
    stopPreview (*state);
    if (state->picker != nullptr)
        state->picker->previewStatus (0, {}, false);
    state->exportProjectIds = std::move (projectIds);
    state->noteTrackCount = -1;
    if (state->picker != nullptr)
    {
        state->picker->midiTrackCount = -1;
        state->picker->rebuildProjectRows();
        state->picker->repaintPicker();
    }
}

// Decides whether the instrument card shows its sound row: only for targets 1, 2, 4 and 5, with a
// plugin that has an id, is not a "stock:" one and is not missing. The preset's label is set only
// if it was read for this same plugin.
void updateInstrumentCardSound (ExportSoundPanel& panel, int target, bool installedListKnown)
{
    const auto current = panel.currentInstrument();
    const bool shown = installedListKnown && (target == 1 || target == 2 || target == 4 || target == 5)
                       && current.pluginId.isNotEmpty() && !current.pluginId.startsWith ("stock:")
                       && !current.choiceMissing;
    if (!shown)
        panel.setSoundText ({});
    panel.setSoundShown (shown);
    const auto state = exportSoundStateOf (panel);
    if (shown && state != nullptr && state->preset.state != nullptr && state->preset.pluginId == current.pluginId)
        panel.setSoundText (state->preset.label);
}

// Puts the preset into the instrument choice of an export. The choice is left as it is when the
// preset is for another plugin id or the target is 3. A VST3 takes it for the other targets, a
// CLAP only for 2, 4 and 5.
void applyExportSoundState (const ExportSoundPanel& panel, int target, ExportInstrumentChoice& choice)
{
    const auto state = exportSoundStateOf (panel);
    if (state == nullptr || state->preset.pluginId != juce::String (choice.pluginId) || target == 3)
        return;
    const bool takes = choice.format == "vst3"
                       || (choice.format == "clap" && (target == 2 || target == 4 || target == 5));
    if (!takes)
        return;
    choice.preset = state->preset.state;
    choice.presetLabel = state->preset.name.toStdString();
}

// Keeps the request and tries it at once. If the panel's target does not suit it yet, it stays
// pending for a later applyPendingSoundUse.
void useSoundInNewProject (ExportSoundPanel& panel, PendingSoundUse request)
{
    const auto state = exportSoundStateOf (panel);
    if (state == nullptr)
        return;
    state->pendingUse = std::move (request);
    state->pendingApplied = false;
    applyPendingSoundUse (panel);
}

// First half of a pending request: picks its instrument in the panel and starts the project load;
// applyInstrumentProjects then reads the track. pendingApplied keeps a second call from starting
// over while that load runs.
void applyPendingSoundUse (ExportSoundPanel& panel)
{
    const auto state = exportSoundStateOf (panel);
    const int target = panel.exportTarget();
    if (state == nullptr || !state->pendingUse.has_value() || state->pendingApplied || target == 0 || target == 3)
        return;
    const auto& choice = state->pendingUse->choice;
    const bool clap = choice.format == "clap";
    if (clap && target != 2 && target != 4 && target != 5)
        return;
    const auto items = panel.instrumentRows();
    const ExportInstrumentItem* match = nullptr;
    for (const auto& item : items)
    {
        if (item.format != (clap ? "clap" : "vst3"))
            continue;
        // The plugin id decides if the request has one; otherwise both name and vendor must agree.
        // The format was compared above, so the VST3 and the CLAP of one plugin are not mixed up.
        const bool same = !choice.pluginId.empty()
                              ? item.pluginId == juce::String (choice.pluginId)
                              : item.name == juce::String (choice.name) && item.vendor == juce::String (choice.vendor);
        if (same)
        {
            match = &item;
            break;
        }
    }
    if (match == nullptr)
    {
        juce::Logger::writeToLog ("Plugin sound | use in new project | plugin not in the instrument list");
        state->pendingUse.reset();
        state->pendingApplied = false;
        return;
    }
    state->selectedItem = *match;
    // A refusal by the panel leaves the request pending and not applied, so a later call can try
    // again.
    if (!applySoundChoiceToWindow (*state))
        return;
    state->instrument = state->pendingUse->choice;
    state->preset = {};
    state->pendingApplied = true;
    loadInstrumentProjects (state);
}

void clearPendingSoundUse (ExportSoundPanel& panel)
{
    if (const auto state = exportSoundStateOf (panel))
    {
        state->pendingUse.reset();
        state->pendingApplied = false;
    }
}

// Reads the plugin state of a track in the loaded project list. Unknown ids and tracks that are
// not matchable are ignored, without touching a read already under way.
void chooseTrackSound (const std::shared_ptr<ExportSoundState>& state, std::int64_t projectId, std::int64_t trackId)
{
    stopPreview (*state);
    const PreviewProject* project = nullptr;
    for (const auto& p : state->projects)
        if (p.projectId == projectId)
        {
            project = &p;
            break;
        }
    if (project == nullptr)
        return;
    const PreviewItem* track = nullptr;
    for (const auto& item : project->items)
        if (item.trackId == trackId)
        {
            track = &item;
            break;
        }
    if (track == nullptr || !track->matchable)
        return;
    // The newest pick wins: if this read gets generation 8, a result still coming from generation
    // 7 is dropped when it arrives.
    const auto generation = ++state->generation;
    if (state->picker != nullptr)
        state->picker->setReadingSettings (true);
    std::weak_ptr<ExportSoundState> weak = state;
    // The job shares ownership of the cancel flag, so it can still test it after the state is
    // gone. Project and track are copied because a new list load would replace them.
    startSoundJob (state, [weak, project = *project, track = *track, instrument = state->instrument, generation,
                           cancel = state->cancelFlag]
                   {
                       TrackSoundResult result;
                       result.state = weak;
                       result.projectName = juce::String (project.displayName);
                       result.trackName = juce::String (track.trackName);
                       result.projectId = project.projectId;
                       result.trackId = track.trackId;
                       result.generation = generation;
                       if (isHostableFormat (instrument) && !cancel->load() && readTrackSoundState)
                       {
                           auto read = readTrackSoundState (project, track, instrument, *cancel);
                           result.bytes = std::move (read.state);
                           result.error = read.message;
                       }
                       platform::postToMessageThread ([result = std::move (result)] { applyTrackSoundState (result); });
                   });
}

// Called when the panel is destroyed. The picker's window is saved only while it is visible, and
// before the picker goes.
void dropExportSoundState (ExportSoundPanel& panel)
{
    const auto found = exportSoundStates().find (&panel);
    if (found == exportSoundStates().end())
        return;
    const auto state = found->second;
    cancelSoundReads (*state);
    if (state->picker != nullptr && state->picker->isPickerVisible())
        state->picker->saveWindowState();
    // Reset by hand, because the panel's handlers still hold the state and erasing the entry alone
    // would leave the picker open. The picker goes before the preview player its functions refer
    // to.
    state->picker.reset();
    state->preview.reset();
    exportSoundStates().erase (found);
}

} // namespace sarnik
