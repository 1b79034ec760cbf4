#pragma once

// Whether a ".mdproject" file is a MorningDAW project at all, for the folder
// scan before the reader takes it.

#include <juce_core/juce_core.h>

namespace sarnik
{

/** A file with the extension "mdproject" whose content is no MorningDAW project
    (also one that cannot be read whole). */
bool failsMorningDawCheck (const juce::File& file);

} // namespace sarnik
