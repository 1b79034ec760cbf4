#pragma once

// JSON from outside the process - the service's replies, files in the data
// folder, settings read back from the library - as the framework's values. It
// is read by the program's own reader, which bounds the nesting and the number
// of values: the framework's parser recurses once per level without a limit,
// so a reply of a million "[" would end the program.

#include "Core/Formats/JsonReader.h"

#include <juce_core/juce_core.h>

#include <cstddef>

namespace sarnik
{

/** The value as the framework's: integers wrap to their low 64 bits (and are an
    int when they fit one), fractions and exponents become doubles (0 when too
    large for one), a repeated key keeps its last value and a member with an
    empty key is left out, as the framework has no name for it. */
juce::var jsonVar (const JsonValue& value);

/** The whole text as the framework's values; a void var when it is not valid JSON. */
juce::var readJsonVar (const char* text, std::size_t length);

/** The same for a text held as the framework's string (read as its UTF-8). */
juce::var readJsonVar (const juce::String& text);

} // namespace sarnik
