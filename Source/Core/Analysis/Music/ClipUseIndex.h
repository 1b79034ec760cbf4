#pragma once

// Where every outer clip of a checked document lies, found in one walk over the
// arrangement and one over the scenes. findClipUse walks the lanes again for
// each clip, which grows with the square of the clip count on a large project;
// the import analysis asks for every clip, so it builds this once instead.
// The answers (and the refusals) are exactly those of findClipUse. The track
// curve lanes are kept the same way, for the same reason.

#include "Core/Analysis/Music/ClipCurves.h"
#include "Core/Analysis/Music/SoundingNotes.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace sarnik::asused
{

class ClipUseIndex
{
public:
    /** Walks the document once; it must outlive the index. */
    explicit ClipUseIndex (const DawNode& root);

    /** As findClipUse: the use, or a Stop with the same verdict. */
    ClipUse find (const ClipLocator& ref) const;

    /** find without the copy: the use as the index holds it, valid as long as the index. */
    const ClipUse& use (const ClipLocator& ref) const;

    /** As collectTrackCurveLanes over the arrangement for that track; empty
        without an arrangement or lanes. */
    const std::vector<TrackCurveLane>& trackCurveLanes (const std::string& track) const;

private:
    bool hasArrangement = false;
    /** By track text, the arrangement clips in walk order: the locator's index counts in it. */
    std::unordered_map<std::string, std::vector<ClipUse>> arrangementUses;
    /** By slot id, the last slot with a clip met in walk order. */
    std::unordered_map<std::string, ClipUse> slotUses;
    /** By track text, the channel-curve lanes of the arrangement outside clips. */
    std::unordered_map<std::string, std::vector<TrackCurveLane>> curveLanes;
};

} // namespace sarnik::asused
