#include "Core/Analysis/Music/TempoMap.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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

enum Shape : std::uint8_t { jumpShape = 0, beatRampShape = 1, timeRampShape = 2 };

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

Segment segmentAt (const std::vector<TempoPoint>& points, const std::vector<std::uint8_t>& shapes, std::size_t k)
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
        segment.endBpm = end.rampEndBpm;
        segment.last = false;
        segment.ramp = shapes[k] != jumpShape;
        segment.timeLinear = shapes[k] == timeRampShape;
    }

    return segment;
}

/** Seconds from the segment's start to b, which lies above its start and not
    beyond its end; NaN where a time-linear ramp cannot be solved. */
double secondsInto (const Segment& segment, double b)
{
    const auto c = segment.startBeats;
    const auto g = segment.startBpm;
    const auto d = b - c;

    if (segment.timeLinear)
    {
        const auto f = segment.endBeats;
        const auto h = segment.endBpm;
        const auto duration = (f - c) * 120.0 / (h + g);
        const auto v = (h - g) / duration * 120.0 * d + g * g;

        if (v < 0.0)
            return noPosition();

        return d * 120.0 / (std::sqrt (v) + g);
    }

    if (segment.ramp)
    {
        // The tempo reached at b is g + rise.
        const auto rise = d / (segment.endBeats - c) * (segment.endBpm - g);

        if (std::abs (rise) < flatRampLimit)
            return d * 60.0 / g;

        return std::log1p (rise / g) * d * 60.0 / rise;
    }

    return d * 60.0 / g;
}

/** The index of the last point at or before x; the points start at 0 and x is not below it. */
std::size_t pointAtOrBefore (const std::vector<TempoPoint>& points, double x)
{
    const auto after = std::upper_bound (points.begin(), points.end(), x,
                                         [] (double value, const TempoPoint& point) { return value < point.beats; });
    return after == points.begin() ? 0 : static_cast<std::size_t> (after - points.begin()) - 1;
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
    if (! std::isfinite (baseBpm) || ! (baseBpm > 0.0))
        return {};

    std::vector<TempoMapChange> numbers;
    numbers.reserve (changes.size());
    for (const auto& change : changes)
    {
        if (! change.kind.has_value() || *change.kind != "tempo" || ! change.time.has_value()
            || ! change.tempo.has_value())
            continue;

        const auto time = parseNumberText (*change.time);
        const auto bpm = parseNumberText (*change.tempo);

        if (time.has_value() && bpm.has_value())
            numbers.push_back ({ *time, *bpm, change.form ? std::string_view (*change.form) : "jump", change.origin });
    }
    return buildTempoMapOfChanges (baseBpm, std::move (numbers));
}

TempoMap buildTempoMapOfChanges (double baseBpm, std::vector<TempoMapChange> changes)
{
    TempoMap map;

    if (! std::isfinite (baseBpm) || ! (baseBpm > 0.0))
        return map;

    // The usable changes by position, in their order within one position; they
    // mostly come in order, so a list sorted only when they do not takes the
    // place of a tree insert per change.
    std::erase_if (changes, [] (const TempoMapChange& change)
                   { return ! std::isfinite (change.beats) || change.beats < 0.0 || ! std::isfinite (change.bpm)
                            || ! (change.bpm > 0.0); });
    const auto earlier = [] (const TempoMapChange& a, const TempoMapChange& b) { return a.beats < b.beats; };
    if (! std::is_sorted (changes.begin(), changes.end(), earlier))
        std::stable_sort (changes.begin(), changes.end(), earlier);

    // The last change at a position goes on from it, the first ends the ramp into it;
    // -0 and 0 are one position, the start's, before which nothing plays.
    map.points.reserve (changes.size() + 1);
    map.points.push_back ({ 0.0, baseBpm, "jump", {}, baseBpm });
    for (std::size_t first = 0, next = 0; first < changes.size(); first = next)
    {
        next = first;
        while (next < changes.size() && changes[next].beats == changes[first].beats)
            ++next;
        const auto& last = changes[next - 1];
        if (changes[first].beats != 0.0)
            map.points.push_back ({ changes[first].beats, {}, {}, {}, changes[first].bpm });
        auto& point = map.points.back();
        if (changes[first].beats == 0.0)
            point.rampEndBpm = last.bpm;
        point.bpm = last.bpm;
        point.form = last.form;
        point.origin = last.origin;
    }
    map.measure();
    map.valid = true;
    return map;
}

