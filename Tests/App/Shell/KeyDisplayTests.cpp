// Stored key names as the interface shows them: the mode in the interface
// language, the tonic and any suffix as stored, anything else untouched.

#include "App/Shell/KeyDisplay.h"

#include "App/Shell/UiLanguage.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
struct KeyDisplay : ::testing::Test
{
    // The translation is process-wide: every test leaves English behind.
    void TearDown() override { applyUiLanguage ("en", "en"); }
};
} // namespace

TEST_F (KeyDisplay, EachStoredTextShowsInTheLanguageInUse)
{
    const auto u8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    const struct
    {
        const char* stored;
        const char* german;
        const char* japanese;
    } cases[] = {
        {"C major", "C-Dur", "C メジャー"},
        {"A minor", "A-Moll", "A マイナー"},
        {"F# minor", "F#-Moll", "F# マイナー"},
        {"Eb major", "Eb-Dur", "Eb メジャー"},
        {"B\xe2\x99\xad minor", "B\xe2\x99\xad-Moll", "B\xe2\x99\xad マイナー"},
        {"G major *", "G-Dur *", "G メジャー *"},
        // Not a key name: shown as stored in every language.
        {"", "", ""},
        {"unknown", "unknown", "unknown"},
        {"C majority", "C majority", "C majority"},
        {"c minor", "c minor", "c minor"},
        {"H major", "H major", "H major"},
        {"C## major", "C## major", "C## major"},
        {"Cm", "Cm", "Cm"},
        {"C major*", "C major*", "C major*"},
        {" C major", " C major", " C major"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (keyDisplayText (u8 (c.stored)), u8 (c.stored)) << "English: " << c.stored;

    applyUiLanguage ("de", "en");
    for (const auto& c : cases)
        EXPECT_EQ (keyDisplayText (u8 (c.stored)), u8 (c.german)) << "German: " << c.stored;

    applyUiLanguage ("ja", "en");
    for (const auto& c : cases)
        EXPECT_EQ (keyDisplayText (u8 (c.stored)), u8 (c.japanese)) << "Japanese: " << c.stored;
}
} // namespace sarnik
