#pragma once

// The notes of one track of one Renoise pattern: the note columns of its lines
// become "Note" elements with positions and lengths in beats, keys, velocities
// and the transposition of the instrument that plays them. The working
// attributes "renoiseSourceColumn" and "renoiseSourceRow" tell the callers
// where a note came from; they never reach the finished document.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Renoise/RenoiseElements.h"
#include "Core/Readers/Renoise/RenoiseTiming.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sarnik
{

using RenoiseFindingCounts = std::map<std::string, std::int64_t>;

/** Adds to a finding count; counts of 0 or below are never added. */
void countRenoiseFinding (RenoiseFindingCounts& counts, const std::string& code, std::int64_t count = 1);

/** Per note column, the last instrument number given with a note. */
using RenoiseColumnInstruments = std::map<std::size_t, std::int32_t>;

/** The transposition of each instrument, worked out once per song. */
class RenoiseInstruments
{
public:
    explicit RenoiseInstruments (const RenoiseSong& song);

    struct Transpose
    {
        std::int32_t semitones = 0;
        bool phrase = false;
        bool unclear = false;
    };

    std::size_t size() const { return transposes.size(); }
    const Transpose& of (std::size_t instrument) const { return transposes[instrument]; }
    /** Some instrument transposes, plays phrases or transposes in two places. */
    bool anyTransposes() const { return any; }

private:
    std::vector<Transpose> transposes;
    bool any = false;
};

/** The transposition of one instrument in semitones; sets the phrase flag
    when it plays phrases and the unclear flag when it transposes in more than
    one place. The caller clears both flags. */
std::int32_t instrumentTranspose (const XmlNode& instrument, std::int32_t docVersion, bool& phrase, bool& unclear);

/** C-4 is 48, A#3 is 46, B-9 is 119; anything else -1. */
std::int32_t noteKey (const std::string* text);

/** The notes of the pattern track as the line timing plays its lines, column
    by column and in time order within a column. Nothing when the lines are not
    present, the track is missing, not a "PatternTrack", or an alias chain. */
std::vector<XmlNode> patternTrackNotes (const RenoiseSong& song, const RenoiseInstruments& instruments,
                                        const RenoiseLineTiming& lines, double endTime, double cutTime,
                                        const RenoisePatternTrack& patternTrack, RenoiseFindingCounts& findings,
                                        bool sceneMode, RenoiseColumnInstruments* columnInstruments);

} // namespace sarnik
