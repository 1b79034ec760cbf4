// Peak normalisation for small pictures: how much of a sample is kept after its
// silent tail, and how the kept peaks are scaled.

#include "UI/Controls/PeakNormalisation.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
/** n records, the first `loud` of them at ±level with bands 0.2 / 0.5 / 0.3, the rest silent. */
std::vector<PeakRecord> soundThenSilence (int n, int loud, float level = 0.5f)
{
    std::vector<PeakRecord> peaks ((size_t) n, PeakRecord{0.0f, 0.0f, 0.2f, 0.5f, 0.3f});
    for (int i = 0; i < loud; ++i)
        peaks[(size_t) i] = {-level, level, 0.2f, 0.5f, 0.3f};
    return peaks;
}
} // namespace

TEST (PeakNormalisation, keepsTheSoundingPartWithAMarginOfAtLeast32Records)
{
    const struct
    {
        int records, loud;
        size_t kept;
        double fraction;
    } cases[] = {
        {0, 0, 0, 1.0},         // nothing to draw
        {20, 5, 20, 1.0},       // the minimum of 32 is more than the list
        {1000, 100, 105, 0.105}, // 5 % of margin after the last loud record
        {1000, 10, 32, 0.032},  // the minimum
        {1000, 1000, 1000, 1.0}, // sound to the end
        {200, 0, 200, 1.0},     // silent: unchanged
    };
    for (const auto& c : cases)
    {
        const auto out = normalisePeaks (soundThenSilence (c.records, c.loud));
        EXPECT_EQ (out.peaks.size(), c.kept) << c.records << " / " << c.loud;
        EXPECT_DOUBLE_EQ (out.keptFraction, c.fraction) << c.records << " / " << c.loud;
    }
}

TEST (PeakNormalisation, quietRecordsBelowOnePercentCountAsTail)
{
    auto peaks = soundThenSilence (1000, 100, 1.0f);
    for (size_t i = 100; i < 600; ++i)
        peaks[i] = {-0.009f, 0.01f, 0.0f, 1.0f, 0.0f}; // exactly 1 %: not above the threshold
    peaks[700] = {-0.0101f, 0.0f, 0.0f, 1.0f, 0.0f};   // just above it, on the lower peak only
    EXPECT_EQ (normalisePeaks (peaks).peaks.size(), 701u + 701u / 20u);
}

TEST (PeakNormalisation, scalesByTheLargestMagnitudeAndCopiesTheBandsUnchanged)
{
    std::vector<PeakRecord> peaks (40, PeakRecord{-0.1f, 0.0f, 0.1f, 0.7f, 0.2f});
    peaks[3] = {-0.4f, 0.0f, 0.6f, 0.3f, 0.1f}; // the loudest point is a lower peak
    const auto input = peaks;
    const auto out = normalisePeaks (peaks);
    ASSERT_EQ (out.peaks.size(), 40u);
    EXPECT_FLOAT_EQ (out.peaks[3].min, -1.0f);
    EXPECT_FLOAT_EQ (out.peaks[0].min, -0.25f);
    EXPECT_FLOAT_EQ (out.peaks[0].max, 0.0f);
    EXPECT_FLOAT_EQ (out.peaks[3].low, 0.6f);
    EXPECT_FLOAT_EQ (out.peaks[3].mid, 0.3f);
    EXPECT_FLOAT_EQ (out.peaks[3].high, 0.1f);
    EXPECT_FLOAT_EQ (peaks[3].min, input[3].min); // the input is left alone
}
} // namespace sarnik
