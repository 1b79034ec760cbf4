#pragma once

// The plugin settings of a Digital Performer project, read again from its
// bytes for an export: Audio Unit presets and VST2 banks, the latter also when
// DP keeps one inside the data of a plugin it lists as VST3.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/DigitalPerformer/DpProject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sarnik
{

/** One record per plugin of the project, in plugin order; empty when the bytes
    are no project or its devices do not pair with its plugins. */
std::vector<PluginStateRecord> dpPluginStates (const std::uint8_t* bytes, std::size_t length);

/** Fills the record started for the device with the plugin's state, or its omission. */
void dpPluginState (const DpPlugin& plugin, const ProjectDevice& device, const std::uint8_t* bytes, std::size_t length,
                    PluginStateRecord& record);

} // namespace sarnik
