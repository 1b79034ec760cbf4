/*
 * Answers questions about the element tree of a Live set by walking child names and attributes, so
 * the element pointers it hands out point into the caller's tree and are good only while that tree
 * stands unchanged. Automation can lie in two places: in envelopes of the track, which name their
 * parameter by id, or in an event list inside the parameter. One function settles which of the two
 * counts for a single parameter, and the subtree search puts its candidates to that function. The
 * number helpers parse a text, calculate and format again, and pass on an empty optional as soon
 * as one step gives none.
 */
#include "Core/Readers/Ableton/AbletonValues.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonTempo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace sarnik
{

// Taking null lets callers pass in the result of a child lookup without first testing whether the
// child was found.
const std::string* findValueAttribute (const XmlNode* node)
{
    return node == nullptr ? nullptr : findAttribute (*node, "Value");
}

const std::string* abletonParameterValue (const XmlNode* parameter)
{
    // Only the pointer is tested, so a "Manual" with an empty Value still wins, while one without
    // the attribute falls through to the events.
    if (const auto* manual = findValueAttribute (xmlFirstChild (parameter, "Manual")))
        return manual;
    // Sets of Live 8 and before keep the value as the parameter's one event.
    if (parameter == nullptr || xmlFirstChild (parameter, "AutomationTarget") != nullptr)
        return nullptr;
    const auto events = xmlChildrenNamed (xmlChildAtPath (parameter, {"ArrangerAutomation", "Events"}), "");
    // With several events the parameter changes over time, and no single one can stand for its
    // value.
    if (events.size() != 1)
        return nullptr;
    const auto* time = findAttribute (*events.front(), "Time");
    // A Time that is no number parses to an empty optional, which is unequal to the start time and
    // so is refused here too.
    if (time == nullptr || parseNumberText (*time) != std::optional (abletonStartTime))
        return nullptr;
    return findValueAttribute (events.front());
}

std::vector<const XmlNode*> abletonEnvelopesTargeting (const XmlNode* track, const std::string& id)
{
    std::vector<const XmlNode*> found;
    const auto* envelopes = xmlChildAtPath (track, {"AutomationEnvelopes", "Envelopes"});
    for (const auto* envelope : xmlChildrenNamed (envelopes, "AutomationEnvelope"))
    {
        // Ids are compared as text, so "7" and "07" are different targets. An envelope without a
        // PointeeId is skipped.
        const auto* pointee = findValueAttribute (xmlChildAtPath (envelope, {"EnvelopeTarget", "PointeeId"}));
        if (pointee != nullptr && *pointee == id)
            found.push_back (envelope);
    }
    return found;
}

namespace
{
/** The parameter's own events when they are a lane: not empty, and not the lone starting value. */
std::vector<const XmlNode*> ownLane (const XmlNode* parameter)
{
    std::vector<const XmlNode*> events;
    if (parameter == nullptr)
        return events;
    const bool targeted = xmlFirstChild (parameter, "AutomationTarget") != nullptr;
    // A "Manual" rules out an own lane only when there is no "AutomationTarget"; with a target the
    // events are still looked at.
    if (!targeted && xmlFirstChild (parameter, "Manual") != nullptr)
        return events;
    // Only events: the arrangement of a track keeps its clips in a list of the same name.
    if (const auto* list = xmlChildAtPath (parameter, {"ArrangerAutomation", "Events"}))
        for (const auto& event : list->children)
            if (std::string_view (event.name).ends_with ("Event"))
                events.push_back (&event);
    // A lone event at the start time is a value, not a movement, and is dropped. A lone event at
    // another time stays, and so do two events of which the first is at the start.
    if (events.size() == 1)
        if (const auto* time = findAttribute (*events.front(), "Time");
            time != nullptr && parseNumberText (*time) == std::optional (abletonStartTime))
            events.clear();
    return events;
}
} // namespace

AbletonParameterAutomation abletonParameterAutomation (const XmlNode* track, const XmlNode* parameter)
{
    AbletonParameterAutomation found;
    if (parameter == nullptr)
        return found;
    const auto* target = xmlFirstChild (parameter, "AutomationTarget");
    const auto* id = target != nullptr ? findAttribute (*target, "Id") : nullptr;
    // One list is added for each matching envelope, even when the envelope holds no events. Such a
    // parameter still counts as automated, and its own events are set aside.
    if (id != nullptr)
        for (const auto* envelope : abletonEnvelopesTargeting (track, *id))
            found.lists.push_back (xmlChildrenNamed (xmlChildAtPath (envelope, {"Automation", "Events"}), ""));
    // Needed in both cases: as the fallback list, or to report that a lane was passed over in
    // favour of the envelopes.
    auto own = ownLane (parameter);
    if (!found.lists.empty())
        found.ownEventsIgnored = !own.empty();
    else if (!own.empty())
        found.lists.push_back (std::move (own));
    return found;
}

std::vector<AbletonAutomatedParameter> abletonAutomatedParameters (const XmlNode& track, const XmlNode& element)
{
    // Only a parameter that an envelope aims at or that holds events is asked about.
    std::vector<std::string_view> pointees;
    // The ids are gathered once, so that the walk below need not go through the envelopes again
    // for every element.
    for (const auto* envelope :
         xmlChildrenNamed (xmlChildAtPath (&track, {"AutomationEnvelopes", "Envelopes"}), "AutomationEnvelope"))
        if (const auto* pointee = findValueAttribute (xmlChildAtPath (envelope, {"EnvelopeTarget", "PointeeId"})))
            pointees.push_back (*pointee);

    std::vector<AbletonAutomatedParameter> found;
    std::vector<const XmlNode*> pending{&element};
    while (!pending.empty())
    {
        const auto* node = pending.back();
        pending.pop_back();
        const auto* target = xmlFirstChild (node, "AutomationTarget");
        const auto* id = target != nullptr ? findAttribute (*target, "Id") : nullptr;
        const bool aimedAt = id != nullptr && std::find (pointees.begin(), pointees.end(), *id) != pointees.end();
        // This test is wider than the final answer: an element with just a starting event passes
        // it, but then gets no list and is not reported. The track itself is excluded because its
        // "ArrangerAutomation" holds clips.
        if (node != &track && (aimedAt || xmlFirstChild (node, "ArrangerAutomation") != nullptr))
        {
            const auto automation = abletonParameterAutomation (&track, node);
            if (!automation.lists.empty())
                found.push_back ({node, automation.ownEventsIgnored});
        }
        // In reverse, so that the stack gives document order.
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
        {
            // The names are tested on children only, so the element the walk starts from is
            // entered whatever it is called.
            const std::string_view name = child->name;
            if (name != "ArrangerAutomation" && name != "AutomationEnvelopes" && name != "ClipSlotList" &&
                name != "ClipTimeable" && name != "Sample" && name != "FreezeSequencer" && name != "Notes")
                pending.push_back (&*child);
        }
    }
    return found;
}

std::string abletonCreatorText (const XmlNode& root)
{
    if (const auto* creator = findAttribute (root, "Creator"))
        return *creator;
    return {};
}

std::optional<std::string> addNumberTexts (const std::optional<std::string>& first,
                                           const std::optional<std::string>& second)
{
    if (!first.has_value() || !second.has_value())
        return std::nullopt;
    const auto a = parseNumberText (*first);
    const auto b = parseNumberText (*second);
    if (!a.has_value() || !b.has_value())
        return std::nullopt;
    const auto sum = *a + *b;
    // Two finite numbers can still overflow: 1e308 + 1e308 is infinite as a double and gives none.
    if (!std::isfinite (sum))
        return std::nullopt;
    return formatNumberText (sum, true);
}

std::optional<std::string> releaseVelocityText (const std::string& text)
{
    const auto value = parseNumberText (text);
    // Both ends are allowed: 0 becomes 0/127 and 127 becomes 1. A value of -0 passes as well,
    // since -0 < 0 is false.
    if (!value.has_value() || *value < 0.0 || *value > 127.0)
        return std::nullopt;
    return velocityFractionText (*value);
}

std::optional<std::string> velocityFractionText (double velocity)
{
    // Every note asks for two of these texts; a large set holds hundreds of thousands.
    static const auto wholeVelocities = []
    {
        std::array<std::optional<std::string>, 128> texts;
        // Entry v holds the text of v/127, so a velocity of 64 finds 64/127 at index 64.
        for (std::size_t v = 0; v < texts.size(); ++v)
            texts[v] = formatNumberText ((double) v / 127.0, false);
        return texts;
    }();

    // -0 keeps its own text.
    if (! std::signbit (velocity) && velocity <= 127.0 && velocity == std::floor (velocity))
        return wholeVelocities[(std::size_t) velocity];

    // There is no range check here, so 254 would give the text of 2; releaseVelocityText tests the
    // range before it calls.
    return formatNumberText (velocity / 127.0, false);
}

std::vector<std::string> collectTranspositionTargets (const XmlNode& element)
{
    std::vector<std::string> found;
    // Explicit stack: Live sets nest deeply enough that recursion is avoided.
    std::vector<const XmlNode*> pending{&element};
    while (!pending.empty())
    {
        const auto* node = pending.back();
        pending.pop_back();
        // An element without an Id adds nothing, but its children are still visited. The search
        // through the found ids keeps them in the order of their first appearance.
        if (node->name == "TranspositionModulationTarget")
            if (const auto* id = findAttribute (*node, "Id"))
                if (std::find (found.begin(), found.end(), *id) == found.end())
                    found.push_back (*id);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back (&*child);
    }
    return found;
}

} // namespace sarnik
