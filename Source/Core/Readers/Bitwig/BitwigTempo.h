#pragma once

// The tempo curve (lanes of class 905) and the meter changes (lanes of class
// 2033) of a Bitwig project as "TempoAutomation" and "TimeSignatureAutomation".
// All or nothing per kind: one bad point leaves the element empty, which
// tells the common reader that the automation was dropped.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Bitwig/BitwigFile.h"

#include <optional>
#include <vector>

namespace sarnik
{

/** The tempo element when the project has a tempo point, then the meter
    element when it has a meter point; each empty when unconvertible. */
std::vector<XmlNode> convertBitwigTempoAndMeter (const BwObjectTable& table);

std::optional<XmlNode> convertBitwigTempoAutomation (const BwObjectTable& table, bool& tempoSeen);
std::optional<XmlNode> convertBitwigTimeSignatureAutomation (const BwObjectTable& table, bool& meterSeen);

} // namespace sarnik
