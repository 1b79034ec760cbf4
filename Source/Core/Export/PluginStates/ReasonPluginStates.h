#pragma once

// The plugin settings of Reason songs and SONAR projects, read again from
// their bytes for an export. Reason keeps preset files in its chunks; SONAR
// keeps the plugin's raw data, which is wrapped into preset form here.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Reason/ReasonFile.h"
#include "Core/Readers/Sonar/SonarFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One record per plugin device, in device order; empty when the bytes are no
    song or its devices do not pair with their chunks. */
std::vector<PluginStateRecord> reasonPluginStates (const std::uint8_t* bytes, std::size_t length);

/** The preset file in the first "BODY" below a "PTCH" of the "DEVI" chunk that
    begins with the 0xBC head, without that 5-byte head. */
std::optional<std::vector<std::uint8_t>> reasonDeviceStateBytes (const ReasonSong& song, std::size_t deviceChunk);

void reasonDeviceState (const ProjectDevice& device, const std::vector<std::uint8_t>& state, PluginStateRecord& record);

/** One record per plugin device, in device order; empty when the bytes are no
    project or its devices do not pair with their state places. */
std::vector<PluginStateRecord> sonarPluginStates (const std::uint8_t* bytes, std::size_t length);

void sonarDeviceState (const ProjectDevice& device, const SonarStateLocator& locator, const std::uint8_t* bytes,
                       std::size_t length, PluginStateRecord& record);

/** The class id text of the GUID bytes in the textual GUID order. */
std::string sonarVst3ClassId (const std::array<std::uint8_t, 16>& guid);

} // namespace sarnik
