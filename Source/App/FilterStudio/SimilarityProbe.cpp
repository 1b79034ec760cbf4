/*
 * Binds the two similarity rankings to their search probes: each constructor supplies a name and
 * the function that turns a request and its data into scored hits.
 */
#include "App/FilterStudio/SimilarityProbe.h"

#include "Core/Analysis/Sound/SoundSimilarityProbe.h"

namespace sarnik
{

SimilarityProbe::SimilarityProbe()
    : SearchProbe (
          "SimilarityProbe",
          [] (const std::int64_t& clipId, const SarnikStudioQueries::SimilarityRows& rows,
              const std::function<bool()>& stop, const Progress& progress)
          { return findSimilarClips (clipId, rows, threshold, stop, progress); })
{
}

StudioSoundProbe::StudioSoundProbe()
    : SearchProbe (
          "SoundSimilarityProbe",
          [] (const std::string& sampleKey, const StudioSoundFeatures& features, const std::function<bool()>& stop,
              const Progress& progress)
          {
              // Reading the rows gets the same stop callback as the ranking, and a null result
              // ends the search with no hits.
              const auto* rows = features.rows (stop);
              if (rows == nullptr)
                  return std::vector<SoundMatchHit>();
              return rankSimilarSounds (sampleKey, *rows, SoundSimilarityProbe::minimumPercent, stop, progress);
          })
{
}

} // namespace sarnik
