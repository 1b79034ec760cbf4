#include "Core/Analysis/Sound/SoundSimilarity.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sarnik;

namespace
{
/** A record whose timbre values are base + k * step (and an image when asked). */
SoundFeatureRecord record (float base, float step = 1.0f, bool withImage = false)
{
    SoundFeatureRecord r;
    for (std::size_t k = 0; k < timbreSize; ++k)
        r.timbre[k] = base + (float) k * step;
    if (withImage)
    {
        r.image.assign (imageSize, -60.0f + base);
        r.envelope.assign (envelopeSize, base);
    }
    return r;
}

SoundFeatureRow row (const char* key, SoundFeatureRecord features)
{
    return {key, std::move (features)};
}

std::vector<std::string> keysOf (const std::vector<SoundMatchHit>& hits)
{
    std::vector<std::string> keys;
    for (const auto& h : hits)
        keys.push_back (h.sampleKey);
    return keys;
}
} // namespace

TEST (SoundSimilarity, RobustScale)
{
    EXPECT_EQ (robustScale ({}), 0.0f);
    EXPECT_EQ (robustScale ({1, 2, 3, 4, 100}), 1.0f);
    EXPECT_EQ (robustScale ({1, 2, 3, 4}), 1.0f); // median 2.5, deviations 1.5 0.5 0.5 1.5
    // More than half equal: the median deviation is 0, the mean deviation is taken.
    EXPECT_EQ (robustScale ({5, 5, 5, 1}), 1.0f);
    EXPECT_EQ (robustScale ({7, 7, 7}), 0.0f);
}

TEST (SoundSimilarity, DistanceIsSymmetricAndZeroForEqualValues)
{
    std::vector<SoundFeatureRecord> records{record (0), record (1), record (3), record (7)};
    SoundComparisonScales scales;
    prepareSoundComparison (scales, records, {});
    EXPECT_GT (scales.timbre[0], 0.0f);
    EXPECT_EQ (scales.image[0], 0.0f); // no images
    EXPECT_EQ (soundFeatureDistance (records[1], records[1], scales), 0.0f);
    EXPECT_EQ (soundFeatureDistance (records[1], records[3], scales),
               soundFeatureDistance (records[3], records[1], scales));
    EXPECT_GT (soundFeatureDistance (records[0], records[3], scales),
               soundFeatureDistance (records[0], records[1], scales));

    // With images on both sides the cepstral values take no part.
    std::vector<SoundFeatureRecord> imaged{record (0, 1, true), record (1, 1, true), record (4, 1, true)};
    prepareSoundComparison (scales, imaged, {});
    EXPECT_GT (scales.image[0], 0.0f);
    auto sameImage = imaged[1];
    sameImage.timbre[0] += 100.0f; // a cepstral mean
    EXPECT_EQ (soundFeatureDistance (imaged[1], sameImage, scales), 0.0f);
    sameImage.timbre[38] += 100.0f; // the centroid counts a little
    EXPECT_GT (soundFeatureDistance (imaged[1], sameImage, scales), 0.0f);
}

TEST (SoundSimilarity, Ranking)
{
    std::vector<SoundFeatureRow> rows{row ("a", record (0)),  row ("b", record (1)),  row ("c", record (0.5f)),
                                      row ("d", record (10)), row ("e", record (20)), row ("f", record (0))};
    const auto hits = rankSimilarSounds ("a", rows, 0.0f, {});
    // "f" has the very same features as the source and is left out.
    EXPECT_EQ (keysOf (hits), (std::vector<std::string>{"c", "b", "d", "e"}));
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_GE (hits[i - 1].percent, hits[i].percent);
    // Distances 0.5, 1, 10 and 20 base steps: the median is the mean of the middle two, 5.5.
    EXPECT_EQ (hits.front().percent, (std::int32_t) std::lround (100.0 * std::exp (-0.5 / 5.5)));

    const auto fifty = rankSimilarSounds ("a", rows, 50.0f, {});
    for (const auto& h : fifty)
        EXPECT_GE (h.percent, 50);
    EXPECT_EQ (keysOf (fifty), (std::vector<std::string>{"c", "b"}));
}

TEST (SoundSimilarity, EdgeCases)
{
    std::vector<SoundFeatureRow> rows{row ("a", record (0))};
    EXPECT_TRUE (rankSimilarSounds ("a", rows, 0.0f, {}).empty());
    EXPECT_TRUE (rankSimilarSounds ("zz", rows, 0.0f, {}).empty());

    // Two rows: the other is the median, exp(-1) gives 37 %.
    rows.push_back (row ("b", record (2)));
    const auto two = rankSimilarSounds ("a", rows, 0.0f, {});
    ASSERT_EQ (two.size(), 1u);
    EXPECT_EQ (two[0].percent, 37);
    EXPECT_TRUE (rankSimilarSounds ("a", rows, 50.0f, {}).empty());

    // Equal percents keep the row order.
    std::vector<SoundFeatureRow> mirrored{row ("a", record (0)), row ("x", record (-1)), row ("y", record (1)),
                                          row ("z", record (9))};
    EXPECT_EQ (keysOf (rankSimilarSounds ("a", mirrored, 0.0f, {})), (std::vector<std::string>{"x", "y", "z"}));

    // A stop ends the ranking with nothing.
    EXPECT_TRUE (rankSimilarSounds ("a", mirrored, 0.0f, [] { return true; }).empty());
    int asked = 0;
    EXPECT_TRUE (rankSimilarSounds ("a", mirrored, 0.0f, [&] { return ++asked > 10; }).empty());

    // Only the source has an image: image scales stay 0 and the cepstral formula is used.
    std::vector<SoundFeatureRecord> records{record (0, 1, true), record (1), record (2)};
    SoundComparisonScales scales;
    prepareSoundComparison (scales, records, {});
    for (const auto s : scales.image)
        EXPECT_EQ (s, 0.0f);
    EXPECT_GT (soundFeatureDistance (records[0], records[1], scales), 0.0f);
}

TEST (SoundSimilarity, RecordEquality)
{
    auto a = record (1, 1, true);
    auto b = a;
    EXPECT_TRUE (a == b);
    b.envelope[4] += 1.0f;
    EXPECT_FALSE (a == b);
    b = a;
    b.timbre[0] = std::nanf ("");
    a.timbre[0] = std::nanf ("");
    EXPECT_FALSE (a == b); // a NaN never equals
}
