#pragma once

// The project reader's step for the "Structure" element: tracks in pre-order
// (parents before their nested tracks), the top-level mixer channels, and each
// one's mute, volume, pan and output destination. Afterwards every destination
// names exactly one track or top-level channel, never the record itself, and
// no chain of destinations runs in a circle.

#include "Core/Document/DawNode.h"
#include "Core/Model/Project.h"
#include "Core/Readers/Common/ReaderFindings.h"

#include <map>
#include <optional>
#include <string>

namespace sarnik
{

/** The id of a track's channel to the id of that track; the empty text when two
    tracks' channels carry the id or the track has no id. */
using ChannelTrackIds = std::map<std::string, std::string>;

/** Fills tracks and channels from the first "Structure" child of the project
    node, then resolves the destinations. Without Structure nothing happens.
    A Track without id gives "track_ohne_id" and is not recorded; its nested
    tracks hang under the nearest enclosing track that has one. */
void readStructure (const DawNode& projectNode, Project& project, ReaderFindings& findings);

/** The element's "comment" attribute; none when absent or empty, as writers put an
    empty one on every track, clip and scene. */
OptionalText commentText (const DawNode& element);

/** The single value of a parameter element: none when its automation was left
    out, or when "value" is absent or not a number. */
std::optional<double> parameterValue (const DawNode& parameter);

/** The first "Volume" child as a linear gain text: unit "linear" with a value
    of 0 or more as it is, unit "decibel" converted; anything else none. */
OptionalText channelVolume (const DawNode& channel);

/** The first "Pan" child: unit "normalized" with a value from 0 to 1; anything else none. */
OptionalText channelPan (const DawNode& channel);

/** Drops channels whose id is not unique, turns every destination into the id
    of the one track or channel it names (or none), and breaks circles of
    destinations, recording "spurziel_kreis" with the number of destinations removed. */
void resolveDestinations (Project& project, const ChannelTrackIds& channelTrackIds, ReaderFindings& findings);

} // namespace sarnik
