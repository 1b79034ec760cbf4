#pragma once

// What a VST3 class id tells about a plugin without loading it: whether it is
// one of the devices that come with Cubase and Nuendo, and which Audio Unit it
// stands for when the class id is the VST3 face of an Audio Unit. Both are pure
// functions over a constant table; safe from any thread.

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

/** True when the class id, given as 32 upper-case hex digits without separators,
    is one of the devices that come with Cubase and Nuendo. The same id in lower
    case or with separators is not found. */
bool isCubaseBuiltinClassId (std::string_view classId);

} // namespace sarnik
