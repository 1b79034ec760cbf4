// Windows-1252 bytes into UTF-8: the ASCII range as it is, the table of
// 0x80 to 0x9F with its free positions, Latin-1 above, and the length alone
// ending the text.

#include "Core/Formats/Windows1252.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
TEST (Windows1252, eachByteBecomesOneCharacter)
{
    const struct
    {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"Kick", "Kick"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"\xFC\xDF\xA0\xFF", "\xC3\xBC\xC3\x9F\xC2\xA0\xC3\xBF"},
        {"\x80", "\xE2\x82\xAC"},
        {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},
        {"\x81\x8D\x8F\x90\x9D", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string ("a\0b", 3), std::string ("a\0b", 3)},
        {"", ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ (cp1252ToUtf8 (test.bytes.data(), test.bytes.size()), test.utf8);
    EXPECT_EQ (cp1252ToUtf8 ("abc", 2), "ab");
    EXPECT_EQ (cp1252ToUtf8 (nullptr, 4), "");
}
} // namespace
} // namespace sarnik
