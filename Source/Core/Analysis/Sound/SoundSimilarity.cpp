/*
 * Ranks library rows by how far their features lie from those of one source row. Each ranking
 * first derives one scale per feature from all the rows, source included, then measures every
 * candidate in units of those scales, and last turns distances into percentages relative to the
 * median candidate distance. A percentage therefore depends on the rows passed in, not just on the
 * two sounds. The scales must be filled before any distance is taken, and nothing is kept between
 * calls.
 */
#include "Core/Analysis/Sound/SoundSimilarity.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
bool hasImage (const SoundFeatureRecord& r)
{
    // Both sizes must match exactly, because imageValue and the cell loop index up to these limits
    // without a check of their own.
    return r.image.size() == imageSize && r.envelope.size() == envelopeSize;
}

float imageValue (const SoundFeatureRecord& r, std::size_t j)
{
    return j < imageSize ? r.image[j] : r.envelope[j - imageSize];
}

bool stopped (const std::function<bool()>& stop)
{
    return stop != nullptr && stop();
}

/** The middle value, or the mean of the two middle values, in float. */
float median (std::vector<float>& values)
{
    // Reorders the caller's vector and needs at least one value, since the middle element is
    // dereferenced.
    const auto n = values.size();
    const auto middle = values.begin() + (std::ptrdiff_t) (n / 2);
    std::nth_element (values.begin(), middle, values.end());
    const float upper = *middle;
    if (n % 2 == 1)
        return upper;
    // After nth_element nothing before the middle is larger than it, so the maximum there is the
    // lower middle value: 9, 1, 5, 2 gives 5 and 2, hence 3.5.
    const float lower = *std::max_element (values.begin(), middle);
    return (lower + upper) / 2.0f;
}

/** sqrt of the mean of ((a - b) / scale)^2 over the indexes whose scale is above 0. */
template <typename Get> double part (std::size_t from, std::size_t to, const float* scales, Get&& values)
{
    double sum = 0.0;
    std::size_t count = 0;
    for (auto k = from; k < to; ++k)
    {
        // Written as a negation so that a NaN scale is skipped as well as 0.
        if (! (scales[k] > 0.0f))
            continue;
        const auto [a, b] = values (k);
        const double q = (double) (a - b) / (double) scales[k];
        sum += q * q;
        ++count;
    }
    return count == 0 ? 0.0 : std::sqrt (sum / (double) count);
}
} // namespace

float robustScale (std::vector<float> values)
{
    if (values.empty())
        return 0.0f;
    const float centre = median (values);
    std::vector<float> deviations;
    deviations.reserve (values.size());
    for (const auto v : values)
        deviations.push_back (std::fabs (v - centre));
    std::vector<float> sorted = deviations;
    const float mad = median (sorted);
    // When more than half the values are equal the median deviation is 0 although some differ. The
    // mean keeps such a feature in play: 0, 0, 0, 0, 5 has median deviation 0 but mean deviation
    // 1.
    if (mad > 0.0f)
        return mad;
    double sum = 0.0;
    for (const auto d : deviations)
        sum += d;
    return (float) (sum / (double) deviations.size());
}

void prepareSoundComparison (SoundComparisonScales& scales, const std::vector<SoundFeatureRecord>& records,
                             const std::function<bool()>& stop)
{
    std::vector<float> column;
    column.reserve (records.size());
    for (std::size_t k = 0; k < timbreSize; ++k)
    {
        // Returning here leaves the scales partly filled without telling the caller, who has to
        // ask stop again before using them.
        if (stopped (stop))
            return;
        column.clear();
        for (const auto& r : records)
            column.push_back (r.timbre[k]);
        scales.timbre[k] = robustScale (column);
    }

    std::vector<const SoundFeatureRecord*> withImage;
    for (const auto& r : records)
        if (hasImage (r))
            withImage.push_back (&r);
    if (withImage.size() < 2)
        return;

    for (std::size_t j = 0; j < imageSize + envelopeSize; ++j)
    {
        if (stopped (stop))
            return;
        column.clear();
        for (const auto* r : withImage)
            column.push_back (imageValue (*r, j));
        scales.image[j] = robustScale (column);
    }
}

