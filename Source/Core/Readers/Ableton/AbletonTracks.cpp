/*
 * Turns the recognised track elements of a Live set into a tree of "Track" elements, in two steps
 * that run in order. readAbletonTrackRecords makes one flat record per element, with its name,
 * colour, mixer values and output destination already settled. assembleAbletonTrackTree then links
 * the records to their parent groups and moves the nodes into one another. Both return an empty
 * text on success and stop at the first error. The vector of records is the state they share, and
 * the second step uses it up, because the nodes are moved out of it.
 */
#include "Core/Readers/Ableton/AbletonTracks.h"

#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonLiveSetReader.h"
#include "Core/Readers/Ableton/AbletonMixer.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace sarnik
{
namespace
{
// Compared as text, so any other spelling is looked up as the Id of a parent group.
const std::string noGroup = "-1";

// An Id without an entry gives an empty text, which abletonTrackName takes as no routed name.
std::string routedName (const std::map<std::string, std::string>& names, const std::string& liveId)
{
    const auto found = names.find (liveId);
    return found != names.end() ? found->second : std::string();
}

/** The node of a record with its members nested in. Iterative: group depth is
    not bounded by the set. */
XmlNode nestRecord (std::vector<AbletonTrackRecord>& records, std::uint64_t top)
{
    struct Frame
    {
        std::uint64_t record;
        std::size_t nextMember;
        // Moved out of the record when the frame is pushed, so from then on the record's own node
        // must not be read.
        XmlNode node;
    };
    std::vector<Frame> stack;
    stack.push_back ({top, 0, XmlNode::move (records[top].node)});
    for (;;)
    {
        auto& frame = stack.back();
        const auto& members = records[frame.record].members;
        if (frame.nextMember < members.size())
        {
            // The index is fetched and the counter advanced before the push, because push_back may
            // reallocate the stack and leave `frame` dangling.
            const auto member = members[frame.nextMember++];
            stack.push_back ({member, 0, XmlNode::move (records[member].node)});
            continue;
        }
        // Taken out before pop_back destroys the frame that `frame` refers to.
        auto finished = XmlNode::move (frame.node);
        stack.pop_back();
        if (stack.empty())
            return finished;
        // Members go behind the children the group's node already has, so a group's "Channel"
        // stays ahead of its member tracks.
        stack.back().node.children.push_back (XmlNode::move (finished));
    }
}

/** Follows the parent chain of every record; false when one closes a loop. */
bool groupsAreAcyclic (const std::vector<AbletonTrackRecord>& records, const std::map<std::string, std::size_t>& byId)
{
    // 0 is not yet visited, 1 is on the path being followed, 2 is known to end without a loop.
    std::vector<int> state (records.size(), 0);
    for (std::size_t start = 0; start < records.size(); ++start)
    {
        std::vector<std::size_t> path;
        auto current = start;
        for (;;)
        {
            // The walk has met its own path: with record 0 in group 1 and record 1 in group 0, it
            // marks 0, then 1, and finds 0 marked again.
            if (state[current] == 1)
                return false;
            // The rest of this chain was followed from an earlier start, so each record is walked
            // only once.
            if (state[current] == 2)
                break;
            state[current] = 1;
            path.push_back (current);
            if (records[current].groupId == noGroup)
                break;
            // Throws for an unknown group, so the caller must have checked that every parent
            // exists.
            current = byId.at (records[current].groupId);
        }
        for (const auto visited : path)
            state[visited] = 2;
    }
    return true;
}
} // namespace

std::string abletonTrackId (std::uint64_t index)
{
    return "als_track_" + std::to_string (index);
}

const XmlNode* findAbletonMainTrack (const XmlNode& liveSet)
{
    if (const auto* master = xmlFirstChild (&liveSet, "MasterTrack"))
        return master;
    return xmlFirstChild (&liveSet, "MainTrack");
}

std::map<std::string, std::string> abletonRoutedTrackNames (const std::vector<const XmlNode*>& trackElements)
{
    constexpr std::string_view kinds[] = {"AudioIn/Track.", "AudioOut/Track.", "MidiIn/Track.", "MidiOut/Track."};
    std::map<std::string, std::string> names;
    // Filled in reverse, as are the children below, so that nodes are popped in document order;
    // "the first one found" depends on it.
    std::vector<const XmlNode*> pending (trackElements.rbegin(), trackElements.rend());
    while (!pending.empty())
    {
        const auto* node = pending.back();
        pending.pop_back();
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back (&*child);

        const auto* target = findValueAttribute (xmlFirstChild (node, "Target"));
        const auto* shown = findValueAttribute (xmlFirstChild (node, "UpperDisplayString"));
        // An empty display text is passed over so that it cannot take the place of a usable one
        // further on.
        if (target == nullptr || shown == nullptr || shown->empty())
            continue;
        const std::string_view text (*target);
        for (const auto kind : kinds)
        {
            if (!text.starts_with (kind))
                continue;
            const auto rest = text.substr (kind.size());
            // "AudioOut/Track.12/x" gives "12"; without a slash the whole rest is taken.
            const auto digits = rest.substr (0, rest.find ('/'));
            // The check for empty is needed because all_of is true for an empty range. emplace
            // leaves an earlier name for the same Id in place.
            if (!digits.empty() && std::all_of (digits.begin(), digits.end(), [] (char c) { return c >= '0' && c <= '9'; }))
                names.emplace (std::string (digits), *shown);
            break;
        }
    }
    return names;
}

std::string abletonTrackName (const XmlNode& track, std::uint64_t orderNumber, const std::string& routedName)
{
    std::string name;
    const auto userName = xmlValueAttribute (xmlChildAtPath (&track, {"Name", "UserName"}));
    // The element's presence decides, not its text: an empty EffectiveName still rules out the
    // other sources.
    if (const auto* effectiveName = xmlChildAtPath (&track, {"Name", "EffectiveName"}))
    {
        name = xmlValueAttribute (effectiveName);
    }
    else if (!userName.empty())
    {
        // Live 8 writes no EffectiveName; a name the user gave is its UserName.
        name = userName;
    }
    else if (!routedName.empty())
    {
        // Nor the name it shows for a track without one ("7-offline rack"),
        // but the choosers that route to or from the track hold it.
        name = routedName;
    }
    else if (track.name != "ReturnTrack")
    {
        name = xmlValueAttribute (xmlChildAtPath (&track, {"DeviceChain", "TrackDevice", "TrackName"}));
        // The seventh track, with orderNumber 7 and the device name "Audio", becomes "7-Audio";
        // any other device name stays unnumbered.
        if (orderNumber != 0 && (name == "Audio" || name == "MIDI"))
            name = std::to_string (orderNumber) + "-" + name;
    }
    return name;
}

std::vector<std::string> abletonTrackNames (const std::vector<const XmlNode*>& trackElements, bool allRecognised)
{
    const auto routedNames = abletonRoutedTrackNames (trackElements);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < trackElements.size(); ++i)
    {
        const auto* id = findAttribute (*trackElements[i], "Id");
        // Numbered from 1, exactly as in readAbletonTrackRecords, so that both give a track the
        // same name.
        names.push_back (abletonTrackName (*trackElements[i], allRecognised ? (std::uint64_t) i + 1 : 0,
                                           id != nullptr ? routedName (routedNames, *id) : std::string()));
    }
    return names;
}

