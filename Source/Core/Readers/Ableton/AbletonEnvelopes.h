#pragma once

// The clip envelopes of a Live MIDI clip that drive pitch bend, channel
// pressure or one of the 128 MIDI controllers, as linear "Points" lanes with
// values in 0 to 1. Other targets, curved envelopes and unreadable points are
// only counted in the pass's tally.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Ableton/AbletonClipTiming.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The index 0 to 130 of the "ControllerTargets.N" child whose Id equals the
    target id; -1 when none matches or the element is absent. */
int abletonControllerIndex (const XmlNode* midiControllers, const std::string& targetId);

/** An event's Value normalised for the controller index (0 pitch bend,
    otherwise 7 bit); none when out of range or not a number. */
std::optional<std::string> envelopeValueText (const std::string& valueText, int controllerIndex);

/** Appends one "Points" element per convertible envelope of the clip, in
    envelope order. */
void readAbletonClipEnvelopes (const XmlNode& midiClip, const XmlNode* midiControllers, AbletonClipTally& tally,
                               std::vector<XmlNode>& points);

} // namespace sarnik
