#pragma once

// The clip side of the filter studio: the search for clips that resemble one
// clip by their stored similarity features.

#include "Core/Database/Queries/StudioQueries.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace sarnik
{

/** One hit of the similar-clip search. */
struct SimilarClipScore
{
    std::int64_t clipId = 0;
    float score = 0.0f;
    /** Either clip is unsuitable for melody: only the rhythms were compared. */
    bool rhythmOnly = false;
};

/** The clips whose similarity to the given clip is at least the threshold, best
    first, equal scores by clip id. Nothing when the clip has no row or no
    features. The stop function (may be empty) is asked before every 64th row;
    when it answers true the hits found so far are returned unsorted. */
std::vector<SimilarClipScore> findSimilarClips (std::int64_t clipId,
                                                const std::vector<SarnikStudioQueries::SimilarityRow>& rows,
                                                float threshold, const std::function<bool()>& stop);

} // namespace sarnik
