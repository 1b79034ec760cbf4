/*
 * Turns the Structure element of a parsed project into flat track and channel records and works
 * out which record each one is routed to. The records are collected in document order, and
 * meanwhile channelTrackIds notes which track owns which channel id. Destinations stay raw ids
 * until the whole structure is read, since a target may be declared after the record that names
 * it. The last step then swaps owned channel ids for track ids, clears targets that do not lead to
 * exactly one record, and breaks circles. Volume, pan and destination values that cannot be used
 * end up absent and do not stop the read.
 */
#include "Core/Readers/Common/TrackReader.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlNode.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sarnik
{
namespace
{

OptionalText muteValue (const DawNode& channel)
{
    if (const auto* mute = findChild (channel, "Mute"))
        return attributeText (*mute, "value");

    return std::nullopt;
}

// An empty track id marks a channel claimed more than once. A further claim leaves it empty, and
// resolveDestinations gives such a channel no target.
void noteChannelOwner (ChannelTrackIds& channelTrackIds, const std::string& channelId, const std::string& trackId)
{
    const auto [entry, added] = channelTrackIds.try_emplace (channelId, trackId);

    if (! added)
        entry->second.clear();
}

void readTrack (const DawNode& track, const OptionalText& parentId, Project& project, ChannelTrackIds& channelTrackIds,
                ReaderFindings& findings)
{
    const auto* channel = findChild (track, "Channel");
    const auto* channelId = channel != nullptr ? findAttribute (*channel, "id") : nullptr;
    // Nested tracks attach to the nearest ancestor that has an id: if A holds a track without id
    // that holds B, then B gets A as its parent.
    OptionalText childParent = parentId;

    if (const auto* id = findAttribute (track, "id"))
    {
        ProjectTrack record;
        record.id = *id;
        record.parentId = parentId;
        record.name = attributeText (track, "name");
        record.color = attributeText (track, "color");
        record.contentType = attributeText (track, "contentType");
        record.comment = commentText (track);

        if (channel != nullptr)
        {
            record.muted = muteValue (*channel);

            // Brings the numeric spelling to the words; any other text is kept as it was written.
            if (record.muted == "1")
                record.muted = "true";
            else if (record.muted == "0")
                record.muted = "false";

            record.volume = channelVolume (*channel);
            record.pan = channelPan (*channel);
            record.destination = attributeText (*channel, "destination");

            if (channelId != nullptr)
                noteChannelOwner (channelTrackIds, *channelId, *id);
        }

        // Pre-order: the parent is listed before its nested tracks.
        project.tracks.push_back (std::move (record));
        childParent = *id;
    }
    else
    {
        // No destination may name the channel of a track that is not recorded.
        if (channelId != nullptr)
            channelTrackIds[*channelId].clear();

        findings.add ("track_ohne_id", attributeText (track, "name").value_or (std::string()));
    }

    for (const auto& child : track.children)
        if (child.name == "Track")
            readTrack (child, childParent, project, channelTrackIds, findings);
}

ProjectChannel readChannel (const DawNode& channel, const std::string& id)
{
    ProjectChannel record;
    record.id = id;
    record.name = attributeText (channel, "name");
    record.role = attributeText (channel, "role");
    record.color = attributeText (channel, "color");
    record.muted = muteValue (channel);
    record.volume = channelVolume (channel);
    record.pan = channelPan (channel);
    record.destination = attributeText (channel, "destination");
    return record;
}

/** Follows the destinations from every record and removes those on a circle;
    returns how many were removed. */
std::int64_t breakDestinationCycle (Project& project)
{
    // The pointers lead into the project's vectors, so neither may grow or shrink while the walk
    // runs. For a repeated id the first record is kept, with tracks ahead of channels.
    std::unordered_map<std::string, OptionalText*> destinations;

    for (auto& track : project.tracks)
        destinations.try_emplace (track.id, &track.destination);

    for (auto& channel : project.channels)
        destinations.try_emplace (channel.id, &channel.destination);

    std::int64_t removed = 0;

    auto walkFrom = [&] (const std::string& start)
    {
        if (start.empty())
            return;

        std::unordered_set<std::string> visited;
        std::vector<std::string> path;
        std::string current = start;

        for (;;)
        {
            if (visited.count (current) != 0)
            {
                // The path from the first visit onwards is the circle; what led into it keeps its
                // destination. For A to B, B to C and C to B, the path is A, B, C: B and C are
                // cleared, two are counted, and A still points to B.
                const auto first = std::find (path.begin(), path.end(), current);

                for (auto it = first; it != path.end(); ++it)
                {
                    const auto found = destinations.find (*it);

                    if (found != destinations.end() && found->second->has_value())
                    {
                        found->second->reset();
                        ++removed;
                    }
                }

                return;
            }

            visited.insert (current);
            path.push_back (current);

            const auto found = destinations.find (current);

            if (found == destinations.end() || ! found->second->has_value() || found->second->value().empty())
                return;

            current = found->second->value();
        }
    };

    // Starting from each record reaches separate circles too. A circle already broken is not
    // counted again, because its destinations are gone when a later walk arrives.
    for (const auto& track : project.tracks)
        walkFrom (track.id);

    for (const auto& channel : project.channels)
        walkFrom (channel.id);

    return removed;
}

} // namespace

void readStructure (const DawNode& projectNode, Project& project, ReaderFindings& findings)
{
    const auto* structure = findChild (projectNode, "Structure");

    // A project without this element is not an error: the lists stay as they were and no finding
    // is added.
    if (structure == nullptr)
        return;

    ChannelTrackIds channelTrackIds;

    for (const auto& child : structure->children)
    {
        if (child.name == "Channel")
        {
            // Only channels directly under Structure become records of their own; one inside a
            // track is folded into that track's record. Without an id nothing could refer to the
            // channel, so it is passed over.
            if (const auto* id = findAttribute (child, "id"))
                project.channels.push_back (readChannel (child, *id));
        }
        else if (child.name == "Track")
        {
            readTrack (child, std::nullopt, project, channelTrackIds, findings);
        }
    }

    resolveDestinations (project, channelTrackIds, findings);
}

std::optional<double> parameterValue (const DawNode& parameter)
{
    // A non-empty automationLeftOut outweighs a value attribute that is present, so the volume or
    // pan read from such a parameter stays unset.
    if (! parameter.automationLeftOut.empty())
        return std::nullopt;

    if (const auto* value = findAttribute (parameter, "value"))
        return parseNumberText (*value);

    return std::nullopt;
}

OptionalText channelVolume (const DawNode& channel)
{
    const auto* volume = findChild (channel, "Volume");

    if (volume == nullptr)
        return std::nullopt;

    const auto value = parameterValue (*volume);
    const auto* unit = findAttribute (*volume, "unit");

    if (! value.has_value() || unit == nullptr)
        return std::nullopt;

    if (*unit == "linear" && *value >= 0.0)
        return formatNumberPlain (*value);

    // Decibels become a linear amplitude factor: 0 gives 1, -20 gives 0.1 and -6 about 0.501. A
    // linear value is passed on as it is, but not when negative.
    if (*unit == "decibel")
        return formatNumberPlain (std::pow (10.0, *value / 20.0));

    return std::nullopt;
}

OptionalText channelPan (const DawNode& channel)
{
    const auto* pan = findChild (channel, "Pan");

    if (pan == nullptr)
        return std::nullopt;

    const auto value = parameterValue (*pan);
    const auto* unit = findAttribute (*pan, "unit");

    // A value outside 0 to 1 is dropped, not clamped, and so is one in any other unit.
    if (value.has_value() && unit != nullptr && *unit == "normalized" && *value >= 0.0 && *value <= 1.0)
        return formatNumberPlain (*value);

    return std::nullopt;
}

void resolveDestinations (Project& project, const ChannelTrackIds& channelTrackIds, ReaderFindings& findings)
{
    // Track ids, channel ids and the ids of channels inside tracks share one namespace here. If
    // track t1 owns channel c1 and a separate channel c1 exists too, c1 counts 2: the separate
    // channel is removed and destinations naming c1 are cleared.
    std::unordered_map<std::string, int> idCounts;

    for (const auto& track : project.tracks)
        ++idCounts[track.id];

    for (const auto& channel : project.channels)
        ++idCounts[channel.id];

    // A track whose channel carries the track's own id adds nothing.
    for (const auto& [channelId, trackId] : channelTrackIds)
        if (channelId != trackId)
            ++idCounts[channelId];

    auto isUniqueId = [&idCounts] (const std::string& id)
    {
        const auto found = idCounts.find (id);
        return found != idCounts.end() && found->second == 1;
    };

    std::erase_if (project.channels, [&] (const ProjectChannel& channel) { return ! isUniqueId (channel.id); });

    auto resolveDestination = [&] (const OptionalText& destination, const std::string& ownId) -> OptionalText
    {
        if (! destination.has_value() || ! isUniqueId (*destination))
            return std::nullopt;

        const auto owner = channelTrackIds.find (*destination);
        const std::string& resolved = owner != channelTrackIds.end() ? owner->second : *destination;

        // The owning track's id is tested again because two tracks may share it even when the
        // channel id is unique. The last test drops a track routed to its own channel, which
        // resolves to the track itself.
        if (resolved.empty() || ! isUniqueId (resolved) || resolved == ownId)
            return std::nullopt;

        return resolved;
    };

    for (auto& track : project.tracks)
        track.destination = resolveDestination (track.destination, track.id);

    for (auto& channel : project.channels)
        channel.destination = resolveDestination (channel.destination, channel.id);

    // Has to follow the resolving: before it, a destination may name a channel inside a track,
    // which is no key in the cycle search, and the circle would go unnoticed.
    const auto removed = breakDestinationCycle (project);

    if (removed > 0)
        findings.add ("spurziel_kreis", std::nullopt, removed);
}

OptionalText commentText (const DawNode& element)
{
    auto comment = attributeText (element, "comment");

    // An empty comment is treated like a missing one, so callers have a single form of "no
    // comment" to test for.
    if (comment.has_value() && comment->empty())
        comment.reset();

    return comment;
}

} // namespace sarnik
