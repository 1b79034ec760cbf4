#pragma once

// What a VST3 class id tells about a plugin without loading it: whether it is
// one of the devices that come with Cubase and Nuendo, and which Audio Unit it
// stands for when the class id is the VST3 face of an Audio Unit. Both are pure
// functions over a constant table; safe from any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sarnik
{

/** The plugin identity "au:" + type + ":" + subtype + ":" + manufacturer of the
    Audio Unit behind an AU-as-VST3 class id. The id is read as hex digits (either
    case) with "-", "{" and "}" skipped, so the braced form with hyphens is
    accepted too. None when any other character appears, when there are not
    exactly 32 digits, when the id does not end in "42414C4B", or when a decoded
    code character lies outside printable ASCII (0x20 to 0x7E). */
std::optional<std::string> auIdFromVst3ClassId (std::string_view classId);

/** The AU-as-VST3 class id of an Audio Unit: the type as 8 hex digits, the subtype's
    low half then its high half, the manufacturer's bytes least significant first, then
    "42414C4B". None when any of the 12 code bytes lies outside 0x20 to 0x7E. */
std::optional<std::string> auVst3ClassId (std::uint32_t type, std::uint32_t subtype, std::uint32_t manufacturer);

/** The CLAP id at the head of a CLAP state as Studio One stores it ("ClPr", version 1,
    the JSON length and a JSON object with a non-empty "clapId", all little-endian) and
    the offset of the plugin's own state, which must hold a byte. On false both
    outputs are unchanged. */
bool clapIdFromJson (const std::uint8_t* bytes, std::size_t length, std::string& clapId, std::size_t& stateOffset);

/** True when the class id, given as 32 upper-case hex digits without separators,
    is one of the devices that come with Cubase and Nuendo. The same id in lower
    case or with separators is not found. */
bool isCubaseBuiltinClassId (std::string_view classId);

} // namespace sarnik
