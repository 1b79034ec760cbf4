// The Audio Unit codes in a property-list text: each key found once and its
// integer read whole; a key found twice, missing, or with anything but a plain
// decimal number refuses the identity.

#include "Core/Readers/Common/AuPlistIdentity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarnik
{
namespace
{
// Puts the number into the text exactly as given, so a case can pass an empty, signed, spaced or
// oversized one. The newline at the end lets entries be joined with + in any order.
std::string entry (const std::string& key, const std::string& number)
{
    return "<key>" + key + "</key>\n<integer>" + number + "</integer>\n";
}

TEST (AuPlistIdentity, readsEachKeyFoundOnceAndRefusesTheRest)
{
    const auto type = entry ("type", "1635085685");
    const auto subtype = entry ("subtype", "0");
    // The largest value 32 bits hold; the case with 4294967296 is one above it and is refused, not
    // wrapped to 0.
    const auto maker = entry ("manufacturer", "4294967295");
    struct Case
    {
        const char* what;
        std::string plist;
        bool read;
        std::uint32_t type, subtype, manufacturer;
    };
    // The keys are read in the order type, subtype, manufacturer, whatever their order in the
    // text. A refusal keeps the earlier results: with subtype given twice, type is already
    // 1635085685 while subtype and manufacturer stay 9.
    const std::vector<Case> cases {
        { "all three", "<dict>\n" + maker + subtype + type + "</dict>", true, 1635085685, 0, 4294967295u },
        { "an empty number reads as 0", entry ("type", "") + subtype + maker, true, 0, 0, 4294967295u },
        { "type found twice", type + subtype + maker + entry ("type", "7"), false, 9, 9, 9 },
        { "type twice with one value", type + "<key>type</key>" + subtype + maker, false, 9, 9, 9 },
        { "subtype found twice", type + subtype + subtype + maker, false, 1635085685, 9, 9 },
        { "manufacturer found twice", type + subtype + maker + maker, false, 1635085685, 0, 9 },
        { "manufacturer missing", type + subtype, false, 1635085685, 0, 9 },
        { "a sign", type + subtype + entry ("manufacturer", "-3"), false, 1635085685, 0, 9 },
        { "a space", type + entry ("subtype", " 1") + maker, false, 1635085685, 9, 9 },
        { "above 32 bits", type + subtype + entry ("manufacturer", "4294967296"), false, 1635085685, 0, 9 },
        { "no closing tag", type + subtype + "<key>manufacturer</key><integer>5", false, 1635085685, 0, 9 },
    };
    for (const auto& c : cases)
    {
        // Set to 9 again for each case, a number no entry gives, so a 9 afterwards means that
        // output was left untouched.
        std::uint32_t t = 9, s = 9, m = 9;
        EXPECT_EQ (readAuIdentityFromPlist (c.plist, t, s, m), c.read) << c.what;
        EXPECT_EQ (t, c.type) << c.what;
        EXPECT_EQ (s, c.subtype) << c.what;
        EXPECT_EQ (m, c.manufacturer) << c.what;
    }
}
} // namespace
} // namespace sarnik
