/*
 * Holds the statistics behind the figures against independent calculations: scipy, statsmodels and
 * numpy, a permutation script, a brute-force search written here, and values worked out by hand.
 * Samples go to Python as text on standard input, and the numbers printed are parsed and counted
 * before they are indexed. Tests that need Python skip themselves where it is missing. Random
 * samples come from fixed seeds, and their expected results are calculated from the same samples
 * in the same run.
 */
#include "App/MusicDna/DnaStatistics.h"
#include "Support/DnaPython.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace sarnik;
using sarnik::test::havePythonStatistics;
using sarnik::test::joined;
using sarnik::test::numbersOf;
using sarnik::test::runPython;
using sarnik::test::runWithInput;

namespace
{
// Both ends are included, so range (1, 15) has fifteen values. If from is above to, the result is
// empty.
std::vector<double> range (double from, double to)
{
    std::vector<double> values;
    for (double v = from; v <= to; v += 1.0)
        values.push_back (v);
    return values;
}

// The generator is taken by reference and moves on with each call, so adding or reordering calls
// changes the samples drawn after them. Rounding to whole numbers creates ties.
std::vector<double> drawn (std::mt19937& random, std::size_t n, double mean, double spread, bool whole)
{
    // The standard does not fix how this distribution turns generator output into values, so
    // samples may differ between standard libraries even with the same seed. Expected results for
    // them cannot be stored as constants.
    std::normal_distribution<double> normal (mean, spread);
    std::vector<double> values;
    for (std::size_t i = 0; i < n; ++i)
        values.push_back (whole ? std::round (normal (random)) : normal (random));
    return values;
}
} // namespace

TEST (DnaStatistics, fisherExactTestEqualsScipy)
{
    if (! havePythonStatistics())
        GTEST_SKIP() << "python3 with scipy, statsmodels and numpy missing";

    // a successes of b against c successes of d
    const std::vector<std::array<int, 4>> tables {
        {3, 20, 15, 20}, {10, 20, 10, 20}, {0, 15, 15, 15}, {7, 15, 9, 40}, {1, 30, 0, 16},
        {12, 17, 3, 19}, {0, 20, 0, 20}, {20, 20, 19, 20}, {5, 100, 14, 90}, {44, 60, 31, 58},
    };
    std::string input;
    for (const auto& t : tables)
        input += std::to_string (t[0]) + " " + std::to_string (t[1]) + " " + std::to_string (t[2]) + " "
                 + std::to_string (t[3]) + "\n";
    // Each table holds successes and totals, while scipy wants successes and failures: 3 of 20
    // against 15 of 20 becomes [[3, 17], [15, 5]]. Seventeen significant digits carry a double
    // through text without loss.
    const auto output = runPython (R"(
import sys
from scipy.stats import fisher_exact
for line in sys.stdin.read().split("\n"):
    if line.strip():
        a, b, c, d = map(int, line.split())
        print("%.17g" % fisher_exact([[a, b - a], [c, d - c]], alternative="two-sided")[1])
)", input);
    const auto expected = numbersOf (output);
    // Stops before a short list is indexed, and shows what Python printed instead.
    ASSERT_EQ (expected.size(), tables.size()) << output;
    for (std::size_t i = 0; i < tables.size(); ++i)
    {
        const auto& t = tables[i];
        const auto p = FisherExactTest (t[0], t[1], t[2], t[3]);
        EXPECT_NEAR (p, expected[i], 1e-9 * std::max (1.0, expected[i])) << t[0] << "/" << t[1] << " vs " << t[2] << "/" << t[3];
        // Checked apart from the tolerance above, which would let a sum of probabilities slightly
        // above 1 pass.
        EXPECT_LE (p, 1.0);
    }
    EXPECT_NEAR (FisherExactTest (3, 20, 15, 20), 0.000328419, 1e-9);
    // With equal shares no other table is more likely than the observed one, so the two-sided sum
    // covers all of them.
    EXPECT_NEAR (FisherExactTest (10, 20, 10, 20), 1.0, 1e-12);
}

