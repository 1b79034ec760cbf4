#pragma once

// One English word shown in two senses that other languages write differently
// ("Read" as a support level and as a step of a run) needs two keys, while
// English shows the same word in both.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** The translation of the key "TEXT (CONTEXT)"; where the installed translation has no such key,
    and in English, where none is installed, the translation of text itself. */
juce::String translateInContext (const juce::String& text, const juce::String& context);
} // namespace sarnik
