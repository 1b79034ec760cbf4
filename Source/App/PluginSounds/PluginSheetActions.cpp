/*
 * Connects the events of the plugin sheet's sound list to previews, whole-track rendering, MIDI
 * drags and the export of a sound into a new project. The constructor creates the preview player
 * and its warmup inside the shared state and sets the list's callbacks; the destructor clears the
 * callbacks, while the player stays in the state. Playing builds fresh preview callbacks from the
 * current projects and installed plugins. Track rows are read in the background and shown on the
 * message thread, provided the wiring still lives and the state's generation has not moved on.
 */
#include "App/PluginSounds/PluginSheetActions.h"

#include "App/Previews/PreviewCache.h"
#include "Core/Platform/MessageDispatch.h"

namespace sarnik
{

const ExportInstrumentChoice& PluginSheetActions::defaultInstrument()
{
    static const ExportInstrumentChoice none;
    return none;
}

PluginSheetActions::PluginSheetActions (PluginSoundList& soundList, PluginSoundState& sounds, juce::File dataFolder,
                                        juce::File database, Services given)
    : list (soundList), state (sounds), databaseFile (std::move (database)), services (std::move (given)),
      self (std::make_shared<PluginSheetActions*> (this))
{
    // The player must be set: it is dereferenced just below and again in warmupMayRun.
    jassert (services.player != nullptr);
    // An earlier warmup refers to the preview player replaced in the next step, so it has to go
    // first.
    state.warmup.reset();
    state.sheetPreview =
        std::make_unique<PreviewPlayback> (*services.player, dataFolder, pluginSheetPreviewPrefix, true);
    state.warmup = std::make_unique<PreviewWarmup> (*state.sheetPreview, previewCacheFolder (dataFolder),
                                                    [this] { return warmupMayRun(); });

    list.onOpenProject = [this] (std::int64_t projectId)
    {
        if (const auto* uid = uidOf (projectId); uid != nullptr && services.openProject)
            services.openProject (*uid);
    };
    list.onUserActivity = [this]
    {
        if (state.warmup != nullptr)
            state.warmup->markActivity();
    };
    list.onCurrentTrackChanged = [this] (std::int64_t, std::int64_t trackId)
    {
        state.clearPendingTrack();
        // Zero means nothing is rendering. A render goes on while its own track stays current and
        // is cancelled when another one is chosen.
        if (state.renderingTrackId() != 0 && state.renderingTrackId() != trackId)
            state.cancelWholeTrackRender();
    };
    list.onPlayLooped = [this] (std::int64_t projectId, std::int64_t trackId)
    {
        // Activity is noted before the start in each of the play events, and before the stop too.
        state.noteActivity();
        callbacks().play (projectId, trackId);
    };
    // The sheet's player always loops; playing once starts the same preview.
    list.onPlayOnce = list.onPlayLooped;
    list.onPlayFrom = [this] (std::int64_t projectId, std::int64_t trackId, double fraction)
    {
        state.noteActivity();
        // seek fails when it cannot move within this track's preview; the track is then started
        // without the fraction.
        if (! state.sheetPreview->seek (trackId, fraction))
            callbacks().play (projectId, trackId);
    };
    // Without a store or the project ids the drag event stays as it was.
    if (services.store != nullptr && services.projectIds != nullptr)
        list.onDragMidi = makeTrackMidiDragAction (*services.store, *services.projectIds, state.projects,
                                                   services.finishDrag);
    list.onRenderOrDrag = [this] (std::int64_t projectId, std::int64_t trackId, DragSourceHandle source)
    { state.renderWholeTrackThroughPlugin (projectId, trackId, source); };
    list.onStop = [this]
    {
        state.noteActivity();
        state.sheetPreview->stop();
    };
    list.onPreviewEnded = [this] { state.sheetPreview->onPlayerFinished (&list); };
    list.onLoadTrackRows = [this] (std::int64_t projectId) { loadSoundTrackRows (projectId); };
    list.onUseInNewProject = [this] (std::int64_t projectId, std::int64_t trackId)
    { useTrackSoundInNewProject (projectId, trackId); };
}

PluginSheetActions::~PluginSheetActions()
{
    // Row results still on their way find no owner after this.
    self.reset();
    // Its idle test asks this wiring.
    state.warmup.reset();
    // The list may outlive the wiring; its events then do nothing.
    for (auto* event : { &list.onRenderOrDrag, &list.onDragMidi })
        *event = nullptr;
    // Each braced list needs one pointer type, so events are grouped by signature and the single
    // ones follow on their own.
    for (auto* event : { &list.onPlayLooped, &list.onPlayOnce, &list.onCurrentTrackChanged, &list.onUseInNewProject })
        *event = nullptr;
    list.onOpenProject = nullptr;
    list.onLoadTrackRows = nullptr;
    list.onUserActivity = nullptr;
    list.onStop = nullptr;
    list.onPreviewEnded = nullptr;
    list.onPlayFrom = nullptr;
}

bool PluginSheetActions::warmupMayRun() const
{
    // Warming up waits until the player neither loads nor holds a sound. Without an othersQuiet
    // service it does not run at all.
    const auto& player = *services.player;
    return player.loadingKey().isEmpty() && player.loadedKey().isEmpty() && services.othersQuiet
           && services.othersQuiet();
}

PreviewCallbacks PluginSheetActions::callbacks()
{
    // Static, because it is returned into the call by reference when there is no list of installed
    // plugins.
    static const std::optional<InstalledPluginList> notScanned;
    const auto* installed = services.installedPlugins ? services.installedPlugins() : nullptr;
    return buildPreviewCallbacks (list, *state.sheetPreview, databaseFile, state.projects, defaultInstrument(),
                                  installed != nullptr ? *installed : notScanned);
}

void PluginSheetActions::sheetOpenChanged (bool open)
{
    // Opening or closing the sheet during a restore is not the user's choice to store.
    if (services.restoring && services.restoring())
        return;
    if (services.writeSetting)
        services.writeSetting (pluginSheetOpenKey, open ? "1" : "0");
}

const juce::String* PluginSheetActions::uidOf (std::int64_t projectId) const
{
    // The map leads from uid to id, so the reverse lookup walks it. The pointer returned is into
    // the map and holds as long as that entry does.
    if (services.projectIds != nullptr)
        for (const auto& [uid, id] : *services.projectIds)
            if (id == projectId)
                return &uid;
    return nullptr;
}

void PluginSheetActions::loadSoundTrackRows (std::int64_t projectId)
{
    const PreviewProject* project = nullptr;
    for (const auto& candidate : state.projects)
        if (candidate.projectId == projectId)
        {
            project = &candidate;
            break;
        }
    if (project == nullptr || ! services.readTrackRows || ! services.runInBackground)
        return;
    // The pool works on copies and does not touch this object; the weak pointer is just carried
    // along for the posted call.
    services.runInBackground (
        [owner = std::weak_ptr<PluginSheetActions*> (self), copy = *project, generation = state.generation,
         database = databaseFile, read = services.readTrackRows]
        {
            // Reading gives back a function that fills the list, so the slow part runs here and
            // the display part on the message thread.
            auto show = read (database, copy);
            platform::postToMessageThread (
                [owner, generation, show = std::move (show)]
                {
                    const auto strong = owner.lock();
                    // A changed generation means the state has moved on since the request, and
                    // these rows are dropped. An empty function is skipped as well.
                    if (strong != nullptr && (*strong)->state.generation == generation && show)
                        show();
                });
        });
}

void PluginSheetActions::useTrackSoundInNewProject (std::int64_t projectId, std::int64_t trackId)
{
    // Without an isIdle service the wiring counts as idle.
    if (services.isIdle && ! services.isIdle())
        return;
    for (const auto& project : state.projects)
    {
        if (project.projectId != projectId)
            continue;
        for (const auto& track : project.items)
        {
            if (track.trackId != trackId)
                continue;
            const auto* uid = uidOf (projectId);
            // Without a match in the project file or a uid there is nothing to export, so the
            // panel is not opened.
            if (! track.matchable || uid == nullptr)
                return;
            // Copies: opening the export panel may refill what they come from.
            const auto instrument = track.instrument;
            const auto trackName = track.trackName;
            const auto projectName = project.displayName;
            const auto chosenUid = *uid;
            // The panel is started for the project first and given the sound second.
            if (services.startNewProjectExport)
                services.startNewProjectExport (chosenUid);
            if (services.useSoundInNewProject)
                services.useSoundInNewProject (instrument, projectId, trackId, trackName, projectName);
            return;
        }
        // The project was found but the track is not in it; the remaining projects are not
        // searched.
        return;
    }
}

} // namespace sarnik
