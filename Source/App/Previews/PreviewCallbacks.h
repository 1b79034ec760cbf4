#pragma once

// The three calls through which a view (and the warm-up) drives its
// PreviewPlayback: play, prepare silently and stop. They refer to the view's
// project list, its instrument and the installed plugins by reference, so the
// view keeps those alive as long as the callbacks.

#include "App/Previews/PreviewPlayback.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <functional>
#include <optional>
#include <vector>

namespace sarnik
{

struct PreviewCallbacks
{
    std::function<void (std::int64_t projectId, std::int64_t itemKey)> play;
    std::function<void (std::int64_t projectId, std::int64_t itemKey)> prepare;
    std::function<void()> stop;
};

/** What the play and prepare callbacks refer to. */
struct PreviewSources
{
    PreviewDisplay* display = nullptr;
    PreviewPlayback* playback = nullptr;
    juce::File databaseFile;
    const std::vector<PreviewProject>* projects = nullptr;
    const ExportInstrumentChoice* plugin = nullptr;
    const std::optional<InstalledPluginList>* installed = nullptr;
};

PreviewCallbacks buildPreviewCallbacks (PreviewDisplay& display, PreviewPlayback& playback,
                                        const juce::File& databaseFile, const std::vector<PreviewProject>& projects,
                                        const ExportInstrumentChoice& plugin,
                                        const std::optional<InstalledPluginList>& installed);

/** Plays (audible) or prepares an item of a project; project and item -1 play
    the plugin's demo preview. */
void playPreviewItem (const PreviewSources& sources, std::int64_t projectId, std::int64_t itemKey, bool audible);

/** The export panel's sound picker: shows the previews of its track rows and
    calls the tick from its own timer. */
class ExportSoundPicker : public PreviewDisplay
{
public:
    std::function<void (std::int64_t projectId, std::int64_t itemKey)> onPlay;
    std::function<void (std::int64_t projectId, std::int64_t itemKey)> onPrepare;
    std::function<void()> onStop;
    std::function<void()> onTick;
};

/** Fills the picker's hooks: its play, prepare and stop callbacks and a tick
    that runs the playback's tick with the picker as display. */
void wireExportSoundPreview (ExportSoundPicker& picker, PreviewPlayback& playback, const juce::File& databaseFile,
                             const std::vector<PreviewProject>& projects, const ExportInstrumentChoice& plugin,
                             const std::optional<InstalledPluginList>& installed);

} // namespace sarnik
