#include "Core/Platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace sarnik;

namespace
{
/** Counts of how often each item ran. */
struct Runs
{
    explicit Runs (std::size_t n) : counts (n) {}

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
        const std::size_t firstBad = count / 2;

        try
        {
            WorkerPool::parallelForRethrowingFirst (count,
                                                         [&] (std::size_t i)
                                                         {
                                                             runs.counts[i].fetch_add (1);
                                                             if (i >= firstBad && i % 2 == firstBad % 2)
                                                                 throw std::runtime_error (std::to_string (i));
                                                         });
            ADD_FAILURE() << "no failure raised, " << count << " items";
        }
        catch (const std::runtime_error& failure)
        {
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
    std::vector<std::unique_ptr<Runs>> runs;
    std::vector<std::shared_ptr<WorkerBatch>> batches;
    for (std::size_t b = 0; b < batchCount; ++b)
    {
        runs.push_back (std::make_unique<Runs> (items));
        auto* r = runs.back().get();
        batches.push_back (WorkerPool::start (items, [r] (std::size_t i) { ++r->counts[i]; }));
    }
    for (std::size_t b = batchCount; b-- > 0;)
        WorkerPool::collect (batches[b].get());
    for (std::size_t b = 0; b < batchCount; ++b)
        EXPECT_TRUE (runs[b]->eachOnce()) << b;
}

TEST (WorkerPool, CollectingFinishesWhileEveryHelperIsBusy)
{
    const auto helpers = (std::size_t) WorkerPool::helperCount();
    if (helpers == 0)
        GTEST_SKIP() << "no helper threads here";

    // One item per helper, each held until the second batch is done: that
    // batch can only finish on the collecting thread itself.
    std::atomic<bool> release{false};
    std::atomic<std::size_t> holding{0};
    auto blocker = WorkerPool::start (helpers,
                                           [&] (std::size_t)
                                           {
                                               ++holding;
                                               while (! release.load())
                                                   std::this_thread::yield();
                                           });
    while (holding.load() < helpers)
        std::this_thread::yield();

    Runs second (50);
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> allOnCaller{true};
    auto batch = WorkerPool::start (50,
                                         [&] (std::size_t i)
                                         {
                                             ++second.counts[i];
                                             if (std::this_thread::get_id() != caller)
                                                 allOnCaller = false;
                                         });
    WorkerPool::collect (batch.get());
    EXPECT_TRUE (second.eachOnce());
    EXPECT_TRUE (allOnCaller.load());

    release = true;
    WorkerPool::collect (blocker.get());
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
            freed->onCaller = std::this_thread::get_id() == caller;
            ++freed->count;
        }
        Freed* freed;
        std::thread::id caller = std::this_thread::get_id();
    };

    constexpr int values = 64;
    std::vector<Freed> freed (values);
    for (auto& f : freed)
    {
        Tracked value (f);
        WorkerPool::discard (std::move (value));
    }

    WorkerPool::waitForDiscarded();

    for (std::size_t i = 0; i < freed.size(); ++i)
    {
        EXPECT_EQ (freed[i].count.load(), 1) << i;
        EXPECT_TRUE (WorkerPool::helperCount() == 0 || ! freed[i].onCaller.load()) << i;
    }
}
