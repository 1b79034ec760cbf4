// The interface language: how the setting and the system's language resolve to a
// code, and what installing a built-in translation does to the texts.

#include "App/Shell/UiLanguage.h"
#include "Core/Export/Runs/ExportRecords.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (UiLanguage, SettingAndSystemLanguageResolveToACode)
{
    // With "auto" the system's code is trimmed, lowercased and cut at a hyphen or underscore, then
    // three-letter forms are mapped: " DEU " becomes "deu" and then "de", and "ger" ends there as
    // well. A language without a translation, such as "sv", gives "en". A fixed setting must match
    // exactly and does not fall back to the system: "DE" and the empty setting give "en" even on a
    // German system.
    const struct
    {
        const char* setting;
        const char* system;
        const char* expected;
    } cases[] = {
        {"auto", "de", "de"},  {"auto", "de-AT", "de"}, {"auto", "de_CH", "de"}, {"auto", " DEU ", "de"},
        {"auto", "ger", "de"}, {"auto", "sv", "en"},    {"auto", "", "en"},      {"auto", "jpn", "ja"},
        {"auto", "fre", "fr"}, {"auto", "dut", "nl"},   {"auto", "pol", "pl"},   {"auto", "es_MX", "es"},
        {"de", "ja", "de"},    {"DE", "de", "en"},      {"sv", "de", "en"},      {"en", "de", "en"},
        {"ja", "en", "ja"},    {"", "de", "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (resolveUiLanguage (c.setting, c.system), c.expected) << c.setting << " / " << c.system;
}

TEST (UiLanguage, EveryLanguageButEnglishHasItsBuiltInFile)
{
    for (const auto& code : uiLanguageCodes())
    {
        const auto text = builtInTranslation (code);
        // English is the text of the keys themselves and "auto" is a choice rather than a
        // language, so neither has a translation to load.
        if (code == "auto" || code == "en")
        {
            EXPECT_TRUE (text.isEmpty()) << code;
            continue;
        }
        // The line break in front proves that the header stands at the start of its own line and
        // that the text uses CRLF line ends.
        EXPECT_TRUE (text.contains ("\r\nlanguage: ")) << code;
        EXPECT_TRUE (text.contains ("\r\ncountries: ")) << code;
        EXPECT_FALSE (text.startsWithChar ((juce::juce_wchar)0xfeff)) << code << " starts with a byte-order mark";
    }
}

TEST (UiLanguage, AnInstalledTranslationChangesTheTextsAndEnglishRemovesIt)
{
    // The return value is the resolved code, not the setting passed in. The installed texts apply
    // to the whole process, so the test has to end in English.
    EXPECT_EQ (applyUiLanguage ("de", "en"), "de");
    EXPECT_EQ (currentUiLanguage(), "de");
    EXPECT_EQ (TRANS ("Project library"), "Projektbibliothek");
    // A text without a key stays English, placeholders and all.
    EXPECT_EQ (TRANS ("No such text COUNT").replace ("COUNT", "3"), "No such text 3");

    EXPECT_EQ (applyUiLanguage ("ja", "en"), "ja");
    EXPECT_NE (TRANS ("Project library"), "Project library");

    // "sv_SE" resolves to "en", which must take the Japanese texts out again and not merely report
    // English.
    EXPECT_EQ (applyUiLanguage ("auto", "sv_SE"), "en");
    EXPECT_EQ (TRANS ("Project library"), "Project library");
    EXPECT_EQ (currentUiLanguage(), "en");
}

TEST (UiLanguage, ReadIsASupportLevelAndAnExportStepInItsOwnWords)
{
    // The import tiles show the support level through the key "Read" itself.
    EXPECT_EQ (applyUiLanguage ("de", "en"), "de");
    EXPECT_EQ (TRANS ("Read"), "Gelesen");
    // German needs two words where English has one. The export step therefore cannot look up the
    // plain key "Read", which gives "Gelesen"; in English both still show "Read".
    EXPECT_EQ (exportStepRows ({0, 0, 0, 0, 0}, true).rows[0].label, "Lesen");

    EXPECT_EQ (applyUiLanguage ("en", "de"), "en");
    EXPECT_EQ (TRANS ("Read"), "Read");
    EXPECT_EQ (exportStepRows ({0, 0, 0, 0, 0}, true).rows[0].label, "Read");
}

TEST (UiLanguage, TheTranslationsKeepThePlaceholdersOfTheirKeys)
{
    for (const auto& code : uiLanguageCodes())
    {
        const auto text = builtInTranslation (code);
        if (text.isEmpty())
            continue;
        juce::StringArray lines;
        lines.addLines (text);
        for (const auto& line : lines)
        {
            // Entries begin with a quotation mark; header and blank lines do not.
            if (!line.startsWithChar ('"'))
                continue;
            // An entry has the form "key" = "value". The key ends at the first quote, equals sign,
            // quote sequence, and the value runs to the last quote of the line, so quotes inside
            // the value stay part of it.
            const auto key =
                line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\" = \"", false, false);
            const auto value =
                line.fromFirstOccurrenceOf ("\" = \"", false, false).upToLastOccurrenceOf ("\"", false, false);
            // The code replaces these words after the lookup. One missing from the translation
            // would lose its number or name, and one added there would show up as a raw word. The
            // search is case-sensitive, so an ordinary "name" in a sentence does not count.
            for (const auto* word : {"COUNT", "SIZE", "FOLDER", "REASON", "COLUMN", "SEARCH", "NAME"})
                EXPECT_EQ (key.contains (word), value.contains (word)) << code << ": " << line;
        }
    }
}
} // namespace sarnik
