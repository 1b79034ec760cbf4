#pragma once

// The built-in German translation installed for one test: a text that misses the
// translation, or a key that the German file lacks, then shows in English.

#include "App/Shell/UiLanguage.h"

#include <juce_core/juce_core.h>

namespace sarnik::test
{
struct GermanInterface
{
    GermanInterface()
    {
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (builtInTranslation ("de"), false));
    }
    ~GermanInterface() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
    GermanInterface (const GermanInterface&) = delete;
    GermanInterface& operator= (const GermanInterface&) = delete;
};
} // namespace sarnik::test
