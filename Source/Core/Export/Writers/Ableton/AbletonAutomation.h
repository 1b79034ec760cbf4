#pragma once

// The automation of a track's volume, pan and mute in a Live track: one
// envelope per automated value in the track's AutomationEnvelopes, aimed at
// the mixer parameter's target. Live moves linearly between its events and
// holds a value by two events at one time; a mute is its track activator
// switched off.

#include "Core/Export/ProjectWriteResult.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

/** Appends the envelopes of the track's automation to the Live track element;
    what cannot be placed, or is cut to Live's range, is reported. */
void writeAbletonAutomation (juce::XmlElement& liveTrack, const ExportTrack& track, ProjectWriteResult& result);

} // namespace sarnik
