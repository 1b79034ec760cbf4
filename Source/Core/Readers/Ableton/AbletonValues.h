#pragma once

// Small value readers of the Live set converter, shared by its sections: the
// "Value" lookup that tells a missing attribute from an empty one, the set's
// creator text, the sum of two number texts, a note's release velocity and the
// transposition targets inside an element. None of them fails; what cannot be
// read gives none or an empty text.

#include "Core/Formats/XmlNode.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The node's "Value" attribute text; null for a null node or when the node
    has no such attribute (an empty Value is a present, empty text). */
const std::string* findValueAttribute (const XmlNode* node);

/** The events a parameter holds itself, as sets of Live 8 and before write
    it: only when it has neither a "Manual" nor an "AutomationTarget" child. */
std::vector<const XmlNode*> abletonOwnEvents (const XmlNode* parameter);

/** The parameter's "Manual" value text or, for a parameter whose own events
    are one event at the start time, that event's value text; else null. */
const std::string* abletonParameterValue (const XmlNode* parameter);

/** Every automation envelope of the track whose pointee is the id, in document order. */
std::vector<const XmlNode*> abletonEnvelopesTargeting (const XmlNode* track, const std::string& id);

/** The root's "Creator" attribute, empty when absent. */
std::string abletonCreatorText (const XmlNode& root);

/** The sum of two number texts, written with exponents allowed; none when
    either is missing or not a number, or the sum is not finite. */
std::optional<std::string> addNumberTexts (const std::optional<std::string>& first,
                                           const std::optional<std::string>& second);

/** A release velocity of 0 to 127 as a fraction of 127, without exponent;
    none for anything else. */
std::optional<std::string> releaseVelocityText (const std::string& text);

/** formatNumberText (velocity / 127, false) for a velocity of 0 to 127, the same
    text; the whole velocities that Live writes come from a table made once. */
std::optional<std::string> velocityFractionText (double velocity);

/** The "Id" of every "TranspositionModulationTarget" in the element's subtree
    (the element itself included), depth first, each distinct Id once. */
std::vector<std::string> collectTranspositionTargets (const XmlNode& element);

} // namespace sarnik
