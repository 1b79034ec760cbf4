/*
 * Tests WorkerPool by recording what its threads do with each item, range or discarded value.
 * Items bump atomic counters from whichever thread runs them, and the test reads the counters once
 * the pool's call has returned. To see what still moves when the pool is full, some tests first
 * occupy all helpers with spinning items and let them go at the end. The pool is used through
 * static calls and its size depends on the machine, so expected share counts are worked out from
 * helperCount(), and tests that need helpers are skipped where there are none.
 */
#include "Core/Platform/WorkerPool.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

using namespace sarnik;

namespace
{
/** Counts of how often each item ran. */
struct Runs
{
    // The vector gets its full size here and starts at zero. It could not grow later, because
    // atomics can be neither copied nor moved.
    explicit Runs (std::size_t n) : counts (n) {}

    // A 0 is a lost item and a 2 a repeated one. Call it after the work has finished, or items
    // still on their way count as lost. With no items it is true.
    bool eachOnce() const
    {
        for (const auto& c : counts)
            if (c.load() != 1)
                return false;
        return true;
    }

    std::vector<std::atomic<int>> counts;
};
} // namespace

TEST (WorkerPool, EveryItemRunsOnce)
{
    for (const std::size_t count : {0, 1, 2, 17, 5000})
    {
        Runs plain (count);
        WorkerPool::parallelFor (count, [&] (std::size_t i) { ++plain.counts[i]; });
        EXPECT_TRUE (plain.eachOnce()) << count;

        Runs started (count);
        // The items hold a reference to the counters, so the batch must be collected before they
        // go out of scope.
        auto batch = WorkerPool::start (count, [&] (std::size_t i) { ++started.counts[i]; });
        WorkerPool::collect (batch.get());
        EXPECT_TRUE (started.eachOnce()) << count;
        // Collecting again, or nothing, changes nothing.
        WorkerPool::collect (batch.get());
        WorkerPool::collect (nullptr);
        EXPECT_TRUE (started.eachOnce()) << count;
    }
}

TEST (WorkerPool, FailuresWaitForEveryItemAndTheFirstInOrderIsRaised)
{
    for (const std::size_t count : {1u, 5u, 500u})
    {
        Runs runs (count);
        // The failing items are this one and every second one after it: of 5 items 2 and 4 fail,
        // of 500 items 250, 252 and so on. With one item, item 0 fails.
        const std::size_t firstBad = count / 2;

        try
        {
            WorkerPool::parallelForRethrowingFirst (count,
                                                         [&] (std::size_t i)
                                                         {
                                                             // Counted before the throw, so the check below
                                                             // covers the failing items too.
                                                             runs.counts[i].fetch_add (1);
                                                             if (i >= firstBad && i % 2 == firstBad % 2)
                                                                 throw std::runtime_error (std::to_string (i));
                                                         });
            ADD_FAILURE() << "no failure raised, " << count << " items";
        }
        catch (const std::runtime_error& failure)
        {
            // Several items throw, in whatever order the threads reach them. The message carries
            // the index, which shows that the lowest one was raised and not the earliest in time.
            EXPECT_EQ (std::string (failure.what()), std::to_string (firstBad)) << count << " items";
        }

        EXPECT_TRUE (runs.eachOnce()) << count << " items";
    }

    // Without a failure it is a plain parallelFor.
    Runs runs (300);
    WorkerPool::parallelForRethrowingFirst (300, [&] (std::size_t i) { runs.counts[i].fetch_add (1); });
    EXPECT_TRUE (runs.eachOnce());
}

TEST (WorkerPool, BatchesCollectedInAnyOrder)
{
    constexpr std::size_t batchCount = 40, items = 300;
    // Each Runs has its own allocation, so the pointers held by running items stay valid while
    // this vector grows.
    std::vector<std::unique_ptr<Runs>> runs;
    std::vector<std::shared_ptr<WorkerBatch>> batches;
    for (std::size_t b = 0; b < batchCount; ++b)
    {
        runs.push_back (std::make_unique<Runs> (items));
        auto* r = runs.back().get();
        // The pointer is captured by value, as r is a new variable in each pass while the items
        // may run much later.
        batches.push_back (WorkerPool::start (items, [r] (std::size_t i) { ++r->counts[i]; }));
    }
    // Last started, first collected. The decrement inside the condition visits 39 down to 0
    // without an unsigned index wrapping below zero.
    for (std::size_t b = batchCount; b-- > 0;)
        WorkerPool::collect (batches[b].get());
    for (std::size_t b = 0; b < batchCount; ++b)
        EXPECT_TRUE (runs[b]->eachOnce()) << b;
}

