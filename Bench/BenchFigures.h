#pragma once

// The figures every benchmark program prints: timing one piece of work, the
// processor time spent, and the median or the fastest of repeated runs.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace sarnik::bench
{

template <typename Work> double millisecondsOf (Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** Milliseconds of processor time of every thread of the process. */
inline double processCpuMilliseconds()
{
    timespec now {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

/** Milliseconds of processor time of the calling thread. */
inline double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

/** The middle value; the mean of the two middle ones for an even count; 0 for none. */
inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

/** With --benchmark_repetitions: the fastest repetition, the figure least disturbed by a busy machine. */
inline double fastest (const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element (values.begin(), values.end());
}

} // namespace sarnik::bench
