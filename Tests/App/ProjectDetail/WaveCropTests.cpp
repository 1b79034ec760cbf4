// The part of a sample's wave that a clip plays, and play positions mapped into it.

#include "App/ProjectDetail/WaveCrop.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

/** Columns whose maximum is their index, so a crop shows which it kept. */
std::shared_ptr<const WavePicture> numberedPicture (int count, double seconds)
{
    std::vector<WaveColumn> columns;
    for (int i = 0; i < count; ++i)
        columns.push_back ({-0.5f, (float) i, 0.0f, 1.0f, 0.0f});
    return makeWavePicture (std::move (columns), seconds);
}
} // namespace

TEST (WaveCrop, keepsTheColumnsTheRangeCovers)
{
    struct Case
    {
        int count;
        PlayRange range;
        int first;
        int last;
    };
    const Case cases[] = {
        {100, {0.25, 0.5}, 25, 50},
        {100, {0.999, 1.0}, 99, 100},
        {10, {0.31, 0.32}, 3, 4},
        {10, {0.0, 1.0}, 0, 10},
        {10, {0.3, 0.30000000001}, 3, 4}, // an end that gives less than one column keeps the first
        {100, {0.3, 0.30000000001}, 30, 31}, // a boundary on a column takes no column before it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.count << " columns, " << c.range.first << " to " << c.range.second);
        const auto source = numberedPicture (c.count, 8.0);
        const auto cut = cropWaveform (source, c.range);
        ASSERT_NE (cut, nullptr);
        ASSERT_EQ ((int) cut->columns.size(), c.last - c.first);
        EXPECT_EQ (cut->columns.front().maximum, (float) c.first);
        EXPECT_EQ (cut->columns.back().maximum, (float) (c.last - 1));
        EXPECT_DOUBLE_EQ (cut->seconds, (c.range.second - c.range.first) * 8.0);
        EXPECT_EQ (cut->largest, (float) (c.last - 1) > 0.5f ? (float) (c.last - 1) : 0.5f);
        EXPECT_EQ (source->columns.size(), (std::size_t) c.count); // the shared source stays whole
    }
}

TEST (WaveCrop, withoutRangeOrPictureHandsTheSamePictureBack)
{
    const auto source = numberedPicture (10, 2.0);
    EXPECT_EQ (cropWaveform (source, std::nullopt), source);
    EXPECT_EQ (cropWaveform (nullptr, PlayRange {0.1, 0.2}), nullptr);
    EXPECT_EQ (cropPeaks (*source, std::nullopt).size(), 10u);

    const auto empty = makeWavePicture ({}, 4.0);
    const auto cut = cropWaveform (empty, PlayRange {0.25, 0.75});
    ASSERT_NE (cut, nullptr);
    EXPECT_NE (cut, empty);
    EXPECT_TRUE (cut->columns.empty());
    EXPECT_DOUBLE_EQ (cut->seconds, 2.0);
    EXPECT_EQ (cut->largest, 0.0f);
}

TEST (WaveCrop, mapsPositionsIntoTheRange)
{
    struct Case
    {
        double position;
        std::optional<PlayRange> range;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {0.3, PlayRange {0.2, 0.6}, 0.25},
        {0.7, PlayRange {0.2, 0.6}, std::nullopt},
        {0.1, PlayRange {0.2, 0.6}, std::nullopt},
        {0.6, PlayRange {0.2, 0.6}, 1.0},
        {0.2, PlayRange {0.2, 0.6}, 0.0},
        {0.42, std::nullopt, 0.42},
        {0.5, PlayRange {0.5, 0.5}, std::nullopt}, // an empty range has no inside
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        const auto got = fractionInRange (c.position, c.range);
        ASSERT_EQ (got.has_value(), c.expected.has_value());
        if (got.has_value())
        {
            EXPECT_NEAR (*got, *c.expected, 1e-12);
        }
    }
}
