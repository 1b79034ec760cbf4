#pragma once

// The track tree of a Live set: one "Track" element per recognised Live track,
// nested inside the element of its group track, each with an optional
// "Channel" carrying its mixer values and output routing. Ids are positional:
// "als_track_" + the index among the recognised track elements, and
// "als_main_track" for the main track.

#include "Core/Formats/XmlNode.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sarnik
{

/** One recognised track while the tree is being assembled. */
struct AbletonTrackRecord
{
    /** The element's "Id" attribute as written. */
    std::string liveId;
    /** The TrackGroupId Value as written; "-1" for no group. */
    std::string groupId;
    /** The finished "Track" element; moved out once when the tree is built. */
    XmlNode node;
    /** Indexes of the records whose group is this track, in document order. */
    std::vector<std::uint64_t> members;
};

/** The document id of the track at that index among the recognised tracks. */
std::string abletonTrackId (std::uint64_t index);

/** Fills one record per recognised track element, in order. `allRecognised`
    tells whether every child of "Tracks" is a recognised track; only then do
    default names carry the track's number. Returns an error text. */
std::string readAbletonTrackRecords (const std::vector<const XmlNode*>& trackElements, bool allRecognised,
                                     std::vector<AbletonTrackRecord>& records);

/** Checks the group assignments, nests member tracks into their groups and
    fills the top-level elements in document order. Returns an error text. */
std::string assembleAbletonTrackTree (std::vector<AbletonTrackRecord>& records, std::vector<XmlNode>& topLevel);

/** The "Track" element of one Live track; orderNumber 0 means none and an
    empty destination means none. The routed name, when not empty, names a
    track that has neither an EffectiveName nor a user name. */
XmlNode makeAbletonTrackNode (const std::string& id, const XmlNode& track, const std::string& contentType,
                              std::uint64_t orderNumber, const std::string& destination,
                              const std::string& routedName = {});

/** The name a Live track is stored under: its EffectiveName, else its user
    name, else the routed name, else (not for a return track) its device
    name, numbered by orderNumber where that is a bare "Audio" or "MIDI". */
std::string abletonTrackName (const XmlNode& track, std::uint64_t orderNumber, const std::string& routedName);

/** abletonTrackName of each recognised track, as the reader names them;
    allRecognised as for readAbletonTrackRecords. */
std::vector<std::string> abletonTrackNames (const std::vector<const XmlNode*>& trackElements, bool allRecognised);

/** By Live track Id, the name the routing choosers inside the tracks show for
    the track they route to or from (the UpperDisplayString beside a Target of
    "AudioIn/Track.", "AudioOut/Track.", "MidiIn/Track." or "MidiOut/Track."
    and the Id); the first one found counts. */
std::map<std::string, std::string> abletonRoutedTrackNames (const std::vector<const XmlNode*>& trackElements);

/** The LiveSet's first "MasterTrack", else its first "MainTrack", else null. */
const XmlNode* findAbletonMainTrack (const XmlNode& liveSet);

} // namespace sarnik
