#pragma once

// Cubase positions in ticks (480 to the quarter note) on musical tracks and in
// seconds on linear tracks, turned into the beats of the document through the
// project's tempo: a fixed tempo, or the tempo track with its jumps and ramps.

#include "Core/Readers/Cubase/CubaseArchive.h"

#include <optional>
#include <string>

namespace sarnik
{

constexpr double cubaseTicksPerQuarter = 480.0;

/** x rounded to thousandths, halves away from zero. */
double roundToThousandths (double x);

/** The number text of ticks / 480 (exponents allowed); none for a value that is not finite. */
std::optional<std::string> ticksToBeatsText (double ticks);

/** The tempo of an archive, checked once, for converting many times. */
class CubaseTempoMap
{
public:
    explicit CubaseTempoMap (const CubaseArchive& archive);

    /** The tick position of a time in seconds; none when it cannot be converted. */
    std::optional<double> ticksAtSeconds (double seconds) const;

    /** The time in seconds of a tick position, the inverse of ticksAtSeconds;
        none when it cannot be converted. */
    std::optional<double> secondsAtTicks (double ticks) const;

private:
    const CubaseArchive& archive;
    /** The tempo events pass their checks (times rise strictly, tempi above 0). */
    bool eventsUsable = false;
};

/** The tick position of a time in seconds under the archive's tempo; none
    when it cannot be converted. */
std::optional<double> cubaseTicksAtSeconds (const CubaseArchive& archive, double seconds);

} // namespace sarnik
