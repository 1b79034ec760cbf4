#pragma once

// The names Live shows for its own devices. Live stores them under internal
// element names ("Eq8", "InstrumentVector", "StereoGain") that users never
// see; the device list and the rack paths use the shown names. The table is
// built once, on first use, and only read afterwards.

#include "Core/Formats/XmlNode.h"

#include <string>
#include <string_view>

namespace sarnik
{

/** The shown name of a Live device element name, or null when the table does
    not hold that name exactly (case and digits included). Entries that repeat
    their element name ("Reverb") are found like every other. */
const std::string* findAbletonDeviceDisplayName (std::string_view elementName);

/** The shown name of the device element: its table entry, else the element
    name unchanged. */
std::string abletonDeviceDisplayName (const XmlNode& device);

} // namespace sarnik
