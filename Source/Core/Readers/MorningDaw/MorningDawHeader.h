#pragma once

// The header test of MorningDAW project files: a JSON object whose "format" is
// the string "mdproject" and whose "version" is an integer. The folder scan uses
// it to pass over .mdproject files that are not MorningDAW projects; the project
// parser starts from the root it returns.

#include "Core/Formats/JsonReader.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace sarnik
{

/** The parsed root object when the whole text is JSON whose member "format"
    (present exactly once) is the string "mdproject" and whose member "version"
    is an integer; none otherwise, also for every parse error. */
std::optional<JsonDocument> readMorningDawHeader (const void* bytes, std::size_t length);

/** True when readMorningDawHeader accepts the bytes; the parsed tree is not kept. */
bool isMorningDawProject (const void* bytes, std::size_t length);

/** The folder scan's content test of MorningDAW files: the whole file read into
    memory and tested as a MorningDAW project; false when it cannot be read. */
bool isMorningDawFile (const juce::File& file);

} // namespace sarnik
