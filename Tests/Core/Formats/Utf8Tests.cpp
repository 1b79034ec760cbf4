// Well-formed UTF-8: each sequence length, and the forms that must not pass
// (overlong, surrogates, beyond U+10FFFF, cut short, stray continuations),
// code points written in their shortest form, and UTF-16 text in both byte
// orders decoded to well-formed UTF-8.

#include "Core/Formats/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace sarnik
{
namespace
{
// An embedded zero must not end the check, so the case with one gives its length of 3, as a
// literal alone would stop at the "a".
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
    // The bytes are printed escaped, because a malformed string written raw would garble the
    // failure message.
    for (const auto& c : cases)
        EXPECT_EQ (isWellFormedUtf8 (c.bytes), c.wellFormed) << testing::PrintToString (c.bytes);
}

// Asks for the length of the sequence starting at a byte offset, where 0 means that no well-formed
// one starts there.
TEST (Utf8, sequenceLengthsAtEachPosition)
{
    // The characters take 1, 2, 3 and 4 bytes and so start at 0, 1, 3 and 6; the lone 0xFF stands
    // at 10 and the size is 11.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9\xFF";
    // Offset 2 is the continuation byte of the two-byte character, 10 the byte that can start
    // nothing, and 11 the end of the text, which must give 0 and not a read past it.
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
        // Starting from "x" shows that the bytes are appended and what was there stays.
        std::string out = "x";
        appendUtf8 (out, codePoint);
        EXPECT_EQ (out, "x" + bytes) << codePoint;
        EXPECT_TRUE (isWellFormedUtf8 (out)) << codePoint;
    }
}

// Surrogates that do not pair become U+FFFD and clear wellFormed, while a byte too few for a unit
// is dropped without clearing it. A good pair is joined: D83D DE00 gives 0x10000 + (0x3D << 10) +
// 0x200 = 0x1F600, written F0 9F 98 80.
TEST (Utf8, utf16TextsInBothByteOrdersAndTheirBadSurrogates)
{
    using Bytes = std::vector<std::uint8_t>;
    const struct
    {
        const char* name;
        /** Big-endian; the little-endian run swaps each whole unit. */
        Bytes bytes;
        // With length, the byte count alone ends the text and zero units are kept; with zeroUnit
        // the first zero unit ends it, so a bad surrogate behind it does not count.
        Utf16End end;
        std::string text;
        bool wellFormed;
    } cases[] = {
        {"empty", {}, Utf16End::length, "", true},
        {"one byte is no unit", {0x41}, Utf16End::length, "", true},
        {"odd last byte left out", {0x00, 0x41, 0x00}, Utf16End::length, "A", true},
        {"two- and three-byte forms", {0x00, 0xE9, 0x20, 0xAC}, Utf16End::length, "\xC3\xA9\xE2\x82\xAC", true},
        {"pair", {0xD8, 0x3D, 0xDE, 0x00}, Utf16End::length, "\xF0\x9F\x98\x80", true},
        {"highest pair", {0xDB, 0xFF, 0xDF, 0xFF}, Utf16End::length, "\xF4\x8F\xBF\xBF", true},
        {"high half alone", {0xD8, 0x3D, 0x00, 0x41}, Utf16End::length, "\xEF\xBF\xBD" "A", false},
        {"high half last", {0x00, 0x41, 0xD8, 0x3D}, Utf16End::length, "A\xEF\xBF\xBD", false},
        {"high half before an odd byte", {0xD8, 0x3D, 0x00}, Utf16End::length, "\xEF\xBF\xBD", false},
        {"low half alone", {0xDC, 0x00}, Utf16End::length, "\xEF\xBF\xBD", false},
        {"pair the wrong way round", {0xDE, 0x00, 0xD8, 0x3D}, Utf16End::length, "\xEF\xBF\xBD\xEF\xBF\xBD", false},
        {"two high halves, then a low one", {0xD8, 0x3D, 0xD8, 0x3D, 0xDE, 0x00}, Utf16End::length,
         "\xEF\xBF\xBD\xF0\x9F\x98\x80", false},
        {"zero unit kept in a counted text", {0x00, 0x41, 0x00, 0x00, 0x00, 0x42}, Utf16End::length,
         std::string ("A\0B", 3), true},
        {"zero unit ends the text", {0x00, 0x41, 0x00, 0x00, 0x00, 0x42}, Utf16End::zeroUnit, "A", true},
        {"high half before the zero unit", {0xD8, 0x3D, 0x00, 0x00, 0x00, 0x41}, Utf16End::zeroUnit,
         "\xEF\xBF\xBD", false},
        {"nothing after the zero unit is read", {0x00, 0x41, 0x00, 0x00, 0xDC, 0x00}, Utf16End::zeroUnit, "A", true},
        {"pair, two-byte form, low half alone", {0xD8, 0x3D, 0xDE, 0x00, 0x00, 0xE9, 0xDC, 0x00}, Utf16End::zeroUnit,
         "\xF0\x9F\x98\x80\xC3\xA9\xEF\xBF\xBD", false},
    };
    for (const auto& c : cases)
    {
        auto little = c.bytes;
        // The bound i + 1 < size leaves an odd last byte where it is, so 00 41 00 becomes 41 00
        // 00, and it also holds for the empty case, where size() - 1 would wrap round.
        for (std::size_t i = 0; i + 1 < little.size(); i += 2)
            std::swap (little[i], little[i + 1]);
        // Both byte orders must give the same text and the same verdict, so one expectation serves
        // for the two runs.
        for (const auto& decoded : {decodeUtf16Be (c.bytes.data(), c.bytes.size(), c.end),
                                    decodeUtf16Le (little.data(), little.size(), c.end)})
        {
            EXPECT_EQ (decoded.text, c.text) << c.name;
            EXPECT_EQ (decoded.wellFormed, c.wellFormed) << c.name;
            // Holds for the bad inputs too: the mark put in for a lone surrogate is itself
            // well-formed UTF-8.
            EXPECT_TRUE (isWellFormedUtf8 (decoded.text)) << c.name;
        }
    }
    // A null pointer gives an empty text even when the count says there are bytes.
    EXPECT_EQ (decodeUtf16Be (nullptr, 4).text, "");
    EXPECT_EQ (decodeUtf16Le (nullptr, 4).text, "");
}

} // namespace
} // namespace sarnik

// Broken input is marked byte by byte and not once per sequence: a cut E2 82 gives two marks, the
// surrogate ED A0 80 three.
TEST (Utf8, wellFormedTextKeepsGoodSequencesAndMarksEveryStrayByte)
{
    struct Case
    {
        std::string bytes;
        std::string expected;
    };
    const std::string mark = "\xEF\xBF\xBD";
    // The "a" after \xFE is a literal of its own, since a hex escape would otherwise take it as a
    // further digit.
    const Case cases[] {
        {"", ""},
        {"Kick.wav", "Kick.wav"},
        {"K\xC3\xA4se", "K\xC3\xA4se"},
        {"name\xC3", "name" + mark},
        {"\xFF\xFE" "a", mark + mark + "a"},
        {"\xE2\x82\xAC\xE2\x82", "\xE2\x82\xAC" + mark + mark},
        {"\xED\xA0\x80", mark + mark + mark},
    };
    for (const auto& c : cases)
    {
        const auto out = sarnik::wellFormedUtf8 (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (out, c.expected) << c.bytes;
        EXPECT_TRUE (sarnik::isWellFormedUtf8 (out));
    }
}