XmlNode makeAbletonTrackNode (const std::string& id, const XmlNode& track, const std::string& contentType,
                              std::uint64_t orderNumber, const std::string& destination, const std::string& routedName)
{
    const auto name = abletonTrackName (track, orderNumber, routedName);
    const auto colour = abletonColour (track);

    XmlAttributes attributes{{"id", id}};
    if (!name.empty())
        attributes.emplace_back ("name", name);
    if (!colour.empty())
        attributes.emplace_back ("color", colour);
    attributes.emplace_back ("contentType", contentType);

    std::vector<XmlNode> children;
    auto mixer = makeAbletonMixerNodes (track);
    // A track with neither mixer nodes nor a destination gets no "Channel" at all.
    if (!mixer.empty() || !destination.empty())
    {
        XmlAttributes channelAttributes;
        if (!destination.empty())
            channelAttributes.emplace_back ("destination", destination);
        children.push_back (makeXmlNode ("Channel", std::move (channelAttributes), std::move (mixer)));
    }
    return makeXmlNode ("Track", std::move (attributes), std::move (children));
}

std::string readAbletonTrackRecords (const std::vector<const XmlNode*>& trackElements, bool allRecognised,
                                     std::vector<AbletonTrackRecord>& records)
{
    // Filled in a pass of its own, because a track may route its output to one that comes later.
    std::map<std::string, std::uint64_t> indexById;
    for (std::size_t i = 0; i < trackElements.size(); ++i)
        if (const auto* id = findAttribute (*trackElements[i], "Id"))
            indexById.emplace (*id, (std::uint64_t)i);

    const auto routedNames = abletonRoutedTrackNames (trackElements);
    std::map<std::string, std::uint64_t> seen;
    for (std::size_t i = 0; i < trackElements.size(); ++i)
    {
        const auto& element = *trackElements[i];
        const auto index = std::to_string (i);
        const auto* id = findAttribute (element, "Id");
        if (id == nullptr || id->empty())
            return "track " + index + ": ID is missing";
        // A separate map is needed here, since indexById already holds the Ids of all tracks.
        if (!seen.emplace (*id, (std::uint64_t)i).second)
            return "track " + index + ": duplicate ID " + *id;
        const auto* groupId = findValueAttribute (xmlFirstChild (&element, "TrackGroupId"));
        if (groupId == nullptr)
            return "track " + *id + ": TrackGroupId is missing";

        std::string destination;
        const auto output = abletonOutputTrackId (element);
        // An output to an unknown track or to the track itself leaves the destination empty. If
        // the Id belongs to the third element, the destination is "als_track_2".
        if (!output.empty())
            if (const auto found = indexById.find (output); found != indexById.end() && found->second != i)
                destination = abletonTrackId (found->second);

        const auto contentType = abletonTrackContentKind (element.name).value_or ("");
        const auto orderNumber = allRecognised ? (std::uint64_t)i + 1 : 0;
        records.push_back ({*id,
                            *groupId,
                            makeAbletonTrackNode (abletonTrackId (i), element, contentType, orderNumber, destination,
                                                  routedName (routedNames, *id)),
                            {}});
    }
    return {};
}

