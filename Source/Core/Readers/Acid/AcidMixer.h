#pragma once

// The mixer side of an ACID project: each track's volume, pan and output bus
// from its mixer record, and the buses of the project-wide records, which
// become submix channels.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Acid/AcidFile.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

struct AcidBus
{
    std::uint32_t number = 0;
    std::optional<std::string> name;
    /** Linear gain. */
    std::optional<double> volume;
    /** Already normalised to 0 to 1. */
    std::optional<double> pan;
};

/** Volume, then Pan, each when readable; nothing when the track holds a chunk
    of a kind the reading is not sure of. */
std::vector<XmlNode> convertAcidTrackMixer (const AcidProject& project, std::uint64_t track);

std::optional<std::uint64_t> findAcidTrackMixerRecord (const AcidProject& project, std::uint64_t track);

bool isNeutralAcidCurveRecord (const AcidProject& project, std::uint64_t chunk);

/** The numbers of the buses, looked up once per track. */
std::set<std::uint32_t> acidBusNumbers (const std::vector<AcidBus>& buses);

/** The id of the bus the track plays into, or empty. */
std::string acidTrackDestination (const AcidProject& project, std::uint64_t track,
                                  const std::set<std::uint32_t>& busNumbers);

/** The buses whose number is not 0 and stands in one record only. */
std::vector<AcidBus> readAcidBuses (const AcidProject& project);

/** The name the text area holds twice; none otherwise. */
std::optional<std::string> readAcidBusName (const std::uint8_t* payload, std::uint64_t length);

/** One submix Channel per bus, in list order. */
std::vector<XmlNode> convertAcidBuses (const std::vector<AcidBus>& buses);

/** "acid_bus_" and the number. */
std::string acidBusId (std::uint32_t number);

/** The value to six decimals; empty when not finite. */
std::string acidMixerNumberText (double value);

} // namespace sarnik
