#pragma once

// The sounds on the plugins tab's sheet: the list of the projects and tracks
// that play the selected plugin, read in the background whenever the sheet
// shows another plugin; the sheet's own preview player and warm-up, the
// whole-track renders and drags, the pictures of the plugins' windows, and
// the sheet's open setting. The main content owns one.

#include "App/ExportSound/PluginSoundListing.h"
#include "App/PluginSounds/PluginSheetActions.h"
#include "App/PluginSounds/PluginSoundState.h"
#include "UI/Views/PluginLook/PluginLookRoad.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace sarnik
{
class PluginSheetSoundsHost;
class PluginSoundListView;

class PluginSheetSounds
{
public:
    PluginSheetSounds (PluginSheetSoundsHost& content, PluginSoundListView& list);
    /** Renders and reads still running post to nobody. */
    ~PluginSheetSounds();

    /** The sheet shows another plugin (empty: none). */
    void showPluginSounds (const juce::String& key);
    /** The loaded project list changed: the uids the list's events look projects up by. */
    void projectListChanged();

    PluginSoundState& state() { return *sounds; }
    PluginSoundListing& listing() { return *reads; }

private:
    std::optional<std::vector<std::int64_t>> instrumentDeviceIds (const juce::String& key) const;
    std::vector<SoundListProjectEntry> projectEntries (const juce::String& key) const;
    void warmTracks (const std::vector<SoundProjectRow>& rows);
    PreviewCallbacks previewCallbacks();

    PluginSheetSoundsHost& content;
    PluginSoundListView& list;
    std::map<juce::String, std::int64_t> projectIds;
    PluginLookState look;
    std::unique_ptr<PluginSoundState> sounds;
    std::unique_ptr<PluginSheetActions> actions;
    std::unique_ptr<PluginSoundListing> reads;
    std::function<void (std::int64_t, std::int64_t)> showPicture;
    // Last, so that the reads end before what they post to goes.
    juce::ThreadPool jobs{1};
};
} // namespace sarnik
