#pragma once

// The controller-type MIDI events of a Cubase part as expression lanes (one
// "Points" element per kind, channel and key or controller), and the
// "Channel" child of a track with its mute, pan, volume and destination.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Cubase/CubaseArchive.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The Points elements of the part's events; events that cannot be written raise the count. */
std::vector<XmlNode> convertCubaseMidiEvents (const CubaseMidiPart& part, std::uint64_t& notTaken);

void addChannelMute (XmlNode& track, std::optional<bool> muted);
void addChannelPanVolume (XmlNode& track, std::optional<double> pan, std::optional<double> volume);
void setChannelDestination (XmlNode& track, const std::string& destination);

} // namespace sarnik
