/*
 * Turns mixer routing and levels into "Channel" elements, in two halves that share the same target
 * check. addFlChannelMix runs per instrument track and names the insert it plays into;
 * convertFlMixerInserts starts from those same targets, follows single sends from insert to insert
 * and writes one element for each insert it reaches. Because both go through flInsertTarget and
 * flInsertId, a track's destination names an insert that the second half also writes.
 */
#include "Core/Readers/FlStudio/FlMixerImport.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/FlStudio/FlConversionIds.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
bool isSoundChannel (const FlpChannel& channel)
{
    // A channel without a stored type counts as no sound channel, so it gets neither levels nor a
    // destination.
    return channel.type.has_value() && (*channel.type == 0 || *channel.type == 2 || *channel.type == 4);
}

/** The one insert that insert i sends to, when it sends to exactly one other. */
std::optional<std::int32_t> singleRoute (const FlpProject& project, std::size_t i)
{
    const auto& routes = project.inserts[i].routes;
    // Insert 0 ends the chain whatever routes it holds; an insert with no route or with several
    // has no single destination.
    if (i == 0 || routes.size() != 1)
        return std::nullopt;
    // A route back to the insert itself or to an index outside the list counts as none, so callers
    // may index project.inserts with the result.
    const auto d = routes.front();
    if (d == (std::int32_t)i || d < 0 || (std::size_t)d >= project.inserts.size())
        return std::nullopt;
    return d;
}
} // namespace

std::optional<std::string> flVolumeText (std::int32_t volume)
{
    // The cast turns a negative volume into a huge number, so this one comparison rejects both
    // ends of the range.
    if ((std::uint32_t)volume > 16000)
        return std::nullopt;
    // 0 gives (1 - 1) / 10 = 0, 12800 gives (11 - 1) / 10 = 1, and 16000 gives about 1.9.
    return formatNumberPlain ((std::pow (11.0, volume / 12800.0) - 1.0) / 10.0);
}

void addMixValue (std::vector<XmlNode>& children, const char* name, const char* unit,
                  const std::optional<std::string>& value)
{
    if (value.has_value())
        children.push_back (makeXmlNode (name, {{"unit", unit}, {"value", *value}}, {}));
}

std::optional<std::int32_t> flInsertTarget (const FlpProject& project, const FlpChannel& channel)
{
    if (!isSoundChannel (channel) || !channel.insert.has_value())
        return std::nullopt;
    const auto insert = *channel.insert;
    if (insert < 0 || (std::size_t)insert >= project.inserts.size())
        return std::nullopt;
    return insert;
}

void addFlChannelMix (XmlNode& track, const FlpChannel& channel, const FlpProject& project,
                      const std::set<std::int32_t>* automatedChannels)
{
    std::vector<XmlNode> children;
    // Both branches answer the same question; the set only spares a linear search per channel.
    const bool automated = automatedChannels != nullptr
                               ? automatedChannels->count (channel.index) != 0
                               : std::find (project.automatedChannels.begin(), project.automatedChannels.end(),
                                            channel.index) != project.automatedChannels.end();
    // The switch is no level that automation moves: it is written whenever the channel has one.
    if (isSoundChannel (channel) && channel.enabled.has_value())
        children.push_back (makeXmlNode ("Mute", {{"value", *channel.enabled ? "false" : "true"}}, {}));
    // The levels event holds the channel's own values: a link missing elsewhere puts them in no doubt.
    if (isSoundChannel (channel) && !automated)
    {
        // The channel's pan is divided without an offset: 6400 becomes 0.5.
        if (channel.pan.has_value())
            addMixValue (children, "Pan", "normalized", formatNumberPlain (*channel.pan / 12800.0));
        if (channel.volume.has_value())
            addMixValue (children, "Volume", "linear", flVolumeText (*channel.volume));
    }
    XmlAttributes attributes;
    // The destination does not depend on automation, so a channel whose levels are left out still
    // keeps its routing.
    if (const auto insert = flInsertTarget (project, channel))
        attributes.emplace_back ("destination", flInsertId (*insert));
    if (children.empty() && attributes.empty())
        return;
    track.children.push_back (makeXmlNode ("Channel", std::move (attributes), std::move (children)));
}

std::vector<XmlNode> convertFlMixerInserts (const FlpProject& project)
{
    std::set<std::int32_t> reached;
    std::vector<std::int32_t> stack;
    // Several channels may play into one insert; insert().second lets only the first of them push
    // it.
    for (const auto& channel : project.channels)
        if (const auto insert = flInsertTarget (project, channel);
            insert.has_value() && reached.insert (*insert).second)
            stack.push_back (*insert);

    std::set<std::int32_t> submixes;
    // Each insert enters the stack at most once, when it is first reached, so routes that form a
    // ring still end: with 3 to 5 and 5 to 3, insert 3 is already reached when 5 is handled.
    while (!stack.empty())
    {
        const auto i = stack.back();
        stack.pop_back();
        const auto d = singleRoute (project, (std::size_t)i);
        if (!d.has_value())
            continue;
        // Marked before the reached test, so an insert that a channel already plays into directly
        // still becomes a submix when another insert sends to it.
        submixes.insert (*d);
        if (reached.insert (*d).second)
            stack.push_back (*d);
    }

    std::vector<XmlNode> channels;
    // The set yields the inserts in ascending order, and its numbers were range-checked before
    // they went in, which makes the index below valid.
    for (const auto i : reached)
    {
        const auto& insert = project.inserts[(std::size_t)i];
        XmlAttributes attributes{{"id", flInsertId (i)}};
        attributes.emplace_back ("name", !insert.name.empty() ? insert.name
                                         : i == 0             ? std::string ("Master")
                                                              : "Insert " + std::to_string (i));
        // Insert 0 is tested first, since it is often in the submix set as well.
        attributes.emplace_back ("role", i == 0 ? "master" : submixes.count (i) != 0 ? "submix" : "regular");
        if (const auto d = singleRoute (project, (std::size_t)i))
            attributes.emplace_back ("destination", flInsertId (*d));
        std::vector<XmlNode> children;
        // With incomplete links, an unset automated flag does not prove that a level stands still,
        // so no insert gets levels.
        if (!project.automationLinksIncomplete)
        {
            // An insert's pan is stored around zero, unlike a channel's: -6400 becomes 0, 0
            // becomes 0.5 and 6400 becomes 1.
            if (insert.pan.has_value() && !insert.panAutomated)
                addMixValue (children, "Pan", "normalized", formatNumberPlain ((*insert.pan + 6400) / 12800.0));
            if (insert.volume.has_value() && !insert.volumeAutomated)
                addMixValue (children, "Volume", "linear", flVolumeText (*insert.volume));
        }
        channels.push_back (makeXmlNode ("Channel", std::move (attributes), std::move (children)));
    }
    return channels;
}

} // namespace sarnik
