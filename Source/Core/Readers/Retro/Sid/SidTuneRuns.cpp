/*
 * Runs one tune on a fresh C64 machine and returns the recorded chip writes, the frame start times
 * and the reason for stopping. Both drivers get their machine from setUpMachine and lower the
 * caller's budget through spend. runPsidTune calls init once and then play per frame, asking
 * SidLoopDetector after each call whether the state has come round. runFullMachineTune steps the
 * CPU by single instructions and lets the chips' interrupts drive the tune. In both, frameTimes is
 * indexed by the frame number stamped on the machine before code runs.
 */
#include "Core/Readers/Retro/Sid/SidTuneRuns.h"

#include "Core/Readers/Retro/Sid/C64Cpu.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace sarnik
{
namespace
{
constexpr double palClock = 985248.0;
constexpr double ntscClock = 1022727.0;

bool isNtsc (const SidFileHeader& header)
{
    return header.clock == 2;
}

/** The machine of one tune, loaded and configured for its driver. */
std::unique_ptr<C64Machine> setUpMachine (const SidFileHeader& header, int tune, bool fullMachine)
{
    auto machine = std::make_unique<C64Machine>();
    const bool ntsc = isNtsc (header);
    machine->chips.setFrame (ntsc ? 263 : 312, ntsc ? 65 : 63);
    // The program goes in before the writes below, so the settings they make are not overwritten
    // by tune data loaded over the same addresses.
    machine->load (header.loadAddress, header.data);
    for (const auto address : header.extraSidAddresses)
        machine->ignoreSidBlock (address);
    if (fullMachine)
        machine->write (0x0001, 0x37);
    machine->write (0x02A6, ntsc ? 0 : 1);
    if (fullMachine)
    {
        machine->write (0x0314, 0x31);
        machine->write (0x0315, 0xEA);
        machine->write (0x0318, 0xBC);
        machine->write (0x0319, 0xFE);
    }

    // The timing source goes straight into the chips, not into RAM.
    auto& chips = machine->chips;
    // On the full machine an RSID tune gets the CIA timer whatever its speed bit says; a PSID tune
    // without a play address still follows the bit.
    if (header.usesCiaTiming (tune) || (fullMachine && header.isRsid))
    {
        // Low and high byte of the timer: 0x4025 is 16421 cycles for PAL and 0x4295 is 17045 for
        // NTSC, both close to 60 interrupts a second. runPsidTune falls back on the same numbers.
        chips.write (0xDC04, ntsc ? 0x95 : 0x25);
        chips.write (0xDC05, ntsc ? 0x42 : 0x40);
        chips.write (0xDC0D, 0x81);
        chips.write (0xDC0E, 0x11);
    }
    else
    {
        chips.write (0xD012, 0x00);
        chips.write (0xD01A, 0x01);
    }
    return machine;
}

SidStopReason reasonOf (C64Cpu::Result result)
{
    switch (result)
    {
        case C64Cpu::noEntry: return SidStopReason::noEntry;
        case C64Cpu::romOrIo: return SidStopReason::romOrIo;
        default: return SidStopReason::callLimit;
    }
}

void spend (std::uint64_t& budget, std::uint64_t cycles)
{
    // Clamped, because a call can overrun its limit and an unsigned subtraction would then wrap to
    // a huge budget.
    budget -= std::min (budget, cycles);
}
} // namespace

// Compares the state with one stored snapshot, so a cycle of states is found only when the
// snapshot lies inside it and lives long enough. If states recur every 3 calls from the start, the
// snapshots of calls 1 and 2 are replaced too early, but the one of call 4 matches at call 7. The
// period belongs to the state because a timer value of 0 keeps the previous period, which memory
// alone does not show.
bool SidLoopDetector::repeats (const C64Machine& machine, std::uint8_t a, std::uint8_t x, std::uint8_t y,
                               std::uint8_t s, std::uint8_t p, double framePeriod)
{
    const std::array<std::uint8_t, 5> now { a, x, y, s, p };
    const auto snapshot = [&]
    {
        if (memory == nullptr)
            memory = std::make_unique<std::array<std::uint8_t, 65536>>();
        *memory = machine.memory;
        hash = machine.stateHash;
        registers = now;
        period = framePeriod;
    };
    if (! taken)
    {
        snapshot();
        taken = true;
        return false;
    }
    // The cheap values first; the memory only when they all repeat.
    if (now == registers && framePeriod == period && machine.stateHash == hash
        && std::memcmp (memory->data(), machine.memory.data(), machine.memory.size()) == 0)
        return true;
    // Only misses are counted, and the snapshot is replaced after the comparison, never before it,
    // or every state would match itself.
    if (++count >= capacity)
    {
        snapshot();
        capacity *= 2;
        count = 0;
    }
    return false;
}

SidRunResult runPsidTune (const SidFileHeader& header, int tune, const SidRunLimits& limits, std::uint64_t& budget)
{
    SidRunResult result;
    const bool ntsc = isNtsc (header);
    result.clock = ntsc ? ntscClock : palClock;
    auto machine = setUpMachine (header, tune, false);
    C64Cpu cpu (*machine);

    // Writes made by init carry frame 0; the play calls start at frame 1. Both frames begin at 0
    // seconds.
    machine->frame = 0;
    machine->setBankFor (header.initAddress);
    const auto initLimit = std::min (limits.initCycles, budget);
    const auto init = cpu.call (header.initAddress, (std::uint8_t) tune, initLimit);
    // Taken before spend changes the budget. With 1500000 cycles left the budget is the tighter
    // limit, so running into it is the file's end and not a fault of this call.
    const bool budgetWasLimit = budget <= limits.initCycles;
    spend (budget, cpu.cycles);
    // Baseline for the reads made by play. Those during init happen once and neither prevent loop
    // detection nor appear in the result.
    const auto readsAfterInit = machine->unemulatedReads;
    if (init != C64Cpu::returned)
    {
        if (init == C64Cpu::limitReached && budgetWasLimit)
        {
            result.stopReason = SidStopReason::budget;
            budget = 0;
        }
        else
            result.stopReason = reasonOf (init);
        result.romReads = machine->romReads;
        return result;
    }

    result.frameTimes.push_back (0.0);
    const bool ciaTimed = header.usesCiaTiming (tune);
    SidLoopDetector detector;
    // t = t + p frame after frame, kept as the start of the current period and
    // the frames since, so that a steady period adds no rounding drift.
    double t = 0.0;
    double periodStart = 0.0;
    std::int64_t periodFrames = 0;
    double period = 0.02;
    double currentPeriod = -1.0;
    std::int64_t frame = 1;
    std::optional<SidStopReason> reason;
    // The small tolerance keeps a time that rounding left just under the limit from starting one
    // more frame.
    while (t < limits.seconds - 1e-12)
    {
        // Room left for recorded writes. Stopping below 5 also keeps recordingCycles further down
        // above zero: 2 * 5 - 8 is 2.
        const auto free = sidRecordingLimit - machine->captures.size();
        if (frame > sidFrameLimit || free < 5)
        {
            reason = SidStopReason::recordingLimit;
            result.length = t;
            break;
        }
        if (ciaTimed)
        {
            // Reads RAM, which setUpMachine left alone when it set the timer, so a value here
            // comes from the tune. 0x4025 gives 16421 / 985248, about 0.0167 seconds. Zero means
            // the default in frame 1 and the period so far in later frames.
            const auto value = machine->memory[0xDC04] | machine->memory[0xDC05] << 8;
            if (value != 0)
                period = value / result.clock;
            else if (frame == 1)
                period = (ntsc ? 17045.0 : 16421.0) / result.clock;
        }
        else
            period = ntsc ? 1.0 / 60.0 : 1.0 / 50.0;
        // A new period counts from the current time; otherwise the frames already played would be
        // recalculated with the new length.
        if (period != currentPeriod)
        {
            periodStart = t;
            periodFrames = 0;
            currentPeriod = period;
        }

        result.frameTimes.push_back (t);
        machine->frame = (std::int32_t) frame;
        machine->setBankFor (header.playAddress);
        if (budget == 0)
        {
            reason = SidStopReason::budget;
            result.length = t;
            break;
        }

        // Allows a write every second cycle with four places to spare. It becomes the tighter
        // limit only near the end: with 100004 places free it equals the default 200000 play
        // cycles.
        const std::uint64_t recordingCycles = 2 * (std::uint64_t) free - 8;
        const auto limit = std::min ({ limits.playCycles, budget, recordingCycles });
        // The chips' clock keeps pace with the frames between the calls.
        machine->chips.advanceTo ((std::uint64_t) (t * result.clock));
        const auto budgetBefore = budget;
        const auto play = cpu.call (header.playAddress, 0, limit);
        spend (budget, cpu.cycles);
        if (play == C64Cpu::returned)
        {
            t = periodStart + (double) ++periodFrames * period;
            result.length = t;
            // Once play has read a value that is not emulated, an equal state no longer proves an
            // equal future, so the tune runs on to another limit.
            if (machine->unemulatedReads == readsAfterInit
                && detector.repeats (*machine, cpu.a, cpu.x, cpu.y, cpu.s, cpu.p, period))
            {
                reason = SidStopReason::repeated;
                break;
            }
            ++frame;
            continue;
        }

        // Finds out which of the three limits was the smallest, using the budget from before the
        // call. On a tie the recording limit wins over the budget, and the budget over the call
        // limit.
        if (play == C64Cpu::limitReached && recordingCycles <= limits.playCycles && recordingCycles <= budgetBefore)
            reason = SidStopReason::recordingLimit;
        else if (play == C64Cpu::limitReached && budgetBefore <= limits.playCycles)
        {
            reason = SidStopReason::budget;
            budget = 0;
        }
        else
            reason = reasonOf (play);
        // The broken-off frame counts in full, and the extra entry gives its writes a frame end.
        result.frameTimes.push_back (t + period);
        result.length = t + period;
        break;
    }

    result.stopReason = reason.value_or (SidStopReason::played);
    result.captures = std::move (machine->captures);
    result.unemulatedReads = machine->unemulatedReads - readsAfterInit;
    result.romReads = machine->romReads;
    return result;
}

SidRunResult runFullMachineTune (const SidFileHeader& header, int tune, const SidRunLimits& limits,
                                 std::uint64_t& budget)
{
    SidRunResult result;
    result.clock = isNtsc (header) ? ntscClock : palClock;
    auto machine = setUpMachine (header, tune, true);
    auto& chips = machine->chips;
    C64Cpu cpu (*machine);
    cpu.startCall (header.initAddress, (std::uint8_t) tune);

    // Never more than 300 seconds, even if the limits allow more.
    const auto end = (std::uint64_t) (std::min (300.0, limits.seconds) * result.clock);
    const std::uint64_t frameCycles = chips.frameCycles;
    const double period = frameCycles / result.clock;
    result.frameTimes.push_back (0.0);
    const auto extendFrames = [&] (std::uint64_t frame)
    {
        // The entry at index n is (n - 1) * period, so frames 0 and 1 both start at 0, as in
        // runPsidTune.
        while (result.frameTimes.size() <= frame)
            result.frameTimes.push_back ((double) (result.frameTimes.size() - 1) * period);
    };
    const auto interruptsMasked = [&] { return (cpu.p & C64Cpu::flagI) != 0; };
    const auto enterPending = [&]
    {
        if (chips.nmiPending())
        {
            chips.nmiTaken = true;
            cpu.nmi();
        }
        else if (chips.irqPending() && ! interruptsMasked())
            cpu.irq();
        chips.advanceTo (cpu.cycles);
    };

    std::optional<SidStopReason> reason;
    bool initReturned = false;
    while (cpu.cycles < end)
    {
        if (cpu.cycles >= budget)
            break;
        if (machine->captures.size() >= sidRecordingLimit)
        {
            reason = SidStopReason::recordingLimit;
            break;
        }

        bool idled = false;
        // A program counter of 0xFFFF means that no routine is running. The CPU then waits for an
        // interrupt instead of executing what lies there.
        if (initReturned && cpu.pc == 0xFFFF)
        {
            if (chips.nmiPending() || (chips.irqPending() && ! interruptsMasked()))
                enterPending();
            else
            {
                // While I is set only an NMI can end the wait: a masked IRQ that is
                // already pending must not end the run of an NMI-driven tune.
                const auto next = interruptsMasked() ? chips.cyclesToNextNmi()
                                                     : std::min (chips.cyclesToNextNmi(), chips.cyclesToNextIrq());
                // Cannot wrap, since the loop has just checked that the cycles are below both the
                // end and the budget.
                const auto room = std::min (budget - cpu.cycles, end - cpu.cycles);
                // No event will ever wake the machine, so the rest passes in silence and the code
                // after the loop decides whether the budget or the time ran out.
                if (next == C64Chips::never)
                {
                    cpu.cycles += room;
                    chips.advanceTo (cpu.cycles);
                    break;
                }
                const auto skip = std::min (next, room);
                // Without progress the loop would never end.
                if (skip == 0)
                    break;
                cpu.cycles += skip;
                chips.advanceTo (cpu.cycles);
                enterPending();
                idled = true;
            }
        }

        if (! idled)
        {
            // Frames count from 1: with 19656 cycles per frame, cycle 20000 lies in frame 2.
            const auto frame = cpu.cycles / frameCycles + 1;
            if (frame > (std::uint64_t) sidFrameLimit)
            {
                reason = SidStopReason::recordingLimit;
                break;
            }
            extendFrames (frame);
            machine->frame = (std::int32_t) frame;
            const auto stepped = cpu.step();
            if (stepped != C64Cpu::returned)
            {
                reason = reasonOf (stepped);
                break;
            }
            // The chips follow before the interrupt check, so an event that fell within this
            // instruction is noticed right after it.
            chips.advanceTo (cpu.cycles);
            if (cpu.pc == 0xFFFF)
                initReturned = true;
            enterPending();
        }

        if (machine->captures.size() >= sidRecordingLimit)
        {
            reason = SidStopReason::recordingLimit;
            break;
        }
        if (cpu.cycles >= budget)
        {
            reason = SidStopReason::budget;
            break;
        }
    }

    if (! reason.has_value())
    {
        // Decides for the exits that gave no reason. Where budget and time end on the same cycle
        // the budget is reported; with neither limit reached the tune counts as played.
        if (cpu.cycles >= budget)
            reason = SidStopReason::budget;
        else if (machine->captures.size() >= sidRecordingLimit)
            reason = SidStopReason::recordingLimit;
    }
    result.stopReason = reason.value_or (SidStopReason::played);
    // The whole run is charged at once; until here the budget was only compared with the running
    // cycle count.
    spend (budget, cpu.cycles);
    result.length = (double) cpu.cycles / result.clock;
    // Idle stretches add no entries while they are skipped, so the frames up to the last cycle are
    // filled in here.
    extendFrames (cpu.cycles / frameCycles + 1);
    result.captures = std::move (machine->captures);
    result.unemulatedReads = machine->unemulatedReads;
    result.romReads = machine->romReads;
    return result;
}

} // namespace sarnik
