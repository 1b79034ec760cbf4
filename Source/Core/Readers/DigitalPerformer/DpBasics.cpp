/*
 * Implements the low-level reads and tests that the Digital Performer searches are built from. The
 * tests take an offset and an end and check them before touching a byte, so a search may try them
 * at any offset. The big-endian reads do no such check here and rely on the caller's. A packed
 * number moves the position it is given, so calls in a row walk through consecutive numbers.
 */
#include "Core/Readers/DigitalPerformer/DpBasics.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/Utf8.h"

#include <cmath>
#include <cstring>

namespace sarnik
{
namespace
{
/** Mac OS Roman 0x80 to 0xFF. */
constexpr std::uint16_t macRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

/** The count of following bytes and the base of a lead byte 1 to 232. */
struct PackedRange
{
    int bytes;
    int base;
};

// Each base puts the first lead of its range at a scale of 2^-32: 1 - 33, 58 - 90 and 107 - 139
// all give -32. Callers must have ruled out 0 and anything above 232, since the last return takes
// whatever is left.
PackedRange packedRange (int lead)
{
    if (lead <= 57)
        return { 1, 33 };
    if (lead <= 106)
        return { 2, 90 };
    if (lead <= 147)
        return { 3, 139 };
    if (lead <= 180)
        return { 4, 180 };
    if (lead <= 205)
        return { 5, 213 };
    if (lead <= 222)
        return { 6, 238 };
    if (lead <= 231)
        return { 7, 255 };
    return { 8, 264 };
}

ByteCursor cursorAt (const DpBytes& bytes, std::size_t at)
{
    ByteCursor cursor (bytes.data, bytes.size);
    cursor.seek (at);
    return cursor;
}
} // namespace

bool isDigitalPerformerFile (const void* bytes, std::size_t length)
{
    if (bytes == nullptr || length < 10)
        return false;
    const auto* data = static_cast<const std::uint8_t*> (bytes);
    return data[0] == 8 && std::memcmp (data + 2, "MolbTarn", 8) == 0;
}

bool readDpPackedNumber (const std::uint8_t* bytes, std::size_t limit, std::size_t& position, double& value)
{
    if (bytes == nullptr || position >= limit)
        return false;
    const int lead = bytes[position];
    if (lead == 0)
    {
        value = 0.0;
        ++position;
        return true;
    }
    if (lead >= 233)
        return false;

    const auto range = packedRange (lead);
    // Position is below limit here, so the subtraction cannot wrap; with limit 10 and position 9
    // no bytes remain and every lead but 0 fails.
    if ((std::size_t) range.bytes > limit - position - 1)
        return false;
    ByteCursor cursor (bytes + position + 1, (std::size_t) range.bytes);
    const auto count = cursor.uintLe ((std::uint64_t) range.bytes);
    // Lead 34 with the byte 3 gives 3 * 2^(34 - 33) = 6, and lead 32 with the same byte gives 1.5.
    // The exponent is often negative, which is how fractions are stored.
    value = std::ldexp ((double) count, lead - range.base);
    position += 1 + (std::size_t) range.bytes;
    return true;
}

std::string macRomanToUtf8 (const std::uint8_t* bytes, std::size_t count)
{
    std::string text;
    text.reserve (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto byte = bytes[i];
        // The high bytes index the table from 0, so 0x8E takes entry 14, U+00E9. They become two
        // or three bytes of UTF-8, so the text can outgrow the reserved count.
        if (byte < 0x80)
            text += (char) byte;
        else
            appendUtf8 (text, macRomanHigh[byte - 0x80]);
    }
    return text;
}

bool dpMatches (const DpBytes& bytes, std::size_t at, std::size_t end, std::string_view pattern)
{
    // Testing at against end first keeps end - at from wrapping. The pattern's own size is used,
    // so zero bytes inside it are compared too.
    if (end > bytes.size || at > end || pattern.size() > end - at)
        return false;
    return pattern.empty() || std::memcmp (bytes.data + at, pattern.data(), pattern.size()) == 0;
}

// Bytes of 0x7F and above pass, which lets Mac OS Roman or UTF-8 text through; an empty range
// inside the bytes is true.
bool dpPrintable (const DpBytes& bytes, std::size_t from, std::size_t to)
{
    if (to > bytes.size || from > to)
        return false;
    for (auto i = from; i < to; ++i)
        if (bytes.data[i] < 0x20)
            return false;
    return true;
}

std::uint16_t dpU16 (const DpBytes& bytes, std::size_t at)
{
    return cursorAt (bytes, at).u16be();
}

std::uint32_t dpU32 (const DpBytes& bytes, std::size_t at)
{
    return cursorAt (bytes, at).u32be();
}

std::uint64_t dpU64 (const DpBytes& bytes, std::size_t at)
{
    return cursorAt (bytes, at).u64be();
}

} // namespace sarnik
