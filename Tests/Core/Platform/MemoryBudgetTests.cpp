// The memory budget of reads side by side: who waits for room, who never does,
// what a claim holds, and that nothing waits for ever.

#include "Core/Platform/MemoryBudget.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using sarnik::MemoryBudget;

namespace
{
// The 64-bit cast comes before the shift, so products such as 300 * mb are 64-bit and unsigned and
// compare with held() and peak() without a sign change. One unit is 1048576 bytes.
constexpr std::uint64_t mb = std::uint64_t (1) << 20;
} // namespace

// Two reads ask for 60 MB each under a limit of 100 MB. Together that is 120 MB, so the second has
// to wait until the first gives its block back. The flags fix the order: the second thread starts
// only once the first holds its block.
TEST (MemoryBudget, AReadThatHoldsNothingWaitsUntilItsBlockFitsBesideTheOthers)
{
    MemoryBudget budget (100 * mb);
    // Declared after the budget and therefore destroyed before it, so no grant is left when the
    // budget goes. The same order holds in the tests below that keep a grant outside a thread.
    std::optional<MemoryBudget::Grant> first;
    std::atomic<bool> firstHolds{false}, release{false}, secondHas{false};
    std::thread one (
        [&]
        {
            const MemoryBudget::Read read (budget);
            first = budget.take (60 * mb);
            firstHolds = true;
            sarnik::test::eventually ([&] { return release.load(); });
            // The block goes back while the read is still alive, since `read` is destroyed only at
            // the end of the lambda.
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
    // Seeing one waiter is what gives the next check its meaning. Without it, secondHas could be
    // false merely because the thread had not yet reached take().
    ASSERT_TRUE (sarnik::test::eventually ([&] { return budget.waiting() == 1; }));
    EXPECT_FALSE (secondHas);
    // A request that waits is not counted as held: the figure is 60 MB, not 120 MB.
    EXPECT_EQ (budget.held(), 60 * mb);
    release = true;
    EXPECT_TRUE (sarnik::test::eventually ([&] { return secondHas.load(); }));
    // The second grant is destroyed after secondHas is set, so held() can be relied on to be zero
    // only after both joins.
    one.join();
    two.join();
    EXPECT_EQ (budget.held(), 0u);
    // A peak of 60 MB shows that the two blocks were not held at the same moment, which would have
    // given 120 MB.
    EXPECT_EQ (budget.peak(), 60 * mb);
}

// One read holds 90 of 100 MB, so only 10 MB are free. Against that stand a block just under the
// counted size, a 50 MB block taken outside any read, and later a read that asks for more than the
// whole limit.
TEST (MemoryBudget, SmallBlocksWorkOutsideReadsAndAReadAloneNeverWait)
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
            // One byte below smallBytes is the largest size that goes uncounted, so this checks
            // the edge. The grant is still a valid object, but it reports zero bytes.
            EXPECT_EQ (small.bytes(), 0u);
            ++done;
        });
    std::thread outside (
        [&]
        {
            // No read runs on this thread: it counts its block and goes on.
            const auto block = budget.take (50 * mb);
            // The full 50 MB are counted although 90 + 50 = 140 MB lies past the limit.
            EXPECT_EQ (block.bytes(), 50 * mb);
            ++done;
        });
    // The holder has not been released yet, so both threads can finish only if neither waited for
    // its 90 MB.
    EXPECT_TRUE (sarnik::test::eventually ([&] { return done == 2; }));
    EXPECT_EQ (budget.waiting(), 0);
    reads.join();
    outside.join();

    // A read alone takes more without waiting: it waits for no read but those that go on.
    std::atomic<bool> more{false};
    // The first 30 MB do not fit beside the holder's 90 MB, so this thread may have to wait until
    // release is set below. After that it is the only read that holds anything, and its second
    // block brings it to 230 MB without a wait.
    std::thread again (
        [&]
        {
            const MemoryBudget::Read read (budget);
            const auto first = budget.take (30 * mb);
            const auto second = budget.take (200 * mb);
            // Checks the size as well as the return: a request past the limit is granted whole,
            // not cut down to what would fit.
            more = second.bytes() == 200 * mb;
        });
    // Set only after the thread above has been started. Both interleavings are fine, because the
    // 30 MB are granted either at once, if the holder has already let go, or as soon as it does.
    release = true;
    EXPECT_TRUE (sarnik::test::eventually ([&] { return more.load(); }));
    again.join();
    holder.join();
}

