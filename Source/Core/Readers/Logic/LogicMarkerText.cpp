/*
 * Extracts a marker's text from a text object's payload. Byte 24 selects the form and the text
 * data starts at byte 98: kind 19 goes through the RTF reader, kind 20 is read as zero-terminated
 * printable ASCII. Both forms are all or nothing, so an unexpected byte gives no name instead of a
 * partial one.
 */
#include "Core/Readers/Logic/LogicMarkerText.h"

#include "Core/Formats/Utf8.h"

#include <cstring>

namespace sarnik
{
namespace
{
/** Windows-1252 for 0x80 to 0x9F; 0 marks the five unassigned bytes. */
constexpr std::uint16_t windows1252[32] {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

int hexValue (std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/** "\u", a signed 16-bit decimal number and one "?" starting at k (the
    backslash); the UTF-16 unit and the bytes used, or none. */
bool readUnicodeEscape (const std::uint8_t* bytes, std::size_t end, std::size_t k, std::uint16_t& unit,
                        std::size_t& used)
{
    std::size_t at = k + 2;
    bool negative = false;
    if (at < end && bytes[at] == '-')
    {
        negative = true;
        ++at;
    }
    long value = 0;
    std::size_t digits = 0;
    // The limit of six digits keeps the value small enough for a long. A longer number leaves a
    // digit where the "?" is expected and is refused below.
    while (at < end && bytes[at] >= '0' && bytes[at] <= '9' && digits < 6)
    {
        value = value * 10 + (bytes[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0 || at >= end || bytes[at] != '?')
        return false;
    if (negative)
        value = -value;
    if (value < -32768 || value > 32767)
        return false;
    // Units above 0x7FFF are written as negative numbers: -10179 + 65536 = 55357, which is 0xD83D.
    unit = std::uint16_t (value < 0 ? value + 65536 : value);
    used = at + 1 - k;
    return true;
}
} // namespace

std::optional<std::string> rtfToPlainText (const std::uint8_t* bytes, std::size_t s)
{
    // The closing brace has to be the very last byte; even a line break after it gives no text.
    if (s < 6 || std::memcmp (bytes, "{\\rtf1", 6) != 0 || bytes[s - 1] != '}')
        return std::nullopt;
    std::size_t cf = 0;
    bool found = false;
    for (std::size_t i = 0; i + 3 <= s; ++i)
        if (bytes[i] == '\\' && bytes[i + 1] == 'c' && bytes[i + 2] == 'f')
        {
            cf = i;
            found = true;
            break;
        }
    // A backslash before the match means an escaped backslash followed by the letters "cf", not a
    // colour switch. The document is then refused, without a search for a later switch.
    if (! found || (cf > 0 && bytes[cf - 1] == '\\'))
        return std::nullopt;
    std::size_t k = cf + 3;
    if (k >= s || bytes[k] < '0' || bytes[k] > '9')
        return std::nullopt;
    while (k < s && bytes[k] >= '0' && bytes[k] <= '9')
        ++k;
    if (k >= s || bytes[k] != ' ')
        return std::nullopt;
    // One space ends the control word and is skipped; further spaces belong to the text. "\cf0
    // Intro}" gives "Intro".
    ++k;

    std::string text;
    std::uint16_t pendingHigh = 0;
    // The loop stops before the last byte, which is the document's closing brace.
    while (k + 1 < s)
    {
        const auto c = bytes[k];
        if (c == '\\')
        {
            // A backslash directly before the final brace would otherwise pass as an escaped brace
            // and leave the document unclosed.
            if (k + 2 >= s)
                return std::nullopt;
            const auto next = bytes[k + 1];
            std::uint16_t unit = 0;
            std::size_t used = 0;
            if (next == 'u' && readUnicodeEscape (bytes, s - 1, k, unit, used))
            {
                // The writer gives characters above U+FFFF as a surrogate pair of two escapes.
                if (unit >= 0xD800 && unit <= 0xDBFF)
                {
                    if (pendingHigh != 0)
                        return std::nullopt;
                    pendingHigh = unit;
                }
                else if (unit >= 0xDC00 && unit <= 0xDFFF)
                {
                    if (pendingHigh == 0)
                        return std::nullopt;
                    // Joins the two halves: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200
                    // = 0x1F600.
                    appendUtf8 (text, 0x10000u + ((std::uint32_t (pendingHigh) - 0xD800u) << 10)
                                          + (std::uint32_t (unit) - 0xDC00u));
                    pendingHigh = 0;
                }
                else if (pendingHigh != 0 || unit < 0x20 || unit == 0x7F || unit == 0xFFFE || unit == 0xFFFF)
                {
                    return std::nullopt;
                }
                else
                {
                    appendUtf8 (text, unit);
                }
                k += used;
                continue;
            }
            if (pendingHigh != 0)
                return std::nullopt;
            if (next == '\\' || next == '{' || next == '}')
            {
                text += char (next);
                k += 2;
                continue;
            }
            // The bound keeps both hex digits in front of the closing brace.
            if (next == '\'' && k + 4 < s)
            {
                const int high = hexValue (bytes[k + 2]);
                const int low = hexValue (bytes[k + 3]);
                if (high < 0 || low < 0)
                    return std::nullopt;
                const int value = high * 16 + low;
                if (value < 0x20 || value == 0x7F)
                    return std::nullopt;
                // Outside 0x80 to 0x9F the byte equals its Unicode code point, so "\'e4" is 14 *
                // 16 + 4 = 228, U+00E4. Inside that range the table decides: "\'80" becomes
                // U+20AC.
                std::uint32_t codePoint = (std::uint32_t) value;
                if (value >= 0x80 && value <= 0x9F)
                {
                    codePoint = windows1252[value - 0x80];
                    if (codePoint == 0)
                        return std::nullopt;
                }
                appendUtf8 (text, codePoint);
                k += 4;
                continue;
            }
            return std::nullopt;
        }
        // Bare braces are refused because they would open or close a group, and control bytes
        // because line breaks are not part of the accepted shape.
        if (pendingHigh != 0 || c < 0x20 || c > 0x7E || c == '{' || c == '}')
            return std::nullopt;
        text += char (c);
        ++k;
    }
    if (pendingHigh != 0)
        return std::nullopt;
    return text;
}

std::optional<std::string> logicTextObjectText (const LogicBytes& payload)
{
    // At least one text byte is required, which also covers the read of byte 24.
    if (payload.size() <= 98)
        return std::nullopt;
    const auto kind = payload[24];
    if (kind == 19)
        return rtfToPlainText (payload.data() + 98, payload.size() - 98);
    if (kind != 20)
        return std::nullopt;
    std::string text;
    for (std::size_t i = 98; i < payload.size(); ++i)
    {
        const auto c = payload[i];
        if (c == 0)
            return text;
        if (c < 0x20 || c > 0x7E)
            return std::nullopt;
        text += char (c);
    }
    // The text has to end in a zero byte inside the payload. A zero right at byte 98 gives an
    // empty name, which differs from none.
    return std::nullopt;
}

} // namespace sarnik
