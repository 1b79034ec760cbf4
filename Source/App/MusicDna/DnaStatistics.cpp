/*
 * Provides the statistics for comparing figures between periods of years. Years with songs are
 * split into three or two periods of similar size; each pair of periods is then tested for each
 * figure, by shuffled ranks or by an exact test on shares. All p values are corrected together
 * before they become verdicts and a trend. The shuffling starts from a given seed, so equal input
 * gives equal results.
 */
#include "App/MusicDna/DnaStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>

namespace sarnik
{

namespace
{
constexpr std::int64_t leastPeriodSongs = 15;

// Tries every way to cut the list of yearly counts and keeps the one whose periods come closest to
// target songs each. A cut is the index of the last year before it. counts is a reference, so the
// caller's vector must outlive the search.
struct CutSearch
{
    const std::vector<std::int64_t>& counts;
    int cutsWanted = 0;
    double target = 0.0;
    std::vector<std::size_t> current, best;
    double bestCost = std::numeric_limits<double>::max();
    bool found = false;

    void visit (std::size_t from)
    {
        if ((int) current.size() == cutsWanted)
        {
            score();
            return;
        }
        if (counts.size() < 2)
            return;
        // The bound leaves at least one year after the last cut: with four years, c runs up to 2.
        // Going on from c + 1 keeps the cuts ascending, so no period is empty.
        for (std::size_t c = from; c + 2 <= counts.size(); ++c)
        {
            current.push_back (c);
            visit (c + 1);
            current.pop_back();
        }
    }

