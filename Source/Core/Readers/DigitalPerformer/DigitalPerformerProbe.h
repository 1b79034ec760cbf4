#pragma once

// The signature at the head of a Digital Performer project, which the folder
// scan looks at before the reader loads the file: ".dp" is used by other
// programs as well.

#include <juce_core/juce_core.h>

namespace sarnik
{

/** The file opens and its first 10 bytes are a Digital Performer head (isDigitalPerformerFile). */
bool isDigitalPerformerHead (const juce::File& file);

/** A file with the extension "perf", "dpdoc" or "dp" whose head is no Digital Performer head. */
bool failsDigitalPerformerCheck (const juce::File& file);

} // namespace sarnik
