/*
 * Merges the tempo points and time signatures of an edit into rows that carry running totals of
 * seconds and quarter notes, and answers position lookups from them. buildBeatMap sorts and checks
 * both lists, then sweeps once over all change positions. A lookup finds the last row at or before
 * its argument by binary search and continues linearly from there, so its cost hardly grows with
 * the number of changes. The rows must therefore rise in both beat and seconds, which the checks
 * on order and bpm ensure.
 */
#include "Core/Readers/Tracktion/TracktionBeatMap.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// Expects a sorted list. Each point but the last must have a curve of exactly 1 or -1; the last
// one's curve is ignored because no later point follows it.
bool tempoListValid (const std::vector<TracktionTempo>& tempos)
{
    if (tempos.empty())
        return false;
    for (const auto& point : tempos)
        if (!std::isfinite (point.startBeat) || !std::isfinite (point.bpm))
            return false;
    // Starting at 0 means that every beat from 0 on has a tempo in force.
    if (tempos.front().startBeat != 0.0)
        return false;
    for (std::size_t i = 0; i < tempos.size(); ++i)
    {
        if (!(tempos[i].bpm > 0.0))
            return false;
        // Strictly rising: two points on the same beat make the whole list invalid, as it would be
        // unclear which one applies.
        if (i > 0 && !(tempos[i].startBeat > tempos[i - 1].startBeat))
            return false;
        if (i + 1 < tempos.size() && (!tempos[i].curve || (*tempos[i].curve != 1.0 && *tempos[i].curve != -1.0)))
            return false;
    }
    return true;
}

bool isPowerOfTwoUpTo32 (int value)
{
    return value == 1 || value == 2 || value == 4 || value == 8 || value == 16 || value == 32;
}

// Expects a sorted list and applies the same rules on start and order as for tempos. A single bad
// signature, such as 4/3 or 0/4, rejects all.
bool timeSigListValid (const std::vector<TracktionTimeSig>& timeSigs)
{
    if (timeSigs.empty())
        return false;
    for (const auto& point : timeSigs)
        if (!std::isfinite (point.startBeat))
            return false;
    if (timeSigs.front().startBeat != 0.0)
        return false;
    for (std::size_t i = 0; i < timeSigs.size(); ++i)
    {
        if (timeSigs[i].numerator < 1 || !isPowerOfTwoUpTo32 (timeSigs[i].denominator))
            return false;
        if (i > 0 && !(timeSigs[i].startBeat > timeSigs[i - 1].startBeat))
            return false;
    }
    return true;
}

// Finite arguments can still overflow in the arithmetic; such a result becomes no answer.
std::optional<double> finite (double value)
{
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

/** The last row whose key is at most the value, or null. */
template <typename Key> const BeatMapRow* rowAt (const std::vector<BeatMapRow>& rows, double value, Key key)
{
    // upper_bound gives the first row beyond the value, so the row before it is in force. With
    // keys 0, 8 and 16, the value 8 finds row 8 and 7.9 finds row 0.
    const auto after = std::upper_bound (rows.begin(), rows.end(), value,
                                         [&] (double v, const BeatMapRow& row) { return v < key (row); });
    return after == rows.begin() ? nullptr : &*(after - 1);
}

double rowSeconds (const BeatMapRow& row)
{
    return row.seconds;
}

double rowBeat (const BeatMapRow& row)
{
    return row.beat;
}
} // namespace

std::vector<TracktionTempo> sortedTempos (const std::vector<TracktionTempo>& tempos)
{
    auto sorted = tempos;
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const TracktionTempo& a, const TracktionTempo& b) { return a.startBeat < b.startBeat; });
    return sorted;
}

std::vector<TracktionTimeSig> sortedTimeSigs (const std::vector<TracktionTimeSig>& timeSigs)
{
    auto sorted = timeSigs;
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const TracktionTimeSig& a, const TracktionTimeSig& b) { return a.startBeat < b.startBeat; });
    return sorted;
}

