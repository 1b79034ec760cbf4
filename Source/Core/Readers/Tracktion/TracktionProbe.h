#pragma once

// The Tracktion edits the folder scan passes by: the copies Tracktion keeps in
// an "Imported" folder, and empty edit files.

#include <juce_core/juce_core.h>

namespace sarnik
{

/** A Tracktion edit that is empty, or one in a folder named "Imported" (any case). */
bool isImportedTracktionEdit (const juce::File& file);

} // namespace sarnik
