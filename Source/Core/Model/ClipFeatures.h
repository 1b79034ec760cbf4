#pragma once

// The three number sequences that describe a clip's music independently of
// key and tempo, for the similar-clip search.

#include "Core/Model/Known.h"

#include <cstdint>
#include <vector>

namespace sarnik
{

struct ClipFeatures
{
    /** Pitch steps between successive notes, each -127..127. */
    std::vector<std::int8_t> melody;
    /** Gaps between note onsets, in beats. */
    std::vector<float> rhythm;
    /** Chord root movements from bar to bar, each 0..11. */
    std::vector<std::int8_t> chord;
};

/** Carries empty sequences whenever it carries a reason. */
using KnownClipFeatures = Known<ClipFeatures>;

} // namespace sarnik
