/*
 * Counts how often each item of a parallel batch runs and checks that the number is one, whether
 * the batch is run in a single call, started and collected later, or has items that throw. The
 * counters are atomic because items may run on helper threads, and they are read once the batch
 * has been collected. The last test holds the helpers busy to show that collecting does the
 * remaining work itself.
 */
#include "Core/Analysis/AnalysisThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace sarnik;

namespace
{
/** Counts of how often each item ran. */
struct Runs
{
    // Sizes the vector once, with each counter at zero. Atomics can be neither copied nor moved,
    // so the vector could not grow later.
    explicit Runs (std::size_t n) : counts (n) {}

    // Demands exactly one run, so a skipped item fails as well as a doubled one. With no items it
    // is true.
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

TEST (AnalysisThreads, EveryItemRunsOnce)
{
    for (const std::size_t count : {0, 1, 2, 17, 5000})
    {
        Runs plain (count);
        AnalysisThreads::parallelFor (count, [&] (std::size_t i) { ++plain.counts[i]; });
        EXPECT_TRUE (plain.eachOnce()) << count;

        Runs started (count);
        // The items hold a reference to the counters, so the batch has to be collected before this
        // loop pass ends and destroys them.
        auto batch = AnalysisThreads::start (count, [&] (std::size_t i) { ++started.counts[i]; });
        AnalysisThreads::collect (batch.get());
        EXPECT_TRUE (started.eachOnce()) << count;
        // Collecting again, or nothing, changes nothing.
        AnalysisThreads::collect (batch.get());
        AnalysisThreads::collect (nullptr);
        EXPECT_TRUE (started.eachOnce()) << count;
    }
}

TEST (AnalysisThreads, FailuresWaitForEveryItemAndTheFirstInOrderIsRaised)
{
    for (const std::size_t count : {1u, 5u, 500u})
    {
        Runs runs (count);
        // The middle item fails first: item 0 of 1, item 2 of 5, item 250 of 500.
        const std::size_t firstBad = count / 2;

        try
        {
            AnalysisThreads::parallelForRethrowingFirst (count,
                                                         [&] (std::size_t i)
                                                         {
                                                             // Counted before the throw, so that failing items
                                                             // are also seen to have run.
                                                             runs.counts[i].fetch_add (1);
                                                             // Every second item from firstBad on fails. Of 5
                                                             // items these are 2 and 4, and the text raised has
                                                             // to be "2", whichever thread threw first.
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
    AnalysisThreads::parallelForRethrowingFirst (300, [&] (std::size_t i) { runs.counts[i].fetch_add (1); });
    EXPECT_TRUE (runs.eachOnce());
}

TEST (AnalysisThreads, BatchesCollectedInAnyOrder)
{
    constexpr std::size_t batchCount = 40, items = 300;
    std::vector<std::unique_ptr<Runs>> runs;
    std::vector<std::shared_ptr<AnalysisBatch>> batches;
    for (std::size_t b = 0; b < batchCount; ++b)
    {
        runs.push_back (std::make_unique<Runs> (items));
        // The counters sit on the heap, so this pointer stays valid while the vector of owners
        // grows.
        auto* r = runs.back().get();
        batches.push_back (AnalysisThreads::start (items, [r] (std::size_t i) { ++r->counts[i]; }));
    }
    // Tests before it decrements, so the unsigned index runs from 39 down to 0. The batch started
    // last is collected first.
    for (std::size_t b = batchCount; b-- > 0;)
        AnalysisThreads::collect (batches[b].get());
    for (std::size_t b = 0; b < batchCount; ++b)
        EXPECT_TRUE (runs[b]->eachOnce()) << b;
}

TEST (AnalysisThreads, CollectingFinishesWhileEveryHelperIsBusy)
{
    const auto helpers = (std::size_t) AnalysisThreads::helperCount();
    if (helpers == 0)
        GTEST_SKIP() << "no helper threads here";

    // One item per helper, each held until the second batch is done: that
    // batch can only finish on the collecting thread itself.
    std::atomic<bool> release{false};
    std::atomic<std::size_t> holding{0};
    auto blocker = AnalysisThreads::start (helpers,
                                           [&] (std::size_t)
                                           {
                                               ++holding;
                                               while (! release.load())
                                                   std::this_thread::yield();
                                           });
    // A held helper cannot take a second item, so once the count reaches the number of helpers
    // none is free.
    while (holding.load() < helpers)
        std::this_thread::yield();

    Runs second (50);
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> allOnCaller{true};
    auto batch = AnalysisThreads::start (50,
                                         [&] (std::size_t i)
                                         {
                                             ++second.counts[i];
                                             if (std::this_thread::get_id() != caller)
                                                 allOnCaller = false;
                                         });
    AnalysisThreads::collect (batch.get());
    // These checks must not leave the test early: the blocked helpers still read the local release
    // flag.
    EXPECT_TRUE (second.eachOnce());
    EXPECT_TRUE (allOnCaller.load());

    // Has to come before the collect, which would otherwise wait for items that spin until the
    // flag is set.
    release = true;
    AnalysisThreads::collect (blocker.get());
}
