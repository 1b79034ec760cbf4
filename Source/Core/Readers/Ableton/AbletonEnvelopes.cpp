/*
 * Builds one "Points" element per usable clip envelope. The envelope's pointee id is looked up
 * among the controller targets, and the index found there picks both the value scaling and the
 * Target element that heads the lane. An envelope with an unknown target or a curve is dropped
 * whole and counted, while a single bad event is counted and skipped. The tally belongs to the
 * caller and is only ever increased here.
 */
#include "Core/Readers/Ableton/AbletonEnvelopes.h"

#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <cmath>

namespace sarnik
{

int abletonControllerIndex (const XmlNode* midiControllers, const std::string& targetId)
{
    if (midiControllers == nullptr)
        return -1;
    // Index 0 is pitch bend, 1 is channel pressure, and 2 to 129 are controllers 0 to 127. If an
    // id occurs twice, the lowest index wins.
    for (int i = 0; i <= 130; ++i)
        for (const auto* target : xmlChildrenNamed (midiControllers, "ControllerTargets." + std::to_string (i)))
            if (const auto* id = findAttribute (*target, "Id"); id != nullptr && *id == targetId)
                return i;
    return -1;
}

std::optional<std::string> envelopeValueText (const std::string& valueText, int controllerIndex)
{
    const auto value = parseNumberText (valueText);
    if (!value)
        return std::nullopt;
    const double v = *value;
    const bool whole = v == std::floor (v);
    if (controllerIndex == 0)
    {
        if (v < -8192.0 || v > 8191.0)
            return std::nullopt;
        if (whole)
            return pitchBendText ((std::int32_t)v + 8192);
        return formatNumberText ((v + 8192.0) / 16383.0, false);
    }
    // All other targets use the 7-bit range; 63.5 becomes 63.5 / 127 = 0.5.
    if (v < 0.0 || v > 127.0)
        return std::nullopt;
    if (whole)
        return midiValueText ((std::int32_t)v);
    return formatNumberText (v / 127.0, false);
}

namespace
{
XmlNode linearPoint (std::string time, std::string value)
{
    return makeXmlNode ("RealPoint",
                        {{"time", std::move (time)}, {"value", std::move (value)}, {"interpolation", "linear"}}, {});
}

// Expects an index of 0 to 129, which the caller has checked. Controllers start at index 2, so
// index 66 gives controller 64.
XmlNode makeTarget (int index)
{
    if (index == 0)
        return makeXmlNode ("Target", {{"expression", "pitchBend"}, {"channel", "0"}}, {});
    if (index == 1)
        return makeXmlNode ("Target", {{"expression", "channelPressure"}, {"channel", "0"}}, {});
    return makeXmlNode (
        "Target", {{"expression", "channelController"}, {"channel", "0"}, {"controller", std::to_string (index - 2)}},
        {});
}
} // namespace

namespace
{
void readClipEnvelope (const XmlNode& envelope, const char* targetName, const XmlNode* midiControllers,
                       AbletonClipTally& tally, std::vector<XmlNode>& points)
{
    const auto* targetId = findValueAttribute (xmlChildAtPath (&envelope, {targetName, "PointeeId"}));
    if (targetId == nullptr)
    {
        ++tally.unsupportedEnvelopes;
        return;
    }
    const int index = abletonControllerIndex (midiControllers, *targetId);
    // The lookup can also return 130, which would become controller 128 and lie outside the MIDI
    // range, so it is refused like a missing target.
    if (index < 0 || index > 129)
    {
        ++tally.unsupportedEnvelopes;
        return;
    }

    // Looks at events of every kind before any point is built. The points are written as linear,
    // so one curved segment rules out the whole envelope.
    const auto* events = xmlChildAtPath (&envelope, {"Automation", "Events"});
    bool curved = false;
    for (const auto* event : xmlChildrenNamed (events, ""))
        curved = curved || findAttribute (*event, "CurveControl1X") != nullptr;
    if (curved)
    {
        ++tally.curvedEnvelopes;
        return;
    }

    std::vector<XmlNode> children;
    // Events before zero carry the value the envelope starts with; the
    // last of them wins.
    std::optional<std::string> pending;
    for (const auto* event : xmlChildrenNamed (events, "FloatEvent"))
    {
        const auto* timeText = findAttribute (*event, "Time");
        const auto* valueText = findAttribute (*event, "Value");
        const auto time = timeText != nullptr ? parseNumberText (*timeText) : std::nullopt;
        const auto value = valueText != nullptr ? envelopeValueText (*valueText, index) : std::nullopt;
        // An unreadable time counts as not before zero, so such an event leaves the pending start
        // value alone.
        const bool beforeZero = time.value_or (0.0) < 0.0;
        if (!time || !value)
        {
            ++tally.invalidEnvelopePoints;
            // The start value is now unknown, and an older one must not stand in for it: a good
            // event at -2 followed by a bad one at -1 gives no start point.
            if (beforeZero)
                pending.reset();
            continue;
        }
        if (beforeZero)
        {
            pending = value;
            continue;
        }
        children.push_back (linearPoint (*timeText, *value));
    }
    // Goes in front of the points already collected. If the envelope also has an event at 0, both
    // stay, with the start value first.
    if (pending)
        children.insert (children.begin(), linearPoint ("0", *pending));
    if (children.empty())
        return;
    // Inserted last so that the target ends up ahead of the start point too. The early return
    // above keeps out a lane that has a target but no points.
    children.insert (children.begin(), makeTarget (index));
    points.push_back (makeXmlNode ("Points", {}, std::move (children)));
}
} // namespace

void readAbletonClipEnvelopes (const XmlNode& midiClip, const XmlNode* midiControllers, AbletonClipTally& tally,
                               std::vector<XmlNode>& points)
{
    for (const auto* envelope : xmlChildrenNamed (xmlChildAtPath (&midiClip, {"Envelopes", "Envelopes"}), "ClipEnvelope"))
        readClipEnvelope (*envelope, "EnvelopeTarget", midiControllers, tally, points);
    // Live 8 kept a clip's envelopes as Modulation entries that name their
    // target the same way.
    for (const auto* envelope :
         xmlChildrenNamed (xmlChildAtPath (&midiClip, {"ModulationList", "Modulations"}), "Modulation"))
        readClipEnvelope (*envelope, "ModulationTarget", midiControllers, tally, points);
}

} // namespace sarnik