// On an error topLevel is left as it was, but members may already be filled, so the same records
// must not be passed in again.
std::string assembleAbletonTrackTree (std::vector<AbletonTrackRecord>& records, std::vector<XmlNode>& topLevel)
{
    std::map<std::string, std::size_t> byId;
    for (std::size_t i = 0; i < records.size(); ++i)
        byId.emplace (records[i].liveId, i);

    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const auto& record = records[i];
        if (record.groupId == noGroup)
            continue;
        const auto parent = byId.find (record.groupId);
        if (parent == byId.end())
            return "track " + record.liveId + ": parent group " + record.groupId + " is missing";
        // Read from the finished node, so this has to happen before nestRecord moves the nodes
        // away.
        const auto* contentType = findAttribute (records[parent->second].node, "contentType");
        if (contentType == nullptr || *contentType != "tracks")
            return "track " + record.liveId + ": parent " + record.groupId + " is not a group";
        records[parent->second].members.push_back ((std::uint64_t)i);
    }

    // Tracks in a loop hang below no top-level track, so without this check they would silently
    // drop out of the tree.
    if (!groupsAreAcyclic (records, byId))
        return "cycle in group assignments";

    // Each record has one parent at most, so its node is moved exactly once, either here or as a
    // member.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].groupId == noGroup)
            topLevel.push_back (nestRecord (records, i));
    return {};
}

} // namespace sarnik
