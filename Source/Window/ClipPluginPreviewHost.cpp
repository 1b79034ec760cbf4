/*
 * Connects the clip list and the project's players to a ClipPluginPreview. Requests and ticks go
 * from the list to the controller, and its status, notes and play position come back through the
 * row methods. The stop hook is also given to the player commands, the master player and the
 * project change. All these hooks hold this object, so the destructor takes them back before the
 * controller goes.
 */
#include "Window/ClipPluginPreviewHost.h"

#include "UI/Views/ProjectDetail/ClipsView.h"
#include "Window/ProjectPlayback.h"

namespace sarnik
{
ClipPluginPreviewHost::ClipPluginPreviewHost (const juce::File& dataFolder, const juce::File& databaseFile,
                                              std::function<std::optional<InstalledPluginList>()> installedPlugins,
                                              ProjectPlayback& players, ClipsView& clipList)
    : playback (players), clips (clipList)
{
    ClipPluginPreview::Services services;
    services.dataFolder = dataFolder;
    services.databaseFile = databaseFile;
    // The details and the project id are asked for at each call, so the controller follows a
    // change of the shown project.
    services.details = [this] { return playback.shownDetails(); };
    services.shownProjectId = [this]() -> std::optional<std::int64_t>
    {
        const auto id = playback.shownProjectId();
        // Zero or a negative id means that no project is shown.
        return id > 0 ? std::optional<std::int64_t> (id) : std::nullopt;
    };
    services.installedPlugins = std::move (installedPlugins);
    services.stopScenePlayback = [this] { playback.stopScenePlayback(); };
    services.stopPlayers = [this]
    {
        playback.players().samples.stop();
        playback.players().clips.stop();
    };
    // The pool has a single thread, so checks run one after another and not on the caller's
    // thread.
    services.runInBackground = [this] (std::function<void()> job) { checks.addJob (std::move (job)); };
    preview = std::make_unique<ClipPluginPreview> (playback.players().samples, *this, std::move (services));

    clips.onPluginPreview = [this] (std::int64_t clipId) { preview->prepareClipPluginPreview (clipId); };
    clips.onBusyTick = [this] { preview->previewEnded(); };
    const auto stop = [this] { preview->stopClipPluginPreview(); };
    playback.players().commands.stopClipPluginPreview = stop;
    playback.players().master.stopClipPluginPreview = stop;
    playback.onProjectChanging = stop;
}

ClipPluginPreviewHost::~ClipPluginPreviewHost()
{
    // The hooks go first because each of them uses the controller, which is destroyed below.
    clips.onPluginPreview = nullptr;
    clips.onBusyTick = nullptr;
    playback.players().commands.stopClipPluginPreview = nullptr;
    playback.players().master.stopClipPluginPreview = nullptr;
    playback.onProjectChanging = nullptr;
    preview->stopClipPluginPreview();
    preview.reset();
    // Asks running checks to stop and waits up to ten seconds for them, after the controller has
    // gone.
    checks.removeAllJobs (true, 10000);
}

void ClipPluginPreviewHost::setPlayback (std::int64_t clipId, std::optional<double> position,
                                         std::optional<double> passLength)
{
    // A missing value travels as 0.0 with a false flag, which keeps it apart from a real position
    // of 0.0.
    clips.setPlayback (clipId, { position.value_or (0.0), position.has_value() },
                       { passLength.value_or (0.0), passLength.has_value() });
}

void ClipPluginPreviewHost::setClipStatus (std::int64_t clipId, const juce::String& text, bool busy)
{
    clips.setClipStatus (clipId, text, busy);
}

void ClipPluginPreviewHost::setClipNote (std::int64_t clipId, const juce::String& text)
{
    clips.setClipNote (clipId, text);
}
} // namespace sarnik
