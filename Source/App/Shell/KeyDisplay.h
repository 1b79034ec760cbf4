#pragma once

// Musical keys and notes are stored, compared and exported as English texts
// ("C major", "F# minor", "Bb"); this turns one into the words and letters of
// the interface language.

#include "Core/Analysis/Music/KeyDetection.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sarnik
{
/** A stored note name (A-G with at most one #, b, ♯ or ♭) in the letters of the interface
    language: German and Polish name B "H" and B flat "B". Any other text is returned as it is. */
juce::String noteDisplayText (const juce::String& stored);

/** A stored key "TONIC major" / "TONIC minor" (tonic A-G with at most one #, b, ♯ or ♭),
    optionally followed by a suffix that starts with a space (" *"), in the interface
    language: the tonic in the language's letters, the mode translated, the suffix kept.
    German and Polish name the tonic as their key names do ("Fis", "Es", "H", B flat "B")
    and write a minor tonic small ("h-Moll"); a sharp on a black key is named as the key's
    signature is (A# major "B-Dur", G# minor "gis-Moll"). Any other text is returned as it
    is; English returns the stored text unchanged. */
juce::String keyDisplayText (const juce::String& stored);

/** The key a search text names, ignoring case: in the interface language's form with its
    letters ("H-Dur", "h-moll", "B-Dur" for B flat, also "Fis-Dur" and "Es-Dur" in German and
    Polish) or in the stored English form with English letters ("B major", "Bb minor"). None
    for any other text. */
std::optional<Key> keyOfSearchText (const juce::String& text);

/** Every text a stored key of this key may be: its tonic with #, b, the signs or none, in
    every spelling of its pitch ("A# minor", "Bb minor", "B\u266d minor", ...). */
std::vector<juce::String> storedKeySpellings (Key key);
} // namespace sarnik
