#pragma once

// The identity of an Audio Unit in the XML property list that workstations
// store as its state: the integers under the keys "type", "subtype" and
// "manufacturer", each a four-character code read as a big-endian number.

#include <cstdint>
#include <string_view>

namespace sarnik
{

/** One of those integers: "<key>" name "</key>" exactly once in the text, then the
    next "<integer>" ... "</integer>" after it, read as decimal digits (at most
    4294967295; an empty value is 0). False, the value untouched, otherwise. */
bool plistIntegerValue (std::string_view plist, std::string_view key, std::uint32_t& value);

/** Looks up "type", "subtype" and "manufacturer" in this order, each as
    "<key>" name "</key>", found exactly once in the whole text, and then the
    next "<integer>" ... "</integer>" after it, and reads each value as decimal
    digits (at most 4294967295; an empty value is 0). True only when all three
    are read; stops at the first key that is missing, found twice, or whose
    value is not a plain decimal number. */
bool readAuIdentityFromPlist (std::string_view plist, std::uint32_t& type, std::uint32_t& subtype,
                              std::uint32_t& manufacturer);

} // namespace sarnik
