#pragma once

// A MIDI clip of the open project heard through its track's instrument plugin:
// the clip list's request and tick go to the controller, which shows its status
// and play position on the list; every other sound that starts stops it.

#include "App/PluginSounds/ClipPluginPreview.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace sarnik
{
class ClipsView;
class ProjectPlayback;

class ClipPluginPreviewHost : public ClipPreviewRows
{
public:
    /** The installed plugins are asked for when a clip is to be heard. */
    ClipPluginPreviewHost (const juce::File& dataFolder, const juce::File& databaseFile,
                           std::function<std::optional<InstalledPluginList>()> installedPlugins,
                           ProjectPlayback& playback, ClipsView& clips);
    ~ClipPluginPreviewHost() override;

    void stopClipPluginPreview() { preview->stopClipPluginPreview(); }
    ClipPluginPreview& controller() { return *preview; }

private:
    void setPlayback (std::int64_t clipId, std::optional<double> position, std::optional<double> passLength) override;
    void setClipStatus (std::int64_t clipId, const juce::String& text, bool busy) override;
    void setClipNote (std::int64_t clipId, const juce::String& text) override;

    ProjectPlayback& playback;
    ClipsView& clips;
    juce::ThreadPool checks { 1 };
    // Goes before the pool's jobs end: a late check finds it gone through its weak handle.
    std::unique_ptr<ClipPluginPreview> preview;
};
} // namespace sarnik
