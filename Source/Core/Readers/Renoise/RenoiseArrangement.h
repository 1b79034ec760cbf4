#pragma once

// The arrangement of a Renoise song: its pattern sequence laid end to end, one
// lane of clips per note track, one clip per sequence entry and note track,
// clips that touch merged into longer ones, and a marker for every entry that
// starts a section. A note still sounding at the end of an entry goes on into
// the following entries until its column plays the next note or a note-off,
// or the track is muted.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Renoise/RenoiseElements.h"
#include "Core/Readers/Renoise/RenoiseNotes.h"
#include "Core/Readers/Renoise/RenoiseTiming.h"
#include "Core/Readers/Renoise/RenoiseTracks.h"

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace sarnik
{

/** What the arrangement reads of the song, with the stops of note columns
    remembered per pattern, track and column. */
struct RenoiseArrangementInput
{
    RenoisePatternCache& cache;
    const RenoiseInstruments& instruments;
    const RenoiseTiming& timing;
    /** The entries as read; a muted group mutes the tracks inside it through the tree. */
    const std::vector<RenoiseSequenceEntry>& entries;
    const RenoiseTrackTree& tree;
    /** Positions of the "SequencerTrack" elements among the song's tracks. */
    const std::vector<std::size_t>& noteTracks;
};

/** "Markers" when there are markers, then "Lanes" when there are clips;
    nothing unless the timing is simple. */
std::vector<XmlNode> buildRenoiseArrangement (RenoiseArrangementInput& input, RenoiseFindingCounts& findings,
                                              bool simpleTiming, bool breakOrDelay);

/** Where the next note or note-off of the column lies in the entry, in beats
    from the entry's start. */
std::optional<double> columnStop (RenoisePatternCache& cache, const RenoiseTiming& timing, std::size_t pattern,
                                  std::size_t track, std::int64_t column, std::size_t entry);

/** The note columns of the track still sounding when entry n begins. */
std::int64_t countNotesCutByMute (RenoisePatternCache& cache, const RenoiseTiming& timing,
                                  const std::vector<RenoiseSequenceEntry>& entries, const RenoiseTrackTree& tree,
                                  std::size_t track, std::size_t entry);

/** Merges clips that touch (the later starts where the earlier ends, within
    1e-9) and neither of which is disabled. */
void mergeAdjacentClips (std::vector<XmlNode>& clips);

} // namespace sarnik
