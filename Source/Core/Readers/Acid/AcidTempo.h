#pragma once

// ACID time: positions in ticks of 1/24576 beat, tempos in microseconds per
// beat. The tempo map is the project's initial tempo and its tempo change
// records; time-based audio events ask it how many beats their seconds last.

#include "Core/Readers/Acid/AcidFile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{

constexpr double acidTicksPerBeat = 24576.0;

struct AcidTempoPoint
{
    std::uint64_t position = 0;
    std::uint32_t tempo = 0;
};

struct AcidTempoMap
{
    std::optional<std::uint32_t> initialTempo;
    /** Sorted by position; equal positions keep file order. */
    std::vector<AcidTempoPoint> points;
};

/** The change records of the top-level tempo change lists, with the initial tempo. */
AcidTempoMap readAcidTempoMap (const AcidProject& project, std::optional<std::uint32_t> initialTempo);

/** The tempo is not constant: some point differs from the tempo before it, or
    a point stands where no tempo was known. */
bool acidTempoVaries (const AcidTempoMap& map);

/** How many beats `seconds` last from the position; none when no tempo applies
    or the answer is not finite and positive. */
std::optional<double> acidSecondsToBeats (const AcidTempoMap& map, std::uint64_t start, double seconds);

} // namespace sarnik
