/*
 * Turns the automation lanes of a track into Live envelopes. For each lane that has points it
 * picks the mixer parameter, reads that parameter's target id, appends an envelope pointing at it
 * and fills in the events. Values pass through one conversion, which also notes whether a volume
 * had to be cut. Points are taken in the order in which they are stored, so they must already run
 * forward in time.
 */
#include "Core/Export/Writers/Ableton/AbletonAutomation.h"

#include "Core/Export/Writers/Ableton/AbletonXml.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// Linear gains: 1.995 is about +6 dB and 0.000316 is -70 dB. A volume of 0 is therefore written as
// the lower bound and counts as cut.
constexpr double liveVolumeMax = 1.99526238;
constexpr double liveVolumeMin = 0.0003162277571;

void omit (const ExportTrack& track, const char* reason, ProjectWriteResult& result)
{
    result.omissions.push_back ({track.name, translatedReason (reason), {}});
    ++result.itemsOmitted;
}

/** The value in Live's terms: a gain within its range, a pan from -1 to 1, the activator's state. */
juce::String liveValue (const ExportAutomation& automation, double value, bool& limited)
{
    // The value is turned round because the target is the track's activator: a mute of 1 becomes
    // "false", a mute of 0 becomes "true".
    if (automation.parameter == "mute")
        return value >= 0.5 ? "false" : "true";
    // Maps 0 to 1 onto -1 to 1, so 0.25 gives -0.5 and 0.5 gives the centre. Clamping a pan does
    // not set limited.
    if (automation.parameter == "pan")
        return liveNumberText (std::clamp (2.0 * value - 1.0, -1.0, 1.0));
    const auto kept = std::clamp (value, liveVolumeMin, liveVolumeMax);
    // Stays set once one value was cut, so a lane can pass the same flag through all its points.
    limited = limited || kept != value;
    return liveNumberText (kept);
}

void addEvent (juce::XmlElement& events, const char* name, int& id, double time, const juce::String& value)
{
    auto* event = events.createNewChildElement (name);
    event->setAttribute ("Id", id++);
    event->setAttribute ("Time", liveNumberText (time));
    event->setAttribute ("Value", value);
}
} // namespace

void writeAbletonAutomation (juce::XmlElement& liveTrack, const ExportTrack& track, ProjectWriteResult& result)
{
    // A missing Envelopes element is not fatal here; the loop reports it for each lane that would
    // have needed it.
    auto* envelopes = findXmlPath (&liveTrack, "AutomationEnvelopes/Envelopes");
    for (const auto& automation : track.automation)
    {
        if (automation.points.empty())
            continue;
        // The plugin devices written hold no parameter list that a lane could aim at.
        if (automation.parameter == "device")
        {
            result.omissions.push_back (
                {automation.laneName (track.name), translatedReason ("Device parameter automation was not exported"), {}});
            ++result.itemsOmitted;
            continue;
        }
        const bool mute = automation.parameter == "mute";
        const char* path = mute ? "DeviceChain/Mixer/Speaker/AutomationTarget"
                           : automation.parameter == "pan" ? "DeviceChain/Mixer/Pan/AutomationTarget"
                                                           : "DeviceChain/Mixer/Volume/AutomationTarget";
        const auto* target = findXmlPath (&liveTrack, path);
        if (envelopes == nullptr || target == nullptr || ! target->hasAttribute ("Id"))
        {
            omit (track, "Automation could not be placed in the Live set", result);
            continue;
        }
        // One above the highest id in use, or 0 when there is no envelope yet: with ids 0 and 3
        // present the new one is 4. It is worked out before the new element is added.
        int id = 0;
        for (auto* other : envelopes->getChildWithTagNameIterator ("AutomationEnvelope"))
            id = std::max (id, other->getIntAttribute ("Id") + 1);
        auto* envelope = envelopes->createNewChildElement ("AutomationEnvelope");
        envelope->setAttribute ("Id", id);
        // This id is the sole link between envelope and parameter, which is why a target without
        // an Id is refused above.
        envelope->createNewChildElement ("EnvelopeTarget")
            ->createNewChildElement ("PointeeId")
            ->setAttribute ("Value", target->getStringAttribute ("Id"));
        auto* automationElement = envelope->createNewChildElement ("Automation");
        auto& events = *automationElement->createNewChildElement ("Events");
        auto* view = automationElement->createNewChildElement ("AutomationTransformViewState");
        view->createNewChildElement ("IsTransformPending")->setAttribute ("Value", "false");
        view->createNewChildElement ("TimeAndValueTransforms");

        const char* eventName = mute ? "BoolEvent" : "FloatEvent";
        bool limited = false;
        int eventId = 0;
        const auto& points = automation.points;
        // Gives the time before the first point that point's value, so the parameter does not
        // start from something else.
        addEvent (events, eventName, eventId, liveStartTime, liveValue (automation, points.front().value, limited));
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            const auto value = liveValue (automation, points[i].value, limited);
            // A held value jumps at the next point: Live needs the old value there first.
            if (i > 0 && (points[i - 1].hold || mute) && points[i].beat > points[i - 1].beat)
            {
                const auto previous = liveValue (automation, points[i - 1].value, limited);
                // Compares the written texts, so two volumes cut to the same bound add no extra
                // event.
                if (previous != value)
                    addEvent (events, eventName, eventId, points[i].beat, previous);
            }
            addEvent (events, eventName, eventId, points[i].beat, value);
        }
        ++result.automationLanesWritten;
        // Reported once for the lane, however many points were cut; the lane still counts as
        // written.
        if (limited)
            omit (track, "Volume automation was cut to Live's range of -70 to +6 dB", result);
    }
}

} // namespace sarnik
