// The similar-clip search and its probe thread.

#include "App/FilterStudio/SimilarityProbe.h"
#include "App/FilterStudio/StudioModel.h"

#include "Core/Platform/MessageDispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sarnik;
using sarnik::SarnikStudioQueries::SimilarityRow;

namespace
{
// Builds a row whose features are known. An unsuitable row still carries its melody, so a test can
// show that the search leaves it out of the comparison.
SimilarityRow row (std::int64_t id, std::vector<std::int8_t> melody, std::vector<float> rhythm, bool unsuitable = false)
{
    SimilarityRow r;
    r.clipId = id;
    r.features.melody = std::move (melody);
    r.features.rhythm = std::move (rhythm);
    r.known = true;
    r.unsuitable = unsuitable;
    return r;
}

// A row that holds a reason in place of features; known is not set here.
SimilarityRow withoutFeatures (std::int64_t id)
{
    SimilarityRow r;
    r.clipId = id;
    r.reason = "keine_noten";
    return r;
}

// Rows that share this melody and rhythm score exactly 1 against each other, which leaves their
// order to the clip id.
const std::vector<std::int8_t> tune { 2, 2, 1, -5, 3, 2 };
const std::vector<float> beat { 1.0f, 0.5f, 0.5f, 1.0f, 1.0f, 0.5f };
} // namespace

TEST (SimilarClips, RanksByScoreThenClipIdAndSkipsWhatCannotCompare)
{
    const std::vector<SimilarityRow> rows {
        row (5, tune, beat),
        row (9, tune, beat),       // identical: score 1
        withoutFeatures (3),       // never a hit
        row (4, tune, beat),       // identical too: before 9 by id
        row (7, { 2, 2, 1, 7, -3, -9 }, beat),
        row (8, { -9, 4, 11, -2 }, { 3.0f, 0.25f, 2.0f }),
        row (6, { 5, 5, 5 }, beat, true), // unsuitable: rhythm only
    };

    const auto hits = findSimilarClips (5, rows, 0.6f, {});
    // The scores of clips 7 and 8 are not fixed here, so the test asks for at least the three sure
    // hits and checks the rest by rule.
    ASSERT_GE (hits.size(), 3u);
    // Three clips score 1: by clip id.
    EXPECT_EQ (hits[0].clipId, 4);
    EXPECT_EQ (hits[1].clipId, 6);
    EXPECT_EQ (hits[2].clipId, 9);
    EXPECT_FLOAT_EQ (hits[2].score, 1.0f);
    for (std::size_t i = 0; i < hits.size(); ++i)
    {
        EXPECT_NE (hits[i].clipId, 5) << "the clip itself";
        EXPECT_NE (hits[i].clipId, 3);
        EXPECT_GE (hits[i].score, 0.6f);
        if (i > 0)
        {
            EXPECT_GE (hits[i - 1].score, hits[i].score);
        }
        // Clip 6 has another melody but the same rhythm. It reaches score 1 because the rhythm
        // alone is compared, and its hit must say so.
        EXPECT_EQ (hits[i].rhythmOnly, hits[i].clipId == 6);
    }

    EXPECT_TRUE (findSimilarClips (3, rows, 0.6f, {}).empty()) << "a clip without features";
    EXPECT_TRUE (findSimilarClips (99, rows, 0.6f, {}).empty()) << "a clip without a row";
    // Every comparison with NaN is false, so no score can pass the threshold and the result is
    // empty instead of holding all rows.
    EXPECT_TRUE (findSimilarClips (5, rows, std::numeric_limits<float>::quiet_NaN(), {}).empty())
        << "nothing compares at or above a threshold that is not a number";
}

