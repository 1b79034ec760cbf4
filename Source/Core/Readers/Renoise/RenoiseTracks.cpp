/*
 * Works out how a song's tracks nest in groups and turns their state, mixer, colour and routing
 * nodes into output values. RenoiseTrackTree resolves each track's parent once, in its
 * constructor. The mute functions then climb those parents, so tree and track list must describe
 * the same tracks in the same order. Per-entry mutes come from an entry's mutedTracks set,
 * song-wide ones from the "State" text. Mixer values go through a range check and a merge of the
 * pre and post settings before they reach the "Channel" element.
 */
#include "Core/Readers/Renoise/RenoiseTracks.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"

#include <algorithm>

namespace sarnik
{
namespace
{
/** Renoise writes a muted track's state as "Muted"; "Mute" is taken as well. */
bool isMutedState (const std::string* state)
{
    // No state text counts as not muted.
    return state != nullptr && (*state == "Off" || *state == "Muted" || *state == "Mute");
}

/** The value the other one stands for when one of the two is at its neutral value. */
std::optional<double> eitherValue (std::optional<double> first, std::optional<double> second, double neutral)
{
    // One product is exact only while one side is neutral: volumes 1.0 and 0.5 give 0.5, but 0.8
    // and 0.5 give none. A missing or out-of-range side also gives none, so the caller writes no
    // element.
    if (! first || ! second)
        return std::nullopt;
    if (*first == neutral)
        return second;
    if (*second == neutral)
        return first;
    return std::nullopt;
}
} // namespace

RenoiseTrackTree::RenoiseTrackTree (const std::vector<const XmlNode*>& tracks) : parents (tracks.size())
{
    const auto count = tracks.size();
    std::vector<std::int32_t> levels (count);
    for (std::size_t i = 0; i < count; ++i)
        levels[i] = childWholeNumber (tracks[i], "GroupNestingLevel", 0);

    // From the end: the groups after the current position, nearest last, with
    // levels rising towards the nearest. The parent of a track of level L is
    // the nearest group below L when that group's level is L - 1.
    std::vector<std::pair<std::int32_t, std::size_t>> groups;
    std::vector<std::optional<std::size_t>> direct (count);
    for (std::size_t back = count; back-- > 0;)
    {
        const auto level = levels[back];
        if (level > 0)
        {
            // The pair's index 0 sorts before any group of the same level, so the entry before the
            // result has the highest level below this one. With groups (0, 3) and (1, 2), a level
            // 1 track finds group 3 and a level 2 track group 2. After a skipped level, say level
            // 3 here, there is no parent.
            const auto above = std::lower_bound (groups.begin(), groups.end(), std::make_pair (level, (std::size_t) 0));
            if (above != groups.begin() && std::prev (above)->first == level - 1)
                direct[back] = std::prev (above)->second;
        }
        if (tracks[back]->name == "SequencerGroupTrack")
        {
            // Tracks further up can no longer belong to these groups, as this one is nearer.
            // Removing them also keeps the levels strictly rising, which the binary search needs.
            while (! groups.empty() && groups.back().first >= level)
                groups.pop_back();
            groups.push_back ({ level, back });
        }
    }

    // Depths from the outside in: a parent always follows its tracks.
    std::vector<std::size_t> depth (count, 0);
    for (std::size_t back = count; back-- > 0;)
    {
        if (! direct[back])
            continue;
        const auto parent = *direct[back];
        // The parent's depth is final already, because its index is higher and the loop runs
        // downwards.
        depth[back] = depth[parent] + 1;
        if (depth[back] <= maxRenoiseGroupDepth)
            parents[back] = parent;
        else
        {
            // Too deep: the track joins its group's own resolved parent and so ends up beside the
            // group. Deeper levels inherit the same ancestor, so the limit holds for them too.
            parents[back] = parents[parent];
            ++flattened;
        }
    }
}

std::optional<std::size_t> RenoiseTrackTree::parentGroup (std::size_t position) const
{
    return position < parents.size() ? parents[position] : std::nullopt;
}

// Nearest group first. The walk ends because each parent has a higher index than its child.
std::vector<std::size_t> RenoiseTrackTree::parentGroups (std::size_t position) const
{
    std::vector<std::size_t> chain;
    for (auto parent = parentGroup (position); parent; parent = parentGroup (*parent))
        chain.push_back (*parent);
    return chain;
}

// Looks at the first device only; the pointer refers into the track's own node and lives no longer
// than it.
const XmlNode* trackMixerDevice (const XmlNode& track)
{
    const auto* devices = xmlFirstChild (xmlFirstChild (&track, "FilterDevices"), "Devices");
    if (devices == nullptr || devices->children.empty())
        return nullptr;
    const auto& first = devices->children.front();
    if (first.name == "TrackMixerDevice" || first.name == "GroupTrackMixerDevice" || first.name == "SequencerTrackDevice"
        || first.name == "SequencerGroupTrackDevice")
        return &first;
    return nullptr;
}

std::optional<double> mixerValue (const XmlNode& device, std::string_view parameter, double maximum)
{
    const auto value = childNumber (xmlFirstChild (&device, parameter), "Value");
    if (! value || *value < 0.0 || *value > maximum)
        return std::nullopt;
    return value;
}

std::vector<XmlNode> renoiseTrackChannel (const XmlNode& track, bool muted, const std::string& destination)
{
    std::vector<XmlNode> children;
    if (muted)
        children.push_back (makeXmlNode ("Mute", { { "value", "true" } }, {}));
    if (const auto* mixer = trackMixerDevice (track))
    {
        if (const auto volume = eitherValue (mixerValue (*mixer, "Volume", 1.412538), mixerValue (*mixer, "PostVolume", 1.412538), 1.0))
            children.push_back (makeXmlNode ("Volume", { { "unit", "linear" }, { "value", formatAttributeNumber (*volume) } }, {}));
        if (const auto pan = eitherValue (mixerValue (*mixer, "Panning", 1.0), mixerValue (*mixer, "PostPanning", 1.0), 0.5))
            children.push_back (makeXmlNode ("Pan", { { "unit", "normalized" }, { "value", formatAttributeNumber (*pan) } }, {}));
    }
    XmlAttributes attributes;
    if (! destination.empty())
        attributes.push_back ({ "destination", destination });
    // An empty list, not an empty "Channel", when there is nothing to say.
    if (attributes.empty() && children.empty())
        return {};
    std::vector<XmlNode> result;
    result.push_back (makeXmlNode ("Channel", std::move (attributes), std::move (children)));
    return result;
}

bool mutedInEntry (const RenoiseSequenceEntry& entry, const RenoiseTrackTree& tree, std::size_t position)
{
    if (entry.mutedTracks.empty())
        return false;
    if (entry.mutedTracks.count ((std::int32_t) position) > 0)
        return true;
    for (auto parent = tree.parentGroup (position); parent; parent = tree.parentGroup (*parent))
        if (entry.mutedTracks.count ((std::int32_t) *parent) > 0)
            return true;
    return false;
}

// Writes inherited mutes into each entry's set, so that a plain lookup finds them afterwards.
// Inserting during the loop spreads nothing further, since each chain already holds all the
// resolved ancestors.
void widenMutedTracks (std::vector<RenoiseSequenceEntry>& entries, const std::vector<const XmlNode*>& tracks,
                       const RenoiseTrackTree& tree)
{
    std::vector<std::vector<std::size_t>> chains;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        chains.push_back (tree.parentGroups (i));
    for (auto& entry : entries)
    {
        if (entry.mutedTracks.empty())
            continue;
        for (std::size_t i = 0; i < tracks.size(); ++i)
            for (const auto group : chains[i])
                if (entry.mutedTracks.count ((std::int32_t) group) > 0)
                {
                    entry.mutedTracks.insert ((std::int32_t) i);
                    break;
                }
    }
}

// Leaves out the track's own state, which trackMuted reads.
bool groupMuted (const std::vector<const XmlNode*>& tracks, const RenoiseTrackTree& tree, std::size_t position)
{
    for (const auto group : tree.parentGroups (position))
        if (isMutedState (childText (tracks[group], "State")))
            return true;
    return false;
}

bool trackMuted (const XmlNode& track)
{
    return isMutedState (childText (&track, "State"));
}

// Turns three decimal parts into hexadecimal: "255,128,0" becomes "#ff8000". Blanks, signs, empty
// parts and a fourth part give none.
std::optional<std::string> trackColour (const XmlNode& track)
{
    const auto* text = childText (&track, "Color");
    if (text == nullptr)
        return std::nullopt;
    static const char* const digits = "0123456789abcdef";
    std::string colour = "#";
    std::size_t at = 0;
    for (int part = 0; part < 3; ++part)
    {
        const auto end = part < 2 ? text->find (',', at) : text->size();
        // At most three digits, so the value stays below 1000 and cannot overflow before the check
        // against 255.
        if (end == std::string::npos || end == at || end - at > 3)
            return std::nullopt;
        int value = 0;
        for (auto i = at; i < end; ++i)
        {
            if ((*text)[i] < '0' || (*text)[i] > '9')
                return std::nullopt;
            value = value * 10 + ((*text)[i] - '0');
        }
        if (value > 255)
            return std::nullopt;
        colour += digits[value >> 4];
        colour += digits[value & 15];
        at = end + 1;
    }
    return colour;
}

// A missing or unreadable routing counts as not routed to the parent.
bool routesToParent (const XmlNode& track)
{
    const auto routing = childNumber (&track, "TrackRouting");
    return routing && *routing == -1.0;
}

} // namespace sarnik
