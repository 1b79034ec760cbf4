/*
 * Sounds made of counting samples are cut into overlapping frames and compared with a plain
 * reference cutter. Blocks of random size go in through addMixed, the frame count is checked after
 * each one, and finish decides whether a padded last frame is added before the frames are read. A
 * second test feeds stereo without a geometry, where only the energy sums and the fed count
 * remain.
 */
#include "Core/Analysis/Sound/MonoFrameBatches.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace sarnik;

namespace
{
using Frame = std::vector<float>;
using Batches = MonoFrameBatches<Frame, true>;

// Sample i of the sound is i + 1, so a frame shows where it was cut; the
// padding of the last frame shows as zeros.
std::vector<Frame> expectedFrames (std::size_t total, const Batches::Geometry& g, bool withRest)
{
    std::vector<Frame> frames;
    std::size_t at = 0;
    // With frame size 8 and hop 3, nine samples give one full frame at 0, since the next would
    // need 3 + 8 = 11.
    for (; at + g.frameSize <= total; at += g.hop)
    {
        Frame f;
        for (std::size_t i = 0; i < g.frameSize; ++i)
            f.push_back ((float) (at + i + 1));
        frames.push_back (f);
    }
    // The rest starts at the next hop even if its samples were already in a full frame: eight
    // samples also give a second frame of 4 to 8 and three zeros. Ten samples at size 5 and hop 5
    // leave none.
    if (withRest && at < total)
    {
        Frame f (g.frameSize, 0.0f);
        for (std::size_t i = at; i < total; ++i)
            f[i - at] = (float) (i + 1);
        frames.push_back (f);
    }
    return frames;
}
} // namespace

TEST (MonoFrameBatches, FramesAreCutInOrderWhateverTheBlocks)
{
    const struct
    {
        Batches::Geometry geometry;
        std::size_t total;
    } cases[] = {
        {{8, 3, 4, 2}, 0},   {{8, 3, 4, 2}, 5},   {{8, 3, 4, 2}, 8},   {{8, 3, 4, 2}, 9},
        {{8, 3, 4, 2}, 11},  {{8, 3, 4, 2}, 500}, {{5, 5, 1, 1}, 500}, {{5, 5, 1, 1}, 10},
        {{4, 1, 7, 3}, 333}, {{6, 2, 64, 1}, 1000},
    };
    // The fixed seed repeats the same block sizes on every run.
    std::mt19937 random (7);
    for (const auto& c : cases)
        for (const bool withRest : {false, true})
        {
            const auto& g = c.geometry;
            Batches batches;
            batches.start (g, 1, [&g] (const float* values) { return Frame (values, values + g.frameSize); });
            std::size_t fed = 0;
            while (fed < c.total)
            {
                // Blocks hold 1 to 17 samples, so frames both span several blocks and end inside
                // one.
                const auto n = std::min<std::size_t> (c.total - fed, random() % 17 + 1);
                std::vector<float> block;
                for (std::size_t i = 0; i < n; ++i)
                    block.push_back ((float) (fed + i + 1));
                fed += n;
                batches.addMixed (block.data(), n, {});
                // The guard keeps the subtraction from falling below zero. At size 8 and hop 3,
                // eleven fed samples give (11 - 8) / 3 + 1 = 2.
                const auto full = fed >= g.frameSize ? (fed - g.frameSize) / g.hop + 1 : 0;
                ASSERT_EQ (batches.frameCount(), full) << c.total << " after " << fed;
            }
            batches.finish (withRest);
            EXPECT_EQ (batches.frames(), expectedFrames (c.total, g, withRest))
                << g.frameSize << "/" << g.hop << " " << c.total << (withRest ? " with rest" : "");
            EXPECT_EQ (batches.fedFrames(), c.total);
        }
}

TEST (MonoFrameBatches, WithoutGeometryOnlyTheSumsAreKept)
{
    Batches batches;
    batches.start ({}, 2, {});
    const float samples[] = {0.5f, -0.25f, 1.0f, 1.0f, 0.0f, 0.0f};
    batches.addFrames (samples, 3);
    batches.finish (true);
    EXPECT_TRUE (batches.frames().empty());
    EXPECT_EQ (batches.frameCount(), 0u);
    EXPECT_EQ (batches.fedFrames(), 3u);
    // These values are exact in binary, so plain equality works. The mono sum squares the channel
    // mean, (0.5 - 0.25) / 2 = 0.125 for the first frame.
    EXPECT_EQ (batches.sums().squares, 0.25 + 0.0625 + 1.0 + 1.0);
    EXPECT_EQ (batches.sums().monoSquares, 0.125 * 0.125 + 1.0);
}
