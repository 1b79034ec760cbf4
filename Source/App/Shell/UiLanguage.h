#pragma once

// The interface language: chosen once per run from the setting "language" and
// the system's language, installed as the framework's translation mapping, and
// kept as a code for the parts that send or write the language.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** "auto", "en", "de", "es", "fr", "it", "nl", "pl", "ja": the values the settings page offers. */
juce::StringArray uiLanguageCodes();

/** The code of the language for a setting value and the system's language name. A setting
    other than "auto" counts only when it is one of the codes (case-sensitive), else "en";
    "auto" maps the system language (cut at "-" and "_", trimmed, lower case) through the
    table of accepted names, "en" when it is not there. */
juce::String resolveUiLanguage (const juce::String& setting, const juce::String& systemLanguage);

/** The built-in translation file of a code, decoded as UTF-8; empty for "en" and unknown codes. */
juce::String builtInTranslation (const juce::String& code);

/** Resolves the language from the setting and the system's locale and installs its
    translation (none for English); the core's texts for people write numbers in its form. Called once, on the message thread, before any view
    exists; returns the code now in use. */
juce::String applyUiLanguage (const juce::String& setting);

/** The same with the system language given, for tests. */
juce::String applyUiLanguage (const juce::String& setting, const juce::String& systemLanguage);

/** The code in use; "en" until a language was applied. Read from any thread. */
juce::String currentUiLanguage();
} // namespace sarnik