TEST (DnaStatistics, permutationTestEqualsTheScriptBitForBit)
{
    if (! sarnik::test::runShell ("command -v python3"))
        GTEST_SKIP() << "python3 missing";

    // Checks the script's number stream first. If that differed, the p values below would disagree
    // without showing why.
    ASSERT_EQ (runWithInput (sarnik::test::permutationScript() + " --first-outputs 1", ""), "1791095845\n");

    std::mt19937 random (7);
    struct Case
    {
        std::vector<double> first, second;
        int shuffles;
    };
    // The drawn samples share one generator and are made in list order, so a new case placed
    // before them changes their values. The other cases cover full separation, values that are all
    // equal, and an empty second sample.
    std::vector<Case> cases {
        {range (1, 15), range (16, 30), 4000},
        {std::vector<double> (16, 4.0), std::vector<double> (20, 4.0), 4000},
        {drawn (random, 15, 120, 10, true), drawn (random, 18, 126, 10, true), 4000}, // ties
        {drawn (random, 40, 2.0, 1.0, false), drawn (random, 25, 2.3, 1.0, false), 4000},
        {drawn (random, 15, 5, 2, true), drawn (random, 60, 5, 2, true), 999},
        {{1.0}, {}, 50},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const auto output = runWithInput (sarnik::test::permutationScript() + " --shuffles " + std::to_string (c.shuffles),
                                          joined (c.first) + "\n" + joined (c.second) + "\n");
        const auto expected = numbersOf (output);
        ASSERT_EQ (expected.size(), 1u) << "case " << i << ": " << output;
        // Compared exactly, because the p value is a count divided by a count: one shuffle judged
        // differently already changes it.
        EXPECT_EQ (PermutationTest (c.first, c.second, c.shuffles, 1), expected[0]) << "case " << i;
    }
    // No shuffle is as extreme as complete separation, so only the added one remains: (0 + 1) /
    // (4000 + 1).
    EXPECT_EQ (PermutationTest (range (1, 15), range (16, 30), 4000, 1), 1.0 / 4001.0);
    // When all values are equal, each shuffle is as extreme as the observed order: (4000 + 1) /
    // (4000 + 1).
    EXPECT_EQ (PermutationTest (std::vector<double> (16, 4.0), std::vector<double> (20, 4.0), 4000, 1), 1.0);
}

TEST (DnaStatistics, permutationTestIsNearTheExactMannWhitneyTest)
{
    if (! havePythonStatistics())
        GTEST_SKIP() << "python3 with scipy, statsmodels and numpy missing";

    std::mt19937 random (11);
    std::vector<std::pair<std::vector<double>, std::vector<double>>> samples;
    // The shifts run from no difference to 1.3 standard deviations, so both large and small p
    // values are covered. The values are not rounded, because the exact method assumes there are
    // no ties.
    for (const double shift : {0.0, 0.4, 0.8, 1.3})
        samples.emplace_back (drawn (random, 16, 0.0, 1.0, false), drawn (random, 19, shift, 1.0, false));

    std::string input;
    for (const auto& [a, b] : samples)
        input += joined (a) + "\n" + joined (b) + "\n";
    // Two lines make one pair of samples. The text ends in a line break, so the split leaves an
    // empty last piece, which the loop excludes with len(lines) - 1.
    const auto output = runPython (R"(
import sys
from scipy.stats import mannwhitneyu
lines = sys.stdin.read().split("\n")
for i in range(0, len(lines) - 1, 2):
    a = list(map(float, lines[i].split())); b = list(map(float, lines[i + 1].split()))
    print("%.17g" % mannwhitneyu(a, b, alternative="two-sided", method="exact").pvalue)
)", input);
    const auto exact = numbersOf (output);
    ASSERT_EQ (exact.size(), samples.size()) << output;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const auto p = PermutationTest (samples[i].first, samples[i].second, 4000, 1);
        // Four standard errors of a 4000-shuffle estimate, plus the +1 of the estimate.
        const double error = 4.0 * std::sqrt (exact[i] * (1.0 - exact[i]) / 4000.0) + 1.0 / 4001.0;
        EXPECT_NEAR (p, exact[i], error) << "shift " << i;
    }
}

