#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

namespace sarnik
{
/** Replaces the placeholders (words in capitals) of a translated text in one pass from the
    left, so that a value that contains another placeholder's word stays as it is. */
juce::String fillPlaceholders (const juce::String& text,
                               std::initializer_list<std::pair<const char*, juce::String>> values);
} // namespace sarnik
