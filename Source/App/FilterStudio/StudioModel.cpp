#include "App/FilterStudio/StudioModel.h"

#include "Core/Analysis/Music/SimilarityFeatures.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

std::vector<SimilarClipScore> findSimilarClips (std::int64_t clipId,
                                                const std::vector<SarnikStudioQueries::SimilarityRow>& rows,
                                                float threshold, const std::function<bool()>& stop)
{
    std::vector<SimilarClipScore> hits;
    const auto own = std::find_if (rows.begin(), rows.end(), [clipId] (const auto& row) { return row.clipId == clipId; });
    if (own == rows.end() || ! own->known)
        return hits;

    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        if (i % 64 == 0 && stop && stop())
            return hits;

        const auto& row = rows[i];
        if (&row == &*own || ! row.known)
            continue;

        const float score = clipFeatureSimilarity (own->features, row.features, own->unsuitable, row.unsuitable);
        // A score that is not a number fails the comparison and is no hit.
        if (score >= threshold)
            hits.push_back ({row.clipId, score, rhythmOnlyPair (own->unsuitable, row.unsuitable)});
    }

    std::sort (hits.begin(), hits.end(),
               [] (const SimilarClipScore& a, const SimilarClipScore& b)
               { return a.score != b.score ? a.score > b.score : a.clipId < b.clipId; });
    return hits;
}

} // namespace sarnik
