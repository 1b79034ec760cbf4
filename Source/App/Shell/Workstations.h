#pragma once

// The workstation ids the main window knows: their two-character badge texts
// and their badge colours. Ids are lowercase ASCII and compared exactly.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** "AL" for "ableton" and so on for the 26 known ids; empty for any other text. */
juce::String dawBadgeText (const juce::String& workstationId);

/** The ARGB badge colour of a known id; 0 (transparent) for any other text. */
juce::uint32 dawColour (const juce::String& workstationId);

/** Whether the badge of the id carries light text (on the dark badge colours). */
bool dawBadgeHasLightText (const juce::String& workstationId);
} // namespace sarnik
