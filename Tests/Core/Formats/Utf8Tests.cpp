// Well-formed UTF-8: each sequence length, and the forms that must not pass
// (overlong, surrogates, beyond U+10FFFF, cut short, stray continuations), and
// code points written in their shortest form.

#include "Core/Formats/Utf8.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
TEST (Utf8, wellFormedTextsAndTheFormsThatAreNot)
{
    const struct
    {
        std::string bytes;
        bool wellFormed;
    } cases[] = {
        {"", true},
        {"Kick 01", true},
        {"Caf\xC3\xA9", true},
        {"\xE2\x82\xAC", true},                 // U+20AC
        {"\xF0\x9F\x8E\xB9 Keys", true},        // U+1F3B9
        {"\xF4\x8F\xBF\xBF", true},             // U+10FFFF
        {std::string ("a\0b", 3), true},
        {"Caf\xE9", false},                     // Latin-1
        {"\xC0\xAF", false},                    // overlong "/"
        {"\xE0\x80\xAF", false},                // overlong "/"
        {"\xED\xA0\x80", false},                // a surrogate
        {"\xF4\x90\x80\x80", false},            // above U+10FFFF
        {"\xE2\x82", false},                    // cut short
        {"\x80", false},                        // a continuation alone
        {"\xF8\x88\x80\x80\x80", false},        // five bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ (isWellFormedUtf8 (c.bytes), c.wellFormed) << testing::PrintToString (c.bytes);
}

TEST (Utf8, sequenceLengthsAtEachPosition)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9\xFF";
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 3}, {6, 4}, {10, 0}, {11, 0}};
    for (const auto& [at, length] : cases)
        EXPECT_EQ (utf8SequenceAt (text.data(), text.size(), at), length) << at;
}
TEST (Utf8, codePointsAreWrittenInTheirShortestForm)
{
    // The last code point of each length and the first of the next.
    const std::pair<std::uint32_t, std::string> cases[] = {
        {0x00, std::string (1, '\0')}, {0x41, "A"},
        {0x7F, "\x7F"},                {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},          {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},    {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [codePoint, bytes] : cases)
    {
        std::string out = "x";
        appendUtf8 (out, codePoint);
        EXPECT_EQ (out, "x" + bytes) << codePoint;
        EXPECT_TRUE (isWellFormedUtf8 (out)) << codePoint;
    }
}

} // namespace
} // namespace sarnik
