#pragma once

// The tempo map of a project: beats from the start of the project to seconds
// from the start and back, over the project's tempo changes. A change either
// jumps at its position or ramps towards the next change; ramps are linear in
// beats, except those that came from REAPER, which are linear in time.
//
// A map is built once and then only read, so any thread may share a built
// one. It keeps the seconds at every point, so that a look-up is a binary
// search and one segment, however many points the map has. Nothing throws:
// unusable input gives an invalid map, skipped changes or NaN positions,
// which callers treat as "no position".

#include "Core/Model/Project.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct TempoPoint
{
    /** Position in beats from the start of the project. */
    double beats = 0.0;
    /** Tempo at this position, above 0. */
    double bpm = 0.0;
    /** "jump" or "ramp": how the tempo goes from this point to the next. */
    std::string form;
    /** Where the change came from; "reaper" makes its ramp linear in time. */
    std::string origin;
    /** The tempo a ramp into this point ends at: the first value where the tempo steps
        here (two changes at one position), else bpm. */
    double rampEndBpm = 0.0;
};

struct TempoMapChange;

class TempoMap
{
public:
    /** An invalid map without points. */
    TempoMap() = default;

    bool isValid() const noexcept { return valid; }

    /** Sorted by beats, no two at the same position; a valid map starts at beat 0. */
    const std::vector<TempoPoint>& getPoints() const noexcept { return points; }

    /** Seconds from the start at a position in beats; NaN for an invalid map, a
        position that is not finite or below 0, or a time-linear ramp that
        cannot be solved. */
    double secondsAt (double beats) const;

    /** secondsAt for look-ups that mostly walk forward: `point` is the point the
        last look-up of the walk found (0 to begin with), tried with the one after
        it before a binary search. The same number as secondsAt. */
    double secondsAt (double beats, std::size_t& point) const;

    /** The position in beats at a time in seconds; NaN for an invalid map or a
        time that is not finite or below 0. */
    double beatsAt (double seconds) const;

    /** The positions strictly between from and to at which a beat range must be
        cut so that each piece converts well through secondsAt: every point, and
        every whole beat inside a ramp. Sorted, without duplicates; empty for an
        invalid map or a NaN bound. At most maxRampGridBeats whole beats. */
    std::vector<double> gridBeats (double from, double to) const;

    /** The whole beats that gridBeats adds over all ramps of one call, so that a
        vast range over a long ramp stays bounded. */
    static constexpr std::size_t maxRampGridBeats = 1000000;

private:
    friend TempoMap buildTempoMapOfChanges (double baseBpm, std::vector<TempoMapChange> changes);

    /** Seconds at x, which is finite and not below 0, in the segment of point k. */
    double secondsFrom (std::size_t k, double x) const;

    /** Fills the look-up tables below from the sorted points. */
    void measure();

    std::vector<TempoPoint> points;
    /** Per point: how its segment goes (jump, a ramp linear in beats, or in time). */
    std::vector<std::uint8_t> shapes;
    /** Per point: the seconds at it, summed segment by segment as secondsAt sums them. */
    std::vector<double> secondsAtPoint;
    /** Per point: the seconds at the end of its segment as beatsAt measures them; infinite for the last. */
    std::vector<double> secondsAtSegmentEnd;
    bool valid = false;
};

/** The map of a base tempo and a project's tempo changes, in list order: only
    changes of kind "tempo" with a readable, non-negative time and a tempo above
    0 count. Changes at one position are a step: a ramp into it ends at the first
    one's tempo, and the last one's holds or ramps on from there; at 0 the last
    one replaces the base tempo. A base
    tempo that is not finite or not above 0 gives an invalid map. */
TempoMap buildTempoMap (double baseBpm, const std::vector<TempoChangeRow>& changes);

/** A tempo change given as numbers, for callers that hold them already; the
    texts it names must outlive the build. */
struct TempoMapChange
{
    double beats = 0.0;
    double bpm = 0.0;
    /** "jump" or "ramp". */
    std::string_view form;
    std::string_view origin;
};

/** buildTempoMap of changes given as numbers, in list order: only changes with a
    finite time not below 0 and a finite tempo above 0 count. The same map as
    tempo rows whose texts read as these numbers. */
TempoMap buildTempoMapOfChanges (double baseBpm, std::vector<TempoMapChange> changes);

/** How long one whole segment from startBeats to endBeats lasts, going from
    startBpm to endBpm: constant, a ramp linear in time, or a ramp linear in
    beats. A ramp whose tempos differ by less than 1e-12 counts as constant. */
double tempoSegmentSeconds (double startBeats, double endBeats, double startBpm, double endBpm, bool ramp,
                            bool timeLinear);

} // namespace sarnik