TEST (DnaStatistics, holmFlagsEqualStatsmodels)
{
    if (! havePythonStatistics())
        GTEST_SKIP() << "python3 with scipy, statsmodels and numpy missing";

    // Several values lie exactly on a bound, where the last bit of a division decides. In the last
    // list 0.0125 and 0.01666... equal 0.05 / 4 and 0.05 / 3 and pass, then 0.04 fails against
    // 0.05 / 2. Its first value is 1 / 4001, the smallest result 4000 shuffles can give.
    const std::vector<std::vector<double>> lists {
        {0.01, 0.04, 0.03},
        {0.0125, 0.05, 0.02, 0.3},          // 0.0125 is exactly the first bound 0.05 / 4
        {0.025, 0.025},                     // both equal the bound 0.025, then 0.05
        {0.001, 0.002, 0.003, 0.004, 0.9},
        {0.2, 0.3},
        {0.00024993751562109475, 0.0125, 0.016666666666666666, 0.05, 0.04},
    };
    for (const auto& list : lists)
    {
        const auto output = runPython (R"(
import sys
from statsmodels.stats.multitest import multipletests
p = list(map(float, sys.stdin.read().split()))
print(" ".join("1" if r else "0" for r in multipletests(p, alpha=0.05, method="holm")[0]))
)", joined (list));
        const auto expected = numbersOf (output);
        ASSERT_EQ (expected.size(), list.size()) << output;
        // The flags come back in the order of the input, not in the sorted order used for testing.
        const auto flags = holmSignificant (list, 0.05);
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ (flags[i], expected[i] == 1.0) << joined (list) << " at " << i;
    }
    // The smallest value passes 0.05 / 3, but 0.03 fails 0.05 / 2 and ends the procedure. So 0.04
    // is not significant either, although it is below its own bound of 0.05.
    EXPECT_EQ (holmSignificant ({0.01, 0.04, 0.03}, 0.05), (std::vector<bool> {true, false, false}));
    EXPECT_EQ (holmSignificant ({0.025, 0.025}, 0.05), (std::vector<bool> {true, true}));
}

TEST (DnaStatistics, distributionEqualsNumpy)
{
    if (! havePythonStatistics())
        GTEST_SKIP() << "python3 with scipy, statsmodels and numpy missing";

    std::mt19937 random (3);
    // The lists include even and odd lengths, and four values, which is still enough for a valid
    // result.
    std::vector<std::vector<double>> lists {range (1, 10), range (1, 5), range (1, 4), drawn (random, 37, 120, 15, true),
                                            drawn (random, 100, 3, 1, false), drawn (random, 21, 0, 5, false)};
    for (const auto& list : lists)
    {
        // The quartiles are the medians of the lower and upper half, and an odd count leaves the
        // middle value out of both: 1 to 5 gives 1.5 and 4.5. The inverted_cdf method picks a
        // value from the sample instead of interpolating.
        const auto output = runPython (R"(
import sys, numpy as np
v = np.sort(np.array(list(map(float, sys.stdin.read().split()))))
n = len(v); h = n // 2
print("%.17g %.17g %.17g %.17g %.17g %.17g %.17g" % (v[0], np.median(v[:h]), np.median(v), np.median(v[n - h:]), v[-1],
      np.percentile(v, 5, method="inverted_cdf"), np.percentile(v, 95, method="inverted_cdf")))
)", joined (list));
        const auto e = numbersOf (output);
        ASSERT_EQ (e.size(), 7u) << output;
        const auto d = describeDistribution (list);
        ASSERT_TRUE (d.valid);
        EXPECT_EQ (d.min, e[0]);
        EXPECT_DOUBLE_EQ (d.lowerQuartile, e[1]);
        EXPECT_DOUBLE_EQ (d.median, e[2]);
        EXPECT_DOUBLE_EQ (d.upperQuartile, e[3]);
        EXPECT_EQ (d.max, e[4]);
        // The percentiles are sample values and must be equal exactly, whereas the medians above
        // may be an average of two values and get a small rounding allowance.
        EXPECT_EQ (d.p5, e[5]) << list.size();
        EXPECT_EQ (d.p95, e[6]) << list.size();
    }
    const auto ten = describeDistribution (range (1, 10));
    EXPECT_EQ (ten.lowerQuartile, 3.0);
    EXPECT_EQ (ten.upperQuartile, 8.0);
    // 5 percent of ten values is 0.5, rounded up to the first value; 95 percent is 9.5, rounded up
    // to the tenth.
    EXPECT_EQ (ten.p5, 1.0);
    EXPECT_EQ (ten.p95, 10.0);
    // Three values are too few for a distribution, but median below accepts them, and in any
    // order.
    EXPECT_FALSE (describeDistribution ({1, 2, 3}).valid);
    EXPECT_EQ (median ({3, 1, 2}), 2.0);
    EXPECT_EQ (median ({4, 1, 3, 2}), 2.5);
}

