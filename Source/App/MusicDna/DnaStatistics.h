#pragma once

// Periods of years and whether a per-song figure changed between them: every
// pair of periods is compared with a permutation test on ranks (numbers) or
// Fisher's exact test (yes-or-no values), the tests of all figures are
// corrected together with Holm's procedure, and each comparison gets a verdict
// and each figure a trend. Pure functions: the same input always gives the same
// result (the permutation test is always seeded with 1).

#include "App/MusicDna/DnaLibrary.h"

#include <cstdint>
#include <vector>

namespace sarnik
{

/** The values of one figure, one list per period. Kind 1 numbers, kind 0 yes (1.0) or no (0.0). */
struct DnaPeriodValues
{
    std::int32_t kind = 1;
    std::vector<std::vector<double>> periods;
};

struct DnaComparison
{
    std::int64_t firstPeriod = 0, secondPeriod = 0;
    std::int64_t firstCount = 0, secondCount = 0;
    double firstValue = 0.0, secondValue = 0.0;
    double pValue = 1.0;
    /** 0 not tested, 1 too small, 2 could be chance, 3 a change. */
    std::int32_t verdict = 0;
};

struct DnaFigureTest
{
    std::vector<DnaComparison> comparisons;
    /** 0 none, 1 stable, 2 rising, 3 falling, 4 unclear. */
    std::int32_t trend = 0;
};

struct DnaDistribution
{
    double min = 0.0, lowerQuartile = 0.0, median = 0.0, upperQuartile = 0.0, max = 0.0, p5 = 0.0, p95 = 0.0;
    bool valid = false;
};

namespace dnaTests
{
inline constexpr std::size_t leastValues = 15;
inline constexpr double level = 0.05;
inline constexpr int shuffles = 4000;
inline constexpr std::uint32_t seed = 1;
} // namespace dnaTests

/** Two or three contiguous periods of at least 15 songs each; empty when none qualifies. */
std::vector<DnaPeriod> formDnaPeriods (const std::vector<std::int32_t>& years);
/** The first period that holds the year, or -1. */
int periodIndexOfYear (std::int32_t year, const std::vector<DnaPeriod>& periods);

std::vector<DnaFigureTest> testPeriodChanges (const std::vector<DnaPeriodValues>& figures);
double periodChangePValue (std::int32_t kind, const std::vector<double>& first, const std::vector<double>& second);

double PermutationTest (const std::vector<double>& first, const std::vector<double>& second, int shuffles,
                        std::uint32_t seed);
/** Two-sided; a successes of b against c successes of d. */
double FisherExactTest (std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
double logBinomial (std::int32_t n, std::int32_t k);
std::vector<bool> holmSignificant (const std::vector<double>& pValues, double level);

double median (std::vector<double> values);
DnaDistribution describeDistribution (std::vector<double> values);
std::vector<double> averageRanks (const std::vector<double>& values);
double meanRankDifference (const std::vector<double>& values, std::size_t n);

} // namespace sarnik
