#pragma once

// One run of one tune of a SID file on a machine of its own: every write to
// the sound chip recorded with the frame it happened in. runPsidTune calls
// the init routine once and the play routine once per frame, as a PSID
// player does, and stops when the machine's state repeats; runFullMachineTune
// starts the init routine and lets the machine run with its interrupts, as
// the tune would run on a C64, skipping idle time by the chips' next events.
// Both take their cycles from the file's budget and stop with a reason; a run
// never fails.

#include "Core/Readers/Retro/Sid/C64Machine.h"
#include "Core/Readers/Retro/Sid/SidFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace sarnik
{

struct SidRunLimits
{
    /** The longest playing time of one tune, in seconds of C64 time. */
    double seconds = 300.0;
    /** The cycles the init call may take (PSID driver). */
    std::uint64_t initCycles = 2000000;
    /** The cycles one play call may take (PSID driver). */
    std::uint64_t playCycles = 200000;
};

enum class SidStopReason
{
    played = 0,
    repeated = 1,
    callLimit = 2,
    noEntry = 3,
    romOrIo = 4,
    budget = 5,
    recordingLimit = 6
};

struct SidRunResult
{
    std::vector<SidRegisterWrite> captures;
    /** Seconds at which each frame starts, by frame number. */
    std::vector<double> frameTimes;
    /** Seconds played. */
    double length = 0.0;
    /** CPU clock in Hz. */
    double clock = 985248.0;
    SidStopReason stopReason = SidStopReason::played;
    std::uint64_t unemulatedReads = 0;
    std::uint64_t romReads = 0;
};

/** The most writes one run records. */
inline constexpr std::size_t sidRecordingLimit = 20000000;
/** The most frames one run has. */
inline constexpr std::int64_t sidFrameLimit = 1000000;

/** Finds a repeating state of the machine after a play call: snapshots are taken
    after the 1st, 2nd, 4th, 8th, ... question, so any cycle of states is found
    once the interval has grown to its length. */
class SidLoopDetector
{
public:
    bool repeats (const C64Machine& machine, std::uint8_t a, std::uint8_t x, std::uint8_t y, std::uint8_t s,
                  std::uint8_t p, double period);

private:
    std::unique_ptr<std::array<std::uint8_t, 65536>> memory;
    std::uint64_t hash = 0;
    std::array<std::uint8_t, 5> registers {};
    double period = 0.0;
    bool taken = false;
    std::uint64_t count = 0;
    std::uint64_t capacity = 1;
};

SidRunResult runPsidTune (const SidFileHeader& header, int tune, const SidRunLimits& limits, std::uint64_t& budget);
SidRunResult runFullMachineTune (const SidFileHeader& header, int tune, const SidRunLimits& limits,
                                 std::uint64_t& budget);

} // namespace sarnik
