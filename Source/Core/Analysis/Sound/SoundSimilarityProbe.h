#pragma once

// The background search for samples that sound like one sample, on the thread
// "SoundSimilarityProbe", over the sound-feature rows of the studio snapshot.
// Callers raise the generation and reset before every request.

#include "Core/Platform/SearchProbe.h"
#include "Core/Analysis/Sound/SoundSimilarity.h"

#include <string>
#include <vector>

namespace sarnik
{

class SoundSimilarityProbe : public SearchProbe<std::string, std::vector<SoundFeatureRow>, SoundMatchHit>
{
public:
    /** The smallest similarity the probe reports. */
    static constexpr float minimumPercent = 50.0f;

    SoundSimilarityProbe();
};

} // namespace sarnik
