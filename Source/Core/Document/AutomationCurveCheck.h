#pragma once

// Decides for one automation curve (a TempoAutomation or
// TimeSignatureAutomation of the Arrangement, or a Points content element)
// whether the checked document keeps it, and what a dropped curve leaves
// behind: a text on the parent node, a count of parts left out, or a flag of
// the check state. Dropping a curve is never an error, except for a Points
// element that does not begin with its Target.

#include "Core/Document/DawNode.h"
#include "Core/Formats/XmlNode.h"

#include <optional>
#include <string_view>

namespace sarnik
{

/** Gathers the parameter of every Target in the whole document, also in parts
    the check will drop, into state.automatedParameters. */
void collectAutomationTargets (const XmlNode& root, DawCheckState& state);

/** True when the curve has children and every one is a Target: a file writes a
    curve without points so, and it changes nothing, whatever it is aimed at. A
    tempo or metre curve without any child is how a converter says that the
    course changes but is not known. */
bool curveHoldsOnlyTargets (const XmlNode& curve);

/** True when the curve has points and every one is a RealPoint whose value
    equals the Transport tempo exactly. */
bool isConstantTempoCurve (const XmlNode& curve, const DawCheckState& state);

/** The checked curve when it is kept, none when it is dropped. What a dropped
    curve leaves behind goes to the parent node being built and to the state. A
    kept curve takes the curve's attribute storage over. */
std::optional<DawNode> checkDawPoints (XmlNode& curve, DawNode& parent, DawCheckState& state);

} // namespace sarnik