namespace
{
/** Every helper of the pool held by an item of one batch until it is let go. */
struct EveryHelperHeld
{
    // Starts one item per helper and returns only when all of them are spinning. An item does not
    // end before the release, so no helper can take a second one, and a full count means that each
    // helper is held. The items use this object through its address, so it must stay in place
    // until letGo has returned.
    explicit EveryHelperHeld (std::size_t helpers)
        : batch (WorkerPool::start (helpers,
                                    [this] (std::size_t)
                                    {
                                        ++holding;
                                        while (! release.load())
                                            std::this_thread::yield();
                                    }))
    {
        while (holding.load() < helpers)
            std::this_thread::yield();
    }

    // Collecting after the release waits until the items have left their loops. Without it they
    // could still read the flag after this object is gone.
    void letGo()
    {
        release = true;
        WorkerPool::collect (batch.get());
    }

    // The flag and the counter stand before the batch, because members are initialised in this
    // order and the items use both as soon as the batch starts.
    std::atomic<bool> release { false };
    std::atomic<std::size_t> holding { 0 };
    std::shared_ptr<WorkerBatch> batch;
};

/** Counts its free; with a gate, its free waits inside until the gate opens. A moved-from
    one counts nothing. */
struct CountedTree
{
    // A gate needs the entered flag with it: the destructor writes to that flag whenever a gate is
    // set.
    explicit CountedTree (std::atomic<int>& count, std::atomic<bool>* gate = nullptr, std::atomic<bool>* entered = nullptr)
        : freed (&count), holdUntil (gate), inside (entered)
    {
    }
    // Takes the counter away from the source, so however often a value is moved on its way through
    // the pool, just its last holder counts.
    CountedTree (CountedTree&& other) noexcept
        : freed (std::exchange (other.freed, nullptr)), holdUntil (other.holdUntil), inside (other.inside)
    {
    }
    ~CountedTree()
    {
        if (freed == nullptr)
            return;
        // Reports its arrival before it waits, so a test can tell that the freeing thread is now
        // stuck in here. The count goes up only after the gate opens.
        if (holdUntil != nullptr)
        {
            *inside = true;
            while (! holdUntil->load())
                std::this_thread::yield();
        }
        ++*freed;
    }
    std::atomic<int>* freed;
    std::atomic<bool>* holdUntil;
    std::atomic<bool>* inside;
};
} // namespace

TEST (WorkerPool, CollectingFinishesWhileEveryHelperIsBusy)
{
    const auto helpers = (std::size_t) WorkerPool::helperCount();
    if (helpers == 0)
        GTEST_SKIP() << "no helper threads here";

    // One item per helper, each held until the second batch is done: that
    // batch can only finish on the collecting thread itself.
    EveryHelperHeld blocker (helpers);

    Runs second (50);
    const auto caller = std::this_thread::get_id();
    // Starts true and is only ever set to false, so items on different threads cannot overwrite
    // each other's finding.
    std::atomic<bool> allOnCaller{true};
    auto batch = WorkerPool::start (50,
                                         [&] (std::size_t i)
                                         {
                                             ++second.counts[i];
                                             if (std::this_thread::get_id() != caller)
                                                 allOnCaller = false;
                                         });
    // The helpers are all spinning, so this returns only if the calling thread runs the 50 items
    // itself.
    WorkerPool::collect (batch.get());
    EXPECT_TRUE (second.eachOnce());
    EXPECT_TRUE (allOnCaller.load());

    blocker.letGo();
}

