#pragma once

// Every file of the MIDI and audio export, its report included, is written
// under a temporary ".teil" name and only then given its final name, so that
// a half-written file never carries one. Final names are cut to what file
// systems take.

#include <juce_core/juce_core.h>

#include <functional>

namespace sarnik
{

/** Writes the temporary file; returns an error text, empty on success. */
using TempFileWriter = std::function<juce::String (const juce::File& temporaryFile)>;

/** Creates the folder, lets the writer fill ".UUID.teil" in it and moves
    that onto the first free name for fileName ("(2)", "(3)"... when taken),
    its part before the extension shortened by whole characters when the name
    would be too long for a file name.
    Returns an error text, empty on success: "The target folder could not be
    created", "The file could not be renamed" or the writer's own text. On any
    error neither the final file nor the ".teil" file is left. published, when
    given, receives the final file. */
juce::String copyFileViaTemp (const juce::File& folder, const juce::String& fileName, const TempFileWriter& writer,
                              juce::File* published = nullptr);

} // namespace sarnik
