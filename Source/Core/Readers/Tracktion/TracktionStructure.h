#pragma once

// The Structure of a converted Tracktion edit: nested Track elements for the
// tracks and folder tracks in edit order, a submix Channel for every folder
// that processes its tracks, and the master Channel, with volume, pan and the
// destinations of the tracks' outputs. Nothing here fails.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Tracktion/TracktionFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The Structure children: the top-level Track elements (folders holding
    their subtrees), the submix Channels in folder order, the master Channel
    when the edit has a master. */
std::vector<XmlNode> buildTracktionStructure (const TracktionEdit& edit);

/** Volume (the fader position as linear gain, 6 decimals) and Pan (0 to 1), each when present. */
std::vector<XmlNode> buildMixerNodes (const TracktionMixerValues& values);

/** "#rrggbb" of a colour the workstation stores as eight hexadecimal digits,
    alpha first; none for another text or a fully transparent colour (no colour set). */
std::optional<std::string> tracktionColour (const std::optional<std::string>& text);

/** "tracktion_track_" and the index. */
std::string trackId (std::uint64_t index);

/** "tracktion_submix_" and the folder index. */
std::string submixId (std::uint64_t index);

} // namespace sarnik
