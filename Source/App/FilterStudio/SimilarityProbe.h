#pragma once

// The background searches of the studio's similar lists: clips similar to one
// clip, on the thread "SimilarityProbe", over the similarity rows of the
// studio snapshot; and samples that sound like one sample, on the thread
// "SoundSimilarityProbe", over the snapshot's sound features, which the
// first search reads. They run the filter studio's own data, so they live
// beside it rather than in the core. Callers raise the generation and reset
// before every request.

#include "App/FilterStudio/StudioModel.h"
#include "App/FilterStudio/StudioSnapshot.h"
#include "Core/Analysis/Sound/SoundSimilarity.h"
#include "Core/Platform/SearchProbe.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

class SimilarityProbe
    : public SearchProbe<std::int64_t, SarnikStudioQueries::SimilarityRows, SimilarClipScore>
{
public:
    /** The smallest score the probe reports. */
    static constexpr float threshold = 0.6f;

    SimilarityProbe();
};

class StudioSoundProbe : public SearchProbe<std::string, StudioSoundFeatures, SoundMatchHit>
{
public:
    StudioSoundProbe();
};

} // namespace sarnik
