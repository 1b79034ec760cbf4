// A word in one of its senses: the context key where the translation has it,
// else the word's own translation, and the word itself in English.

#include "Core/Platform/TranslateInContext.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (TranslateInContext, TakesTheContextKeyThenTheWordThenEnglish)
{
    const struct
    {
        const char* file;
        const char* expected;
    } cases[] = {
        {"\"Read\" = \"Gelesen\"\r\n\"Read (export step)\" = \"Lesen\"\r\n", "Lesen"},
        // A file without the context key shows the word's own translation.
        {"\"Read\" = \"Gelesen\"\r\n", "Gelesen"},
        // Neither key: English.
        {"\"Write\" = \"Schreiben\"\r\n", "Read"},
        // Another context's key is not taken.
        {"\"Read (support level)\" = \"Gelesen\"\r\n", "Read"},
        // No translation installed, as in English.
        {nullptr, "Read"},
    };
    for (const auto& c : cases)
    {
        juce::LocalisedStrings::setCurrentMappings (c.file == nullptr ? nullptr
                                                                      : new juce::LocalisedStrings (c.file, false));
        EXPECT_EQ (translateInContext ("Read", "export step"), c.expected) << (c.file == nullptr ? "none" : c.file);
    }
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
} // namespace sarnik
