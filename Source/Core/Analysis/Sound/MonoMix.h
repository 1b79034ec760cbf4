#pragma once

// The per-sample pass that the sound features and the key from sound share:
// interleaved frames mixed to mono, with the running sums over all samples.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace sarnik
{

struct MonoMixSums
{
    bool invalid = false;
    double squares = 0.0;
    double monoSquares = 0.0;
};

/** Mixes count interleaved frames to their mean (written to mono unless it is null)
    and adds to the sums, in frame order. With squareFloatMean the mono sum takes the
    mean rounded to float, else the mean in double. */
template <bool squareFloatMean>
void mixToMono (const float* samples, std::size_t count, std::int32_t channels, float* mono, MonoMixSums& sums)
{
    // The sums live in locals so that each addition waits only for the one
    // before it, not for a store; their order is that of the frames.
    bool invalid = sums.invalid;
    double squares = sums.squares;
    double monoSum = sums.monoSquares;
    const auto mix = [&] (auto channelCount)
    {
        const auto c = (std::size_t) channelCount;
        for (std::size_t f = 0; f < count; ++f)
        {
            const float* frame = samples + f * c;
            double sum = 0.0;
            for (std::size_t ch = 0; ch < c; ++ch)
            {
                const double x = frame[ch];
                invalid |= ! std::isfinite (x);
                squares += x * x;
                sum += x;
            }
            const double mean = sum / (double) c;
            const auto rounded = (float) mean;
            monoSum += squareFloatMean ? (double) rounded * (double) rounded : mean * mean;
            if (mono != nullptr)
                mono[f] = rounded;
        }
    };
    if (channels == 1)
        mix (std::integral_constant<std::size_t, 1>());
    else if (channels == 2)
        mix (std::integral_constant<std::size_t, 2>());
    else
        mix ((std::size_t) channels);
    sums.invalid = invalid;
    sums.squares = squares;
    sums.monoSquares = monoSum;
}

/** The sums of both kinds of mixToMono at once. */
struct SharedMonoMixSums
{
    bool invalid = false;
    double squares = 0.0;
    /** The mono sum of mixToMono<true>. */
    double roundedMeanSquares = 0.0;
    /** The mono sum of mixToMono<false>. */
    double meanSquares = 0.0;

    /** The running sums one kind of mixToMono would hold. */
    MonoMixSums of (bool squareFloatMean) const noexcept
    {
        return {invalid, squares, squareFloatMean ? roundedMeanSquares : meanSquares};
    }
};

/** One pass that gives what mixToMono<true> and mixToMono<false> give, for
    analyses that share the mono samples, over samples kept by channel:
    channel ch of frame f at samples[ch * channelStride + f]. The additions
    run in the same order (frame by frame, channels in order); mono must not
    be null. */
inline void mixToMonoForBoth (const float* samples, std::size_t channelStride, std::size_t count,
                              std::int32_t channels, float* mono, SharedMonoMixSums& sums)
{
    bool invalid = sums.invalid;
    double squares = sums.squares;
    double roundedSum = sums.roundedMeanSquares;
    double meanSum = sums.meanSquares;
    const auto mix = [&] (auto channelCount)
    {
        const auto c = (std::size_t) channelCount;
        for (std::size_t f = 0; f < count; ++f)
        {
            double sum = 0.0;
            for (std::size_t ch = 0; ch < c; ++ch)
            {
                const double x = samples[ch * channelStride + f];
                invalid |= ! std::isfinite (x);
                squares += x * x;
                sum += x;
            }
            const double mean = sum / (double) c;
            const auto rounded = (float) mean;
            roundedSum += (double) rounded * (double) rounded;
            meanSum += mean * mean;
            mono[f] = rounded;
        }
    };
    if (channels == 1)
        mix (std::integral_constant<std::size_t, 1>());
    else if (channels == 2)
        mix (std::integral_constant<std::size_t, 2>());
    else
        mix ((std::size_t) channels);
    sums.invalid = invalid;
    sums.squares = squares;
    sums.roundedMeanSquares = roundedSum;
    sums.meanSquares = meanSum;
}

} // namespace sarnik