TEST (WorkerPool, DiscardedValuesAreFreedOnceAndOffTheCallersThread)
{
    struct Freed
    {
        std::atomic<int> count{0};
        std::atomic<bool> onCaller{false};
    };

    /** Records where it is freed; a moved-from one records nothing. */
    struct Tracked
    {
        Tracked (Freed& f) : freed (&f) {}
        Tracked (Tracked&& other) noexcept : freed (std::exchange (other.freed, nullptr)) {}
        ~Tracked()
        {
            if (freed == nullptr)
                return;
            // The thread is noted before the count goes up, so whoever sees the count also finds
            // the thread recorded.
            freed->onCaller = std::this_thread::get_id() == caller;
            ++freed->count;
        }
        Freed* freed;
        // Not taken over by the move constructor: each object notes the thread that constructed
        // it, a moved-to one the thread that did the move.
        std::thread::id caller = std::this_thread::get_id();
    };

    constexpr int values = 64;
    std::vector<Freed> freed (values);
    for (auto& f : freed)
    {
        // After the move this local is empty, so its own end in each pass adds nothing to the
        // count.
        Tracked value (f);
        WorkerPool::discard (std::move (value));
    }

    // The values are freed in the background, so the counters are final only after this wait.
    WorkerPool::waitForDiscarded();

    for (std::size_t i = 0; i < freed.size(); ++i)
    {
        EXPECT_EQ (freed[i].count.load(), 1) << i;
        // Without helpers there is no check of the thread, only that the value was freed once.
        EXPECT_TRUE (WorkerPool::helperCount() == 0 || ! freed[i].onCaller.load()) << i;
    }
}

TEST (WorkerPool, AValueDiscardedWhileEveryHelperIsBusyIsFreedWithoutWaitingForThem)
{
    // Reads that wait for memory hold helpers for long: what the others discard must not
    // wait, held, behind them.
    const auto helpers = (std::size_t) WorkerPool::helperCount();
    if (helpers == 0)
        GTEST_SKIP() << "no helper threads here";
    EveryHelperHeld blocker (helpers);

    std::atomic<int> freed{0};
    WorkerPool::discard (CountedTree (freed));
    // Polled, because the free happens on another thread at a time of its own.
    EXPECT_TRUE (test::eventually ([&] { return freed.load() == 1; }));
    // All helpers are still held at this point, so none of them can have done the free.
    EXPECT_EQ (blocker.holding.load(), helpers);

    blocker.letGo();
}

TEST (WorkerPool, ValuesDiscardedWhileTheFreeingThreadIsBehindAreFreedAtOnceSoFewWaitToBeFreed)
{
    // On a busy machine every helper reads and the freeing thread gets little time: what
    // waited for it grew with the projects read (thousands of small sets, gigabytes).
    const auto helpers = (std::size_t) WorkerPool::helperCount();
    if (helpers == 0)
        GTEST_SKIP() << "no helper threads here";
    EveryHelperHeld blocker (helpers);

    // The freeing thread is held inside the free of a first value.
    std::atomic<int> slowFreed{0};
    std::atomic<bool> gate{false}, entered{false};
    // This value's free does not end until the gate opens, which keeps the freeing thread from
    // taking anything else.
    WorkerPool::discard (CountedTree (slowFreed, &gate, &entered));
    // Without this wait the values below could be discarded while the freeing thread is still free
    // to take them.
    ASSERT_TRUE (test::eventually ([&] { return entered.load(); }));

    constexpr int values = 1000;
    std::atomic<int> freed{0};
    for (int i = 0; i < values; ++i)
        WorkerPool::discard (CountedTree (freed));
    // Read right after the loop, without waiting: at least 936 of the 1000 must already be freed,
    // so at most 64 may be left queued behind the blocked thread.
    EXPECT_GE (freed.load(), values - 64) << "values left waiting behind the freeing thread";

    // The gate must open before waitForDiscarded, which would otherwise wait for a value that is
    // itself waiting for the gate.
    gate = true;
    blocker.letGo();
    WorkerPool::waitForDiscarded();
    EXPECT_EQ (freed.load(), values);
    EXPECT_EQ (slowFreed.load(), 1);
}

