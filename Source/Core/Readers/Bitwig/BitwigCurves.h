#pragma once

// Bitwig curves (point objects with a time, a value and a segment shape) as
// "Points" elements with a "Target" and "RealPoint" children, and the merge of
// an expression lane's clips with the lane's own curve. A curve that cannot be
// carried over exactly (a curved segment, a looping or offset clip, a sloped
// segment that runs into a clip, a clip end without a lane value before it)
// is refused rather than approximated.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Bitwig/BitwigFile.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sarnik
{

struct BitwigCurvePoint
{
    /** Beats; inside a clip curve relative to the clip start until merged. */
    double time = 0.0;
    /** 0 to 1. */
    double value = 0.0;
    /** The value holds to the next point; else a straight line to it. */
    bool hold = false;
};

using BitwigClipSpan = std::pair<double, double>;

/** The points of field 543 (class 264 only), values mapped to 0..1; none for any invalid point. */
std::optional<std::vector<BitwigCurvePoint>> readBitwigCurvePoints (const BwObjectTable& table, const BwObject* curve,
                                                                    bool bipolar);

/** "Target" of a class-676 object; none for an unknown kind, channel or controller. */
std::optional<XmlNode> makeBitwigExpressionTarget (const BwObjectTable& table, const BwObject* target);

/** "Points" with the Target first and one "RealPoint" per point; none when a number has no text. */
std::optional<XmlNode> makeBitwigPointsNode (XmlNode target, const std::vector<BitwigCurvePoint>& points);

bool bitwigClipPlaysStraight (const BwObjectTable& table, const BwObject* clip, double duration);

bool appendBitwigClipCurve (const BwObjectTable& table, const BwObject* clip, bool bipolar,
                            std::vector<BitwigCurvePoint>& points, std::vector<BitwigClipSpan>& spans);

std::optional<std::vector<BitwigCurvePoint>> mergeBitwigAutomationLane (const BwObjectTable& table,
                                                                        const BwObject* content, bool bipolar);

/** One "Points" element per MIDI lane of the track that converts; the others raise the counter. */
std::vector<XmlNode> convertBitwigNoteExpressions (const BwObjectTable& table, const BwObject* track,
                                                   std::int32_t& failedLanes);

} // namespace sarnik
