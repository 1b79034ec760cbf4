// Project reads run ahead on the helpers within one memory budget: a read whose
// tree does not fit beside another's waits until that one has given it back.

#include "Core/Update/Scan/ReadAhead.h"

#include "Core/Formats/JsonReader.h"
#include "Core/Platform/MemoryBudget.h"
#include "Core/Platform/WorkerPool.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace sarnik
{
namespace
{
/** Restores the reads' budget as it was. */
struct SmallReadBudget
{
    explicit SmallReadBudget (std::uint64_t bytes) : before (MemoryBudget::reads().limit())
    {
        MemoryBudget::reads().setLimit (bytes);
        MemoryBudget::reads().resetPeak();
    }
    ~SmallReadBudget() { MemoryBudget::reads().setLimit (before); }
    const std::uint64_t before;
};
} // namespace

TEST (ReadAhead, AReadWhoseTreeDoesNotFitBesideAnotherWaitsForIt)
{
    if (WorkerPool::helperCount() < 2)
        GTEST_SKIP() << "needs two helpers";
    // Two million zeros: a tree of some 34 MB; two of them do not fit into 48 MB.
    std::string zeros = "[0";
    for (int i = 1; i < 2000000; ++i)
        zeros += ",0";
    zeros += "]";
    const SmallReadBudget budget (48ull << 20);

    std::atomic<int> parsed{0};
    ReadAhead ahead (2, 1 << 30);
    for (int i = 0; i < 2; ++i)
        ahead.start (
            [&, first = i == 0] (ScanContext&)
            {
                ScanResult result;
                // The second starts its parse once the first holds its tree.
                if (!first && !test::eventually ([&] { return parsed.load() == 1; }))
                    result.error = "the first read did not parse";
                const auto tree = parseJson (zeros.data(), zeros.size());
                ++parsed;
                // The first keeps its tree until the second waits for room.
                if (first && !test::eventually ([] { return MemoryBudget::reads().waiting() == 1; }))
                    result.error = "the second read did not wait";
                if (!tree.value.has_value() || tree.value->items().size() != 2000000)
                    result.error = "not read";
                return result;
            },
            0);
    EXPECT_EQ (ahead.take().error, juce::String());
    EXPECT_EQ (ahead.take().error, juce::String());
    EXPECT_EQ (parsed, 2);
    EXPECT_LE (MemoryBudget::reads().peak(), 48ull << 20);
    WorkerPool::waitForDiscarded();
    EXPECT_EQ (MemoryBudget::reads().held(), 0u);
}

} // namespace sarnik
