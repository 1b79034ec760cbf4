// Capitals of shown labels in every language the interface speaks, beyond ASCII.

#include "Core/Platform/TextCase.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (TextCase, WritesTheWholeUnicodeUpperCase)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Vollst\xc3\xa4ndig", "VOLLST\xc3\x84NDIG"},
        {"Empfohlen f\xc3\xbcr Fehlerberichte", "EMPFOHLEN F\xc3\x9c" "R FEHLERBERICHTE"},
        {"Cz\xc4\x99\xc5\x9b" "ciowo", "CZ\xc4\x98\xc5\x9a" "CIOWO"},
        {"Nieuwzgl\xc4\x99" "dnione", "NIEUWZGL\xc4\x98" "DNIONE"},
        {"\xc3\xa9l\xc3\xa9ments \xc3\xa0 \xc3\xa7\xc3\xb4t\xc3\xa9", "\xc3\x89L\xc3\x89MENTS \xc3\x80 \xc3\x87\xc3\x94T\xc3\x89"},
        // Several letters for one: the sharp s and a ligature.
        {"Stra\xc3\x9f" "e \xef\xac\x81le", "STRASSE FILE"},
        // Greek and Cyrillic, and a letter beyond the first plane, where the table ends.
        {"\xce\xb1\xce\xb2\xce\xb3 \xd0\xb6\xd1\x91 \xf0\x90\x90\xa8", "\xce\x91\xce\x92\xce\x93 \xd0\x96\xd0\x81 \xf0\x90\x90\x80"},
        // Letters without case stay; full-width Latin letters take theirs.
        {"\xe6\x9c\xaa\xe5\xaf\xbe\xe5\xbf\x9c \xef\xbd\x81" "1-2", "\xe6\x9c\xaa\xe5\xaf\xbe\xe5\xbf\x9c \xef\xbc\xa1" "1-2"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (upperCaseText (juce::String::fromUTF8 (c.text)), juce::String::fromUTF8 (c.expected)) << c.text;
}
} // namespace sarnik