namespace
{
// Every way to cut the distinct years into a contiguous periods, lexicographic
// cut order, the lowest squared distance from N / a, first one on ties.
std::vector<DnaPeriod> bruteForcePeriods (const std::vector<std::int32_t>& years)
{
    // The map merges repeated years and sorts them, so neighbouring entries are neighbouring years
    // that have songs.
    std::map<std::int32_t, std::int64_t> counts;
    for (auto y : years)
        ++counts[y];
    std::vector<std::int32_t> ys;
    std::vector<std::int64_t> cs;
    for (auto [y, c] : counts)
    {
        ys.push_back (y);
        cs.push_back (c);
    }
    const auto n = (double) years.size();
    const auto m = ys.size();
    // Includes both ends, so a period of a single year is sum (i, i).
    const auto sum = [&] (std::size_t from, std::size_t to)
    {
        std::int64_t s = 0;
        for (auto i = from; i <= to; ++i)
            s += cs[i];
        return s;
    };
    // Three periods of at least 15 songs need 45 songs, and at least three different years, since
    // a year is never split.
    if (years.size() >= 45 && m >= 3)
    {
        double best = std::numeric_limits<double>::infinity();
        std::vector<DnaPeriod> result;
        // The bounds leave at least one year for each period that follows.
        for (std::size_t c1 = 0; c1 + 2 < m; ++c1)
            for (std::size_t c2 = c1 + 1; c2 + 1 < m; ++c2)
            {
                const double s[] = {(double) sum (0, c1), (double) sum (c1 + 1, c2), (double) sum (c2 + 1, m - 1)};
                if (s[0] < 15 || s[1] < 15 || s[2] < 15)
                    continue;
                double cost = 0;
                for (double v : s)
                    cost += (v - n / 3) * (v - n / 3);
                // The strict comparison keeps the first cut when a later one costs the same.
                if (cost < best)
                {
                    best = cost;
                    // A period starts and ends in a year that has songs, so empty years between
                    // two periods belong to neither.
                    result = {{ys[0], ys[c1]}, {ys[c1 + 1], ys[c2]}, {ys[c2 + 1], ys[m - 1]}};
                }
            }
        // If no cut gives all three periods 15 songs, the search goes on with two.
        if (! result.empty())
            return result;
    }
    if (years.size() >= 30 && m >= 2)
    {
        double best = std::numeric_limits<double>::infinity();
        std::vector<DnaPeriod> result;
        for (std::size_t c1 = 0; c1 + 1 < m; ++c1)
        {
            const double s[] = {(double) sum (0, c1), (double) sum (c1 + 1, m - 1)};
            if (s[0] < 15 || s[1] < 15)
                continue;
            const double cost = (s[0] - n / 2) * (s[0] - n / 2) + (s[1] - n / 2) * (s[1] - n / 2);
            if (cost < best)
            {
                best = cost;
                result = {{ys[0], ys[c1]}, {ys[c1 + 1], ys[m - 1]}};
            }
        }
        // May still be empty, when each possible cut leaves one side below 15 songs.
        return result;
    }
    return {};
}
} // namespace

TEST (DnaStatistics, periodsEqualABruteForce)
{
    std::mt19937 random (5);
    for (int round = 0; round < 300; ++round)
    {
        // The ranges reach from an empty list to well past 45 songs, and from one year to twelve,
        // so inputs too small for two or three periods are drawn as well.
        const int songs = std::uniform_int_distribution<int> (0, 120) (random);
        const int span = std::uniform_int_distribution<int> (1, 12) (random);
        std::vector<std::int32_t> years;
        for (int i = 0; i < songs; ++i)
            years.push_back (2010 + std::uniform_int_distribution<int> (0, span - 1) (random));
        EXPECT_EQ (formDnaPeriods (years), bruteForcePeriods (years)) << "round " << round;
    }

    const auto repeated = [] (std::vector<std::pair<int, int>> yearCounts)
    {
        std::vector<std::int32_t> years;
        for (auto [y, c] : yearCounts)
            years.insert (years.end(), (std::size_t) c, y);
        return years;
    };
    // 29 songs, one short of two periods of 15.
    EXPECT_TRUE (formDnaPeriods (repeated ({{2020, 15}, {2021, 14}})).empty());
    // Three periods would need two years each to reach 15 songs, and there are only five years.
    // For two, the cuts 20 and 30 or 30 and 20 both cost 50, so the first wins.
    EXPECT_EQ (formDnaPeriods (repeated ({{2018, 10}, {2019, 10}, {2020, 10}, {2021, 10}, {2022, 10}})),
               (std::vector<DnaPeriod> {{2018, 2019}, {2020, 2022}}));
    // 45 songs are enough in total, but the only possible cut leaves 5 on one side.
    EXPECT_TRUE (formDnaPeriods (repeated ({{2020, 40}, {2021, 5}})).empty());
    EXPECT_EQ (formDnaPeriods (repeated ({{2019, 15}, {2020, 15}, {2021, 15}})).size(), 3u);
    EXPECT_EQ (periodIndexOfYear (2020, {{2018, 2019}, {2020, 2022}}), 1);
    EXPECT_EQ (periodIndexOfYear (2023, {{2018, 2019}, {2020, 2022}}), -1);
}

