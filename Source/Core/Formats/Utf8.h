#pragma once

// UTF-8 both ways. Whether bytes are well-formed UTF-8: shortest forms only,
// no surrogates, nothing above U+10FFFF; paths and names from outside are
// checked with it before the program's texts read them as UTF-8. Code points
// written as UTF-8, for the readers that decode escapes and for the
// tokenizer; the caller keeps code points at or below U+10FFFF. And the one
// decoder of UTF-16 text, in either byte order, for every binary reader.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sarnik
{

/** The length (1 to 4) of the well-formed sequence that starts at `at`, or 0. */
std::size_t utf8SequenceAt (const void* bytes, std::size_t length, std::size_t at) noexcept;

/** Every byte is part of a well-formed sequence. */
bool isWellFormedUtf8 (const void* bytes, std::size_t length) noexcept;

inline bool isWellFormedUtf8 (const std::string& bytes) noexcept
{
    return isWellFormedUtf8 (bytes.data(), bytes.size());
}

/** The bytes with every byte that starts no well-formed sequence as U+FFFD: a text
    the program's string type may read as UTF-8. */
std::string wellFormedUtf8 (const void* bytes, std::size_t length);

/** Where a text of `length` bytes is cut to at most `limit`: before the
    continuation bytes that reach the limit, so that no sequence is split. */
inline std::size_t utf8CutPoint (const void* bytes, std::size_t length, std::size_t limit) noexcept
{
    if (length <= limit)
        return length;
    const auto* text = static_cast<const unsigned char*> (bytes);
    std::size_t at = limit;
    // A sequence is at most four bytes long: three continuation bytes at the most.
    for (int back = 0; back < 3 && at > 0 && (text[at] & 0xC0) == 0x80; ++back)
        --at;
    return at;
}

/** Appends the code point as one to four UTF-8 bytes. */
inline void appendUtf8 (std::string& out, std::uint32_t c)
{
    if (c < 0x80)
    {
        out += (char) c;
    }
    else if (c < 0x800)
    {
        out += (char) (0xC0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xE0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3F));
        out += (char) (0x80 | (c & 0x3F));
    }
    else
    {
        out += (char) (0xF0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3F));
        out += (char) (0x80 | ((c >> 6) & 0x3F));
        out += (char) (0x80 | (c & 0x3F));
    }
}

/** Where a UTF-16 text ends: after its last whole unit, or before its first zero unit. */
enum class Utf16End
{
    length,
    zeroUnit
};

/** A UTF-16 text decoded to UTF-8. */
struct Utf16Text
{
    /** Well-formed UTF-8: a surrogate half that is not in a pair is U+FFFD here. */
    std::string text;
    /** Every surrogate half stood in a pair, a high half directly followed by a
        low one. A half before a zero unit or the end, or a low half first, is
        not; readers that refuse such a text test this. */
    bool wellFormed = true;
};

/** The UTF-16 units of `length` bytes, big-endian, as UTF-8; an odd last byte
    is no unit and is left out. Null bytes are an empty text. */
Utf16Text decodeUtf16Be (const void* bytes, std::size_t length, Utf16End end = Utf16End::length);

/** As decodeUtf16Be, the units little-endian. */
Utf16Text decodeUtf16Le (const void* bytes, std::size_t length, Utf16End end = Utf16End::length);

} // namespace sarnik
