#pragma once

// A class-id-only VST3 state for the instrument the user chose for an export
// without a state of its own, and for a plugin its source keeps without
// settings: the plugin starts from its defaults.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Plugins/PresetFiles.h"

namespace sarnik
{

/** True, and the state replaced by the class id with empty component and controller
    parts (controller flag set), for the chosen VST3 instrument without state bytes
    and for a VST3 plugin that playsWithDefaults, whose id is "vst3:" and 32 hex
    digits; false (state untouched) otherwise. */
bool emptyVst3StateFor (const PluginStateRecord& record, Vst3State& state);

} // namespace sarnik
