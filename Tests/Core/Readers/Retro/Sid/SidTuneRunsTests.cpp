// The two drivers of a tune: how a PSID run ends (a repeating state, a call
// that does not return, the playing time, the budget), the frame period of a
// CIA-timed tune, and the full machine's idle waits and frame numbering.

#include "Core/Readers/Retro/Sid/SidTuneRuns.h"
#include "Core/Readers/Retro/Sid/SidTunes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace retrotest;

constexpr std::uint64_t sidFileBudgetForTests = 2000000000;

SidFileHeader header (std::uint16_t init, std::uint16_t play, Bytes code, bool rsid = false)
{
    SidFileHeader h;
    h.version = 2;
    h.isRsid = rsid;
    h.loadAddress = 0x1000;
    h.initAddress = init;
    h.playAddress = play;
    h.data = std::move (code);
    return h;
}

TEST (SidTuneRuns, aPlayRoutineThatChangesNothingRepeatsAfterTheSecondFrame)
{
    // init: RTS; play: RTS.
    const auto h = header (0x1000, 0x1001, { 0x60, 0x60 });
    std::uint64_t budget = 1000000;
    const auto run = runPsidTune (h, 0, {}, budget);
    EXPECT_EQ (run.stopReason, SidStopReason::repeated);
    EXPECT_NEAR (run.length, 0.04, 1e-12);
    EXPECT_EQ (run.frameTimes.size(), 3u);
    EXPECT_LT (budget, 1000000u);
}

TEST (SidTuneRuns, anInitThatNeverReturnsStopsAtItsLimitAndKeepsNothing)
{
    // init: STA $D400, JMP to itself.
    const auto h = header (0x1000, 0x1010, { 0x8D, 0x00, 0xD4, 0x4C, 0x03, 0x10 });
    std::uint64_t budget = sidFileBudgetForTests;
    const auto run = runPsidTune (h, 0, {}, budget);
    EXPECT_EQ (run.stopReason, SidStopReason::callLimit);
    EXPECT_TRUE (run.captures.empty());
    EXPECT_TRUE (run.frameTimes.empty());
    EXPECT_LE (budget, sidFileBudgetForTests - 2000000u);
    EXPECT_GT (budget, sidFileBudgetForTests - 2000010u);

    // When the budget is the smaller limit, the file's budget is used up.
    std::uint64_t small = 5000;
    EXPECT_EQ (runPsidTune (h, 0, {}, small).stopReason, SidStopReason::budget);
    EXPECT_EQ (small, 0u);
}

TEST (SidTuneRuns, aCiaTimedTuneTakesItsPeriodFromTheTimerItWrote)
{
    // init: RTS; play: INC $FB (the state never repeats within the run).
    auto h = header (0x1000, 0x1001, { 0x60, 0xE6, 0xFB, 0x60 });
    h.speed = 1;
    SidRunLimits limits;
    limits.seconds = 1.0;
    std::uint64_t budget = 100000000;
    const auto run = runPsidTune (h, 0, limits, budget);
    ASSERT_GE (run.frameTimes.size(), 3u);
    EXPECT_NEAR (run.frameTimes[2] - run.frameTimes[1], 16421.0 / 985248.0, 1e-12);

    // A timer value the tune writes: 10000 cycles per frame. init: LDA #$10, STA $DC04,
    // LDA #$27, STA $DC05, RTS; play: INC $FB, RTS.
    auto written = header (0x1000, 0x100B, { 0xA9, 0x10, 0x8D, 0x04, 0xDC, 0xA9, 0x27, 0x8D, 0x05, 0xDC, 0x60,
                                             0xE6, 0xFB, 0x60 });
    written.speed = 1;
    budget = 100000000;
    const auto second = runPsidTune (written, 0, limits, budget);
    ASSERT_GE (second.frameTimes.size(), 3u);
    EXPECT_NEAR (second.frameTimes[2] - second.frameTimes[1], 10000.0 / 985248.0, 1e-12);
}

