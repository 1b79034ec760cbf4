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

/** The parameter's "Manual" value text or, for a parameter whose own events
    are one event at the start time, that event's value text; else null. */
const std::string* abletonParameterValue (const XmlNode* parameter);

/** Every automation envelope of the track whose pointee is the id, in document order. */
std::vector<const XmlNode*> abletonEnvelopesTargeting (const XmlNode* track, const std::string& id);

/** The event lists that automate a parameter of the track. */
struct AbletonParameterAutomation
{
    /** One per envelope that targets the parameter, else its own events as
        one list; empty when nothing automates it. */
    std::vector<std::vector<const XmlNode*>> lists;
    /** Envelopes target the parameter and it holds a lane of its own as well. */
    bool ownEventsIgnored = false;
};

/** Where a parameter's automation lies: the track's envelopes that target it
    (Live 10 and later) or, where none does, its own "ArrangerAutomation"
    events (Live 8 and 9) when they are more than one event at the start time.
    A parameter with a "Manual" but no "AutomationTarget" (a converted binary
    set) has no own lane. */
AbletonParameterAutomation abletonParameterAutomation (const XmlNode* track, const XmlNode* parameter);

struct AbletonAutomatedParameter
{
    const XmlNode* parameter = nullptr;
    /** As AbletonParameterAutomation::ownEventsIgnored. */
    bool ownEventsIgnored = false;
};

/** The parameters below the element (a track, or a part of one) that an
    automation lane of the track moves, in document order. Clip lists, event
    lists and envelopes are not entered: no parameter lies in them. */
std::vector<AbletonAutomatedParameter> abletonAutomatedParameters (const XmlNode& track, const XmlNode& element);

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