// The limit is 10 MB, 8 MB are already held outside any read, and the read asks for 50 MB. Waiting
// for room could not end here, so the absence of another holding read has to be enough.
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
            // The grant is a temporary and is freed at the end of this statement. That is why only
            // the 8 MB taken outside are left after the join.
            had = budget.take (50 * mb).bytes() == 50 * mb;
        });
    EXPECT_TRUE (sarnik::test::eventually ([&] { return had.load(); }));
    lone.join();
    EXPECT_EQ (budget.held(), 8 * mb);
}

// 60 + 30 = 90 MB fit, but another 30 MB would make 120 MB. The second read waits although it
// already holds a block, because the first read holds memory and is not itself waiting, so it can
// be expected to finish.
TEST (MemoryBudget, AReadThatHoldsAndNeedsMoreWaitsForTheReadsThatGoOn)
{
    MemoryBudget budget (100 * mb);
    std::atomic<bool> firstHolds{false}, release{false}, secondHolds{false}, secondGrew{false};
    std::thread one (
        [&]
        {
            const MemoryBudget::Read read (budget);
            const auto grant = budget.take (60 * mb);
            firstHolds = true;
            sarnik::test::eventually ([&] { return release.load(); });
        });
    ASSERT_TRUE (sarnik::test::eventually ([&] { return firstHolds.load(); }));
    std::thread two (
        [&]
        {
            const MemoryBudget::Read read (budget);
            const auto first = budget.take (30 * mb);
            secondHolds = true;
            const auto more = budget.take (30 * mb);
            secondGrew = true;
        });
    EXPECT_TRUE (sarnik::test::eventually ([&] { return budget.waiting() == 1; }));
    // Shows that the one waiter stands at its second take() and not at its first, which fits
    // beside the 60 MB.
    EXPECT_TRUE (secondHolds);
    EXPECT_FALSE (secondGrew);
    EXPECT_EQ (budget.held(), 90 * mb);
    release = true;
    EXPECT_TRUE (sarnik::test::eventually ([&] { return secondGrew.load(); }));
    one.join();
    two.join();
    // The second read grows only after the 60 MB are gone, to 30 + 30 = 60 MB, so the peak stays
    // at the earlier 60 + 30 = 90 MB.
    EXPECT_EQ (budget.peak(), 90 * mb);
    EXPECT_EQ (budget.held(), 0u);
}

// The older read holds 50 MB and the younger 40 MB, and each then wants 30 MB more. Neither could
// go on if both kept waiting for the other, so the budget lets the older one pass the limit.
TEST (MemoryBudget, WhenEveryReadThatHoldsWaitsForMoreTheOldestGoesOn)
{
    MemoryBudget budget (100 * mb);
    std::atomic<bool> oneHolds{false}, twoHolds{false}, oneAsks{false}, twoAsks{false}, oneGrew{false},
        twoGrew{false}, oneEnds{false};
    std::thread one (
        [&]
        {
            const MemoryBudget::Read read (budget);
            const auto first = budget.take (50 * mb);
            oneHolds = true;
            // The oneAsks and twoAsks flags hold each thread between its two blocks. Without them
            // the older read could take its second block before the younger holds anything, and
            // the two would not end up waiting for each other.
            sarnik::test::eventually ([&] { return oneAsks.load(); });
            const auto more = budget.take (30 * mb);
            oneGrew = true;
            // Keeps the older read's 80 MB held while the main thread checks that the younger one
            // still waits.
            sarnik::test::eventually ([&] { return oneEnds.load(); });
        });
    ASSERT_TRUE (sarnik::test::eventually ([&] { return oneHolds.load(); }));
    std::thread two (
        [&]
        {
            const MemoryBudget::Read read (budget);
            const auto first = budget.take (40 * mb);
            twoHolds = true;
            sarnik::test::eventually ([&] { return twoAsks.load(); });
            const auto more = budget.take (30 * mb);
            twoGrew = true;
        });
    ASSERT_TRUE (sarnik::test::eventually ([&] { return twoHolds.load(); }));

    // The older read waits for the younger, which goes on.
    oneAsks = true;
    EXPECT_TRUE (sarnik::test::eventually ([&] { return budget.waiting() == 1; }));
    EXPECT_FALSE (oneGrew);
    // Now both wait for each other: the older goes on, past the limit, and the younger waits for it.
    twoAsks = true;
    EXPECT_TRUE (sarnik::test::eventually ([&] { return oneGrew.load(); }));
    // The older read has grown by now, so the one waiter left is the younger.
    EXPECT_TRUE (sarnik::test::eventually ([&] { return budget.waiting() == 1; }));
    EXPECT_FALSE (twoGrew);
    oneEnds = true;
    EXPECT_TRUE (sarnik::test::eventually ([&] { return twoGrew.load(); }));
    one.join();
    two.join();
    // The 120 MB are 50 + 30 of the older read plus the 40 MB the younger kept while it waited.
    // Once the older ends, the younger reaches only 40 + 30 = 70 MB.
    EXPECT_EQ (budget.peak(), 120 * mb);
    EXPECT_EQ (budget.held(), 0u);
}

