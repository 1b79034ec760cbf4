/*
 * Groups a part's controller-type events into lanes and fills the Channel element that holds a
 * track's mixer values. Each lane is a Points element with its Target first, followed by its
 * points in time order. The channel functions depend on the order of calls: a known mute state
 * appends a new Channel, pan and volume reuse a Channel only while it is the track's last child,
 * and the destination goes to the first Channel found.
 */
#include "Core/Readers/Cubase/CubaseExpressions.h"

#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace sarnik
{

std::vector<XmlNode> convertCubaseMidiEvents (const CubaseMidiPart& part, std::uint64_t& notTaken)
{
    using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
    std::map<Key, std::vector<const CubaseMidiEvent*>> series;
    for (const auto& event : *part.events)
    {
        // MIDI data bytes have 7 bits. Channel pressure (0xD0) has its value in data1, so its
        // data2 is not tested.
        if (event.data1 >= 128 || (event.status != 0xD0 && event.data2 >= 128))
        {
            ++notTaken;
            continue;
        }
        // Only key pressure and controllers are split by data1. For pitch bend it is the low half
        // of the value and for channel pressure the value itself, so -1 keeps those in one series
        // per channel.
        const std::int64_t key = event.status == 0xA0 || event.status == 0xB0 ? (std::int64_t) event.data1 : -1;
        series[{ (std::int64_t) event.status, (std::int64_t) event.channel, key }].push_back (&event);
    }

    std::vector<XmlNode> result;
    for (auto& [key, events] : series)
    {
        // The sort is stable so that events at the same time keep their order in the part; with
        // "hold" the last of them is the one that stays in force.
        std::stable_sort (events.begin(), events.end(),
                          [] (const CubaseMidiEvent* a, const CubaseMidiEvent* b) { return a->time < b->time; });
        const auto status = std::get<0> (key);
        auto target = makeXmlNode ("Target", { { "channel", std::to_string (std::get<1> (key)) } }, {});
        const char* expression = "pitchBend";
        if (status == 0xA0)
        {
            target.attributes.emplace_back ("key", std::to_string (std::get<2> (key)));
            expression = "polyPressure";
        }
        else if (status == 0xB0)
        {
            target.attributes.emplace_back ("controller", std::to_string (std::get<2> (key)));
            expression = "channelController";
        }
        else if (status == 0xD0)
            expression = "channelPressure";
        target.attributes.emplace_back ("expression", expression);

        std::vector<XmlNode> children;
        children.push_back (std::move (target));
        for (const auto* event : events)
        {
            // 480 ticks make one beat, so an event at 720 is written at 1.5.
            const auto time = formatNumberText (event->time / 480.0, true);
            std::optional<std::string> value;
            if (status == 0xE0)
                value = pitchBendText ((std::int32_t) (event->data2 * 128 + event->data1));
            else
                value = midiValueText ((std::int32_t) (status == 0xD0 ? event->data1 : event->data2));
            if (! time || ! value)
            {
                ++notTaken;
                continue;
            }
            children.push_back (makeXmlNode (
                "RealPoint", { { "time", *time }, { "value", *value }, { "interpolation", "hold" } }, {}));
        }
        // The Target is already one child, so a series whose events were all dropped leaves no
        // Points element.
        if (children.size() > 1)
            result.push_back (makeXmlNode ("Points", {}, std::move (children)));
    }
    return result;
}

void addChannelMute (XmlNode& track, std::optional<bool> muted)
{
    if (! muted)
        return;
    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Mute", { { "value", *muted ? "true" : "false" } }, {}));
    track.children.push_back (makeXmlNode ("Channel", {}, std::move (children)));
}

void addChannelPanVolume (XmlNode& track, std::optional<double> pan, std::optional<double> volume)
{
    std::vector<XmlNode> collected;
    if (pan)
        collected.push_back (makeXmlNode (
            "Pan", { { "unit", "normalized" }, { "value", formatNumberPlain (*pan).value_or (std::string()) } }, {}));
    if (volume)
        collected.push_back (makeXmlNode (
            "Volume", { { "unit", "linear" }, { "value", formatNumberPlain (*volume).value_or (std::string()) } }, {}));
    // Returning here keeps a track with neither value from getting an empty Channel.
    if (collected.empty())
        return;
    if (track.children.empty() || track.children.back().name != "Channel")
        track.children.push_back (makeXmlNode ("Channel", {}, {}));
    auto& channel = track.children.back();
    for (auto& element : collected)
        channel.children.push_back (std::move (element));
}

void setChannelDestination (XmlNode& track, const std::string& destination)
{
    for (auto& child : track.children)
        if (child.name == "Channel")
        {
            child.attributes.emplace_back ("destination", destination);
            return;
        }
    track.children.push_back (makeXmlNode ("Channel", { { "destination", destination } }, {}));
}

} // namespace sarnik
