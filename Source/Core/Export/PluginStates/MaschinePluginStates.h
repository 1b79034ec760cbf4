#pragma once

// The plugin settings of Maschine and MorningDAW projects, read again from
// their bytes for an export. Maschine keeps each plugin's state at a place in
// its archive (a whole .vstpreset for VST3, the opaque chunk for VST2);
// MorningDAW keeps a base64 text per plugin.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Maschine/MaschineRecords.h"
#include "Core/Readers/MorningDaw/MorningDawConversion.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** One record per plugin, in device order; empty when the bytes are no project
    or its devices do not pair with its plugin entries. */
std::vector<PluginStateRecord> maschinePluginStates (const std::uint8_t* bytes, std::size_t length);

/** Fills the record started for the device from the plugin entry's state, which
    lies at the entry's offset from the archive's start. */
void maschinePluginState (const ProjectDevice& device, std::uint64_t archiveOffset,
                          const maschine::MaschinePlugin& entry, const std::uint8_t* bytes, std::size_t length,
                          PluginStateRecord& record);

std::vector<PluginStateRecord> morningDawPluginStates (const std::uint8_t* bytes, std::size_t length);

/** One record per device of the converted project; empty when devices and state texts do not pair. */
std::vector<PluginStateRecord> morningDawDeviceStates (const MorningDawConversion& converted);

/** Fills the record started for the device from its base64 state text, or its omission. */
void morningDawDeviceState (const ProjectDevice& device, const std::string& stateText, PluginStateRecord& record);

} // namespace sarnik