    // Sums the squared distances from target. For counts 20, 10, 30 and target 30, a cut after the
    // first year costs 100 + 100, a cut after the second costs 0 and wins.
    void score()
    {
        double cost = 0.0;
        std::size_t start = 0;
        for (std::size_t p = 0; p <= current.size(); ++p)
        {
            const std::size_t end = p < current.size() ? current[p] + 1 : counts.size();
            std::int64_t songs = 0;
            for (std::size_t i = start; i < end; ++i)
                songs += counts[i];
            // One period that is too small rules out the whole set of cuts.
            if (songs < leastPeriodSongs)
                return;
            const double off = (double) songs - target;
            cost += off * off;
            start = end;
        }
        // With equal cost the set found first stays, the one with the earlier cuts.
        if (cost < bestCost)
        {
            bestCost = cost;
            best = current;
            found = true;
        }
    }
};
} // namespace

std::vector<DnaPeriod> formDnaPeriods (const std::vector<std::int32_t>& years)
{
    std::map<std::int32_t, std::int64_t> perYear;
    for (const auto year : years)
        ++perYear[year];
    std::vector<std::int32_t> distinct;
    std::vector<std::int64_t> counts;
    for (const auto& [year, count] : perYear)
    {
        distinct.push_back (year);
        counts.push_back (count);
    }

    const auto total = (std::int64_t) years.size();
    // Three periods need at least 45 songs, two need 30. Two are also tried when no three-way cut
    // gives each period its 15 songs. If neither works, the result is empty.
    for (const int periods : {3, 2})
    {
        if (total < leastPeriodSongs * periods)
            continue;
        CutSearch search {counts, periods - 1, (double) total / periods, {}, {}};
        search.visit (0);
        if (! search.found)
            continue;
        std::vector<DnaPeriod> result;
        std::size_t start = 0;
        for (std::size_t p = 0; p <= search.best.size(); ++p)
        {
            const std::size_t end = p < search.best.size() ? search.best[p] : distinct.size() - 1;
            result.push_back ({distinct[start], distinct[end]});
            start = end + 1;
        }
        return result;
    }
    return {};
}

// Periods run between years that have songs, so a year in the gap between two periods belongs to
// none and gives -1.
int periodIndexOfYear (std::int32_t year, const std::vector<DnaPeriod>& periods)
{
    for (std::size_t i = 0; i < periods.size(); ++i)
        if (periods[i].firstYear <= year && year <= periods[i].lastYear)
            return (int) i;
    return -1;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    if (n == 0)
        return 0.0;
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// With fewer than four values the result goes back before any figure is filled in.
DnaDistribution describeDistribution (std::vector<double> values)
{
    DnaDistribution result;
    const auto n = values.size();
    if (n < 4)
        return result;
    std::sort (values.begin(), values.end());
    result.min = values.front();
    result.max = values.back();
    result.median = median (values);
    // For an odd count the middle value belongs to neither half: 1, 2, 3, 4, 5 has the quartiles
    // 1.5 and 4.5.
    const auto half = n / 2;
    result.lowerQuartile = median (std::vector<double> (values.begin(), values.begin() + (std::ptrdiff_t) half));
    result.upperQuartile = median (std::vector<double> (values.end() - (std::ptrdiff_t) half, values.end()));
    const auto at = [&] (double share)
    {
        // Nearest rank, without interpolation: for 30 values, 5 percent is 1.5, rounded up to the
        // 2nd value, index 1.
        const auto index = std::max ((std::int64_t) std::ceil ((double) n * share) - 1, std::int64_t { 0 });
        return values[(std::size_t) index];
    };
    result.p5 = at (0.05);
    result.p95 = at (0.95);
    result.valid = true;
    return result;
}

// Equal values share the mean of the ranks they cover: 5, 7, 7 gets 1, 2.5, 2.5.
std::vector<double> averageRanks (const std::vector<double>& values)
{
    std::vector<std::size_t> order (values.size());
    std::iota (order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort (order.begin(), order.end(), [&] (std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<double> ranks (values.size());
    std::size_t b = 0;
    while (b < order.size())
    {
        std::size_t i = b + 1;
        while (i < order.size() && values[order[i]] == values[order[b]])
            ++i;
        const double rank = (double) (b + 1 + i) / 2.0;
        for (std::size_t k = b; k < i; ++k)
            ranks[order[k]] = rank;
        b = i;
    }
    return ranks;
}

// The first n values form one group, the others the second, so n must not exceed the size. An
// empty group has mean 0.
double meanRankDifference (const std::vector<double>& values, std::size_t n)
{
    double first = 0.0, rest = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i)
        (i < n ? first : rest) += values[i];
    const auto restCount = values.size() - n;
    const double firstMean = n > 0 ? first / (double) n : 0.0;
    const double restMean = restCount > 0 ? rest / (double) restCount : 0.0;
    return std::abs (firstMean - restMean);
}

// Estimates how often a random split of the pooled values differs at least as much as the real
// one. Shuffling only reorders the ranks, so they are computed once.
double PermutationTest (const std::vector<double>& first, const std::vector<double>& second, int shuffles,
                        std::uint32_t seed)
{
    std::vector<double> pooled (first);
    pooled.insert (pooled.end(), second.begin(), second.end());
    auto ranks = averageRanks (pooled);
    const auto split = first.size();
    const double observed = meanRankDifference (ranks, split);

    std::mt19937 generator (seed);
    int counted = 0;
    for (int r = 0; r < shuffles; ++r)
    {
        // Without this test, size() - 1 would wrap around for an empty list.
        if (ranks.size() > 1)
            for (std::size_t i = ranks.size() - 1; i >= 1; --i)
            {
                // The raw output of mt19937 is fixed by the C++ standard, while that of the
                // library's distributions is not, so the modulo keeps the shuffles equal across
                // platforms.
                const auto j = (std::size_t) (generator() % (std::uint32_t) (i + 1));
                std::swap (ranks[i], ranks[j]);
            }
        // The small margin lets a difference equal to the observed one count even if its sums
        // round differently.
        if (meanRankDifference (ranks, split) >= observed - 1e-12)
            ++counted;
    }
    // Counts the real split as one more arrangement, so p is never 0: no hit in 999 shuffles gives
    // 0.001.
    return (double) (counted + 1) / (double) (shuffles + 1);
}

double logBinomial (std::int32_t n, std::int32_t k)
{
    return std::lgamma ((double) n + 1.0) - std::lgamma ((double) k + 1.0) - std::lgamma ((double) (n - k) + 1.0);
}

// Two-sided test for a hits among b values against c hits among d. With 3 of 3 against 0 of 3, the
// two extreme tables have probability 1/20 each, which gives 0.1.
double FisherExactTest (std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    const std::int32_t total = a + c, size = b + d;
    // Works with logarithms because the factorials themselves would soon overflow.
    const auto probability = [&] (std::int32_t x)
    { return std::exp (logBinomial (b, x) + logBinomial (d, total - x) - logBinomial (size, total)); };
    const double observed = probability (a);
    double sum = 0.0;
    for (std::int32_t x = std::max (0, total - d); x <= std::min (total, b); ++x)
    {
        const double p = probability (x);
        // The factor keeps tables that are exactly as likely as the observed one in the sum
        // despite rounding.
        if (p <= observed * 1.000000001)
            sum += p;
    }
    return std::min (sum, 1.0);
}

// The smallest p value is held against level / m, the next against level / (m - 1), and the first
// failure ends it. At level 0.05, the values 0.01, 0.03, 0.04 flag only 0.01, since 0.03 exceeds
// 0.025.
std::vector<bool> holmSignificant (const std::vector<double>& pValues, double level)
{
    std::vector<std::size_t> order (pValues.size());
    std::iota (order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort (order.begin(), order.end(), [&] (std::size_t a, std::size_t b) { return pValues[a] < pValues[b]; });
    std::vector<bool> flags (pValues.size(), false);
    const auto m = pValues.size();
    for (std::size_t i = 0; i < m; ++i)
    {
        if (pValues[order[i]] > level / (double) (m - i))
            break;
        flags[order[i]] = true;
    }
    return flags;
}

// Kind 1 compares the values by rank; for any other kind, values of exactly 1.0 are hits and the
// rest are not.
double periodChangePValue (std::int32_t kind, const std::vector<double>& first, const std::vector<double>& second)
{
    if (kind == 1)
        return PermutationTest (first, second, dnaTests::shuffles, dnaTests::seed);
    const auto ones = [] (const std::vector<double>& values)
    { return (std::int32_t) std::count (values.begin(), values.end(), 1.0); };
    return FisherExactTest (ones (first), (std::int32_t) first.size(), ones (second), (std::int32_t) second.size());
}

namespace
{
double periodValue (std::int32_t kind, const std::vector<double>& values)
{
    if (kind == 1)
        return median (values);
    if (values.empty())
        return 0.0;
    return (double) std::count (values.begin(), values.end(), 1.0) / (double) values.size();
}

bool tooSmallChange (std::int32_t kind, double first, double second)
{
    // Shares must differ by 0.15. The bound lies slightly lower so that rounding does not turn an
    // exact 0.15 into too little.
    if (kind == 0)
        return std::abs (second - first) < 0.149999999999;
    // Other kinds need a tenth of the first value: from 100, 109 is too small and 110 is enough.
    // From 0, any other value is enough.
    if (first != 0.0)
        return std::abs (second - first) < std::abs (first) * 0.1 - 1e-12;
    return second == 0.0;
}
} // namespace

std::vector<DnaFigureTest> testPeriodChanges (const std::vector<DnaPeriodValues>& figures)
{
    std::vector<DnaFigureTest> result (figures.size());
    // pValues and tested run in parallel; tested holds the figure and the comparison that each p
    // value belongs to.
    std::vector<double> pValues;
    std::vector<std::pair<std::size_t, std::size_t>> tested;

    for (std::size_t f = 0; f < figures.size(); ++f)
    {
        const auto& lists = figures[f].periods;
        for (std::size_t j = 0; j < lists.size(); ++j)
            for (std::size_t k = j + 1; k < lists.size(); ++k)
            {
                DnaComparison comparison;
                comparison.firstPeriod = (std::int64_t) j;
                comparison.secondPeriod = (std::int64_t) k;
                comparison.firstCount = (std::int64_t) lists[j].size();
                comparison.secondCount = (std::int64_t) lists[k].size();
                if (lists[j].size() >= dnaTests::leastValues && lists[k].size() >= dnaTests::leastValues)
                {
                    comparison.firstValue = periodValue (figures[f].kind, lists[j]);
                    comparison.secondValue = periodValue (figures[f].kind, lists[k]);
                    comparison.pValue = periodChangePValue (figures[f].kind, lists[j], lists[k]);
                    pValues.push_back (comparison.pValue);
                    // Taken before the push_back below, so the size is the index this comparison
                    // will get.
                    tested.emplace_back (f, result[f].comparisons.size());
                }
                result[f].comparisons.push_back (comparison);
            }
    }

    // One correction over all figures and pairs, so adding a figure can change the verdicts of the
    // others.
    const auto flags = holmSignificant (pValues, dnaTests::level);
    for (std::size_t t = 0; t < tested.size(); ++t)
    {
        const auto [f, c] = tested[t];
        auto& comparison = result[f].comparisons[c];
        // Size goes before significance: a tiny change gets verdict 1 even when its p value is
        // flagged.
        if (tooSmallChange (figures[f].kind, comparison.firstValue, comparison.secondValue))
            comparison.verdict = 1;
        else
            comparison.verdict = flags[t] ? 3 : 2;
    }

    for (auto& figure : result)
    {
        bool anyTested = false, rising = false, falling = false, chance = false;
        for (const auto& c : figure.comparisons)
        {
            anyTested = anyTested || c.verdict != 0;
            rising = rising || (c.verdict == 3 && c.secondValue > c.firstValue);
            falling = falling || (c.verdict == 3 && c.firstValue > c.secondValue);
            chance = chance || c.verdict == 2;
        }
        // Trend 2 or 3 needs significant changes in one direction only. Changes both ways, or none
        // but some left to chance, give 4; if all tested changes were too small, it is 1.
        if (! anyTested)
            figure.trend = 0;
        else if (rising != falling)
            figure.trend = rising ? 2 : 3;
        else if (rising || chance)
            figure.trend = 4;
        else
            figure.trend = 1;
    }
    return result;
}

} // namespace sarnik
