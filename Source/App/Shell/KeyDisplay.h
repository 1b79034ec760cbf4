#pragma once

// Musical keys are stored, compared and exported as English texts ("C major",
// "F# minor"); this turns one into the words of the interface language.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** A stored key "TONIC major" / "TONIC minor" (tonic A-G with at most one #, b, ♯ or ♭),
    optionally followed by a suffix that starts with a space (" *"), in the interface
    language: the tonic spelled as stored, the mode translated, the suffix kept. Any other
    text is returned as it is; English returns the stored text unchanged. */
juce::String keyDisplayText (const juce::String& stored);
} // namespace sarnik