TEST (DnaStatistics, verdictsAndTrendsFollowTheChangeThresholds)
{
    const auto constant = [] (double v, std::size_t n) { return std::vector<double> (n, v); };
    // Two clearly separated samples around the given medians (significant when large enough).
    const auto around = [] (double centre, std::size_t n)
    {
        std::vector<double> values;
        for (std::size_t i = 0; i < n; ++i)
            values.push_back (centre + ((double) i - (double) (n - 1) / 2.0) * 0.01);
        return values;
    };
    // Ones and zeros whose mean is the share: 8 ones among 20 values is 0.40.
    const auto shares = [] (std::size_t ones, std::size_t n)
    {
        std::vector<double> values (n, 0.0);
        std::fill (values.begin(), values.begin() + (std::ptrdiff_t) ones, 1.0);
        return values;
    };
    struct Case
    {
        const char* what;
        // The leading number selects the kind of figure: 1 compares medians and 0 compares shares.
        // One list of values per period follows.
        DnaPeriodValues figure;
        // Verdict 0 means too few values, 1 too small a change, 2 a large enough change that is
        // not significant, 3 a significant one. Trend 0 means not tested, 1 steady, 2 rising, 3
        // falling, 4 unclear.
        std::int32_t verdict, trend;
    };
    // From 120, ten more BPM is 8.3 percent and too small, while twelve more is 10 percent and
    // counts. For shares, a difference of 0.15 counts and 0.14 does not. With 20 values per period
    // the step from 0.40 to 0.55 is not significant, so its trend is unclear.
    const std::vector<Case> cases {
        {"14 values are too few", {1, {around (120, 14), around (200, 40)}}, 0, 0},
        {"120 to 130 BPM is too small", {1, {around (120, 20), around (130, 20)}}, 1, 1},
        {"120 to 132 BPM counts", {1, {around (120, 20), around (132, 20)}}, 3, 2},
        {"falling", {1, {around (132, 20), around (100, 20)}}, 3, 3},
        {"0 and 0 is too small", {1, {constant (0, 20), constant (0, 20)}}, 1, 1},
        {"shares 0.40 and 0.55 count", {0, {shares (8, 20), shares (11, 20)}}, 2, 4},
        {"shares 0.40 and 0.54 are too small", {0, {shares (20, 50), shares (27, 50)}}, 1, 1},
    };
    for (const auto& c : cases)
    {
        const auto tests = testPeriodChanges ({c.figure});
        ASSERT_EQ (tests.size(), 1u);
        ASSERT_EQ (tests[0].comparisons.size(), 1u) << c.what;
        const auto& comparison = tests[0].comparisons[0];
        EXPECT_EQ (comparison.verdict, c.verdict) << c.what;
        EXPECT_EQ (tests[0].trend, c.trend) << c.what;
        // A comparison that was not tested carries neutral values, not the medians of its samples.
        if (c.verdict == 0)
        {
            EXPECT_EQ (comparison.pValue, 1.0);
            EXPECT_EQ (comparison.firstValue, 0.0);
            EXPECT_EQ (comparison.secondValue, 0.0);
        }
    }

    // Changes in both directions are unclear; the correction counts the tests of both figures.
    DnaPeriodValues rising {1, {around (100, 20), around (140, 20), around (101, 20)}};
    const auto tests = testPeriodChanges ({rising, {0, {shares (8, 20), shares (11, 20), shares (9, 20)}}});
    // Three periods give three pairs, in the order 0 and 1, 0 and 2, 1 and 2. The checks below
    // depend on this order.
    ASSERT_EQ (tests[0].comparisons.size(), 3u);
    EXPECT_EQ (tests[0].comparisons[0].verdict, 3);
    EXPECT_EQ (tests[0].comparisons[1].verdict, 1);
    EXPECT_EQ (tests[0].comparisons[2].verdict, 3); // falling again: both directions
    EXPECT_EQ (tests[0].trend, 4);
    EXPECT_EQ (tests[0].comparisons[2].firstPeriod, 1);
    EXPECT_EQ (tests[0].comparisons[2].secondPeriod, 2);
}
