/*
 * Finds the largest magnitude, uses it both for the silence threshold and for the scaling, then
 * copies the front part of the list.
 */
#include "UI/Controls/PeakNormalisation.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
float magnitudeOf (const PeakRecord& record)
{
    return std::max (std::abs (record.min), std::abs (record.max));
}
} // namespace

NormalisedPeaks normalisePeaks (const std::vector<PeakRecord>& peaks)
{
    float largest = 0.0f;
    for (const auto& p : peaks)
        largest = std::max (largest, magnitudeOf (p));
    // Also catches the empty list, so neither division below can be by zero.
    if (!(largest > 0.0f))
        return {peaks, 1.0};

    const float threshold = largest * 0.01f;
    size_t last = 0;
    for (size_t i = peaks.size(); i-- > 0;)
        if (magnitudeOf (peaks[i]) > threshold)
        {
            last = i;
            break;
        }
    const size_t loud = last + 1;
    // 200 loud records out of 1000 keep 210, a fraction of 0.21; 10 loud ones keep 32.
    const size_t kept = std::min (peaks.size(), std::max<size_t> (32, loud + loud / 20));

    NormalisedPeaks out;
    out.peaks.reserve (kept);
    for (size_t i = 0; i < kept; ++i)
    {
        auto p = peaks[i];
        p.min /= largest;
        p.max /= largest;
        out.peaks.push_back (p);
    }
    out.keptFraction = (double) kept / (double) peaks.size();
    return out;
}
} // namespace sarnik
