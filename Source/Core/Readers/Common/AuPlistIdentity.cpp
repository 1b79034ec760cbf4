/*
 * Finds the identity numbers by plain text search instead of parsing the XML, so nesting and the
 * element directly behind a key are not looked at.
 */
#include "Core/Readers/Common/AuPlistIdentity.h"

#include <string>

namespace sarnik
{
bool plistIntegerValue (std::string_view plist, std::string_view key, std::uint32_t& value)
{
    const auto keyText = "<key>" + std::string (key) + "</key>";
    const auto keyAt = plist.find (keyText);
    // A key found twice leaves the identity in doubt.
    if (keyAt == std::string_view::npos || plist.find (keyText, keyAt + 1) != std::string_view::npos)
        return false;
    const auto open = plist.find ("<integer>", keyAt + keyText.size());
    if (open == std::string_view::npos)
        return false;
    // 9 is the length of "<integer>".
    const auto digitsAt = open + 9;
    const auto close = plist.find ("</integer>", digitsAt);
    if (close == std::string_view::npos)
        return false;

    std::uint64_t number = 0;
    for (auto i = digitsAt; i < close; ++i)
    {
        const auto c = plist[i];
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (std::uint64_t) (c - '0');
        // Tested after each digit, so number never exceeds 42949672959 and cannot overflow its 64
        // bits.
        if (number > 4294967295u)
            return false;
    }
    value = (std::uint32_t) number;
    return true;
}

bool readAuIdentityFromPlist (std::string_view plist, std::uint32_t& type, std::uint32_t& subtype,
                              std::uint32_t& manufacturer)
{
    // A failure at a later key leaves the earlier outputs already written, so they count only when
    // the result is true.
    return plistIntegerValue (plist, "type", type) && plistIntegerValue (plist, "subtype", subtype)
           && plistIntegerValue (plist, "manufacturer", manufacturer);
}

} // namespace sarnik
