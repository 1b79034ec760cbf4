#pragma once

// Rows the filter studio reads from the library for its snapshot.

#include "Core/Model/ClipFeatures.h"

#include <cstdint>
#include <string>

namespace sarnik::SarnikStudioQueries
{

/** The stored similarity features of one outer clip of a present project. */
struct SimilarityRow
{
    std::int64_t clipId = 0;
    /** Melody, rhythm and chord sequences; empty unless known. */
    ClipFeatures features;
    /** True when the clip has stored features. */
    bool known = false;
    /** Set by the studio for clips whose key reason says they are unsuitable (drums):
        only their rhythm is compared. */
    bool unsuitable = false;
    std::string reason;
};

} // namespace sarnik::SarnikStudioQueries