void TempoMap::measure()
{
    const auto n = points.size();
    shapes.assign (n, jumpShape);
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (points[k].form == "ramp")
            shapes[k] = points[k].origin == "reaper" ? timeRampShape : beatRampShape;

    // Summed in the order and with the formulas of a walk from the start, so
    // that a look-up gives the very same number the walk gave.
    secondsAtPoint.assign (n, 0.0);
    secondsAtSegmentEnd.assign (n, std::numeric_limits<double>::infinity());
    double sum = 0.0;
    double end = 0.0;
    for (std::size_t k = 0; k + 1 < n; ++k)
    {
        const auto segment = segmentAt (points, shapes, k);
        sum += secondsInto (segment, segment.endBeats);
        secondsAtPoint[k + 1] = sum;
        end += tempoSegmentSeconds (segment.startBeats, segment.endBeats, segment.startBpm, segment.endBpm,
                                    segment.ramp, segment.timeLinear);
        secondsAtSegmentEnd[k] = end;
    }
}

double TempoMap::secondsAt (double x) const
{
    if (! valid || ! std::isfinite (x) || x < 0.0)
        return noPosition();

    return secondsFrom (pointAtOrBefore (points, x), x);
}

double TempoMap::secondsAt (double x, std::size_t& point) const
{
    if (! valid || ! std::isfinite (x) || x < 0.0)
        return noPosition();

    // The walk's last point or the next one hold x where it goes on in order.
    const auto holds = [this, x] (std::size_t k)
    { return k < points.size() && points[k].beats <= x && (k + 1 == points.size() || x < points[k + 1].beats); };
    if (! holds (point))
        point = holds (point + 1) ? point + 1 : pointAtOrBefore (points, x);
    return secondsFrom (point, x);
}

double TempoMap::secondsFrom (std::size_t k, double x) const
{
    const auto atPoint = secondsAtPoint[k];

    if (! (x > points[k].beats))
        return orNoPosition (atPoint);

    return orNoPosition (atPoint + secondsInto (segmentAt (points, shapes, k), x));
}

double TempoMap::beatsAt (double x) const
{
    if (! valid || ! std::isfinite (x) || x < 0.0)
        return noPosition();

    // The first segment whose end is not before x holds it; the last one ends at infinity.
    const auto found = std::lower_bound (secondsAtSegmentEnd.begin(), secondsAtSegmentEnd.end(), x);

    if (found == secondsAtSegmentEnd.end())
        return noPosition();

    const auto k = static_cast<std::size_t> (found - secondsAtSegmentEnd.begin());
    const auto segment = segmentAt (points, shapes, k);
    const auto c = segment.startBeats;
    const auto f = segment.endBeats;
    const auto g = segment.startBpm;
    const auto h = segment.endBpm;
    const auto a = k == 0 ? 0.0 : secondsAtSegmentEnd[k - 1];
    const auto s = x - a;

    if (segment.ramp && ! (std::abs (h - g) < flatRampLimit))
    {
        const auto duration = tempoSegmentSeconds (c, f, g, h, segment.ramp, segment.timeLinear);

        if (segment.timeLinear)
            return orNoPosition (c + ((h - g) / duration * 0.5 * s * s + s * g) / 60.0);

        const auto slope = (h - g) / (f - c);
        return orNoPosition (c + g / slope * std::expm1 (slope * s / 60.0));
    }

    return orNoPosition (c + s * g / 60.0);
}

std::vector<double> TempoMap::gridBeats (double from, double to) const
{
    std::vector<double> grid;

    if (! valid || std::isnan (from) || std::isnan (to))
        return grid;

    std::size_t wholeBeats = 0;

    // Points before the one at or before from add nothing: neither they nor their segments reach into the range.
    const auto first = from > 0.0 ? pointAtOrBefore (points, from) : 0;

    for (std::size_t k = first; k < points.size() && points[k].beats < to; ++k)
    {
        const auto& point = points[k];

        if (from < point.beats)
            grid.push_back (point.beats);

        if (shapes[k] == jumpShape)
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
