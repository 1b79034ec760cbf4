#pragma once

// The plugin settings of a Logic Pro or GarageBand package, read again for an
// export. A package is a folder, so this reader finds and checks its
// ProjectData file itself; only Audio Unit presets are carried.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/PluginStateRecord.h"
#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sarnik
{

/** Replaces the timeline's plugin states (possibly by none) and returns true
    when the package's ProjectData is still the imported one; false, and the
    timeline untouched, when the source cannot be used. */
bool logicPluginStates (const Project& project, ExportTimeline& timeline);

/** One record per plugin of the song, in song order; empty when the song cannot
    be read or its devices do not pair with its plugins. */
std::vector<PluginStateRecord> logicPluginStatesFromProjectData (std::span<const std::uint8_t> bytes);

/** Fills the record started for the device from the plugin's data (after its head). */
void logicAuState (const ProjectDevice& device, std::span<const std::uint8_t> data, PluginStateRecord& record);

} // namespace sarnik
