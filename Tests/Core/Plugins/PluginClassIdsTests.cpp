/*
 * Pins down how plugin identities are written as text: a lookup of known class ids, Audio Unit
 * identities packed into the 32 hex digits of a VST3 class id and unpacked again, and the CLAP id
 * in the JSON at the head of a binary state. The lookup wants one exact spelling, while the Audio
 * Unit decoder also takes lower case, braces and hyphens. Two helpers build the input: code packs
 * four characters into a number, and clapHead lays out a state byte by byte.
 */
#include "Core/Plugins/PluginClassIds.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using sarnik::auIdFromVst3ClassId;
using sarnik::auVst3ClassId;
using sarnik::clapIdFromJson;
using sarnik::isCubaseBuiltinClassId;

TEST (PluginClassIds, cubaseClassesAreFoundOnlyInTheirExactForm)
{
    // First, last and some entries between, so a broken search or a lost entry shows.
    for (const auto* id :
         {"001DCD3345D14A13B59DAECF75A37536", "FF1104702CCB4099A9B8D1B7AF0D2C02", "596A0C40E8D8BD428A8C8E25CBCB56F2",
          "8070628D8A894713A7FF69E89507DAEA", "F3E819643B00034B8EBE4D7A6EA2253D", "01F6CCC94CAE4668B7C6EC85E681E419"})
        EXPECT_TRUE (isCubaseBuiltinClassId (id)) << id;

    // Near misses of a known id: lower case, braces with hyphens, 31 digits, 33 digits and a
    // changed last digit. The lookup neither normalises its input nor matches a prefix.
    for (const auto* id :
         {"001dcd3345d14a13b59daecf75a37536", "{001DCD33-45D1-4A13-B59D-AECF75A37536}",
          "001DCD3345D14A13B59DAECF75A3753", "001DCD3345D14A13B59DAECF75A375360", "001DCD3345D14A13B59DAECF75A37537",
          "00000000000000000000000000000000", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", ""})
        EXPECT_FALSE (isCubaseBuiltinClassId (id)) << id;
}

TEST (PluginClassIds, audioUnitIdentityIsDecodedFromItsVst3Form)
{
    // type "aumu", subtype "Abcd" (stored as "cd" then "Ab"), maker "Manu" (stored reversed)
    EXPECT_EQ (auIdFromVst3ClassId ("61756D7563644162756E614D42414C4B"), "au:aumu:Abcd:Manu");
    // The same identity in lower case with braces and hyphens decodes to the same text.
    EXPECT_EQ (auIdFromVst3ClassId ("{61756d75-6364-4162-756e-614d42414c4b}"), "au:aumu:Abcd:Manu");
    // Blanks and a tilde are the ends of the accepted range, 0x20 and 0x7E. The maker bytes 20 7E
    // 20 20 are read backwards and give "  ~ ".
    EXPECT_EQ (auIdFromVst3ClassId ("6175667820202020207E202042414C4B"), "au:aufx:    :  ~ ");

    for (const auto* id : {"61756D7563644162756E614D42414C4",   // 31 digits
                           "61756D7563644162756E614D42414C4B0", // 33 digits
                           "61756D7563644162756E614D42414C4G",  // not a digit
                           "61756D75 63644162756E614D42414C4B", // a blank
                           "61756D7563644162756E614D42414C4C",  // other ending
                           "1F756D7563644162756E614D42414C4B",  // control character in the type
                           "61756D7563644162756E617F42414C4B",  // DEL in the maker
                           "61756D75636441FF756E614D42414C4B",  // byte above ASCII in the subtype
                           ""})
        EXPECT_FALSE (auIdFromVst3ClassId (id).has_value()) << id;
}

namespace
{
/** A four-character code, first character in the most significant byte. */
std::uint32_t code (const char* text)
{
    // The step through uint8_t matters where char is signed: a byte above 0x7F would otherwise
    // widen to a negative number and set the higher bits. "aumu" gives 0x61756D75. The text must
    // have at least four characters.
    return (std::uint32_t) (std::uint8_t) text[0] << 24 | (std::uint32_t) (std::uint8_t) text[1] << 16
           | (std::uint32_t) (std::uint8_t) text[2] << 8 | (std::uint8_t) text[3];
}

// Lays out the magic, the version, the JSON length, the JSON and then stateBytes filler bytes. A
// negative jsonLength writes the true size; another value lets the length field disagree with the
// JSON that follows.
std::vector<std::uint8_t> clapHead (std::uint32_t version, const std::string& json, std::size_t stateBytes,
                                    std::int64_t jsonLength = -1)
{
    std::vector<std::uint8_t> bytes {'C', 'l', 'P', 'r'};
    const auto n = jsonLength < 0 ? (std::uint32_t) json.size() : (std::uint32_t) jsonLength;
    // Both numbers go out with the lowest byte first, so version 1 becomes 01 00 00 00 and length
    // 4000 becomes A0 0F 00 00.
    for (const auto value : {version, n})
        for (int i = 0; i < 4; ++i)
            bytes.push_back ((std::uint8_t) (value >> (8 * i)));
    bytes.insert (bytes.end(), json.begin(), json.end());
    bytes.insert (bytes.end(), stateBytes, 0x5A);
    return bytes;
}
} // namespace

TEST (PluginClassIds, audioUnitIdentityGivesItsVst3FormAndBack)
{
    EXPECT_EQ (auVst3ClassId (code ("aumu"), code ("Abcd"), code ("Manu")), "61756D7563644162756E614D42414C4B");
    for (const auto& [type, subtype, maker] : {std::array<const char*, 3> {"aufx", "    ", "  ~ "},
                                               std::array<const char*, 3> {"aumf", "Dly2", "Bbb "}})
    {
        const auto id = auVst3ClassId (code (type), code (subtype), code (maker));
        ASSERT_TRUE (id.has_value());
        EXPECT_EQ (auIdFromVst3ClassId (*id), std::string ("au:") + type + ":" + subtype + ":" + maker);
    }
    EXPECT_FALSE (auVst3ClassId (code ("aumu"), code ("Abcd"), 0x4D616E1Fu).has_value()) << "a byte below 0x20";
    EXPECT_FALSE (auVst3ClassId (0x7F756D75u, code ("Abcd"), code ("Manu")).has_value()) << "DEL";
}

TEST (PluginClassIds, clapIdsAtTheHeadOfAStudioOneState)
{
    std::string id;
    std::size_t offset = 0;
    const auto good = clapHead (1, "{\"clapId\": \"com.acme.lead\", \"other\": 1}", 3);
    ASSERT_TRUE (clapIdFromJson (good.data(), good.size(), id, offset));
    EXPECT_EQ (id, "com.acme.lead");
    // The offset is that of the first state byte: 12 bytes of head and 39 of JSON give 51, in a
    // buffer of 54.
    EXPECT_EQ (offset, good.size() - 3);

    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } refused[] = {
        {"JSON up to the end", clapHead (1, "{\"clapId\": \"a\"}", 0)},
        {"version 2", clapHead (2, "{\"clapId\": \"a\"}", 1)},
        {"empty id", clapHead (1, "{\"clapId\": \"\"}", 1)},
        {"id twice", clapHead (1, "{\"clapId\": \"a\", \"clapId\": \"b\"}", 1)},
        {"id not a text", clapHead (1, "{\"clapId\": 5}", 1)},
        {"not JSON", clapHead (1, "{clapId: a}", 1)},
        {"JSON length 0", clapHead (1, "", 4)},
        {"JSON length beyond the bytes", clapHead (1, "{\"clapId\": \"a\"}", 1, 4000)},
        {"short", {'C', 'l', 'P', 'r', 1, 0, 0, 0}},
        {"other magic", [] { auto b = clapHead (1, "{\"clapId\": \"a\"}", 1); b[0] = 'c'; return b; }()},
    };
    // The outputs start with marker values, so a refusal that had already stored an id or an
    // offset would show, for example after the first of two ids.
    for (const auto& c : refused)
    {
        std::string untouchedId = "kept";
        std::size_t untouchedOffset = 99;
        EXPECT_FALSE (clapIdFromJson (c.bytes.data(), c.bytes.size(), untouchedId, untouchedOffset)) << c.what;
        EXPECT_EQ (untouchedId, "kept") << c.what;
        EXPECT_EQ (untouchedOffset, 99u) << c.what;
    }
}