// A claim counts its whole amount at once, and blocks taken by the same read use it up before they
// add anything. The first thread records the figures at each step, and the second shows that a
// claim waits for room just as a block does.
TEST (MemoryBudget, AClaimIsHeldAtOnceAndTheReadsBlocksAreDrawnFromIt)
{
    MemoryBudget budget (100 * mb);
    std::atomic<bool> claimed{false}, drawn{false}, release{false}, secondClaimed{false};
    // These are plain integers, not atomics. They are written before drawn is set and read only
    // after the main thread has seen it, and that order is what keeps the access free of a data
    // race.
    std::uint64_t heldWhileDrawn = 0, unspentAfterDraw = 0, heldPastTheClaim = 0, heldAfterTheClaim = 0;
    std::thread one (
        [&]
        {
            const MemoryBudget::Read read (budget);
            // Declared outside the claim's scope so that both grants outlive the claim, and the
            // figure taken after the scope shows what they hold by themselves.
            std::optional<MemoryBudget::Grant> within, past;
            {
                const MemoryBudget::Claim claim (budget, 50 * mb);
                claimed = true;
                within = budget.take (20 * mb);
                // The 20 MB come out of the 50 MB already counted, so held() stays at 50 MB and
                // the claim has 30 MB unspent.
                heldWhileDrawn = budget.held();
                unspentAfterDraw = claim.unspent();
                // The 30 MB still unspent cover part of this block and only the other 10 MB are
                // new, which brings held() to 60 MB.
                past = budget.take (40 * mb);
                heldPastTheClaim = budget.held();
            }
            // With the claim used up, its end frees nothing: the two grants keep their 20 + 40 =
            // 60 MB.
            heldAfterTheClaim = budget.held();
            drawn = true;
            sarnik::test::eventually ([&] { return release.load(); });
        });
    ASSERT_TRUE (sarnik::test::eventually ([&] { return drawn.load(); }));
    EXPECT_EQ (heldWhileDrawn, 50 * mb);
    EXPECT_EQ (unspentAfterDraw, 30 * mb);
    EXPECT_EQ (heldPastTheClaim, 60 * mb);
    EXPECT_EQ (heldAfterTheClaim, 60 * mb);

    // A second read's claim waits, before anything is drawn from it, until it fits.
    std::thread two (
        [&]
        {
            const MemoryBudget::Read read (budget);
            const MemoryBudget::Claim claim (budget, 60 * mb);
            secondClaimed = true;
        });
    // The claim of 60 MB would stand beside the first read's 60 MB and pass the limit, so it waits
    // in its constructor and secondClaimed stays false.
    EXPECT_TRUE (sarnik::test::eventually ([&] { return budget.waiting() == 1; }));
    EXPECT_FALSE (secondClaimed);
    release = true;
    EXPECT_TRUE (sarnik::test::eventually ([&] { return secondClaimed.load(); }));
    one.join();
    two.join();
    EXPECT_EQ (budget.peak(), 60 * mb);
    EXPECT_EQ (budget.held(), 0u);

    // Outside a read a claim holds nothing.
    const MemoryBudget::Claim outside (budget, 60 * mb);
    EXPECT_EQ (budget.held(), 0u);
}

