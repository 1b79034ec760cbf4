/*
 * Gives the search base its thread name and a work function that ranks rows at the fixed minimum
 * percentage.
 */
#include "Core/Analysis/Sound/SoundSimilarityProbe.h"

namespace sarnik
{

SoundSimilarityProbe::SoundSimilarityProbe()
    : SearchProbe (
          "SoundSimilarityProbe",
          [] (const std::string& sampleKey, const std::vector<SoundFeatureRow>& rows, const std::function<bool()>& stop)
          { return rankSimilarSounds (sampleKey, rows, minimumPercent, stop); })
{
}

} // namespace sarnik
