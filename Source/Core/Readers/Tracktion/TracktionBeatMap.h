#pragma once

// The beat map of a Tracktion edit: clip positions are seconds, tempo and
// time-signature changes are edit beats (one note of the denominator), note
// positions edit beats from the clip's content start, and the document counts
// quarter notes. The map holds each tempo constant up to the next point, so a
// ramp leaves it unbuilt. Lookups answer nothing for an unbuilt map, a
// negative or non-finite argument or a result that is not finite.

#include "Core/Readers/Tracktion/TracktionFile.h"

#include <optional>
#include <vector>

namespace sarnik
{

struct BeatMapRow
{
    double beat = 0.0;
    double seconds = 0.0;
    double quarters = 0.0;
    double bpm = 0.0;
    int denominator = 4;
};

struct BeatMap
{
    bool tempoValid = false;
    bool timeSignaturesValid = false;
    bool built = false;
    /** One per distinct change position, ascending. */
    std::vector<BeatMapRow> rows;

    std::optional<double> beatAtSeconds (double seconds) const;
    std::optional<double> quartersAtBeat (double beat) const;
    std::optional<int> denominatorAtBeat (double beat) const;
    /** No row in [from, to) has another denominator, and the one at from is d. */
    bool sameDenominatorIn (double from, double to, int denominator) const;
};

BeatMap buildBeatMap (const TracktionEdit& edit);

/** Notes without a beat text but with a time in seconds get their beat and
    length from the one tempo, in an edit of exactly one tempo and one 4/4
    (or x/4) signature. */
void convertSecondNotes (TracktionEdit& edit, const BeatMap& map);

/** The tempo points sorted by position, stably. */
std::vector<TracktionTempo> sortedTempos (const std::vector<TracktionTempo>& tempos);

/** The time signatures sorted by position, stably. */
std::vector<TracktionTimeSig> sortedTimeSigs (const std::vector<TracktionTimeSig>& timeSigs);

} // namespace sarnik
