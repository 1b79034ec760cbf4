/*
 * Connects the sheet's sound list to the state that holds the read projects, the actions behind
 * the list's events and the listing that reads a plugin's projects and tracks. showPluginSounds
 * gives a plugin's key to the listing, which works through the hooks set here: they look up
 * devices and projects in the library's plugin model, store what was read in the state, fill the
 * list and start the warm-up. Background work from the actions and the listing shares a single
 * thread, so its jobs run one after another. The state is built first because the actions refer to
 * it, and it is released last.
 */
#include "Window/PluginSheetSounds.h"

#include "App/Content/MainContentController.h"
#include "App/ExportSound/TrackSoundRows.h"
#include "App/FilterStudio/FilterStudioController.h"
#include "Core/Database/LibraryStore.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Views/PluginOverview/PluginOverviewView.h"
#include "UI/Views/PluginOverview/PluginSoundListView.h"
#include "Window/ExportHost.h"
#include "Window/FileExport.h"
#include "Window/LibraryCounts.h"
#include "Window/PluginOverview.h"
#include "Window/PluginSheetSoundsHost.h"
#include "Window/ProjectPlayback.h"

namespace sarnik
{
namespace
{
// Stands in for the overview's list before the first scan. It lives as long as the program and
// stays empty, so callbacks built before a scan do not change when a list arrives later.
const std::optional<InstalledPluginList> notScanned;
} // namespace

PluginSheetSounds::PluginSheetSounds (PluginSheetSoundsHost& owner, PluginSoundListView& soundList)
    : content (owner), list (soundList)
{
    auto& store = content.libraryStore();
    // Gives the address of the overview's optional at each call, so a later scan is seen. The
    // pointer is not null before a scan; the optional behind it is empty.
    const auto installed = [this]() -> const std::optional<InstalledPluginList>*
    { return &content.pluginOverview().installedPluginList(); };
    const auto finishDrag = [this] (const juce::File& file, const juce::String& error, DragSourceHandle handle,
                                    const juce::String& title) -> juce::File
    {
        // The cast is unchecked, so a handle must be null or really point to a component. With
        // null the file is returned as it came, and the error and title are not used.
        auto* source = static_cast<juce::Component*> (handle);
        return source == nullptr ? file : content.fileExport().prepareTrackMidi (file, error, source, title);
    };

    PluginSoundState::Services stateServices;
    stateServices.dataFolder = store.dataFolder();
    stateServices.databaseFile = store.databaseFile();
    stateServices.installedPlugins = installed;
    stateServices.finishDrag = finishDrag;
    sounds = std::make_unique<PluginSoundState> (list, std::move (stateServices));

    PluginSheetActions::Services services;
    services.player = &content.playback().players().samples;
    services.store = &store;
    services.projectIds = &projectIds;
    services.installedPlugins = installed;
    services.restoring = [this] { return content.isRestoringUiState(); };
    services.writeSetting = [this] (const juce::String& key, const juce::String& value)
    { content.libraryPort().write (key, value); };
    services.openProject = [this] (const juce::String& uid)
    {
        // Calling an empty std::function would throw, so a view without a handler ignores the
        // click.
        if (content.pluginsView().onOpenProject)
            content.pluginsView().onOpenProject (uid);
    };
    services.isIdle = [this] { return content.isIdle(); };
    services.startNewProjectExport = [this] (const juce::String& uid)
    {
        // The target is set before the scope is prepared, which fills and shows the panel. Without
        // an export host only this step is left out.
        if (auto* exports = content.exportHost())
            exports->panel().setPendingTarget (1);
        content.prepareExportScope (uid, {}, {});
    };
    services.useSoundInNewProject = [this] (const ExportInstrumentChoice& instrument, std::int64_t projectId,
                                            std::int64_t trackId, const std::string& trackName,
                                            const std::string& projectName)
    {
        // The names are std::string bytes in UTF-8; building a juce::String straight from them
        // would garble letters beyond ASCII.
        if (auto* exports = content.exportHost())
            exports->useSoundInNewProject ({ instrument, projectId, trackId, juce::String::fromUTF8 (trackName.c_str()),
                                             juce::String::fromUTF8 (projectName.c_str()) });
    };
    services.othersQuiet = [this]
    {
        auto* players = content.playbackIfMade();
        auto* studio = content.studioController();
        // Quiet needs the plugins view on screen and players that exist with neither a clip nor a
        // preview playing. Players not yet made therefore give false, while a studio not yet made
        // counts as quiet.
        return content.pluginsView().isShowing() && players != nullptr && players->players().clips.playingItem() == 0
               && !players->isPreviewPlaying() && (studio == nullptr || studio->similarClipPlaying() == 0);
    };
    services.runInBackground = [this] (std::function<void()> job) { jobs.addJob (std::move (job)); };
    services.readTrackRows = [this] (const juce::File& database, const PreviewProject& project) -> std::function<void()>
    {
        // The rows are prepared during this call; the list is touched only when the returned
        // function runs.
        auto rows = prepareTrackPreviews (database, project);
        // Shown by the actions only while the list still shows the same plugin.
        return [this, id = project.projectId, rows = std::move (rows)] { list.setTrackResult (id, rows); };
    };
    services.finishDrag = finishDrag;
    actions = std::make_unique<PluginSheetActions> (list, *sounds, store.dataFolder(), store.databaseFile(),
                                                    std::move (services));
    list.onAllExpandedChanged = [this] (bool open) { actions->sheetOpenChanged (open); };

    const PluginFileLookup fileOf = [this] (const ExportInstrumentChoice& instrument)
    {
        // Looked up at each call, so a new scan takes effect without wiring again. Before the
        // first scan the answer is an empty file.
        const auto& list = content.pluginOverview().installedPluginList();
        return list.has_value() ? list->fileOf (instrument) : juce::File();
    };
    showPicture = wirePluginLookRequest (list, look, content.libraryPort(), store.dataFolder(), fileOf);
    list.onShowPicture = showPicture;

    PluginSoundListing::Hooks hooks;
    // Goes before the assignments below, so a hook set in both places ends up as the one from here
    // on down.
    connectSoundList (hooks, list);
    hooks.setProjects = [this] (std::vector<SoundProjectRow> rows)
    {
        // The actions look tracks up in the state's copy of what was read.
        sounds->projects = reads != nullptr ? reads->readProjects() : std::vector<PreviewProject>{};
        ++sounds->generation;
        list.setLookSource (&sounds->projects);
        list.setProjects (std::move (rows));
    };
    hooks.stopEverything = [this]
    {
        // Whole-track render, picture and warm-up are stopped before the preview, and the cached
        // files are forgotten only after the preview has stopped. Warm-up and sheet preview may
        // not exist, hence the tests.
        sounds->cancelWholeTrackRender();
        look.cancelPluginLookPicture (list);
        if (sounds->warmup != nullptr)
            sounds->warmup->stop();
        sounds->stopPreview();
        if (sounds->sheetPreview != nullptr)
            sounds->sheetPreview->forgetCachedFiles();
    };
    hooks.instrumentDeviceIds = [this] (const juce::String& key) { return instrumentDeviceIds (key); };
    hooks.projectEntries = [this] (const juce::String& key) { return projectEntries (key); };
    // Unlike the lookup given to the state and the actions, this one returns null before the first
    // scan.
    hooks.installedPlugins = [this]() -> const InstalledPluginList*
    {
        const auto& list = content.pluginOverview().installedPluginList();
        return list.has_value() ? &*list : nullptr;
    };
    // The argument is left unused: the pictures are queued from the state's own copy, which
    // setProjects fills.
    hooks.queuePictures = [this, fileOf] (const std::vector<PreviewProject>&)
    { queuePluginLookPictures (list, look, sounds->projects, content.libraryStore().dataFolder(), fileOf); };
    hooks.warmTracks = [this] (const std::vector<SoundProjectRow>& rows) { warmTracks (rows); };
    hooks.finishedRender = [this] (std::int64_t trackId, const std::string& pluginId)
    { return sounds->renderedFile (trackId, pluginId); };
    hooks.runInBackground = [this] (std::function<void()> job) { jobs.addJob (std::move (job)); };
    reads = std::make_unique<PluginSoundListing> (store.databaseFile(), std::move (hooks));
    projectListChanged();
}

PluginSheetSounds::~PluginSheetSounds()
{
    // The order matters: first the view loses the handlers that lead here, then the listing and
    // the actions go. The pool next drops its queued jobs, asks a running one to stop and waits up
    // to 10 seconds. The state goes last because the actions and hooks refer to it.
    list.onAllExpandedChanged = nullptr;
    list.onShowPicture = nullptr;
    reads.reset();
    actions.reset();
    jobs.removeAllJobs (true, 10000);
    sounds.reset();
}

void PluginSheetSounds::showPluginSounds (const juce::String& key)
{
    reads->showPluginSounds (key);
}

void PluginSheetSounds::projectListChanged()
{
    // Refilled in place, since the actions hold a pointer to this very map. Clearing first removes
    // projects that have left the library.
    projectIds.clear();
    for (const auto& [uid, id] : content.libraryTab().uidToId())
        projectIds.emplace (uid, id);
}

// Gives no value for an unknown key, a plugin not used as an instrument, one without a playable
// format or one without recorded devices. One playable format is enough: a row with AU and CLAP
// passes, a row with AU alone does not.
std::optional<std::vector<std::int64_t>> PluginSheetSounds::instrumentDeviceIds (const juce::String& key) const
{
    // Only VST3 and CLAP instruments can be heard; the read keeps those devices alone.
    const auto& model = content.libraryCounts().pluginModel();
    const auto wanted = key.toStdString();
    for (const auto& row : model.rows)
        if (row.key == wanted)
        {
            const bool playable = std::any_of (row.formats.begin(), row.formats.end(), [] (const juce::String& f)
                                               { return f == "VST3" || f == "CLAP"; });
            if (!row.usedAsInstrument || !playable)
                return std::nullopt;
            const auto ids = model.deviceIds.find (wanted);
            if (ids == model.deviceIds.end())
                return std::nullopt;
            return ids->second;
        }
    return std::nullopt;
}

// Returns the uses of the first row with this key, in the model's order. An empty result can mean
// an unknown key as well as a plugin without uses.
std::vector<SoundListProjectEntry> PluginSheetSounds::projectEntries (const juce::String& key) const
{
    std::vector<SoundListProjectEntry> entries;
    const auto wanted = key.toStdString();
    for (const auto& row : content.libraryCounts().pluginModel().rows)
        if (row.key == wanted)
        {
            for (const auto& use : row.uses)
                entries.push_back ({use.projectId, use.name, use.format, use.applicationVersion});
            break;
        }
    return entries;
}

// Needs the sheet's preview player to exist, as it is dereferenced here. Both arms of the choice
// are const objects of one type, so the installed list is passed on without a copy made by the
// choice itself.
PreviewCallbacks PluginSheetSounds::previewCallbacks()
{
    const auto& installed = content.pluginOverview().installedPluginList();
    return buildPreviewCallbacks (list, *sounds->sheetPreview, content.libraryStore().databaseFile(), sounds->projects,
                                  PluginSheetActions::defaultInstrument(), installed.has_value() ? installed : notScanned);
}

void PluginSheetSounds::warmTracks (const std::vector<SoundProjectRow>& rows)
{
    if (sounds->warmup == nullptr)
        return;
    std::vector<WarmupProject> projects;
    for (const auto& row : rows)
    {
        WarmupProject project;
        project.projectId = row.projectId;
        for (const auto& track : row.tracks)
            project.tracks.push_back ({track.trackId, track.listenable || track.previewKind != 0, track.previewKind});
        projects.push_back (std::move (project));
    }
    sounds->warmup->start (projects, previewCallbacks());
}
} // namespace sarnik