TEST (SimilarClips, StopIsAskedEvery64RowsAndKeepsWhatWasFound)
{
    std::vector<SimilarityRow> rows;
    // Descending ids make sorting visible: row order starts with 999, sorted order with 801.
    for (int i = 0; i < 200; ++i)
        rows.push_back (row (1000 - i, tune, beat)); // ids descending, all identical

    int asked = 0;
    const auto all = findSimilarClips (1000, rows, 0.6f, [&] { ++asked; return false; });
    EXPECT_EQ (asked, 4); // before rows 0, 64, 128 and 192
    // 200 rows less the clip itself, which is row 0.
    ASSERT_EQ (all.size(), 199u);
    EXPECT_EQ (all.front().clipId, 801) << "equal scores by clip id ascending";

    asked = 0;
    // The third question comes before row 128 and ends the search. Rows 0 to 127 have been seen,
    // and without the clip itself 127 hits remain.
    const auto partial = findSimilarClips (1000, rows, 0.6f, [&] { return ++asked == 3; });
    ASSERT_EQ (partial.size(), 127u) << "rows 1 to 127 were compared";
    EXPECT_EQ (partial.front().clipId, 999) << "a stopped search is handed back unsorted";
}

TEST (SimilarClips, TheSearchTellsHowManyRowsItHasComparedAndEndsAtAll)
{
    std::vector<SimilarityRow> rows;
    for (int i = 0; i < 200; ++i)
        rows.push_back (row (1000 - i, tune, beat));
    std::vector<std::pair<std::size_t, std::size_t>> heard;
    const auto listen = [&] (std::size_t done, std::size_t total) { heard.emplace_back (done, total); };

    findSimilarClips (1000, rows, 0.6f, {}, listen);
    // Progress is told at the same steps of 64 rows, followed by a closing call with the full
    // count, which lets a listener see the end.
    const std::vector<std::pair<std::size_t, std::size_t>> whole{{0, 200}, {64, 200}, {128, 200}, {192, 200}, {200, 200}};
    EXPECT_EQ (heard, whole);

    // A stopped search never claims to be through.
    heard.clear();
    int asked = 0;
    // The stop before row 128 comes ahead of the report for that row, so 64 is the last figure
    // heard.
    findSimilarClips (1000, rows, 0.6f, [&] { return ++asked == 3; }, listen);
    ASSERT_FALSE (heard.empty());
    EXPECT_EQ (heard.back(), std::make_pair (std::size_t (64), std::size_t (200)));
}

TEST (SimilarClips, ProbeAnswersOnlyItsGeneration)
{
    // Queued messages run when this test drains them, so the callback changes announced on the
    // test's own thread and the counter needs no lock.
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    {
        // The inner scope ends the probe while the queued dispatcher is still installed; the
        // previous one is put back after that.
        SimilarityProbe probe;
        EXPECT_EQ (probe.thread().getThreadName(), "SimilarityProbe");
        int announced = 0;
        probe.setResultCallback ([&] { ++announced; });

        // The rows are shared and const, so the probe thread can read them while the test holds
        // them too.
        auto rows = std::make_shared<const SarnikStudioQueries::SimilarityRows> (
            std::vector<SimilarityRow> { row (1, tune, beat), row (2, tune, beat), row (3, { -9, 4, 11 }, { 3.0f }) });
        // Sets the current generation; it has to come before the requests, which are measured
        // against it.
        probe.reset (7);
        probe.request (6, 1, rows); // an older generation: dropped
        probe.request (7, 1, rows);
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return announced > 0; }));

        const auto hits = probe.takeResult (7);
        ASSERT_TRUE (hits.has_value());
        // Clip 1 is the one searched for and clip 3 is too different, so clip 2 is the single hit.
        ASSERT_EQ (hits->size(), 1u);
        EXPECT_EQ (hits->front().clipId, 2);
        EXPECT_FALSE (probe.takeResult (6).has_value());

        // Moving on to generation 8 leaves nothing to take for 7, so a late reader cannot pick up
        // an outdated list.
        probe.reset (8);
        EXPECT_FALSE (probe.takeResult (7).has_value());
    }
    // The dispatcher is shared by the whole process, so later tests need the previous one back.
    platform::setMessageDispatcher (previous);
}
