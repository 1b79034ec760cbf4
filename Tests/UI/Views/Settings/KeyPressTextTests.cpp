// The texts on the key caps name the keys as the platform does ("Ctrl", "Down") and
// speak the interface language: modifier and key words translated, letters and "Esc"
// as they are.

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
        {"cursor down", "Down", "Pfeil nach unten"},
        {"return", "Return", "Eingabe"},
        {"ctrl + shift + P", "Ctrl + Shift + P", "Strg + Umschalt + P"},
        {"alt + spacebar", "Alt + Space", "Alt + Leertaste"},
        {"shift + escape", "Shift + Esc", "Umschalt + Esc"},
        {"ctrl + ,", "Ctrl + ,", "Strg + ,"},
        {"F5", "F5", "F5"},
        {"ctrl + shift + cursor left", "Ctrl + Shift + Left", "Strg + Umschalt + Pfeil nach links"},
        {"ctrl + backspace", "Ctrl + Backspace", "Strg + R\xc3\xbc" "cktaste"},
        {"page down", "Page Down", "Bild ab"},
        {"delete", "Delete", "Entf"},
        {"play", "Play", "Wiedergabe"},
        {"shift + tab", "Shift + Tab", "Umschalt + Tab"},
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
