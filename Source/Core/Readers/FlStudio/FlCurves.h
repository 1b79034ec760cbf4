#pragma once

// The curve points of FL patterns as curve lanes beside a channel's notes:
// pitch bend (kind 4, in cents, at most two semitones either way) and the one
// channel controller of the instruments that have one ("MIDI Out" with 7-bit
// values, "FLEX" with 16-bit values). A curve with one point out of range is
// left out whole; points of other kinds, or on channels without notes in the
// pattern, are counted.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{

/** The "Points" element of one curve of one channel in one pattern, or none
    when the curve has no point or, for a controller, the instrument has no
    range. A point whose time or value has no text sets `dropped` and leaves
    out the whole curve. The point indexes, when given, are the only points
    looked at (those of the channel, in list order); otherwise all are. */
std::optional<XmlNode> buildFlCurve (const FlpProject& project, const FlpPattern& pattern, std::int32_t channel,
                                     std::int32_t ppq, bool pitchBend, bool& dropped,
                                     const std::vector<std::uint32_t>* pointIndexes = nullptr);

/** The pitch-bend curve, then the controller curve, each when it exists. */
std::vector<XmlNode> buildFlChannelCurves (const FlpProject& project, const FlpPattern& pattern, std::int32_t channel,
                                           std::int32_t ppq, const std::vector<std::uint32_t>* pointIndexes = nullptr);

/** 127 for "MIDI Out", 65535 for "FLEX" (letter case aside), else 0; 0 for
    an index outside the channels. */
double flControllerRange (const FlpProject& project, std::int32_t channel);

/** Counts the curves and points that are not taken over, one finding per kind. */
void convertFlAutomation (const FlpProject& project, std::int32_t ppq, std::vector<ImportFinding>& findings);

} // namespace sarnik
