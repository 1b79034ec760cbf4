#include "Core/Analysis/Music/TempoMap.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

namespace sarnik
{

namespace
{

/** Tempos closer than this make a ramp constant. */
constexpr double flatRampLimit = 1e-12;

/** The one NaN the map answers with, whatever NaN the arithmetic produced. */
double noPosition() noexcept
{
    return std::bit_cast<double> (std::uint64_t { 0x7FF8000000000000ull });
}

double orNoPosition (double value) noexcept
{
    return std::isnan (value) ? noPosition() : value;
}

/** Segment k runs from point k to point k + 1; the last one has no end and is
    always constant. Only the start point decides the shape. */
struct Segment
{
    double startBeats = 0.0;
    double endBeats = std::numeric_limits<double>::infinity();
    double startBpm = 0.0;
    double endBpm = 0.0;
    bool ramp = false;
    bool timeLinear = false;
    bool last = true;
};

Segment segmentAt (const std::vector<TempoPoint>& points, std::size_t k)
{
    Segment segment;
    const auto& start = points[k];
    segment.startBeats = start.beats;
    segment.startBpm = start.bpm;
    segment.endBpm = start.bpm;

    if (k + 1 < points.size())
    {
        const auto& end = points[k + 1];
        segment.endBeats = end.beats;
        segment.endBpm = end.bpm;
        segment.last = false;
        segment.ramp = start.form == "ramp";
        segment.timeLinear = segment.ramp && start.origin == "reaper";
    }

    return segment;
}

} // namespace

double tempoSegmentSeconds (double startBeats, double endBeats, double startBpm, double endBpm, bool ramp,
                            bool timeLinear)
{
    const auto length = endBeats - startBeats;
    const auto change = endBpm - startBpm;

    if (! ramp || std::abs (change) < flatRampLimit)
        return length * 60.0 / startBpm;

    if (timeLinear)
        return length * 120.0 / (startBpm + endBpm);

    // ln (end / start), written so that it keeps its digits when the two
    // tempos are close: ln of a ratio near 1 loses them, and beatsAt inverts
    // this with expm1, which does not.
    return std::log1p (change / startBpm) * length * 60.0 / change;
}

TempoMap buildTempoMap (double baseBpm, const std::vector<TempoChangeRow>& changes)
{
    TempoMap map;

    if (! std::isfinite (baseBpm) || ! (baseBpm > 0.0))
        return map;

    map.points.push_back ({ 0.0, baseBpm, "jump", {} });

    // Position to index; the ordered map treats -0 and 0 as one position.
    std::map<double, std::size_t> byPosition { { 0.0, 0 } };

    for (const auto& change : changes)
    {
        if (! change.kind.has_value() || *change.kind != "tempo" || ! change.time.has_value()
            || ! change.tempo.has_value())
            continue;

        const auto time = parseNumberText (*change.time);
        const auto bpm = parseNumberText (*change.tempo);

        if (! time.has_value() || ! bpm.has_value() || *time < 0.0 || ! (*bpm > 0.0))
            continue;

        const auto form = change.form.value_or ("jump");
        const auto found = byPosition.find (*time);

        if (found != byPosition.end())
        {
            auto& point = map.points[found->second];
            point.bpm = *bpm;
            point.form = form;
            point.origin = change.origin;
        }
        else
        {
            byPosition.emplace (*time, map.points.size());
            map.points.push_back ({ *time, *bpm, form, change.origin });
        }
    }

    std::sort (map.points.begin(), map.points.end(),
               [] (const TempoPoint& a, const TempoPoint& b) { return a.beats < b.beats; });
    map.valid = true;
    return map;
}

double TempoMap::secondsAt (double x) const
{
    if (! valid || ! std::isfinite (x) || x < 0.0)
        return noPosition();

    double sum = 0.0;

    for (std::size_t k = 0; k < points.size(); ++k)
    {
        const auto segment = segmentAt (points, k);
        const auto c = segment.startBeats;
        const auto g = segment.startBpm;
        const auto b = segment.last ? x : std::min (x, segment.endBeats);

        if (! (b > c))
            continue;

        const auto d = b - c;

        if (segment.timeLinear)
        {
            const auto f = segment.endBeats;
            const auto h = segment.endBpm;
            const auto duration = (f - c) * 120.0 / (h + g);
            const auto v = (h - g) / duration * 120.0 * d + g * g;

            if (v < 0.0)
                return noPosition();

            sum += d * 120.0 / (std::sqrt (v) + g);
        }
        else if (segment.ramp)
        {
            // The tempo reached at b is g + rise.
            const auto rise = d / (segment.endBeats - c) * (segment.endBpm - g);

            if (std::abs (rise) < flatRampLimit)
                sum += d * 60.0 / g;
            else
                sum += std::log1p (rise / g) * d * 60.0 / rise;
        }
        else
        {
            sum += d * 60.0 / g;
        }

        if (b >= x)
            break;
    }

    return orNoPosition (sum);
}

double TempoMap::beatsAt (double x) const
{
    if (! valid || ! std::isfinite (x) || x < 0.0)
        return noPosition();

    double a = 0.0;

    for (std::size_t k = 0; k < points.size(); ++k)
    {
        const auto segment = segmentAt (points, k);
        const auto c = segment.startBeats;
        const auto f = segment.endBeats;
        const auto g = segment.startBpm;
        const auto h = segment.endBpm;
        const auto duration = segment.last ? std::numeric_limits<double>::infinity()
                                           : tempoSegmentSeconds (c, f, g, h, segment.ramp, segment.timeLinear);

        if (x <= a + duration)
        {
            const auto s = x - a;

            if (segment.ramp && ! (std::abs (h - g) < flatRampLimit))
            {
                if (segment.timeLinear)
                    return orNoPosition (c + ((h - g) / duration * 0.5 * s * s + s * g) / 60.0);

                const auto slope = (h - g) / (f - c);
                return orNoPosition (c + g / slope * std::expm1 (slope * s / 60.0));
            }

            return orNoPosition (c + s * g / 60.0);
        }

        a += duration;
    }

    return noPosition();
}

std::vector<double> TempoMap::gridBeats (double from, double to) const
{
    std::vector<double> grid;

    if (! valid || std::isnan (from) || std::isnan (to))
        return grid;

    std::size_t wholeBeats = 0;

    for (std::size_t k = 0; k < points.size(); ++k)
    {
        const auto& point = points[k];

        if (from < point.beats && point.beats < to)
            grid.push_back (point.beats);

        if (point.form != "ramp" || k + 1 == points.size())
            continue;

        const auto low = std::max (point.beats, from);
        const auto high = std::min (points[k + 1].beats, to);

        // Beyond 2^53 a step of 1 no longer moves a double; stop there as well.
        for (auto w = std::floor (low) + 1.0; w > low && w < high && wholeBeats < maxRampGridBeats;)
        {
            grid.push_back (w);
            ++wholeBeats;

            const auto next = w + 1.0;

            if (next == w)
                break;

            w = next;
        }
    }

    std::sort (grid.begin(), grid.end());
    grid.erase (std::unique (grid.begin(), grid.end()), grid.end());
    return grid;
}

} // namespace sarnik
