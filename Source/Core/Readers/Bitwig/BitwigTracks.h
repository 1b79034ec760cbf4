#pragma once

// The track tree of a Bitwig project: groups (class 477) and tracks (class 144)
// walked from the project's track group into nested "Track" elements with
// ids "bw_track_N" in pre-order, names, colours, content types and channels,
// and beside them the track list that later steps use to find each written
// track's object. A group's master channel becomes the group's "Channel".
// References that lead back into the tree are skipped and counted; groups
// nested deeper than the object stream's own depth limit are left out with a
// finding, since references let the nesting grow with the object count.
//
// The routing of track outputs into other tracks' channels is written here
// too, after the tree, as "destination" attributes.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Bitwig/BitwigFile.h"

#include <string>
#include <vector>

namespace sarnik
{

struct BitwigTrackEntry
{
    /** A group (477) or a track (144). */
    const BwObject* track = nullptr;
    /** The object whose mixer and content the element carries: the track
        itself, a group's master, or null for a group without one. */
    const BwObject* channel = nullptr;
    std::string id;
    bool isGroup = false;
};

/** The top-level "Track" elements; the list is filled in id order. */
std::vector<XmlNode> convertBitwigTracks (const BwObjectTable& table, const BwObject* trackGroup,
                                          std::vector<BitwigTrackEntry>& tracks, std::vector<ImportFinding>& findings);

/** Gives the "Channel" of every routed track the id of the track whose channel receives it. */
void applyBitwigRouting (const BwObjectTable& table, const std::vector<BitwigTrackEntry>& tracks,
                         std::vector<XmlNode>& elements);

/** The class-144 object reached through field 2199 and then field 2203 (a named object). */
const BwObject* bwRoutingTarget (const BwObjectTable& table, const BwObject* object);

/** The "Track" element with the id, searched depth first through Track elements only. */
XmlNode* findTrackElement (std::vector<XmlNode>& elements, const std::string& id);

} // namespace sarnik