TEST (SidTuneRuns, theChipsClockGoesOnAcrossPlayCallsSoARasterWaitEnds)
{
    // play: wait for raster line 100, then for line 101, then count. Every call starts its
    // cycles at 0: a chips' clock taken from them alone would stand still at the start of
    // each call until the call had caught up with all the calls before it.
    Asm a (0x1000);
    a.op (0x60).label ("play").label ("wait").abs (0xAD, 0xD012).imm (0xC9, 100).branch (0xD0, "wait")
        .label ("next").abs (0xAD, 0xD012).imm (0xC9, 101).branch (0xD0, "next").zp (0xE6, 0xFB).op (0x60);
    const auto h = header (0x1000, a.address ("play"), a.assemble());
    SidRunLimits limits;
    limits.seconds = 1.0;
    std::uint64_t budget = sidFileBudgetForTests;
    const auto run = runPsidTune (h, 0, limits, budget);
    EXPECT_EQ (run.stopReason, SidStopReason::played);
    EXPECT_EQ (run.frameTimes.size(), 51u);
}

TEST (SidTuneRuns, aTuneThatNeverRepeatsPlaysTheWholeTime)
{
    // play: INC $FB, BNE +2, INC $FC: a 16-bit counter.
    const auto h = header (0x1000, 0x1001, { 0x60, 0xE6, 0xFB, 0xD0, 0x02, 0xE6, 0xFC, 0x60 });
    std::uint64_t budget = sidFileBudgetForTests;
    const auto run = runPsidTune (h, 0, {}, budget);
    EXPECT_EQ (run.stopReason, SidStopReason::played);
    EXPECT_NEAR (run.length, 300.0, 1e-6);
    EXPECT_EQ (run.frameTimes.size(), 15001u);
}

TEST (SidTuneRuns, anRsidInitThatReturnsWithInterruptsMaskedIdlesToItsEnd)
{
    // init: STA $D418 (A holds the tune index), RTS; I stays set.
    const auto h = header (0x1000, 0, { 0x8D, 0x18, 0xD4, 0x60 }, true);
    std::uint64_t budget = sidFileBudgetForTests;
    const auto run = runFullMachineTune (h, 3, {}, budget);
    EXPECT_EQ (run.stopReason, SidStopReason::played);
    ASSERT_EQ (run.captures.size(), 1u);
    EXPECT_EQ (run.captures[0].value, 3);
    EXPECT_NEAR (run.length, 300.0, 1e-3);
    EXPECT_EQ (budget, sidFileBudgetForTests - (std::uint64_t) (300.0 * 985248.0));
}

TEST (SidTuneRuns, anInitThatLoopsForeverPlaysFromItsInterruptInFramesOfCycleTime)
{
    // init: set the IRQ vector, CLI, then loop; the interrupt writes $D400 and leaves through the KERNAL.
    Asm a (0x1000);
    a.immLow (0xA9, "irq").abs (0x8D, 0x0314).immHigh (0xA9, "irq").abs (0x8D, 0x0315).op (0x58)
        .label ("loop").abs (0x4C, "loop")
        .label ("irq").zp (0xE6, 0xFB).zp (0xA5, 0xFB).abs (0x8D, 0xD400).abs (0x4C, 0xEA31);
    const auto h = header (0x1000, 0, a.assemble(), true);
    SidRunLimits limits;
    limits.seconds = 1.0;
    std::uint64_t budget = sidFileBudgetForTests;
    const auto run = runFullMachineTune (h, 0, limits, budget);
    ASSERT_GE (run.captures.size(), 40u);
    // The driver's timer interrupts every 16,422 cycles; each write lies in the frame of its cycle.
    for (std::size_t i = 0; i < run.captures.size(); ++i)
    {
        const auto cycle = (i + 1) * 16422;
        EXPECT_EQ (run.captures[i].frame, (std::int32_t) (cycle / 19656 + 1)) << i;
    }
    EXPECT_NEAR (run.frameTimes[2], 19656.0 / 985248.0, 1e-12);
}

} // namespace
} // namespace sarnik