// On invalid input the map comes back without rows, but both flags are set, so the caller can tell
// which list failed.
BeatMap buildBeatMap (const TracktionEdit& edit)
{
    BeatMap map;
    const auto tempos = sortedTempos (edit.tempos);
    const auto timeSigs = sortedTimeSigs (edit.timeSigs);
    map.tempoValid = tempoListValid (tempos);
    map.timeSignaturesValid = timeSigListValid (timeSigs);
    if (!map.tempoValid || !map.timeSignaturesValid)
        return map;

    std::vector<double> positions{0.0};
    for (const auto& point : tempos)
        positions.push_back (point.startBeat);
    for (const auto& point : timeSigs)
        positions.push_back (point.startBeat);
    // unique drops only neighbouring duplicates, so the sort has to come first. Tempos at 0 and 8
    // with signatures at 0 and 4 leave 0, 4 and 8.
    std::sort (positions.begin(), positions.end());
    positions.erase (std::unique (positions.begin(), positions.end()), positions.end());

    // Both lists are sorted and start at 0: one sweep finds the points in force.
    std::size_t tempoAt = 0, signatureAt = 0;
    for (const double x : positions)
    {
        // Positions only rise, so neither index ever has to step back.
        while (tempoAt + 1 < tempos.size() && tempos[tempoAt + 1].startBeat <= x)
            ++tempoAt;
        while (signatureAt + 1 < timeSigs.size() && timeSigs[signatureAt + 1].startBeat <= x)
            ++signatureAt;
        BeatMapRow row;
        row.beat = x;
        row.bpm = tempos[tempoAt].bpm;
        row.denominator = timeSigs[signatureAt].denominator;
        // The first row, at beat 0, keeps its zero totals. Each later row adds the stretch since
        // the previous one, measured with the previous row's tempo and denominator, since those
        // held until here.
        if (!map.rows.empty())
        {
            const auto& before = map.rows.back();
            const double distance = x - before.beat;
            row.quarters = before.quarters + distance * 4.0 / before.denominator;
            // bpm counts quarter notes whatever the denominator. Eight beats of x/8 at 120 are 4
            // quarters and last 8 * 240 / (8 * 120) = 2 seconds.
            row.seconds = before.seconds + distance * 240.0 / (before.denominator * before.bpm);
        }
        map.rows.push_back (row);
    }
    map.built = true;
    return map;
}

std::optional<double> BeatMap::beatAtSeconds (double seconds) const
{
    if (!built || !std::isfinite (seconds) || seconds < 0.0)
        return std::nullopt;
    const auto* row = rowAt (rows, seconds, rowSeconds);
    if (row == nullptr)
        return std::nullopt;
    // The inverse of the seconds formula in buildBeatMap: 2 seconds into a row of 120 bpm and
    // denominator 4 are 2 * 120 * 4 / 240 = 4 beats.
    return finite (row->beat + (seconds - row->seconds) * row->bpm * row->denominator / 240.0);
}

std::optional<double> BeatMap::quartersAtBeat (double beat) const
{
    if (!built || !std::isfinite (beat) || beat < 0.0)
        return std::nullopt;
    const auto* row = rowAt (rows, beat, rowBeat);
    if (row == nullptr)
        return std::nullopt;
    return finite (row->quarters + (beat - row->beat) * 4.0 / row->denominator);
}

std::optional<int> BeatMap::denominatorAtBeat (double beat) const
{
    if (!built || !std::isfinite (beat) || beat < 0.0)
        return std::nullopt;
    const auto* row = rowAt (rows, beat, rowBeat);
    if (row == nullptr)
        return std::nullopt;
    return row->denominator;
}

// The loop sees only rows that begin inside the range; the final lookup covers the row already in
// force at from. An unbuilt map gives no denominator there, so the result is false.
bool BeatMap::sameDenominatorIn (double from, double to, int denominator) const
{
    for (const auto& row : rows)
        if (from <= row.beat && row.beat < to && row.denominator != denominator)
            return false;
    return denominatorAtBeat (from) == denominator;
}

// With a single tempo and denominator 4 a beat is a quarter note, so bpm / 60 is the factor from
// seconds to beats everywhere.
void convertSecondNotes (TracktionEdit& edit, const BeatMap& map)
{
    if (!map.built || edit.tempos.size() != 1 || edit.timeSigs.size() != 1 || edit.timeSigs.front().denominator != 4)
        return;
    const double bpm = edit.tempos.front().bpm;
    for (auto& clip : edit.clips)
        for (auto& note : clip.notes)
        {
            // A note that already has a beat text keeps its length as well, since only notes given
            // in seconds need scaling.
            if (!note.b.empty() || note.t.empty())
                continue;
            const auto time = parseNumberText (note.t);
            const auto length = parseNumberText (note.l);
            if (!time || !length)
                continue;
            // At 120 bpm a time of 1.5 becomes beat 3 and a length of 0.5 becomes 1. Both texts
            // are parsed before either is replaced, so a note is never half converted by a parse
            // failure.
            note.b = formatNumberText (*time * bpm / 60.0, true).value_or (std::string());
            note.l = formatNumberText (*length * bpm / 60.0, true).value_or (std::string());
        }
}

} // namespace sarnik
