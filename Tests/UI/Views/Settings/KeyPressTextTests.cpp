// The texts on the key caps speak the interface language: modifier and key
// words translated, letters and "Esc" as they are.

#include "UI/Views/Settings/KeyPressText.h"

#include "App/Shell/GermanInterface.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (KeyPressText, KeyCapsNameTheKeysInTheInterfaceLanguage)
{
    const struct
    {
        const char* key;
        const char* english;
        const char* german;
    } cases[] = {
        {"cursor down", "cursor down", "Pfeil nach unten"},
        {"return", "return", "Eingabe"},
        {"ctrl + shift + P", "ctrl + shift + P", "Strg + Umschalt + P"},
        {"alt + spacebar", "alt + Space", "Alt + Leertaste"},
        {"shift + escape", "shift + Esc", "Umschalt + Esc"},
        {"ctrl + ,", "ctrl + ,", "Strg + ,"},
        {"F5", "F5", "F5"},
    };
    for (const auto& c : cases)
    {
        const auto key = parseKeyDescription (c.key);
        ASSERT_TRUE (key.has_value()) << c.key;
        EXPECT_EQ (keyCapText (*key), c.english) << c.key;
        test::GermanInterface german;
        EXPECT_EQ (keyCapText (*key), juce::String::fromUTF8 (c.german)) << c.key;
    }
}
} // namespace sarnik
