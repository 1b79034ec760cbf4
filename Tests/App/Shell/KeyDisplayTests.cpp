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
        // Keys are stored with sharps: German and Polish name them as their signature does.
        {"C# major", "Des-Dur", "Des-dur", "C# メジャー"},
        {"D# major", "Es-Dur", "Es-dur", "D# メジャー"},
        {"F# major", "Fis-Dur", "Fis-dur", "F# メジャー"},
        {"G# major", "As-Dur", "As-dur", "G# メジャー"},
        {"A# major", "B-Dur", "B-dur", "A# メジャー"},
        {"C# minor", "cis-Moll", "cis-moll", "C# マイナー"},
        {"D# minor", "dis-Moll", "dis-moll", "D# マイナー"},
        {"F# minor", "fis-Moll", "fis-moll", "F# マイナー"},
        {"G# minor", "gis-Moll", "gis-moll", "G# マイナー"},
        {"A# minor", "b-Moll", "b-moll", "A# マイナー"},
        {"E# major", "Eis-Dur", "Eis-dur", "E# メジャー"},
        {"C\xe2\x99\xaf minor", "cis-Moll", "cis-moll", "C\xe2\x99\xaf マイナー"},
        // A flat, as a file name gives it, keeps its name.
        {"Eb major", "Es-Dur", "Es-dur", "Eb メジャー"},
        {"Gb major", "Ges-Dur", "Ges-dur", "Gb メジャー"},
        {"Db minor", "des-Moll", "des-moll", "Db マイナー"},
        {"Ab minor", "as-Moll", "as-moll", "Ab マイナー"},
        // B is H in German and Polish, and B flat is B.
        {"B major", "H-Dur", "H-dur", "B メジャー"},
        {"B minor *", "h-Moll *", "h-moll *", "B マイナー *"},
        {"Bb major", "B-Dur", "B-dur", "Bb メジャー"},
        {"B\xe2\x99\xad minor", "b-Moll", "b-moll", "B\xe2\x99\xad マイナー"},
        {"Cb major", "Ces-Dur", "Ces-dur", "Cb メジャー"},
        {"G major *", "G-Dur *", "G-dur *", "G メジャー *"},
        {"A# major *", "B-Dur *", "B-dur *", "A# メジャー *"},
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

TEST_F (KeyDisplay, ASearchTextNamesTheKeyByTheLettersOfItsForm)
{
    const auto u8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    // The key each text names, as stored; "" for none.
    const struct
    {
        const char* language;
        const char* text;
        const char* key;
    } cases[] = {
        {"en", "B major", "B major"},   {"en", "b MINOR", "B minor"},  {"en", "Bb major", "A# major"},
        {"en", "  F# minor ", "F# minor"}, {"en", "H-Dur", ""},     {"en", "B-Dur", ""},
        {"en", "B majority", ""},       {"en", "Bmajor", ""},          {"en", "dub", ""},
        {"en", "C## major", ""},
        // German: H is B, B is B flat; sharps and flats also by their German names.
        {"de", "H-Dur", "B major"},     {"de", "h-Moll", "B minor"},   {"de", "h-moll", "B minor"},
        {"de", "B-Dur", "A# major"},    {"de", "b-Moll", "A# minor"},  {"de", "Fis-Dur", "F# major"},
        {"de", "f#-Moll", "F# minor"},  {"de", "Es-Dur", "D# major"},  {"de", "as-moll", "G# minor"},
        {"de", "Des-Dur", "C# major"},  {"de", "Eb-Dur", "D# major"},  {"de", "Bb-Dur", ""},
        {"de", "Bis-Dur", ""},          {"de", "Hes-Dur", "A# major"}, {"de", "X-Dur", ""},
        {"de", "-Dur", ""},
        // The English form keeps its English letters in any language.
        {"de", "B major", "B major"},   {"de", "Bb minor", "A# minor"},
        {"pl", "H-dur", "B major"},     {"pl", "h-moll", "B minor"},   {"pl", "B-dur", "A# major"},
        {"pl", "fis-moll", "F# minor"},
        {"fr", "B majeur", "B major"},  {"fr", "H-Dur", ""},
        {"ja", "B \xe3\x83\xa1\xe3\x82\xb8\xe3\x83\xa3\xe3\x83\xbc", "B major"},
    };
    for (const auto& c : cases)
    {
        applyUiLanguage (c.language, "en");
        const auto key = keyOfSearchText (u8 (c.text));
        EXPECT_EQ (key ? juce::String (keyName (*key)) : juce::String(), c.key) << c.language << ": " << c.text;
    }

    // Whatever a key shows as, searching that text finds the key again.
    for (const char* language : {"en", "de", "pl", "fr", "ja", "es", "it", "nl"})
    {
        applyUiLanguage (language, "en");
        for (int index = 0; index < 24; ++index)
        {
            const Key key{index % 12, index >= 12};
            const auto found = keyOfSearchText (keyDisplayText (juce::String (keyName (key))));
            ASSERT_TRUE (found.has_value()) << language << ": " << keyName (key);
            EXPECT_EQ (keyName (*found), keyName (key)) << language;
        }
    }
}

TEST_F (KeyDisplay, AKeyIsLookedUpInEverySpellingItMayBeStoredIn)
{
    const auto spellings = [] (Key key)
    {
        juce::StringArray texts;
        for (const auto& text : storedKeySpellings (key))
            texts.add (text);
        return texts;
    };
    const auto u8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    EXPECT_EQ (spellings ({10, true}),
               (juce::StringArray{"A# minor", u8 ("A\xe2\x99\xaf minor"), "Bb minor", u8 ("B\xe2\x99\xad minor")}));
    EXPECT_EQ (spellings ({11, false}), (juce::StringArray{"Cb major", u8 ("C\xe2\x99\xad major"), "B major"}));
    for (int index = 0; index < 24; ++index)
    {
        const Key key{index % 12, index >= 12};
        EXPECT_TRUE (spellings (key).contains (juce::String (keyName (key)))) << keyName (key);
    }
}
} // namespace sarnik
