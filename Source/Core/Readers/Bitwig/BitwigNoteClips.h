#pragma once

// The arrangement clips of every Bitwig track: note clips as "Clip" elements
// holding "Notes" (and, with expression curves, "Lanes" with the notes and
// "Points"), audio clips through the audio-clip conversion, joined per track
// with the track's channel-expression curves. What cannot be carried over is
// counted in a tally and reported as findings. Notes count against the
// conversion's note budget: a clip that the lanes name many times is written
// once per place, and past the budget further note clips are left out.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Bitwig/BitwigAudioClips.h"
#include "Core/Readers/Bitwig/BitwigFile.h"
#include "Core/Readers/Bitwig/BitwigTracks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct BwNoteClipTally
{
    std::int32_t mutedNotes = 0;
    std::int32_t incompleteNotes = 0;
    std::int32_t clipsWithoutTime = 0;
    std::int32_t curvesNotTaken = 0;
    std::int32_t loopedCurves = 0;
    std::int32_t noteVolumes = 0;
    std::int32_t releaseOutOfRange = 0;
    std::int32_t trackCurvesNotTaken = 0;
    std::int32_t invalidClipLoops = 0;

    /** One finding per counter above 0; the first three name the context. */
    void report (std::vector<ImportFinding>& findings, const std::string& contextName) const;
};

/** One lane element per track that has content, in track order. */
std::vector<XmlNode> convertBitwigNoteClips (const BwObjectTable& table, const std::vector<BitwigTrackEntry>& tracks,
                                             BitwigAudioContext& context, std::vector<ImportFinding>& findings);

/** None without a start time, and once the context's note budget is spent. */
std::optional<XmlNode> convertBitwigNoteClip (const BwObjectTable& table, const BwObject* clip, BwNoteClipTally& tally,
                                              BitwigAudioContext& context);

void addBitwigNoteClipLoop (const BwObjectTable& table, const BwObject* clip, XmlNode& element,
                            std::int32_t& invalidClipLoops);

std::vector<XmlNode> convertBitwigNotes (const BwObjectTable& table, const BwObject* clip, BwNoteClipTally& tally);

std::vector<XmlNode> convertBitwigClipExpressions (const BwObjectTable& table, const BwObject* clip,
                                                   BwNoteClipTally& tally);

/** The finding of the clips left out once the note budget was spent, when there are any. */
void reportBitwigNoteBudget (const BitwigAudioContext& context, std::vector<ImportFinding>& findings);

} // namespace sarnik