// Pieces too small to be counted one by one are added up by the meter and held once their sum is
// large enough. Three pieces of 1 MB hold nothing and the fourth brings held() to 4 MB.
TEST (MemoryBudget, AMeterHoldsItsSmallPiecesOnceTheyMakeACountedBlock)
{
    MemoryBudget budget (100 * mb);
    std::thread reader (
        [&]
        {
            const MemoryBudget::Read read (budget);
            {
                // The meter is given no budget. Its bytes turn up in the budget whose Read runs on
                // this thread, so the read has to exist first.
                MemoryBudget::Meter meter;
                for (int piece = 0; piece < 3; ++piece)
                    meter.add (mb);
                EXPECT_EQ (budget.held(), 0u);
                meter.add (mb);
                EXPECT_EQ (budget.held(), 4 * mb);
                meter.add (3 * mb);
                // The next 3 MB are again too little for a counted block: bytes() reports all 7 MB
                // while held() stays at 4 MB.
                EXPECT_EQ (budget.held(), 4 * mb);
                EXPECT_EQ (meter.bytes(), 7 * mb);
            }
            // The end of the meter gives back what it held, although the read is still running.
            EXPECT_EQ (budget.held(), 0u);
            MemoryBudget::Meter kept;
            kept.add (5 * mb);
            kept.keepForRead();
            // A single piece of 5 MB is large enough to be held at once, and keepForRead() does
            // not change the amount. It is free again by the time the thread has been joined.
            EXPECT_EQ (budget.held(), 5 * mb);
        });
    reader.join();
    EXPECT_EQ (budget.held(), 0u);
}

// The blocker holds 90 MB, and either 60 MB request would make 150 MB. Once it lets go there is
// room for one of the two but not for both, so the order in which they go on becomes visible.
TEST (MemoryBudget, ReadsThatHoldNothingGoOnInTheOrderOfTheirPlaces)
{
    // One read holds the budget while two wait, each for more than fits beside the other:
    // the one whose place comes first goes on first, though it began second.
    // The blocker's place comes first: no read takes its first block before an earlier one has.
    MemoryBudget budget (100 * mb);
    std::atomic<int> begun{0};
    std::atomic<bool> go{false}, releaseBlocker{false}, releaseFirst{false}, firstHas{false}, secondHas{false};
    std::thread blocker (
        [&]
        {
            const MemoryBudget::Read read (budget);
            const auto grant = budget.take (90 * mb);
            ++begun;
            sarnik::test::eventually ([&] { return releaseBlocker.load(); });
        });
    ASSERT_TRUE (sarnik::test::eventually ([&] { return begun == 1; }));
    // The places are drawn here, in the order wanted, while the reads that use them are begun in
    // the opposite order. This separates the order of places from the order of starting.
    const auto firstPlace = budget.nextPlace();
    const auto secondPlace = budget.nextPlace();
    std::thread second (
        [&]
        {
            const MemoryBudget::Read read (budget, secondPlace);
            ++begun;
            sarnik::test::eventually ([&] { return go.load(); });
            const auto grant = budget.take (60 * mb);
            secondHas = true;
        });
    // Waits until the second read exists before the first is started, so that its earlier start is
    // certain and not left to the scheduler.
    ASSERT_TRUE (sarnik::test::eventually ([&] { return begun == 2; }));
    std::thread first (
        [&]
        {
            const MemoryBudget::Read read (budget, firstPlace);
            ++begun;
            sarnik::test::eventually ([&] { return go.load(); });
            const auto grant = budget.take (60 * mb);
            firstHas = true;
            sarnik::test::eventually ([&] { return releaseFirst.load(); });
        });
    ASSERT_TRUE (sarnik::test::eventually ([&] { return begun == 3; }));
    go = true;
    // Both must be waiting before the blocker lets go. Otherwise whichever thread came to take()
    // first could find the room free, and the result would say nothing about places.
    EXPECT_TRUE (sarnik::test::eventually ([&] { return budget.waiting() == 2; }));
    releaseBlocker = true;
    EXPECT_TRUE (sarnik::test::eventually ([&] { return firstHas.load(); }));
    // The first read keeps its 60 MB until releaseFirst is set, so the second cannot have gone on
    // yet.
    EXPECT_FALSE (secondHas);
    releaseFirst = true;
    EXPECT_TRUE (sarnik::test::eventually ([&] { return secondHas.load(); }));
    blocker.join();
    first.join();
    second.join();
    // The two 60 MB blocks follow each other, so the blocker's 90 MB remain the highest figure. An
    // overlap would have given 120 MB.
    EXPECT_EQ (budget.peak(), 90 * mb);
}

