#pragma once

// The audio pass of the Live set converter: the arrangement and session audio
// clips of every audio track become "Clip" elements of the DAWproject-form
// document, each with a pending record that keeps its sample reference and the
// index path of its element, so that the audio content can be added once the
// samples are resolved. Take-lane and freeze clips are only counted. The
// session structure is checked as strictly as in the session MIDI pass.

#include "Core/Model/ImportFindings.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Ableton/AbletonAudioClip.h"
#include "Core/Readers/Ableton/PendingAudioClip.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** Converts the audio clips of the set into the "Project" element and appends
    one record per converted clip; returns an error text, empty on success. */
std::string convertAbletonAudioTracks (const XmlNode& root, XmlNode& project, std::string_view setPath,
                                       std::vector<ImportFinding>& findings, std::vector<PendingAudioClip>& references);

/** The recognised track elements of the LiveSet, in document order; their
    position is the track index. */
std::vector<const XmlNode*> abletonTrackList (const XmlNode* liveSet);

/** The tempo inputs every audio clip receives. */
struct AudioTempo
{
    std::string text;
    bool varies = false;
};

/** The arrangement pass; never fails. */
std::string convertAbletonArrangementAudio (const std::vector<const XmlNode*>& tracks, XmlNode& project,
                                            std::string_view setPath, const AudioTempo& tempo, AudioClipTally& tally,
                                            std::vector<ImportFinding>& findings,
                                            std::vector<PendingAudioClip>& references);

/** The session pass; an error text for a malformed slot structure. */
std::string convertAbletonSessionAudio (const XmlNode* liveSet, const std::vector<const XmlNode*>& tracks,
                                        XmlNode& project, std::string_view setPath, const AudioTempo& tempo,
                                        AudioClipTally& tally, std::vector<ImportFinding>& findings,
                                        std::vector<PendingAudioClip>& references);

/** The AudioClip elements of a track's arrangement; empty when a step is missing. */
std::vector<const XmlNode*> abletonArrangementAudioClips (const XmlNode& track);

/** The first "Lanes" of the document's first "Arrangement", creating both
    where missing (an Arrangement last in the Project, a Lanes first in the
    Arrangement); `position` receives its place among the Arrangement children. */
XmlNode& arrangementLanes (XmlNode& project, std::size_t& position);

/** The set's Tempo element below the main track's mixer, else below the
    LiveSet's own Mixer; null when there is none. */
const XmlNode* abletonTempoElement (const XmlNode* liveSet);

/** True when the tempo's events hold a value other than the Manual value (or
    one of them cannot be read); false without events. The events are the
    Tempo's own arranger events and, given the LiveSet, those of the main
    track's envelopes that aim at the Tempo. */
bool abletonTempoVaries (const XmlNode* tempo, const XmlNode* liveSet = nullptr);

/** Counts the audio clips of all take lanes of the audio tracks and of the
    freeze sequencers of all tracks. */
void countTakeAndFreezeClips (const XmlNode* liveSet, AudioClipTally& tally);

/** Appends the audio summary findings; those of the warp times, pitch, volume,
    take, freeze, references and audio nodes on every call, also with zeros. */
void appendAudioSummaryFindings (const AudioClipTally& tally, std::vector<ImportFinding>& findings);

} // namespace sarnik
