#pragma once

// The names the user reads for the workstation keys that the readers store with
// each project, and one chip of the workstation filter.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** The display name of a workstation key from the workstation table, translated (except
    "Reason"); a key that is not one of the 26 comes back unchanged. Keys are compared exactly. */
juce::String dawDisplayName (const juce::String& key);

/** One chip of the workstation filter bar. */
struct DawFilterEntry
{
    juce::String key;
    int count = 0;
    bool selected = false;

    bool operator== (const DawFilterEntry&) const = default;
};
} // namespace sarnik