float soundFeatureDistance (const SoundFeatureRecord& a, const SoundFeatureRecord& b,
                            const SoundComparisonScales& scales)
{
    const auto timbre = [&] (std::size_t k) { return std::pair<float, float> (a.timbre[k], b.timbre[k]); };
    const double spectral = part (38, 42, scales.timbre.data(), timbre);

    // Without an image on both sides the first 38 timbre values carry the weight; with both images
    // they are not used at all. The weights add up to 1 either way.
    if (! hasImage (a) || ! hasImage (b))
        return (float) (0.8 * part (0, 38, scales.timbre.data(), timbre) + 0.2 * spectral);

    double cells = 0.0;
    std::size_t count = 0;
    for (std::size_t j = 0; j < imageSize; ++j)
    {
        if (! (scales.image[j] > 0.0f))
            continue;
        cells += std::fabs ((double) (a.image[j] - b.image[j])) / (double) scales.image[j];
        ++count;
    }
    if (count > 0)
        cells /= (double) count;

    const double envelope =
        part (imageSize, imageSize + envelopeSize, scales.image.data(),
              [&] (std::size_t j) { return std::pair<float, float> (imageValue (a, j), imageValue (b, j)); });
    // Mean cell difference 2, envelope 1 and spectral 4 give 1.5 + 0.2 + 0.2 = 1.9.
    return (float) (0.75 * cells + 0.2 * envelope + 0.05 * spectral);
}

std::vector<SoundMatchHit> rankSimilarSounds (const std::string& sampleKey, const std::vector<SoundFeatureRow>& rows,
                                              float minimumPercent, const std::function<bool()>& stop,
                                              const std::function<void (std::size_t, std::size_t)>& progress)
{
    const auto source =
        std::find_if (rows.begin(), rows.end(), [&] (const SoundFeatureRow& r) { return r.sampleKey == sampleKey; });
    if (source == rows.end())
        return {};

    std::vector<SoundFeatureRecord> records;
    records.reserve (rows.size());
    for (const auto& r : rows)
        records.push_back (r.features);
    SoundComparisonScales scales;
    prepareSoundComparison (scales, records, stop);
    if (stopped (stop))
        return {};

    struct Candidate
    {
        // Points into rows, which must stay unchanged until the hits are built.
        const SoundFeatureRow* row;
        float distance;
    };
    std::vector<Candidate> candidates;
    for (const auto& row : rows)
    {
        if (stopped (stop))
            return {};
        if (progress && (&row - rows.data()) % 64 == 0)
            progress ((std::size_t) (&row - rows.data()), rows.size());
        // The address test drops the source even if a NaN makes it unequal to itself; the
        // comparison drops exact copies of it.
        if (&row == &*source || row.features == source->features)
            continue;
        candidates.push_back ({&row, soundFeatureDistance (source->features, row.features, scales)});
    }
    if (candidates.empty())
        return {};

    std::vector<float> distances;
    for (const auto& c : candidates)
        distances.push_back (c.distance);
    double middle = median (distances);
    // A median of 0 would divide by zero below, so distances then count as they are.
    if (! (middle > 0.0))
        middle = 1.0;

    std::vector<SoundMatchHit> hits;
    for (const auto& c : candidates)
    {
        // Distance 0 gives 100, half the median 61 and the median itself 37, so a minimum of 50
        // admits distances up to about 0.7 times the median.
        const auto percent = (std::int32_t) std::lround (std::exp (-(double) c.distance / middle) * 100.0);
        // The rounded value is compared, so 49.6 passes a minimum of 50.
        if ((float) percent < minimumPercent)
            continue;
        hits.push_back ({c.row->sampleKey, percent});
    }
    // Equal percentages keep the order of the rows.
    std::stable_sort (hits.begin(), hits.end(),
                      [] (const SoundMatchHit& x, const SoundMatchHit& y) { return x.percent > y.percent; });
    return hits;
}

} // namespace sarnik
