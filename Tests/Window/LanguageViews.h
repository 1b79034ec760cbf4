#pragma once

// The program's views built in the test process in one of its languages: the language's
// translation file as the program reads it, and the framework set to the language the
// way the window sets it.

#include "Tests/Window/InProcessViews.h"

#include "App/Shell/UiLanguage.h"

#include <gtest/gtest.h>

#include <map>

namespace sarnik::test
{
inline const juce::StringArray translatedLanguages{"de", "es", "fr", "it", "nl", "pl", "ja"};

/** A language file's key-to-text pairs, its escapes resolved as the framework resolves them. */
inline std::map<juce::String, juce::String> translationsOf (const juce::String& code)
{
    const auto unescape = [] (const juce::String& text)
    { return text.replace ("\\n", "\n").replace ("\\\"", "\"").replace ("\\t", "\t"); };
    juce::StringArray lines;
    lines.addLines (juce::File (SARNIK_LOCALIZATION_DIR).getChildFile ("translation-" + code + ".txt").loadFileAsString());
    std::map<juce::String, juce::String> pairs;
    for (const auto& line : lines)
        if (line.startsWithChar ('"') && line.contains ("\" = \""))
            pairs[unescape (line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\" = \"", false, false))]
                = unescape (line.fromFirstOccurrenceOf ("\" = \"", false, false).upToLastOccurrenceOf ("\"", false, false));
    return pairs;
}

/** The in-process framework in a chosen language; English again when it ends. */
struct LanguageViews : InProcessViews
{
    ~LanguageViews()
    {
        look.setInterfaceTypeface ({});
        applyUiLanguage ("en", "en");
    }

    /** The language as the window applies it, Japanese in the typeface the window gives it. */
    void use (const juce::String& code)
    {
        ASSERT_EQ (applyUiLanguage (code, "en"), code);
        look.setInterfaceTypeface (code == "ja" ? japaneseTypefaceName() : juce::String());
        if (code == "ja")
        {
            ASSERT_EQ (uiFont (13.0f, false).getTypefacePtr()->getName(), japaneseTypefaceName());
        }
    }
};
} // namespace sarnik::test
