/*
 * Decides from a plugin's record whether it may start without saved settings, and if so builds a
 * state from the class id in its plugin id.
 */
#include "Core/Export/EmptyVst3State.h"

#include "Core/Export/PluginDefaults.h"
#include "Core/Plugins/PluginJobAnswers.h"

namespace sarnik
{

bool emptyVst3StateFor (const PluginStateRecord& record, Vst3State& state)
{
    const bool chosen = record.isExportInstrument && record.role == "instrument";
    if ((! chosen && ! playsWithDefaults (record)) || record.format != "vst3" || ! record.state.empty())
        return false;
    const auto& id = record.pluginId;
    // 37 is the five characters of the prefix plus 32 digits; checking it first keeps substr in
    // range.
    if (id.size() != 37 || id.compare (0, 5, "vst3:") != 0 || ! isHexClassId (std::string_view (id).substr (5)))
        return false;
    Vst3State fresh;
    fresh.classId = id.substr (5);
    fresh.hasControllerState = true;
    state = std::move (fresh);
    return true;
}

} // namespace sarnik
