#pragma once

// The plugins of a SONAR project: the effects in each mixer strip's effect
// bins, then the instruments of the synth rack, each with where its saved
// state lies in the file. The device list and the state list run in parallel.

#include "Core/Readers/Sonar/SonarFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** "vst2", "vst3" or "unknown", from the 16 class id bytes. */
std::string sonarPluginFormat (const std::uint8_t* classId);

/** The VST2 unique id of a "vst2" class id. */
std::uint32_t sonarVst2Id (const std::uint8_t* classId);

/** The devices of the file; appends one state locator per device. */
std::vector<ProjectDevice> readSonarDevices (const std::vector<std::uint8_t>& bytes,
                                             const std::vector<SonarIndexEntry>& index,
                                             const std::vector<SonarTrack>& tracks, bool version32,
                                             std::vector<SonarStateLocator>& states);

/** Where the state area from start to end of a plugin keeps its saved state. */
SonarStateLocator locateSonarPluginState (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end,
                                          const std::array<std::uint8_t, 16>& classId);

} // namespace sarnik