TEST (MemoryBudget, AResultHeldAfterItsReadIsWaitedForByLaterReadsButNotByEarlierOnes)
{
    // The update takes results in the order of their places: a later read waits for an earlier
    // result until it is freed, an earlier read never waits for a later result.
    MemoryBudget budget (100 * mb);
    const auto early = budget.nextPlace();
    const auto middle = budget.nextPlace();
    const auto late = budget.nextPlace();
    std::optional<MemoryBudget::Grant> result;
    std::atomic<bool> earlyHolds{false}, earlyAsks{false}, earlyGrew{false}, earlyEnds{false}, lateHas{false};
    std::thread one (
        [&]
        {
            const MemoryBudget::Read read (budget, early);
            const auto first = budget.take (10 * mb);
            earlyHolds = true;
            sarnik::test::eventually ([&] { return earlyAsks.load(); });
            const auto more = budget.take (60 * mb);
            earlyGrew = true;
            sarnik::test::eventually ([&] { return earlyEnds.load(); });
        });
    // The early read must hold its first block before the middle one asks, since a read's first
    // block also waits for earlier places that hold nothing yet.
    ASSERT_TRUE (sarnik::test::eventually ([&] { return earlyHolds.load(); }));
    std::thread two (
        [&]
        {
            const MemoryBudget::Read read (budget, middle);
            // The grant is stored outside the thread, so it lives on after the read has ended and
            // is then counted as a result.
            result = budget.take (60 * mb);
        });
    two.join();
    EXPECT_EQ (budget.heldByResults(), 60 * mb);
    // The early read's 10 MB and the middle one's result of 60 MB. The late read's 60 MB would
    // make 130 MB, so it has to wait.
    EXPECT_EQ (budget.held(), 70 * mb);

    std::thread three (
        [&]
        {
            const MemoryBudget::Read read (budget, late);
            const auto grant = budget.take (60 * mb);
            lateHas = true;
        });
    EXPECT_TRUE (sarnik::test::eventually ([&] { return budget.waiting() == 1; }));
    // The earlier read takes more beside the later result, past the limit.
    earlyAsks = true;
    EXPECT_TRUE (sarnik::test::eventually ([&] { return earlyGrew.load(); }));
    // 10 + 60 MB of the early read beside the 60 MB result. Had it waited for that result, which
    // is freed only further down, the test could not get this far.
    EXPECT_EQ (budget.held(), 130 * mb);
    // Once it ended, the later read still waits for the result before it, though none runs.
    earlyEnds = true;
    one.join();
    EXPECT_TRUE (sarnik::test::eventually ([&] { return budget.held() == 60 * mb; }));
    EXPECT_EQ (budget.waiting(), 1);
    EXPECT_FALSE (lateHas);
    // Frees the last thing the late read waits for. Its 60 MB did not fit beside the 60 MB result,
    // which would have made 120 MB.
    result.reset();
    EXPECT_TRUE (sarnik::test::eventually ([&] { return lateHas.load(); }));
    three.join();
    EXPECT_EQ (budget.held(), 0u);
    EXPECT_EQ (budget.heldByResults(), 0u);
}

// The first read ends while its 60 MB are still held. The second asks for 60 MB and gets them at
// once, past the limit at 120 MB, in contrast to the test above where the places were given.
TEST (MemoryBudget, AResultOfAReadWithoutAGivenPlaceIsCountedButWaitedForByNone)
{
    // Its taker promised no order: waiting for it could wait for ever.
    MemoryBudget budget (100 * mb);
    std::optional<MemoryBudget::Grant> result;
    std::thread one (
        [&]
        {
            const MemoryBudget::Read read (budget);
            result = budget.take (60 * mb);
        });
    one.join();
    std::atomic<bool> had{false};
    std::thread two (
        [&]
        {
            const MemoryBudget::Read read (budget);
            had = budget.take (60 * mb).bytes() == 60 * mb;
        });
    EXPECT_TRUE (sarnik::test::eventually ([&] { return had.load(); }));
    two.join();
    EXPECT_EQ (budget.peak(), 120 * mb);
    // The second read's block was a temporary and is gone. The first read's result is still held
    // by this test, so its 60 MB remain counted.
    EXPECT_EQ (budget.held(), 60 * mb);
}

