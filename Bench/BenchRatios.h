#pragma once

// The figures of a benchmark whose target is a multiple of a floor measured in
// the same run: in every iteration the floor, then the work, each timed on its
// own, so that a busy machine slows both alike; the medians of both and of
// their ratio, as counters and printed once the runs are done.

#include "BenchFigures.h"

#include "Core/Platform/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace sarnik::bench
{

struct RatioFigures
{
    double floor = 0.0;
    double work = 0.0;
    /** The median of the ratios of each iteration. */
    double ratio = 0.0;
    bool measured = false;
};

/** Runs the iterations: floor(), then work(), the iteration time their sum;
    what the work handed to the worker pool is freed before the next floor.
    The counters are "<floorName>_ms", "<workName>_ms" and "<workName>_x_<floorName>". */
template <typename Floor, typename Work>
RatioFigures measureSideBySide (benchmark::State& state, const std::string& floorName, const std::string& workName,
                                Floor&& floor, Work&& work)
{
    std::vector<double> floors, works, ratios;
    for (auto _ : state)
    {
        const double f = millisecondsOf (floor);
        const double w = millisecondsOf (work);
        state.SetIterationTime ((f + w) / 1000.0);
        WorkerPool::waitForDiscarded();
        floors.push_back (f);
        works.push_back (w);
        ratios.push_back (w / f);
    }
    const RatioFigures figures { median (floors), median (works), median (ratios), true };
    state.counters[floorName + "_ms"] = figures.floor;
    state.counters[workName + "_ms"] = figures.work;
    state.counters[workName + "_x_" + floorName] = figures.ratio;
    return figures;
}

/** The medians under "<heading>, ms:", then "<ratioText> (target: at most <target>): <ratio>",
    and after "; " what the work does beyond the floor, when given. */
inline void printRatioFigures (const RatioFigures& figures, const std::string& heading, const char* floorLabel,
                               const char* workLabel, const char* ratioText, double target, int decimals = 1,
                               const std::string& beyondFloor = {})
{
    std::printf ("\n%s, ms:\n", heading.c_str());
    std::printf ("  %-30s%8.*f\n", floorLabel, decimals, figures.floor);
    std::printf ("  %-30s%8.*f\n", workLabel, decimals, figures.work);
    std::printf ("%s (target: at most %g): %.2f%s%s\n", ratioText, target, figures.ratio, beyondFloor.empty() ? "" : "; ",
                 beyondFloor.c_str());
}

} // namespace sarnik::bench
