/*
 * Reads and builds plugin ids as plain text and bytes. auIdFromVst3ClassId and auVst3ClassId undo
 * each other: both work on the same 16-byte layout, in which subtype and manufacturer are stored
 * in a changed byte order. isCubaseBuiltinClassId searches the constant table. clapIdFromJson
 * checks a binary header, then parses the JSON behind it. No function keeps state between calls,
 * and each reports input it cannot take by an empty result or false.
 */
#include "Core/Plugins/PluginClassIds.h"

#include "Core/Formats/JsonReader.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace sarnik
{
namespace
{

// VST3 classes of the devices that ship with Cubase and Nuendo, in ascending
// byte order for the binary search.
constexpr std::array<std::string_view, 86> cubaseBuiltinClassIds{
    "001DCD3345D14A13B59DAECF75A37536", "01F6CCC94CAE4668B7C6EC85E681E419", "04F35DB10F0C47B9965EA7D63B0CCE67",
    "051F2973F3B0488895948E8F6D51461D", "0CDBB66985D548A9BFD8371909D24BB4", "10A2D66DDD605245A821F29A91CF3B71",
    "10F9FE4142694F1EAC21E294B42577C6", "12597CCB1D564942AEE0817D1223C384", "143AE812D7E249D8B503B4A6E3EFC9F8",
    "1AF350AC983B46CAB104990A0726EAD6", "1CA6E894E4624F73ADEB29CD01DDE9EE", "1E2BC55B974B4CA2809278E04F01F74B",
    "25B0872DB12B44B89E32ABBC1D0B3D8A", "27994C1910A04BA991A20C402B922E35", "2CA7A4D872A14FDD99B4932F2FD98854",
    "341FC589831D46A7A506BC0799E882AE", "37A3AA84E3A24D069C39030EC68768E1", "3B660266B3CA4B57BBD487AE1E6C0D2A",
    "406FF539A747435DAB4353448219ADC7", "4114D8E30C024C1DB0DE375FC53CDBED", "42A36F8AEE394B98BB2E8B63CB68E3E7",
    "44A0C349905B45D0B97C72D2C6F5B565", "464DF4539C164C03869900DF86BD887F", "4995618FDDB0459E9CECF6D9A6C9A51F",
    "49F6532768C34809BA5723477A34A653", "4A18B5A88A6B44D4B78F6E2FCC4746A2", "55162173B5B74EB98C6B42CF7E03B6F5",
    "57F704D1FA974D668083E4B9AF581D23", "59131618D1BA4F12BE0DC717C765F214", "59568F7CA7914E8B8476B0062D24DCCF",
    "596A0C40E8D8BD428A8C8E25CBCB56F2", "5B38F28281144FFE80285FF7CCF20483", "5B6D6402C5F74C35B3BE88ADF7FC7D27",
    "6143DAECD6184AE2A570FE9F35065E24", "61461EEA238E47A0BEC74ED5A3AD452E", "6B84C37897954E8F9913C114C09F04F4",
    "6C7882ADC3344CB3983E96A8B9E8E797", "7186B3CC877647BAADD5EAC0785001DF", "71EDAB139B8740F78CC418BB21980B08",
    "75FD13A528D24880982197D541BC582A", "76005C045DD848B993D3F39249C470C9", "77BBA7CA90F14C9BB298BA9010D6DD78",
    "8070628D8A894713A7FF69E89507DAEA", "80BD4930EC72450BB6481AD7B1217C66", "82B96F23368746618015F1782F608A3E",
    "8545543739404DEB84F4E6CF0DC687B5", "86DFC3F5415C40388D3AA69030C380B1", "8F59FE35CCF444FDA34C97F7B76312BB",
    "913C012786AD4981956429996CA5A016", "91585860BA1748E581441ECD96B153ED", "946051208E29496E804F64A825C8A047",
    "94DEB7BF378041EE9E2FEDA24E19EF60", "99E97C464B60431E8CD41256A4BE9956", "A3C573716AD94FF08B276A213FF6C406",
    "A3CA1186A3A241FEA552717108932238", "A920B15DBBF04B359CB8A471C58E3B91", "A990C1062CDE43839ECEF8FE91743DA5",
    "AF37E12D3C774AC2A74E9CA918EB3E87", "B023870608424FABBCF5516BB15FF0EE", "B8874B5BFF884A93A524C74D7FFB1D54",
    "B94789B3C4C944EFB0058694DAB8704E", "C0EF553E8A5540998CA28C00D8FB0A2A", "C3B0615A2A444991B423673DEE2379A7",
    "C3D60417A5BB4FB288CB1A75FA641EDF", "C7357C68564844EE8DF77B6E303819E1", "C786544E675348D683EF9436D63EBD29",
    "D1B42E80F1124DFEAFEDE2480EFB4298", "D3F57B09EC6B49998C534F50787A9F86", "D5376CF1351C4E45B3170016D89E4D70",
    "D6694C37423E4F829DFAF6259B7F5879", "D849FEF360204F3EA7D907CFBD2D5631", "DB8A367E3DA34199A37CEBACF0056F9B",
    "DDE3D98C0F22423AA2B32486ABEB2846", "E022B5972163463CBA2036708D5AF5A5", "E0E5F5FC9F854334B69096445A7B2FA8",
    "E25E19544351460996CF8E7672886C40", "E4B91D8420B74C48A8B10F2DB9CB707E", "ED824AB48E0846D5959682F5626D0972",
    "F114BF4CECE4887AA6DB1DAA5BCC4F7B", "F38B6C9C04CC45C8B98A682A6F45424A", "F3E819643B00034B8EBE4D7A6EA2253D",
    "F7E6BFADFCD947BEB0A726EF32CBFC70", "FDADDEC1F0594616AA2BB0DE06CBE69D", "FDD7243578EF434A833705ECC4E4CE46",
    "FE9EFEF6C7624335AA9799140ACE88C4", "FF1104702CCB4099A9B8D1B7AF0D2C02",
};

// lower_bound in isCubaseBuiltinClassId needs ascending order, so an id inserted at the wrong
// place stops the build.
static_assert (std::is_sorted (cubaseBuiltinClassIds.begin(), cubaseBuiltinClassIds.end()));
// If the array size is raised without adding an id, the last element is an empty view; this
// catches it.
static_assert (cubaseBuiltinClassIds.back().size() == 32);

int hexDigitValue (char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isPrintableAscii (std::uint8_t byte) noexcept
{
    return byte >= 0x20 && byte <= 0x7E;
}

} // namespace

std::optional<std::string> auIdFromVst3ClassId (std::string_view classId)
{
    std::array<std::uint8_t, 16> bytes{};
    std::size_t digits = 0;

    for (const char c : classId)
    {
        if (c == '-' || c == '{' || c == '}')
            continue;

        const int value = hexDigitValue (c);
        // The digit count is tested before the write, so a 33rd digit never reaches past
        // bytes[15].
        if (value < 0 || digits >= 32)
            return std::nullopt;

        // The first digit of a pair sets the high half of the byte and the second fills the low
        // half: "6" gives 0x60, then "1" makes it 0x61.
        if (digits % 2 == 0)
            bytes[digits / 2] = (std::uint8_t) (value << 4);
        else
            bytes[digits / 2] = (std::uint8_t) (bytes[digits / 2] | value);

        ++digits;
    }

    if (digits != 32)
        return std::nullopt;

    // The same four closing bytes that auVst3ClassId appends; an id without them is not built from
    // Audio Unit codes.
    if (bytes[12] != 0x42 || bytes[13] != 0x41 || bytes[14] != 0x4C || bytes[15] != 0x4B)
        return std::nullopt;

    // Type as written; the subtype's two halves are stored low half first; the
    // manufacturer is stored least significant byte first.
    const std::array<std::uint8_t, 4> type{bytes[0], bytes[1], bytes[2], bytes[3]};
    // With bytes 4 to 7 as 63 64 61 62 the subtype reads 61 62 63 64, "abcd". For the
    // manufacturer, bytes 8 to 11 as 64 63 62 61 give "abcd" too.
    const std::array<std::uint8_t, 4> subtype{bytes[6], bytes[7], bytes[4], bytes[5]};
    const std::array<std::uint8_t, 4> manufacturer{bytes[11], bytes[10], bytes[9], bytes[8]};

    std::string result = "au:";

    for (const auto* code : {&type, &subtype, &manufacturer})
    {
        // Comparing addresses finds the first code, so a colon stands only between codes. Spaces
        // inside a code are kept, as 0x20 counts as printable.
        if (code != &type)
            result += ':';

        for (const auto byte : *code)
        {
            if (! isPrintableAscii (byte))
                return std::nullopt;

            result += (char)byte;
        }
    }

    return result;
}

bool isCubaseBuiltinClassId (std::string_view classId)
{
    // lower_bound gives the first id that is not less than the one asked for, which may be another
    // id or the end; both are ruled out before the answer is yes.
    const auto found = std::lower_bound (cubaseBuiltinClassIds.begin(), cubaseBuiltinClassIds.end(), classId);
    return found != cubaseBuiltinClassIds.end() && *found == classId;
}

std::optional<std::string> auVst3ClassId (std::uint32_t type, std::uint32_t subtype, std::uint32_t manufacturer)
{
    // Shifts 0, 8, 16 and 24 reach the four bytes of each code. Testing them with the same rule as
    // auIdFromVst3ClassId means that an id built here can be read back there.
    for (const auto code : {type, subtype, manufacturer})
        for (int shift = 0; shift < 32; shift += 8)
            if (! isPrintableAscii ((std::uint8_t) (code >> shift)))
                return std::nullopt;
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string id;
    id.reserve (32);
    // Writes the highest digit first and with a fixed count, so leading zeros stay and the parts
    // add up to 8 + 4 + 4 + 8 + 8 = 32 digits.
    const auto appendHex = [&id] (std::uint32_t value, int digitCount) {
        for (int i = digitCount - 1; i >= 0; --i)
            id += digits[(value >> (4 * i)) & 0x0F];
    };
    appendHex (type, 8);
    // A subtype of 0x61626364 is written as "6364" and then "6162".
    appendHex (subtype & 0xFFFF, 4);
    appendHex (subtype >> 16, 4);
    // Takes the lowest byte first: a manufacturer of 0x61626364 becomes "64636261".
    for (int shift = 0; shift < 32; shift += 8)
        appendHex ((manufacturer >> shift) & 0xFF, 2);
    id += "42414C4B";
    return id;
}

bool clapIdFromJson (const std::uint8_t* bytes, std::size_t length, std::string& clapId, std::size_t& stateOffset)
{
    // The header takes 12 bytes: the mark, the version at 4 and the text length at 8. The length
    // test comes first, so the reads below stay inside the buffer.
    if (bytes == nullptr || length < 12 || bytes[0] != 'C' || bytes[1] != 'l' || bytes[2] != 'P' || bytes[3] != 'r')
        return false;
    // Put together byte by byte, so neither the alignment of the buffer nor the byte order of the
    // machine matters. The casts come before the shifts, so a high byte is not shifted into the
    // sign of an int.
    const auto u32At = [bytes] (std::size_t at) {
        return (std::uint32_t) bytes[at] | (std::uint32_t) bytes[at + 1] << 8 | (std::uint32_t) bytes[at + 2] << 16
               | (std::uint32_t) bytes[at + 3] << 24;
    };
    if (u32At (4) != 1)
        return false;
    // Held in 64 bits so that n + 12 cannot wrap: in 32 bits a length of 0xFFFFFFFF would become
    // 11 and pass the test. With n = 20 the state starts at 32, and the buffer needs at least 33
    // bytes.
    const std::uint64_t n = u32At (8);
    // The plugin's own state after the text holds at least one byte.
    if (n == 0 || n + 12 >= length)
        return false;
    const auto parsed = parseJson (reinterpret_cast<const char*> (bytes + 12), (std::size_t) n);
    if (! parsed.value)
        return false;
    const auto id = jsonString (parsed.value->member ("clapId"));
    if (! id.has_value() || id->empty())
        return false;
    clapId = *id;
    stateOffset = (std::size_t) n + 12;
    return true;
}

} // namespace sarnik