TEST (WorkerPool, WorkIsCutIntoSharesOnlyWhenItFillsTwo)
{
    const auto helpers = (std::size_t) WorkerPool::helperCount();
    // Eight shares for each thread, the caller included: 3 helpers give at most 32. Without
    // helpers there is one share at most.
    const auto most = helpers == 0 ? std::size_t (1) : (helpers + 1) * 8;
    const auto spread = [&] (std::size_t n) { return helpers == 0 ? std::min<std::size_t> (n, 1) : std::min (n, most); };

    struct Case
    {
        std::size_t items, perShare, shares;
    };
    // Only full shares count: 15 items by 8 make one, 16 make two. 1000 by 8 would be 125, cut to
    // the machine's maximum, which the huge row reaches on any machine. A share size of 0 acts
    // like 1, so 5 items give up to five shares.
    const Case cases[] = {
        { 0, 8, 0 },
        { 7, 8, 0 },
        { 8, 8, 1 },
        { 15, 8, 1 },
        { 16, 8, spread (2) },
        { 1000, 8, spread (125) },
        { std::size_t (1) << 40, 1, most },
        { 5, 0, spread (5) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (WorkerPool::shares (c.items, c.perShare), c.shares) << c.items << " by " << c.perShare;
}

TEST (WorkerPool, TouchedPagesLieWhollyInsideTheStorageAndTheListsKeepTheirElements)
{
    // Only the first byte of a page wholly inside the storage becomes 0; the bytes around stay.
    constexpr std::size_t page = 4096;
    std::vector<char> buffer ((std::size_t (8) << 20) + 4 * page);
    // Rounds up to the next page boundary, which skips at most 4095 bytes. The four spare pages of
    // the buffer leave room for that and for the longest case.
    auto* const aligned = reinterpret_cast<char*> ((reinterpret_cast<std::uintptr_t> (buffer.data()) + page - 1)
                                                   & ~std::uintptr_t (page - 1));
    struct Case
    {
        std::size_t offset, bytes;
    };
    // The ranges start and end on a boundary or just beside one. Offset 1 with 4 MiB ends one byte
    // into a page, so of its 1024 pages' worth of bytes only 1023 pages lie wholly inside. The
    // fourth row stops one byte short of a boundary, and the last two are a small range and an
    // empty one.
    const Case cases[] = {
        { 0, std::size_t (4) << 20 },
        { 1, std::size_t (4) << 20 },
        { page - 1, (std::size_t (4) << 20) + 2 },
        { 100, (std::size_t (6) << 20) + page - 101 },
        { 0, 3 * page },
        { 5, 0 },
    };
    for (const auto& c : cases)
    {
        std::fill (buffer.begin(), buffer.end(), 'x');
        WorkerPool::touchPages (aligned + c.offset, c.bytes);
        const auto pages = c.bytes / page;
        // Below two shares the call may leave the pages alone, so the minimum further down is
        // asked only of larger ranges.
        const bool shared = WorkerPool::shares (pages, ShareSize::touchedPages) >= 2;
        std::size_t zeros = 0;
        for (std::size_t i = 0; i < buffer.size(); ++i)
        {
            if (buffer[i] == 'x')
                continue;
            const auto at = (std::size_t) (buffer.data() + i - aligned);
            // Each changed byte must be the first of its page, and that page must lie in the range
            // from start to end.
            EXPECT_TRUE (buffer.data() + i >= aligned && at % page == 0 && at >= c.offset && at + page <= c.offset + c.bytes)
                << c.offset << "+" << c.bytes << " touched " << at;
            ++zeros;
        }
        if (shared)
        {
            // One less than the size suggests, because a range that starts inside a page loses one
            // to its two cut ends.
            EXPECT_GE (zeros, pages - 1) << c.offset << "+" << c.bytes;
        }
    }

    // Grown from empty, from a size that ends inside a page, within its room, and shrunk.
    struct Growth
    {
        std::size_t from, to;
        bool reserveFirst;
    };
    // 1001 elements of 8 bytes are 8008 bytes and end inside the second page. The row with a
    // reserve grows without moving the elements, and the last row keeps only the first 10.
    const Growth growths[] = {
        { 0, 1000000, false }, { 1001, 1000000, false }, { 333333, 1000001, false }, { 1000, 900000, true },
        { 700000, 10, false },
    };
    for (const auto& g : growths)
    {
        std::vector<std::uint64_t> list (g.from);
        if (g.reserveFirst)
            list.reserve (g.to);
        // These values are never 0, so a lost old element cannot pass for a new one, which must be
        // 0.
        for (std::size_t i = 0; i < list.size(); ++i)
            list[i] = 3 * i + 1;
        WorkerPool::resizeTouched (list, g.to);
        ASSERT_EQ (list.size(), g.to);
        std::size_t wrong = 0;
        // Counted and checked once after the loop, so a broken resize gives one message and not a
        // million.
        for (std::size_t i = 0; i < list.size(); ++i)
            wrong += list[i] != (i < g.from ? 3 * i + 1 : 0) ? 1 : 0;
        EXPECT_EQ (wrong, 0u) << g.from << " to " << g.to;
    }
}

TEST (WorkerPool, SharesCoverEveryItemOnceInOrderedRangesAndRaiseTheFirstFailure)
{
    // With 8 items to a share, 15 is just too few for two shares and 16 is just enough.
    for (const std::size_t items : { 0, 1, 15, 16, 17, 1000, 100003 })
    {
        std::mutex lock;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        Runs runs (items);
        WorkerPool::forEachShare (items, 8,
                                  [&] (std::size_t first, std::size_t end)
                                  {
                                      for (auto i = first; i < end; ++i)
                                          ++runs.counts[i];
                                      // Ranges end on several threads at once and a vector is not
                                      // made for that. The counters above are atomic and need no
                                      // lock.
                                      const std::lock_guard<std::mutex> guard (lock);
                                      ranges.emplace_back (first, end);
                                  });
        EXPECT_TRUE (runs.eachOnce()) << items;
        // Items too few for even one share still run, as a single range: 1 item gives 0 shares but
        // one call. No items give no call.
        EXPECT_EQ (ranges.size(), std::max<std::size_t> (WorkerPool::shares (items, 8), items > 0 ? 1 : 0)) << items;
        // The ranges arrive in the order they finish, so they are sorted before each start is
        // compared with the end before it.
        std::sort (ranges.begin(), ranges.end());
        for (std::size_t r = 0; r < ranges.size(); ++r)
        {
            EXPECT_LT (ranges[r].first, ranges[r].second) << items;
            EXPECT_EQ (ranges[r].first, r == 0 ? 0 : ranges[r - 1].second) << items;
        }
    }

    // Every range runs; the failure of the first failing range in order is raised.
    std::atomic<std::size_t> ranRanges { 0 };
    try
    {
        WorkerPool::forEachShare (1000, 8,
                                  [&] (std::size_t first, std::size_t end)
                                  {
                                      ++ranRanges;
                                      // All ranges that end beyond item 500 fail, so there are
                                      // several failures to choose from.
                                      if (end > 500)
                                          throw std::runtime_error (std::to_string (first));
                                  });
        ADD_FAILURE() << "no failure raised";
    }
    catch (const std::runtime_error& failure)
    {
        const auto count = std::max<std::size_t> (WorkerPool::shares (1000, 8), 1);
        std::size_t firstFailing = 0;
        // Range r ends at 1000 * (r + 1) / count, rounded down. With 32 shares range 15 ends at
        // 500 and passes, and range 16 ends at 531. It is the first to fail, and the message must
        // be its start, 500.
        while (1000 * (firstFailing + 1) / count <= 500)
            ++firstFailing;
        EXPECT_EQ (std::string (failure.what()), std::to_string (1000 * firstFailing / count));
        // A failure does not keep the other ranges from running.
        EXPECT_EQ (ranRanges.load(), count);
    }
}

TEST (WorkerPool, WeightedSharesCoverEveryItemAndGiveHeavyItemsRangesOfTheirOwn)
{
    // A few heavy items ahead of many light ones, as an arrangement's long clips stand
    // before the short clips of the scenes; and weights that are all equal or all zero.
    struct Case
    {
        const char* name;
        std::size_t items;
        std::function<std::size_t (std::size_t)> weight;
    };
    // The heavy items stand at the front, at the back or nowhere. The last row has fewer items
    // than one share, so it stays a single range however much its items weigh.
    const Case cases[] = {
        { "heavy first", 4128, [] (std::size_t i) -> std::size_t { return i < 32 ? 8192 : 64; } },
        { "heavy last", 500, [] (std::size_t i) -> std::size_t { return i >= 495 ? 100000 : 1; } },
        { "even", 1000, [] (std::size_t) -> std::size_t { return 7; } },
        { "weightless", 1000, [] (std::size_t) -> std::size_t { return 0; } },
        { "too few", 7, [] (std::size_t) -> std::size_t { return 1000; } },
    };
    for (const auto& c : cases)
    {
        std::mutex lock;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        Runs runs (c.items);
        WorkerPool::forEachWeightedShare (c.items, 8, c.weight,
                                          [&] (std::size_t first, std::size_t end)
                                          {
                                              for (auto i = first; i < end; ++i)
                                                  ++runs.counts[i];
                                              const std::lock_guard<std::mutex> guard (lock);
                                              ranges.emplace_back (first, end);
                                          });
        EXPECT_TRUE (runs.eachOnce()) << c.name;
        const auto count = WorkerPool::shares (c.items, 8);
        // There may be fewer ranges than shares, since one heavy item can use up the weight of
        // several.
        EXPECT_LE (ranges.size(), std::max<std::size_t> (count, 1)) << c.name;
        std::sort (ranges.begin(), ranges.end());
        std::size_t total = 0;
        // Each item counts one more than its weight, so weightless items are still spread: 1000 of
        // them make a total of 1000.
        for (std::size_t i = 0; i < c.items; ++i)
            total += c.weight (i) + 1;
        for (std::size_t r = 0; r < ranges.size(); ++r)
        {
            EXPECT_LT (ranges[r].first, ranges[r].second) << c.name;
            EXPECT_EQ (ranges[r].first, r == 0 ? 0 : ranges[r - 1].second) << c.name;
            // No range holds more than a share's weight beyond its last item.
            std::size_t weight = 0;
            // Leaves out the last item, as a range may run over its share only by the item that
            // closes it. For the weightless row with 32 shares the rest may weigh at most 1000 /
            // 32 + 1 = 32.
            for (auto i = ranges[r].first; i + 1 < ranges[r].second; ++i)
                weight += c.weight (i) + 1;
            if (count >= 2)
            {
                EXPECT_LE (weight, total / count + 1) << c.name << " range " << r;
            }
        }
        // Where a share weighs no more than one heavy item (enough CPUs for that many shares),
        // each heavy item is a range of its own.
        if (count >= 2 && std::string (c.name) == "heavy first" && (double) total / (double) count <= 8192.0 + 1.0)
        {
            // The total is 32 * 8193 + 4096 * 65 = 528416, so a share is light enough from 65
            // shares on. Shares come in eights per thread, which makes that 72, or 8 helpers.
            for (std::size_t i = 0; i < 32; ++i)
                EXPECT_EQ (ranges[i], std::make_pair (i, i + 1)) << "heavy item " << i;
        }
    }
}

#if defined(__linux__)
namespace
{
/** 0 when a process kept to two of the allowed CPUs counts two and starts one helper. */
int helpersOnTwoCpus (const cpu_set_t& allowed)
{
    cpu_set_t two;
    CPU_ZERO (&two);
    int taken = 0;
    // Takes the first two CPUs of the allowed set and not simply 0 and 1, which may be closed to
    // this process.
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET (cpu, &allowed))
        {
            CPU_SET (cpu, &two);
            ++taken;
        }
    // Set before the pool is asked anything, so that its count is made under the narrowed set. A
    // pid of 0 means the calling thread, and threads it starts later inherit the set.
    if (sched_setaffinity (0, sizeof (two), &two) != 0)
        return 3;
    return WorkerPool::usableCpus() == 2 && WorkerPool::helperCount() == 1 ? 0 : 1;
}
} // namespace

TEST (WorkerPoolDeathTest, HelpersFollowTheCpusTheProcessMayRunOn)
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    ASSERT_EQ (sched_getaffinity (0, sizeof (allowed), &allowed), 0);
    // With two CPUs or fewer the narrowed set would be no smaller than the one the process already
    // has, and the test would show nothing.
    if (CPU_COUNT (&allowed) < 3)
        GTEST_SKIP() << "needs three CPUs";

    // A fresh process kept to two of the machine's CPUs, as taskset or a container would.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The threadsafe style starts the test program again for this statement, so the pool there has
    // not been used by earlier tests. _Exit hands over the result without running destructors or
    // exit handlers.
    EXPECT_EXIT (std::_Exit (helpersOnTwoCpus (allowed)), ::testing::ExitedWithCode (0), "");
}
#endif
