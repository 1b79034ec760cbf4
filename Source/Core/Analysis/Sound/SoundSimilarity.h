#pragma once

// The samples that sound like one sample: every feature difference is divided
// by that feature's spread over the whole library (its median absolute
// deviation), and a distance becomes a percentage against the median distance
// of all candidates. Stateless; the rows are only read, so they may be shared
// with other threads.

#include "Core/Analysis/Sound/SoundFeatures.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sarnik
{

/** One stored sample's features, keyed by its sample key. */
struct SoundFeatureRow
{
    std::string sampleKey;
    SoundFeatureRecord features;
};

struct SoundMatchHit
{
    std::string sampleKey;
    /** 0 to 100. */
    std::int32_t percent = 0;
};

/** The spread of every feature over the library; a scale that is not above 0
    takes its feature out of every distance. */
struct SoundComparisonScales
{
    std::array<float, timbreSize> timbre{};
    /** The 640 image cells, then the 5 envelope values. */
    std::array<float, imageSize + envelopeSize> image{};
};

/** The other samples that sound like the one with the key, best first, each
    at or above the minimum percent; empty when the key has no row, nothing
    else differs from it, or stop answered true. stop may be empty. The progress
    function (may be empty) hears the rows compared and the rows in all. */
std::vector<SoundMatchHit> rankSimilarSounds (const std::string& sampleKey, const std::vector<SoundFeatureRow>& rows,
                                              float minimumPercent, const std::function<bool()>& stop,
                                              const std::function<void (std::size_t, std::size_t)>& progress = {});

/** Fills the scales from all records (image scales only with two or more images). */
void prepareSoundComparison (SoundComparisonScales& scales, const std::vector<SoundFeatureRecord>& records,
                             const std::function<bool()>& stop);

/** 0 for identical values, symmetric in a and b. */
float soundFeatureDistance (const SoundFeatureRecord& a, const SoundFeatureRecord& b,
                            const SoundComparisonScales& scales);

/** The median absolute deviation of the values, or their mean absolute
    deviation when that is not above 0; 0 for no values. */
float robustScale (std::vector<float> values);

} // namespace sarnik
