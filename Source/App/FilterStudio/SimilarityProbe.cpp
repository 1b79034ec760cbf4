#include "App/FilterStudio/SimilarityProbe.h"

namespace sarnik
{

SimilarityProbe::SimilarityProbe()
    : SearchProbe (
          "SimilarityProbe",
          [] (const std::int64_t& clipId, const std::vector<SarnikStudioQueries::SimilarityRow>& rows,
              const std::function<bool()>& stop) { return findSimilarClips (clipId, rows, threshold, stop); })
{
}

} // namespace sarnik
