#pragma once

// One Live audio clip on its way into the DAWproject-form document: the clip
// timing every Live clip shares, then the unit of its content time (beats for
// warped clips, seconds for unwarped clips whose stored loop agrees with the
// tempo, none otherwise), the playback rate of a transposed clip, the warp
// markers as written and the sample reference. What cannot be taken over is
// counted into the set's audio tally, from which the audio findings are made.

#include "Core/Model/ImportFindings.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Ableton/AbletonClipTiming.h"
#include "Core/Readers/Ableton/PendingAudioClip.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The counters of the audio pass over one set; zeroed at its start. */
struct AudioClipTally
{
    std::int32_t warpedClips = 0;
    std::int32_t unwarpedClips = 0;
    std::int32_t unwarpedInSeconds = 0;
    std::int32_t unwarpedRejected = 0;
    std::int32_t pitchCoarseNonZero = 0;
    std::int32_t pitchFineNonZero = 0;
    std::int32_t sampleVolumeNotOne = 0;
    std::int32_t takeLaneClips = 0;
    std::int32_t freezeClips = 0;
    std::int32_t sampleRefClips = 0;
    std::int32_t sampleRefOld = 0;
    std::int32_t sampleRefNew = 0;
    std::int32_t sampleRefOther = 0;
    std::int32_t transpositionEnvelopes = 0;
    std::int32_t audioNodes = 0;
    std::int32_t missingClipSlotIds = 0;
    std::vector<NameCount> warpModes;
    /** Distinct variant texts of the sample references, in order of first appearance. */
    std::vector<std::string> sampleKeys;
    /** The Ids of every transposition modulation target of the set. */
    std::vector<std::string> transpositionTargetIds;
    /** When set, the Ids above are still to be collected from this root; the
        first clip with clip envelopes does it, so a set without any never
        walks its whole tree for them. */
    const XmlNode* transpositionSource = nullptr;
    /** The shared clip tally; its missingNoteAttributes hold the missing audio values. */
    AbletonClipTally clips;
};

/** The inputs one audio clip needs besides its element. */
struct AudioClipContext
{
    std::uint64_t trackIndex = 0;
    std::uint64_t clipIndex = 0;
    /** "arrangement/K/P" or "session/K/P"; the sample reference's location. */
    std::string key;
    /** The set file's path in slash form. */
    std::string setPath;
    /** The Value of the set's tempo Manual, empty when there is none. */
    std::string tempoText;
    bool tempoVaries = false;
};

/** Converts the AudioClip into a "Clip" element and fills the record's clip
    and sample-reference fields. A clip without a length above zero is refused. */
ClipConversion convertAbletonAudioClip (const XmlNode& clip, const AudioClipContext& context, AudioClipTally& tally,
                                        std::vector<ImportFinding>& findings, PendingAudioClip& record);

/** The WarpMarker children of the clip's first WarpMarkers, both times copied unchanged. */
std::vector<WarpMarkerText> readAbletonWarpMarkers (const XmlNode& clip);

/** Counts the Value of the clip's first child of that name into the counter
    when it differs from the default text (bytes: "0.0" differs from "0"); a
    missing child or Value counts name + " fehlt" as a missing attribute. */
void tallyClipValue (const XmlNode& clip, std::string_view name, std::string_view defaultText, std::int32_t& counter,
                     AbletonClipTally& tally);

/** Counts the clip's WarpMode Value, or "WarpMode fehlt" as a missing attribute. */
void tallyWarpMode (const XmlNode& clip, AudioClipTally& tally);

/** The Id of every TranspositionModulationTarget of the set, each once. */
std::vector<std::string> transpositionTargetIds (const XmlNode& root);

/** The clip envelopes of the clip whose target PointeeId is one of the ids. */
std::int32_t countTranspositionEnvelopes (const XmlNode& clip, const std::vector<std::string>& ids);

} // namespace sarnik
