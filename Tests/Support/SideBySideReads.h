#pragma once

// Reads run side by side, each in a read of one memory budget on a thread of
// its own, all let go at once; the most the budget held is printed beside its
// limit, as the budget itself counted it. Results are taken in the order of
// the reads' places, as the library update takes them, each freed once taken:
// a result holds what its project takes until then.

#include "Core/Platform/MemoryBudget.h"
#include "Core/Platform/WorkerPool.h"
#include "Support/TestSupport.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sarnik::test
{

/** Runs every read at once, each in a read of the budget, and returns the most the
    budget held at once while they ran. */
inline std::uint64_t readSideBySide (MemoryBudget& budget, const std::string& what,
                                     const std::vector<std::function<void()>>& reads)
{
    budget.resetPeak();
    std::latch start ((std::ptrdiff_t) reads.size());
    std::vector<std::thread> threads;
    for (const auto& read : reads)
        threads.emplace_back (
            [&budget, &start, &read]
            {
                start.arrive_and_wait();
                const MemoryBudget::Read memory (budget);
                read();
            });
    for (auto& thread : threads)
        thread.join();

    const auto peak = budget.peak();
    const auto mib = [] (std::uint64_t bytes) { return (double) bytes / (1024.0 * 1024.0); };
    const auto count = reads.size() == 1 ? std::string ("one read") : std::to_string (reads.size()) + " reads side by side";
    std::printf ("[ memory   ] %s: %s, peak %.1f MiB of a budget of %.1f MiB\n", what.c_str(), count.c_str(), mib (peak),
                 mib (budget.limit()));
    return peak;
}

/** Fills `count` results at once, each in a read of the budget with a place of its own, and
    takes them in the order of their places as the library update does: each is handed to
    `check` once its read has ended, and freed, while the later reads go on. Returns the most
    the budget held while they ran. */
template <typename Result, typename Fill, typename Check>
std::uint64_t readEachSideBySide (MemoryBudget& budget, const std::string& what, std::size_t count, Fill&& fill,
                                  Check&& check)
{
    budget.resetPeak();
    std::vector<std::uint64_t> places (count);
    for (auto& place : places)
        place = budget.nextPlace();
    std::vector<std::optional<Result>> results (count);
    std::latch start ((std::ptrdiff_t) count);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < count; ++i)
        threads.emplace_back (
            [&, i]
            {
                start.arrive_and_wait();
                const MemoryBudget::Read memory (budget, places[i]);
                fill (results[i].emplace());
            });
    for (std::size_t i = 0; i < count; ++i)
    {
        threads[i].join();
        check (*results[i]);
        results[i].reset();
    }
    // Spent trees are freed on the pool's helpers, which give their share back as they go.
    WorkerPool::waitForDiscarded();

    const auto peak = budget.peak();
    const auto mib = [] (std::uint64_t bytes) { return (double) bytes / (1024.0 * 1024.0); };
    std::printf ("[ memory   ] %s: %zu reads side by side, each taken in turn, peak %.1f MiB of a budget of %.1f MiB\n",
                 what.c_str(), count, mib (peak), mib (budget.limit()));
    return peak;
}

/** Runs the read, in a read of the budget, while another read holds `besideBytes` of it:
    what the budget held once the read waited for room, or none when it never waited. The
    other read lets its bytes go once the read waits, so that the read ends. */
inline std::optional<std::uint64_t> heldWhenWaitingBeside (MemoryBudget& budget, std::uint64_t besideBytes,
                                                           const std::function<void()>& read)
{
    std::atomic<bool> holding { false }, release { false }, done { false };
    std::thread beside (
        [&]
        {
            const MemoryBudget::Read memory (budget);
            const auto grant = budget.take (besideBytes);
            holding = true;
            eventually ([&] { return release.load(); });
        });
    eventually ([&] { return holding.load(); });
    std::thread reader (
        [&]
        {
            const MemoryBudget::Read memory (budget);
            read();
            done = true;
        });
    eventually ([&] { return budget.waiting() > 0 || done.load(); });
    std::optional<std::uint64_t> held;
    if (budget.waiting() > 0)
        held = budget.held();
    release = true;
    beside.join();
    reader.join();
    return held;
}

} // namespace sarnik::test
