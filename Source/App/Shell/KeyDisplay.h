#pragma once

// Musical keys and notes are stored, compared and exported as English texts
// ("C major", "F# minor", "Bb"); this turns one into the words and letters of
// the interface language.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** A stored note name (A-G with at most one #, b, ♯ or ♭) in the letters of the interface
    language: German and Polish name B "H" and B flat "B". Any other text is returned as it is. */
juce::String noteDisplayText (const juce::String& stored);

/** A stored key "TONIC major" / "TONIC minor" (tonic A-G with at most one #, b, ♯ or ♭),
    optionally followed by a suffix that starts with a space (" *"), in the interface
    language: the tonic in the language's letters (German and Polish write a minor tonic
    small: "h-Moll"), the mode translated, the suffix kept. Any other text is returned as
    it is; English returns the stored text unchanged. */
juce::String keyDisplayText (const juce::String& stored);
} // namespace sarnik