// Only 10 MB are asked for under a limit of 100 MB, so the wait seen here has nothing to do with
// room. The late read waits for the earlier place, which has been handed out but whose read has
// not even begun.
TEST (MemoryBudget, NoReadTakesItsFirstBlockBeforeEveryReadOfAnEarlierPlaceHoldsOrHasEnded)
{
    // A read that began late, on a busy pool, still goes first: its result is wanted first.
    MemoryBudget budget (100 * mb);
    const auto early = budget.nextPlace();
    const auto late = budget.nextPlace();
    std::atomic<bool> lateHas{false}, earlyHas{false}, release{false};
    std::thread second (
        [&]
        {
            const MemoryBudget::Read read (budget, late);
            const auto grant = budget.take (10 * mb);
            lateHas = true;
        });
    EXPECT_TRUE (sarnik::test::eventually ([&] { return budget.waiting() == 1; }));
    EXPECT_FALSE (lateHas);
    std::thread first (
        [&]
        {
            const MemoryBudget::Read read (budget, early);
            const auto grant = budget.take (10 * mb);
            earlyHas = true;
            sarnik::test::eventually ([&] { return release.load(); });
        });
    // The early read still holds its block at this point, since release is set only afterwards.
    // Its holding a block is therefore enough to let the late read go on; it need not have ended.
    EXPECT_TRUE (sarnik::test::eventually ([&] { return earlyHas && lateHas; }));
    release = true;
    first.join();
    second.join();
    EXPECT_EQ (budget.held(), 0u);
}

TEST (MemoryBudget, FreedMemoryIsHandedBackAfterALargeBlockButWithinAReadOnlyOnceTheReadEnds)
{
    // The limit lies well above the largest block used, 300 MB, so no take() waits and only the
    // hand-backs are measured.
    MemoryBudget budget (1024 * mb);
    // The counter belongs to the class and not to one budget, and it keeps what earlier work
    // added. Only the difference across a step is compared.
    const auto handBacksDuring = [] (const std::function<void()>& step)
    {
        const auto before = MemoryBudget::handBacks();
        step();
        return MemoryBudget::handBacks() - before;
    };

    // Outside a read a large block hands back as it is given back, a small one never.
    EXPECT_EQ (handBacksDuring ([&] { budget.take (64 * mb); }), 1u);
    EXPECT_EQ (handBacksDuring ([&] { budget.take (8 * mb); }), 0u);

    // The two figures are the hand-backs expected while the block is taken and let go, and those
    // expected when the read ends afterwards. A large block inside a read gives 0 and then 1,
    // whether or not it was kept for the read.
    struct Case
    {
        const char* what;
        std::uint64_t bytes;
        bool keptForRead;
        std::uint64_t whenGivenBack;
        std::uint64_t whenTheReadEnds;
    };
    const Case cases[] = {
        {"a large block given back while the read runs", 64 * mb, false, 0, 1},
        {"a large block kept for the read", 64 * mb, true, 0, 1},
        {"a read that took much, its large block given back before", 300 * mb, false, 0, 1},
        {"a small block", 8 * mb, false, 0, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Held in an optional so that the read can be ended by reset() inside the second
        // measurement instead of at the end of the scope.
        std::optional<MemoryBudget::Read> read;
        read.emplace (budget);
        EXPECT_EQ (handBacksDuring (
                       [&]
                       {
                           // Unless it is moved into the read, the grant is destroyed at the end
                           // of this lambda and so still within the first measurement.
                           auto grant = budget.take (c.bytes);
                           if (c.keptForRead)
                               MemoryBudget::keepForRead (std::move (grant));
                       }),
                   c.whenGivenBack);
        EXPECT_EQ (handBacksDuring ([&] { read.reset(); }), c.whenTheReadEnds);
        EXPECT_EQ (budget.held(), 0u);
    }

    // A large result that outlives its read hands back when it is freed.
    std::optional<MemoryBudget::Grant> result;
    // The read ends inside the measured step, but its block is still held by `result`. There is
    // nothing to hand back yet, and the one hand-back comes with the reset below.
    EXPECT_EQ (handBacksDuring (
                   [&]
                   {
                       const MemoryBudget::Read read (budget);
                       result = budget.take (64 * mb);
                   }),
               0u);
    EXPECT_EQ (handBacksDuring ([&] { result.reset(); }), 1u);
}
