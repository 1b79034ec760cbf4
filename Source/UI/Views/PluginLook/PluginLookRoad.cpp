/*
 * Brings a plugin's picture from a click on a track to the tile and the picture window, and fills
 * the tiles with pictures that are already cached. A click builds a LookJob,
 * makePluginLookPictureJob makes and scales the picture on a background thread, and the result is
 * posted back to showPluginLookResult. Each job and each thumbnail run has its own shared flag;
 * once it is raised, late results are dropped. The list, state and settings cross threads as plain
 * pointers that the background code only passes on.
 */
#include "UI/Views/PluginLook/PluginLookRoad.h"

#include "Core/Platform/MessageDispatch.h"
#include "UI/Views/PluginLook/LookImages.h"
#include "UI/Views/PluginLook/PluginLookActions.h"
#include "UI/Views/PluginLook/PluginLookWindow.h"

#include <algorithm>

namespace sarnik
{
namespace
{
void raise (const LookFlag& flag)
{
    if (flag != nullptr)
        flag->store (true);
}

bool isSet (const LookFlag& flag)
{
    // A missing flag counts as set, so a result without one is dropped instead of shown.
    return flag == nullptr || flag->load();
}

bool isPictureFormat (const std::string& format)
{
    // The match is exact, so VST3 in capitals would not pass. The thumbnail queue asks this; a
    // click does not.
    return format == "vst3" || format == "clap" || format == "au";
}
} // namespace

PluginLookState::PluginLookState()
{
    run.program = lookProgramFile();
    makeChooser = [] { return makeNativeLookSaveChooser(); };
    makeWindow = [] { return std::make_shared<PluginLookWindow>(); };
    displays = [] { return juce::Desktop::getInstance().getDisplays().displays; };
}

PluginLookState::~PluginLookState()
{
    // The flags go up before anything is freed: background threads keep their own share of them,
    // and a result posted later sees its flag set and returns before it touches this state.
    raise (jobFlag);
    raise (loaderFlag);
    chooser.reset();
    window.reset();
    jobFlag.reset();
    loaderFlag.reset();
}

void PluginLookState::cancelPluginLookPicture (PluginSoundListPort& list)
{
    // The thread is not waited for; its result is dropped when it arrives. Key 0 stands for no
    // job, so a call without one changes nothing on the list.
    raise (jobFlag);
    if (jobKey != 0)
        list.setLookState (jobKey, lookIdle);
    jobFlag.reset();
    jobKey = 0;
}

LookRequest lookRequestFor (const PreviewProject& project, const PreviewItem& item, const juce::File& dataFolder,
                            const PluginFileLookup& pluginFileOf)
{
    LookRequest request;
    request.cacheFolder = lookCacheFolder (dataFolder);
    // Without a lookup the plugin file stays empty, which both callers take as not installed.
    if (pluginFileOf)
        request.pluginFile = pluginFileOf (item.instrument);
    request.project = project;
    request.item = item;
    return request;
}

void showPluginLookPicture (PluginSoundListPort& list, PluginLookState& state, SettingsStore& settings,
                            const juce::File& dataFolder, const PluginFileLookup& pluginFileOf, std::int64_t projectId,
                            std::int64_t trackId)
{
    // A second click on the track being made cancels it; a click on another one cancels the old
    // job and goes on, so at most one job is current.
    if (state.jobFlag != nullptr && state.jobKey == trackId)
    {
        state.cancelPluginLookPicture (list);
        return;
    }
    state.cancelPluginLookPicture (list);

    const auto& projects = list.lookProjects();
    const auto project = std::find_if (projects.begin(), projects.end(),
                                       [projectId] (const PreviewProject& p) { return p.projectId == projectId; });
    const PreviewItem* item = nullptr;
    if (project != projects.end())
        for (const auto& candidate : project->items)
            if (candidate.trackId == trackId && item == nullptr)
                item = &candidate;
    if (item == nullptr)
    {
        // A row the list shows but the read no longer holds: never a click without an answer.
        juce::Logger::writeToLog ("Look | track not listed | project " + juce::String (projectId) + " | track "
                                  + juce::String (trackId));
        list.previewStatus (trackId, TRANS ("The track could not be matched"), false);
        return;
    }

    auto request = lookRequestFor (*project, *item, dataFolder, pluginFileOf);
    if (! request.pluginFile.exists())
    {
        list.previewStatus (trackId, TRANS ("Plugin not installed"), false);
        return;
    }

    LookJob job;
    job.title = juce::String (item->instrument.name) + " - " + juce::String (item->trackName);
    const auto displays = state.displays ? state.displays() : juce::Array<juce::Displays::Display>();
    job.displayArea = lookDisplayArea (list.topLevelScreenBounds(), displays);
    job.largestSize = pluginLookWindowSize (job.displayArea);
    job.scale = displayScaleAt (job.displayArea, displays);
    // A fresh flag per job also serves as its identity: the result is accepted only while the
    // state still holds this same flag.
    job.flag = std::make_shared<std::atomic<bool>> (false);
    job.request = std::move (request);
    job.run = state.run;
    job.list = &list;
    job.state = &state;
    job.settings = &settings;
    job.itemKey = trackId;

    state.jobFlag = job.flag;
    state.jobKey = trackId;
    list.setLookState (trackId, lookMaking);
    juce::Thread::launch ([job] { makePluginLookPictureJob (job); });
}

void makePluginLookPictureJob (const LookJob& job)
{
    const auto made = makePluginLookPicture (job.request, *job.flag, job.run);
    LookJobResult result;
    result.flag = job.flag;
    result.pictureFile = made.pictureFile;
    result.error = made.error;
    result.note = made.note;
    // Scaling is skipped after a cancel, but the result is still posted and then dropped on the
    // message thread.
    if (made.pictureFile.existsAsFile() && ! job.flag->load())
    {
        auto pictures = scaleLookPicture (made.pictureFile, job.largestSize, job.scale);
        result.windowPicture = pictures.window;
        result.thumbnail = pictures.thumbnail;
    }
    result.pictureDate = made.pictureFile.getLastModificationTime();
    result.list = job.list;
    result.state = job.state;
    result.settings = job.settings;
    result.itemKey = job.itemKey;
    result.title = job.title;
    result.scale = job.scale;
    result.displayArea = job.displayArea;
    platform::postToMessageThread ([result] { showPluginLookResult (result); });
}

void showPluginLookResult (const LookJobResult& result)
{
    // The flag first: a state that has gone set it and must not be touched.
    if (isSet (result.flag) || result.state->jobFlag != result.flag)
        return;
    auto& state = *result.state;
    auto& list = *result.list;
    // The job is over before the list is told, so the next click on this track starts a new one
    // instead of cancelling.
    state.jobFlag.reset();
    state.jobKey = 0;

    auto text = result.error;
    // A file that cannot be decoded brings no error text of its own, only an invalid picture, so
    // it gets one here.
    if (text.isEmpty() && ! result.windowPicture.isValid())
        text = TRANS ("The picture could not be made.");
    if (text.isNotEmpty())
    {
        list.setLookState (result.itemKey, lookIdle);
        list.previewStatus (result.itemKey, text, false);
        return;
    }

    list.setLookState (result.itemKey, lookShown);
    if (result.note.isNotEmpty())
        list.previewNote (result.itemKey, result.note);
    list.setLookPicture (result.itemKey, result.thumbnail);
    // One window is made on first need and reused for later pictures; without it the tile still
    // has its thumbnail.
    if (state.window == nullptr && state.makeWindow)
        state.window = state.makeWindow();
    if (state.window == nullptr)
        return;
    auto* settings = result.settings;
    auto* owner = &state;
    state.window->setRememberedPosition (state.rememberedPosition);
    state.window->onPositionChanged = [owner, settings] (juce::Point<int> position) {
        storeLookWindowPosition (*owner, *settings, position);
    };
    state.window->setPicture (result.windowPicture, result.scale, result.title, result.pictureDate,
                              result.displayArea);
    state.window->setStatusText (result.note);
    wirePluginLookWindowActions (state.window, state, *settings, result.pictureFile, result.title);
}

void queuePluginLookPictures (PluginSoundListPort& list, PluginLookState& state,
                              const std::vector<PreviewProject>& projects, const juce::File& dataFolder,
                              const PluginFileLookup& pluginFileOf)
{
    // An earlier run is stopped even when this one finds nothing to load.
    raise (state.loaderFlag);
    state.loaderFlag.reset();

    std::vector<std::pair<std::int64_t, juce::File>> cached;
    for (const auto& project : projects)
        for (const auto& item : project.items)
        {
            if (! isPictureFormat (item.instrument.format))
                continue;
            const auto request = lookRequestFor (project, item, dataFolder, pluginFileOf);
            if (! request.pluginFile.exists())
                continue;
            // No picture is made here: only one already in the cache marks the tile as shown.
            const auto file = lookPictureKey (request);
            if (! file.existsAsFile())
                continue;
            list.setLookState (item.trackId, lookShown);
            cached.emplace_back (item.trackId, file);
        }
    if (cached.empty())
        return;

    auto flag = std::make_shared<std::atomic<bool>> (false);
    state.loaderFlag = flag;
    auto* target = &list;
    juce::Thread::launch ([flag, target, cached] {
        // The flag is tested before each decode to stop early, and again on the message thread,
        // since it may go up while a posted thumbnail waits. The list is a plain pointer, so it
        // must live until the flag is raised by the next run or the state's destructor.
        for (const auto& [trackId, file] : cached)
        {
            if (flag->load())
                return;
            auto thumbnail = loadLookThumbnail (file);
            platform::postToMessageThread ([flag, target, trackId = trackId, thumbnail] {
                if (! flag->load())
                    target->setLookPicture (trackId, thumbnail);
            });
        }
    });
}

} // namespace sarnik
