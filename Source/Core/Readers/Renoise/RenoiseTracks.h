#pragma once

// The tracks of a Renoise song as the document needs them: the mixer values of
// a track as a "Channel", the groups that contain a track (a group follows the
// tracks inside it, and each track states its "GroupNestingLevel"), the mutes
// of groups, the routing to the parent group and the widening of each
// sequence entry's muted tracks by its muted groups.
//
// Nesting deeper than 32 groups is flattened: a track inside more groups sits
// in the 32nd; a level up to 1,000,000 would otherwise nest the document (and
// every reader of it) as deep.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Renoise/RenoiseElements.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The most groups a track sits in. */
constexpr std::size_t maxRenoiseGroupDepth = 32;

/** The groups of a song's track list, worked out once. */
class RenoiseTrackTree
{
public:
    explicit RenoiseTrackTree (const std::vector<const XmlNode*>& tracks);

    /** The group that holds the track (after flattening), or none. */
    std::optional<std::size_t> parentGroup (std::size_t position) const;
    /** The groups that hold the track, innermost first. */
    std::vector<std::size_t> parentGroups (std::size_t position) const;
    /** How many tracks sat deeper than the limit. */
    std::int64_t flattenedTracks() const { return flattened; }

private:
    std::vector<std::optional<std::size_t>> parents;
    std::int64_t flattened = 0;
};

/** Mute, Volume and Pan of the track, and the destination: one "Channel", or
    nothing when it would be empty. */
std::vector<XmlNode> renoiseTrackChannel (const XmlNode& track, bool muted, const std::string& destination);

/** The first device of the track's first device list, when it is a mixer. */
const XmlNode* trackMixerDevice (const XmlNode& track);

/** The parameter's "Value" when it lies from 0 to the maximum. */
std::optional<double> mixerValue (const XmlNode& device, std::string_view parameter, double maximum);

/** The track is muted in the entry: it or a group that holds it is among the
    entry's muted tracks. Asked this way, the mutes of many entries need no
    widened copies of their sets. */
bool mutedInEntry (const RenoiseSequenceEntry& entry, const RenoiseTrackTree& tree, std::size_t position);

/** Adds to every entry's muted tracks the tracks inside its muted groups. */
void widenMutedTracks (std::vector<RenoiseSequenceEntry>& entries, const std::vector<const XmlNode*>& tracks,
                       const RenoiseTrackTree& tree);

/** Some group that holds the track is off or muted ("Off", "Muted", "Mute"). */
bool groupMuted (const std::vector<const XmlNode*>& tracks, const RenoiseTrackTree& tree, std::size_t position);

/** The track's own state is "Off", "Muted" or "Mute". */
bool trackMuted (const XmlNode& track);

/** Its "Color", written "red,green,blue" with each 0 to 255, as "#rrggbb";
    none for any other text. */
std::optional<std::string> trackColour (const XmlNode& track);

/** Its "TrackRouting" reads as -1. */
bool routesToParent (const XmlNode& track);

} // namespace sarnik
