#pragma once

// The Tracktion edits the folder scan passes by: the copies Tracktion keeps in
// an "Imported" folder. An empty edit is no copy: its reader reports it.

#include <juce_core/juce_core.h>

namespace sarnik
{

/** A Tracktion edit in a folder named "Imported" (any case). */
bool isImportedTracktionEdit (const juce::File& file);

} // namespace sarnik
