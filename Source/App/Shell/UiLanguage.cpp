/*
 * Picks the interface language, loads its embedded translation and installs it for the whole
 * process. applyUiLanguage runs the chain: resolveUiLanguage turns the setting and the system name
 * into a code, builtInTranslation fetches the text, and the result becomes the framework's current
 * mapping. The code is kept in currentCode, a plain string without a lock, so it must not be
 * written once other threads read it.
 */
#include "App/Shell/UiLanguage.h"

#include "App/Shell/InterfaceNumbers.h"
#include "Core/Platform/ReadableNumbers.h"

// Generated from Localization/*.txt (see cmake/EmbedFiles.cmake).
const char* sarnikTranslationData (const char* fileName, int& size);

namespace sarnik
{
namespace
{
// Written only while the language is applied, before any worker thread exists.
juce::String currentCode{"en"};

struct LanguageNames
{
    const char* code;
    std::initializer_list<const char*> names;
};

// English has no row, since it is the fallback for a name not found.
const LanguageNames systemNames[] = {
    {"de", {"de", "deu", "ger"}}, {"es", {"es", "spa"}}, {"fr", {"fr", "fra", "fre"}}, {"it", {"it", "ita"}},
    {"nl", {"nl", "nld", "dut"}}, {"pl", {"pl", "pol"}}, {"ja", {"ja", "jpn"}},
};
} // namespace

juce::StringArray uiLanguageCodes()
{
    return {"auto", "en", "de", "es", "fr", "it", "nl", "pl", "ja"};
}

juce::String resolveUiLanguage (const juce::String& setting, const juce::String& systemLanguage)
{
    if (setting != "auto")
        return uiLanguageCodes().contains (setting) ? setting : juce::String ("en");

    // Cut at both signs: "de_DE.UTF-8" becomes "de_DE.UTF", then "de"; "pt-BR" becomes "pt", which
    // has no row and gives "en".
    auto name = systemLanguage;
    if (name.containsChar ('-'))
        name = name.upToFirstOccurrenceOf ("-", false, false);
    if (name.containsChar ('_'))
        name = name.upToFirstOccurrenceOf ("_", false, false);
    name = name.trim().toLowerCase();

    for (const auto& row : systemNames)
        for (const auto* accepted : row.names)
            if (name == accepted)
                return row.code;
    return "en";
}

juce::String builtInTranslation (const juce::String& code)
{
    // "auto" is in the code list but is no language, so it has to be excluded by name.
    if (code == "en" || !uiLanguageCodes().contains (code) || code == "auto")
        return {};
    int size = 0;
    const auto* data = sarnikTranslationData (("translation-" + code + ".txt").toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::String::fromUTF8 (data, size);
}

juce::String applyUiLanguage (const juce::String& setting, const juce::String& systemLanguage)
{
    // The core's texts for people take the numbers of the language in use from here on.
    setReadableNumberForms ({static_cast<juce::String (*) (std::int64_t)> (&interfaceCountText), &interfaceFixedText});
    const auto code = resolveUiLanguage (setting, systemLanguage);
    if (code == "en")
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        currentCode = "en";
        return currentCode;
    }

    const auto text = builtInTranslation (code);
    // setCurrentMappings takes ownership of the new object and deletes the previous one. Without a
    // text the interface stays untranslated, yet currentCode still becomes the resolved code.
    if (text.isNotEmpty())
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (text, false));
    else
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    currentCode = code;
    return currentCode;
}

juce::String applyUiLanguage (const juce::String& setting)
{
    auto system = juce::SystemStats::getUserLanguage();
    if (system.isEmpty())
        system = "en";
    return applyUiLanguage (setting, system);
}

juce::String currentUiLanguage()
{
    return currentCode;
}
} // namespace sarnik
