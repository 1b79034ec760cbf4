// The memory budget of reads side by side: who waits for room, who never does,
// and that nothing waits for ever.

#include "Core/Platform/MemoryBudget.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using sarnik::MemoryBudget;

namespace
{
constexpr std::uint64_t mb = std::uint64_t (1) << 20;
} // namespace

TEST (MemoryBudget, AReadThatHoldsNothingWaitsUntilItsBlockFitsBesideTheOthers)
{
    MemoryBudget budget (100 * mb);
    std::optional<MemoryBudget::Grant> first;
    std::atomic<bool> firstHolds{false}, release{false}, secondHas{false};
    std::thread one (
        [&]
        {
            const MemoryBudget::Read read (budget);
            first = budget.take (60 * mb);
            firstHolds = true;
            sarnik::test::eventually ([&] { return release.load(); });
            first.reset();
        });
    ASSERT_TRUE (sarnik::test::eventually ([&] { return firstHolds.load(); }));
    std::thread two (
        [&]
        {
            const MemoryBudget::Read read (budget);
            const auto grant = budget.take (60 * mb);
            secondHas = true;
        });
    ASSERT_TRUE (sarnik::test::eventually ([&] { return budget.waiting() == 1; }));
    EXPECT_FALSE (secondHas);
    EXPECT_EQ (budget.held(), 60 * mb);
    release = true;
    EXPECT_TRUE (sarnik::test::eventually ([&] { return secondHas.load(); }));
    one.join();
    two.join();
    EXPECT_EQ (budget.held(), 0u);
    EXPECT_EQ (budget.peak(), 60 * mb);
}

TEST (MemoryBudget, OnlyAReadThatHoldsNothingEverWaits)
{
    MemoryBudget budget (100 * mb);
    std::optional<MemoryBudget::Grant> other;
    std::atomic<bool> otherHolds{false}, release{false};
    std::thread holder (
        [&]
        {
            const MemoryBudget::Read read (budget);
            other = budget.take (90 * mb);
            otherHolds = true;
            sarnik::test::eventually ([&] { return release.load(); });
            other.reset();
        });
    ASSERT_TRUE (sarnik::test::eventually ([&] { return otherHolds.load(); }));

    std::atomic<int> done{0};
    std::thread reads (
        [&]
        {
            const MemoryBudget::Read read (budget);
            // Small blocks are not counted, so the read still holds nothing after them.
            const auto small = budget.take (MemoryBudget::smallBytes - 1);
            EXPECT_EQ (small.bytes(), 0u);
            ++done;
        });
    std::thread outside (
        [&]
        {
            // No read runs on this thread: it counts its block and goes on.
            const auto block = budget.take (50 * mb);
            EXPECT_EQ (block.bytes(), 50 * mb);
            ++done;
        });
    EXPECT_TRUE (sarnik::test::eventually ([&] { return done == 2; }));
    EXPECT_EQ (budget.waiting(), 0);
    reads.join();
    outside.join();

    // The holder itself takes more without waiting: it must go on to give back what it holds.
    std::atomic<bool> more{false};
    std::thread again (
        [&]
        {
            const MemoryBudget::Read read (budget);
            const auto first = budget.take (30 * mb);
            const auto second = budget.take (200 * mb);
            more = second.bytes() == 200 * mb;
        });
    release = true;
    EXPECT_TRUE (sarnik::test::eventually ([&] { return more.load(); }));
    again.join();
    holder.join();
}

TEST (MemoryBudget, ABlockLargerThanTheLimitIsHadWhenNoOtherReadHoldsAnything)
{
    MemoryBudget budget (10 * mb);
    // A block outside any read is held, but no read waits for it: it could be held for long.
    const auto outside = budget.take (8 * mb);
    std::atomic<bool> had{false};
    std::thread lone (
        [&]
        {
            const MemoryBudget::Read read (budget);
            had = budget.take (50 * mb).bytes() == 50 * mb;
        });
    EXPECT_TRUE (sarnik::test::eventually ([&] { return had.load(); }));
    lone.join();
    EXPECT_EQ (budget.held(), 8 * mb);
}
