// Stored key and note names as the interface shows them: the mode in the
// interface language, the tonic in the language's letters, any suffix as stored,
// anything else untouched.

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
        const char* polish;
        const char* japanese;
    } cases[] = {
        {"C major", "C-Dur", "C-dur", "C メジャー"},
        {"A minor", "a-Moll", "a-moll", "A マイナー"},
        {"F# minor", "f#-Moll", "f#-moll", "F# マイナー"},
        {"Eb major", "Eb-Dur", "Eb-dur", "Eb メジャー"},
        // B is H in German and Polish, and B flat is B.
        {"B major", "H-Dur", "H-dur", "B メジャー"},
        {"B minor *", "h-Moll *", "h-moll *", "B マイナー *"},
        {"Bb major", "B-Dur", "B-dur", "Bb メジャー"},
        {"B\xe2\x99\xad minor", "b-Moll", "b-moll", "B\xe2\x99\xad マイナー"},
        {"G major *", "G-Dur *", "G-dur *", "G メジャー *"},
        // Not a key name: shown as stored in every language.
        {"", "", "", ""},
        {"unknown", "unknown", "unknown", "unknown"},
        {"C majority", "C majority", "C majority", "C majority"},
        {"c minor", "c minor", "c minor", "c minor"},
        {"H major", "H major", "H major", "H major"},
        {"C## major", "C## major", "C## major", "C## major"},
        {"Cm", "Cm", "Cm", "Cm"},
        {"C major*", "C major*", "C major*", "C major*"},
        {" C major", " C major", " C major", " C major"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (keyDisplayText (u8 (c.stored)), u8 (c.stored)) << "English: " << c.stored;

    applyUiLanguage ("de", "en");
    for (const auto& c : cases)
        EXPECT_EQ (keyDisplayText (u8 (c.stored)), u8 (c.german)) << "German: " << c.stored;

    applyUiLanguage ("pl", "en");
    for (const auto& c : cases)
        EXPECT_EQ (keyDisplayText (u8 (c.stored)), u8 (c.polish)) << "Polish: " << c.stored;

    applyUiLanguage ("ja", "en");
    for (const auto& c : cases)
        EXPECT_EQ (keyDisplayText (u8 (c.stored)), u8 (c.japanese)) << "Japanese: " << c.stored;
}
TEST_F (KeyDisplay, NotesAreNamedByTheLettersOfTheLanguage)
{
    const struct
    {
        const char* language;
        const char* b;
        const char* bFlat;
        const char* bSharp;
        const char* fSharp;
    } cases[] = {
        {"en", "B", "Bb", "B#", "F#"}, {"de", "H", "B", "H#", "F#"},  {"pl", "H", "B", "H#", "F#"},
        {"fr", "B", "Bb", "B#", "F#"}, {"ja", "B", "Bb", "B#", "F#"},
    };
    for (const auto& c : cases)
    {
        applyUiLanguage (c.language, "en");
        EXPECT_EQ (noteDisplayText ("B"), c.b) << c.language;
        EXPECT_EQ (noteDisplayText ("Bb"), c.bFlat) << c.language;
        EXPECT_EQ (noteDisplayText ("B#"), c.bSharp) << c.language;
        EXPECT_EQ (noteDisplayText ("F#"), c.fSharp) << c.language;
        // Not a note name: as it is.
        EXPECT_EQ (noteDisplayText ("Bass"), "Bass") << c.language;
        EXPECT_EQ (noteDisplayText ("b"), "b") << c.language;
    }
}
} // namespace sarnik
