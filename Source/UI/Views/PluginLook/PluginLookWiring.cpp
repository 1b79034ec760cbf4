/*
 * Prepares the shared state for picture requests and returns the handler that passes each tile
 * click on to showPluginLookPicture.
 */
#include "UI/Views/PluginLook/PluginLookRoad.h"

namespace sarnik
{

std::function<void (std::int64_t, std::int64_t)> wirePluginLookRequest (PluginSoundListPort& list,
                                                                        PluginLookState& state,
                                                                        SettingsStore& settings,
                                                                        const juce::File& dataFolder,
                                                                        PluginFileLookup pluginFileOf)
{
    // Defaults go in only where nothing is set, so values put into the state before wiring are
    // kept.
    if (! state.run.readState)
        state.run.readState = readTrackInstrumentState;
    if (state.run.program == juce::File())
        state.run.program = lookProgramFile();
    if (! state.rememberedPosition)
        if (const auto stored = readWindowPosition (settings.read ("plugin_look_window_pos")))
            state.rememberedPosition = juce::Point<int> (stored->x, stored->y);
    // The list, state and settings are held by reference and must outlive the handler; the folder
    // is copied and the lookup moved in.
    return [&list, &state, &settings, dataFolder, lookup = std::move (pluginFileOf)] (std::int64_t projectId,
                                                                                     std::int64_t trackId) {
        showPluginLookPicture (list, state, settings, dataFolder, lookup, projectId, trackId);
    };
}

} // namespace sarnik
