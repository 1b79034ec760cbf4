#pragma once

// Plugin states of Ableton Live sets: every VST2, VST3 and Audio Unit device
// on the set's tracks with its settings, which Live keeps as hexadecimal text,
// turned into a standard preset form: a ".vstpreset" for VST3, a VST2 bank
// ("fxb") for VST2, the XML property list for Audio Units.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Plugins/AbletonDeviceChain.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** One record per plugin device, track by track and then the main track; empty
    when the set cannot be read or is larger than 256 MiB. */
std::vector<PluginStateRecord> abletonPluginStates (const std::uint8_t* bytes, std::size_t length);

/** The same records from the set's document, read once for all that the export takes from it. */
std::vector<PluginStateRecord> abletonPluginStatesOf (const XmlNode& root);

/** Appends the records of one track's plugin devices; the budget counts the state
    bytes taken in the whole set. */
void abletonTrackPluginStates (const XmlNode* track, const std::string& trackKey, std::uint64_t& budget,
                               std::vector<PluginStateRecord>& records);

/** Appends one record for a device with a VST3, Audio Unit or VST2 description
    (in this order of preference), none for any other. */
void readAbletonPluginState (const AbletonChainDevice& entry, const std::string& trackKey, std::uint64_t& budget,
                             std::vector<PluginStateRecord>& records);

void readAbletonVst2State (const XmlNode* device, const XmlNode* info, const std::string& trackKey,
                           std::int32_t position, std::uint64_t& budget, std::vector<PluginStateRecord>& records);
void readAbletonAuState (const XmlNode* device, const XmlNode* info, const std::string& trackKey, std::int32_t position,
                         std::uint64_t& budget, std::vector<PluginStateRecord>& records);

/** The 32 upper-case hex digits of the four signed "Fields" of the description's "Uid". */
bool readAbletonVst3ClassId (const XmlNode* info, std::string& classId);

/** Pairs of hex digits (either case, blanks and line ends skipped), at most 64 MiB of
    text; the output is written only on success. */
bool decodeHexText (std::string_view text, std::vector<std::uint8_t>& out);

/** A "Value" of plain decimal digits within 32 bits. */
bool readUnsignedValue (const XmlNode* element, std::uint32_t& value);

/** A VST2 parameter bank ("FxBk") of the programs in the buffer, each 28 name bytes and
    its parameters as little-endian floats; false for counts out of range or a buffer
    of another size. */
bool writeFxbParameterBank (std::uint32_t pluginId, std::uint32_t pluginVersion, std::uint32_t programCount,
                            std::uint32_t parameterCount, const std::vector<std::uint8_t>& buffer,
                            std::vector<std::uint8_t>& out);

} // namespace sarnik
