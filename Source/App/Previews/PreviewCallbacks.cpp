/*
 * Resolves a project id and an item id to an instrument, its file and a playback call, or tells
 * the display why that is not possible. Playing and preparing take the same route and differ in
 * the audible flag: a preparation that cannot be resolved ends silently. The lists are read
 * through pointers at each call, so changes the view makes after the wiring are seen, while the
 * database file is copied.
 */
#include "App/Previews/PreviewCallbacks.h"

#include "App/ProjectDetail/PluginKindTexts.h"

namespace sarnik
{

void playPreviewItem (const PreviewSources& sources, std::int64_t projectId, std::int64_t itemKey, bool audible)
{
    if (sources.playback == nullptr || sources.plugin == nullptr)
        return;
    // Starts as the view's chosen instrument and is a copy, because the track's own instrument may
    // replace it below.
    ExportInstrumentChoice plugin = *sources.plugin;
    const PreviewProject* project = nullptr;
    const PreviewItem* item = nullptr;
    if (projectId != -1)
    {
        // Neither search stops at a match, so with repeated ids the last entry would win.
        if (sources.projects != nullptr)
            for (const auto& p : *sources.projects)
                if (p.projectId == projectId)
                    project = &p;
        if (project != nullptr)
            for (const auto& i : project->items)
                if (i.trackId == itemKey)
                    item = &i;
        if (item == nullptr || ! item->matchable)
        {
            // A row without its track, or one that cannot be told apart: say so, never nothing.
            if (audible)
            {
                // Stopped first, so that an earlier preview does not sound on beside a message
                // about another row.
                sources.playback->stop();
                if (sources.display != nullptr)
                    sources.display->previewStatus (itemKey,
                                                    item != nullptr && ! item->reason.empty()
                                                        ? juce::String::fromUTF8 (item->reason.c_str())
                                                        : juce::translate ("The track could not be matched"),
                                                    false);
            }
            return;
        }
        // An id or a name alone is enough for the track's own instrument to take precedence.
        if (! item->instrument.pluginId.empty() || ! item->instrument.name.empty())
            plugin = item->instrument;
    }

    juce::File pluginFile;
    // Both the pointer and the list behind it may be absent. The file then stays empty and the
    // call ends in the failure branch.
    if (sources.installed != nullptr && sources.installed->has_value() && (*sources.installed)->isInstalled (plugin))
        pluginFile = (*sources.installed)->fileOf (plugin);

    // Checked on disk as well, since the plugin may have gone after the list was made.
    if (pluginFile != juce::File() && pluginFile.exists())
    {
        // Only the pair -1 and -1 is the demo. Project -1 with another item id reaches the second
        // branch with an empty project.
        if (projectId == -1 && itemKey == -1)
            sources.playback->playDemo (plugin, pluginFile, sources.display, audible);
        else
        {
            // Carries just the id, so that the display gets its reports under the item it asked
            // for.
            PreviewItem fallback;
            fallback.trackId = itemKey;
            sources.playback->play (sources.databaseFile, project != nullptr ? *project : PreviewProject(),
                                    item != nullptr ? *item : fallback, plugin, pluginFile, sources.display, false,
                                    audible);
        }
    }
    else if (audible)
    {
        sources.playback->stop();
        if (sources.display != nullptr)
            sources.display->previewStatus (
                itemKey,
                noInstrumentFileReason (sources.installed != nullptr && sources.installed->has_value()
                                            ? &**sources.installed
                                            : nullptr,
                                        plugin),
                false);
    }
}

PreviewCallbacks buildPreviewCallbacks (PreviewDisplay& display, PreviewPlayback& playback,
                                        const juce::File& databaseFile, const std::vector<PreviewProject>& projects,
                                        const ExportInstrumentChoice& plugin,
                                        const std::optional<InstalledPluginList>& installed)
{
    // Each closure keeps its own copy of this struct, but the pointers in it still lead to the
    // caller's objects.
    const PreviewSources sources { &display, &playback, databaseFile, &projects, &plugin, &installed };
    PreviewCallbacks callbacks;
    callbacks.play = [sources] (std::int64_t projectId, std::int64_t itemKey)
    { playPreviewItem (sources, projectId, itemKey, true); };
    callbacks.prepare = [sources] (std::int64_t projectId, std::int64_t itemKey)
    { playPreviewItem (sources, projectId, itemKey, false); };
    callbacks.stop = [&playback] { playback.stop(); };
    return callbacks;
}

void wireExportSoundPreview (ExportSoundPicker& picker, PreviewPlayback& playback, const juce::File& databaseFile,
                             const std::vector<PreviewProject>& projects, const ExportInstrumentChoice& plugin,
                             const std::optional<InstalledPluginList>& installed)
{
    auto callbacks = buildPreviewCallbacks (picker, playback, databaseFile, projects, plugin, installed);
    picker.onPlay = std::move (callbacks.play);
    picker.onPrepare = std::move (callbacks.prepare);
    picker.onStop = std::move (callbacks.stop);
    // The hook holds the picker's own address besides the playback, so both must still exist at
    // the same place when it runs.
    picker.onTick = [&picker, &playback] { playback.onPlayerFinished (&picker); };
}

} // namespace sarnik
