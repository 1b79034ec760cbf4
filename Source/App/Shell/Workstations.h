#pragma once

// The badge texts and colours of the workstation ids, as juce texts for the
// views that show them; the rows are those of Core/Model/WorkstationTable.h.
// Ids are lowercase ASCII and compared exactly.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** "AL" for "ableton" and so on for the 26 known ids; empty for any other text. */
juce::String dawBadgeText (const juce::String& workstationId);

/** The ARGB badge colour of a known id; 0 (transparent) for any other text. */
juce::uint32 dawColour (const juce::String& workstationId);

/** Whether the badge of the id carries light text (on the dark badge colours). */
bool dawBadgeHasLightText (const juce::String& workstationId);

/** The stored version of a project as the user reads it. A Renoise song stores the number of
    its file format, not of Renoise: that reads "file format 37". Others stay as stored. */
juce::String workstationVersionText (const juce::String& workstationId, const juce::String& storedVersion);

/** The stored name of the program that saved a project as the user reads it. For a tracker
    module libopenmpt describes the program ("Generic ProTracker or compatible"): those words
    are said in the interface's language. A program's own name stays as stored. */
juce::String applicationNameText (const juce::String& storedName);
} // namespace sarnik
