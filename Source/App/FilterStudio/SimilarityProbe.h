#pragma once

// The background search for clips similar to one clip, on the thread
// "SimilarityProbe", over the similarity rows of the studio snapshot. It runs
// the filter studio's own search, so it lives beside it rather than in the
// core. Callers raise the generation and reset before every request.

#include "App/FilterStudio/StudioModel.h"
#include "Core/Platform/SearchProbe.h"

#include <cstdint>
#include <vector>

namespace sarnik
{

class SimilarityProbe
    : public SearchProbe<std::int64_t, std::vector<SarnikStudioQueries::SimilarityRow>, SimilarClipScore>
{
public:
    /** The smallest score the probe reports. */
    static constexpr float threshold = 0.6f;

    SimilarityProbe();
};

} // namespace sarnik
