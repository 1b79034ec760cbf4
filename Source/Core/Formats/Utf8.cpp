/*
 * Checks UTF-8 and converts possibly damaged text into well-formed UTF-8. utf8SequenceAt judges
 * one sequence, and both the whole-text check and the repair step through the bytes with it. The
 * UTF-16 decoders share one template, which differs only in byte order.
 */
#include "Core/Formats/Utf8.h"

#include "Core/Formats/ByteCursor.h"

#include <cstdint>

namespace sarnik
{

// Returns the sequence's length in bytes, or 0 at the end of the text and for anything malformed,
// so a caller must handle 0 before advancing.
std::size_t utf8SequenceAt (const void* bytes, std::size_t length, std::size_t at) noexcept
{
    const auto* text = static_cast<const unsigned char*> (bytes);
    if (at >= length)
        return 0;
    const auto lead = text[at];
    if (lead < 0x80)
        return 1;
    const std::size_t size = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4                               ? 4
                                                                                           : 0;
    if (size == 0 || size > length - at)
        return 0;
    // Keeps the payload bits of the lead byte. For C2 A9 that is 2, and the next byte makes it
    // 0xA9.
    std::uint32_t code = lead & (0xFF >> (size + 1));
    for (std::size_t i = 1; i < size; ++i)
    {
        const auto next = text[at + i];
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // The smallest code allowed for each length refuses overlong forms: E0 80 80 yields 0, below
    // 0x800.
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return size;
}

bool isWellFormedUtf8 (const void* bytes, std::size_t length) noexcept
{
    for (std::size_t at = 0; at < length;)
    {
        const auto size = utf8SequenceAt (bytes, length, at);
        if (size == 0)
            return false;
        at += size;
    }
    return true;
}

namespace
{
bool isHighHalf (std::uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowHalf (std::uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

template <bool bigEndian> std::uint32_t unitAt (const ByteCursor& units, std::size_t at)
{
    auto unit = units.at (at);
    return bigEndian ? unit.u16be() : unit.u16le();
}

template <bool bigEndian> Utf16Text decodeUtf16 (const void* bytes, std::size_t length, Utf16End end)
{
    Utf16Text result;
    // An odd last byte is left out, so every read finds a whole unit.
    const ByteCursor units (bytes, length - length % 2);
    const auto size = units.size();
    result.text.reserve (size / 2);
    for (std::size_t at = 0; at < size; at += 2)
    {
        const auto unit = unitAt<bigEndian> (units, at);
        if (unit == 0 && end == Utf16End::zeroUnit)
            break;
        if (isHighHalf (unit) && at + 2 < size)
        {
            const auto low = unitAt<bigEndian> (units, at + 2);
            if (isLowHalf (low))
            {
                // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of 2 skips
                // the low half.
                appendUtf8 (result.text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        if (isHighHalf (unit) || isLowHalf (unit))
        {
            // Only the lone half is replaced; the unit after it is decoded on its own in the next
            // pass.
            result.wellFormed = false;
            appendUtf8 (result.text, 0xFFFD);
            continue;
        }
        appendUtf8 (result.text, unit);
    }
    return result;
}
} // namespace

std::string wellFormedUtf8 (const void* bytes, std::size_t length)
{
    const auto* text = static_cast<const char*> (bytes);
    if (length == 0 || isWellFormedUtf8 (bytes, length))
        return std::string (text, length);
    std::string out;
    for (std::size_t at = 0; at < length;)
    {
        const auto sequence = utf8SequenceAt (bytes, length, at);
        if (sequence == 0)
        {
            // Moving on by a single byte finds the next good sequence: 41 FF 42 becomes "A",
            // U+FFFD, "B". A sequence cut short gives one U+FFFD for each of its bytes.
            appendUtf8 (out, 0xFFFD);
            ++at;
            continue;
        }
        out.append (text + at, sequence);
        at += sequence;
    }
    return out;
}

Utf16Text decodeUtf16Be (const void* bytes, std::size_t length, Utf16End end)
{
    return decodeUtf16<true> (bytes, length, end);
}

Utf16Text decodeUtf16Le (const void* bytes, std::size_t length, Utf16End end)
{
    return decodeUtf16<false> (bytes, length, end);
}

} // namespace sarnik
