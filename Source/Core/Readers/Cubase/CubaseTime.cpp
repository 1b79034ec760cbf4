/*
 * Converts between seconds and ticks under an archive's tempo. CubaseTempoMap checks the tempo
 * events once on construction; both conversions then use either the fixed tempo or the event
 * governing the position, found by binary search, and follow a linear ramp when the next event
 * asks for one. Tempi are rounded to thousandths in both directions, so the two conversions stay
 * inverse to each other. What cannot be converted gives no value.
 */
#include "Core/Readers/Cubase/CubaseTime.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

// Removes the noise of a tempo computed from a stored beat length: 60 / 0.4999999 is about
// 120.000012 and becomes 120.
double roundToThousandths (double x)
{
    return std::round (x * 1000.0) / 1000.0;
}

std::optional<std::string> ticksToBeatsText (double ticks)
{
    return formatNumberText (ticks / cubaseTicksPerQuarter, true);
}

// The map keeps a reference, so the archive must outlive it, and events changed afterwards are not
// checked again.
CubaseTempoMap::CubaseTempoMap (const CubaseArchive& source) : archive (source)
{
    const auto& events = archive.tempoEvents;
    eventsUsable = ! events.empty();
    for (std::size_t i = 0; i < events.size() && eventsUsable; ++i)
    {
        const auto& event = events[i];
        // Written as "not above zero" so that NaN fails as well.
        if (! std::isfinite (event.seconds) || ! std::isfinite (event.ticks) || ! (event.beatSeconds > 0.0))
            eventsUsable = false;
        else if (i > 0 && (! (event.seconds > events[i - 1].seconds) || ! (event.ticks > events[i - 1].ticks)))
            eventsUsable = false;
    }
}

std::optional<double> CubaseTempoMap::ticksAtSeconds (double t) const
{
    if (! std::isfinite (t) || t < 0.0)
        return std::nullopt;
    if (archive.tempoMode == 1)
    {
        const auto bpm = roundToThousandths ((double) archive.fixedTempo);
        if (! std::isfinite (bpm) || ! (bpm > 0.0))
            return std::nullopt;
        // At 120 bpm, 2.5 seconds are 5 beats or 2400 ticks.
        return bpm * t / 60.0 * cubaseTicksPerQuarter;
    }
    if (archive.tempoMode != 0)
        return std::nullopt;
    const auto& events = archive.tempoEvents;
    if (events.empty() || t < events.front().seconds || ! eventsUsable)
        return std::nullopt;
    // The seconds rise strictly: the governing event is found by halving.
    const auto after = std::upper_bound (events.begin(), events.end(), t,
                                         [] (double time, const CubaseTempoEvent& e) { return time < e.seconds; });
    // Cannot wrap below zero: t is at or after the first event, so at least one event stands
    // before "after".
    const auto governing = (std::size_t) (after - events.begin()) - 1;
    const auto& event = events[governing];
    const auto bpm = roundToThousandths (60.0 / event.beatSeconds);
    // The result for a steady tempo. It stands for the last event, for a jump, and for a ramp
    // whose two tempi are practically equal, where dividing by the slope would fail.
    double beats = (t - event.seconds) * bpm / 60.0;
    if (governing + 1 < events.size())
    {
        const auto& next = events[governing + 1];
        // The ramp type sits on the event that the ramp leads to, not on the one it starts from.
        if (next.rampType == 1)
        {
            const auto bpmNext = roundToThousandths (60.0 / next.beatSeconds);
            const auto span = (next.ticks - event.ticks) / cubaseTicksPerQuarter;
            if (! (span > 0.0))
                return std::nullopt;
            const auto slope = (bpmNext - bpm) / span;
            if (std::fabs (slope) > 1e-12)
            {
                const auto y = slope * (t - event.seconds) / 60.0;
                // With tempo linear in beats, the beats grow exponentially in time. From 120 to
                // 240 bpm over 4 beats the slope is 30; after 1 second y is 0.5 and beats are
                // 0.6487 * 120 / 30, about 2.595. expm1 keeps precision when y is tiny.
                beats = std::expm1 (y) * bpm / slope;
            }
        }
        else if (next.rampType != 0)
            return std::nullopt;
    }
    const auto ticks = beats * cubaseTicksPerQuarter + event.ticks;
    if (! std::isfinite (ticks))
        return std::nullopt;
    return ticks;
}

std::optional<double> CubaseTempoMap::secondsAtTicks (double ticks) const
{
    if (! std::isfinite (ticks) || ticks < 0.0)
        return std::nullopt;
    if (archive.tempoMode == 1)
    {
        const auto bpm = roundToThousandths ((double) archive.fixedTempo);
        if (! std::isfinite (bpm) || ! (bpm > 0.0))
            return std::nullopt;
        return ticks / cubaseTicksPerQuarter * 60.0 / bpm;
    }
    if (archive.tempoMode != 0)
        return std::nullopt;
    const auto& events = archive.tempoEvents;
    if (events.empty() || ticks < events.front().ticks || ! eventsUsable)
        return std::nullopt;
    const auto after = std::upper_bound (events.begin(), events.end(), ticks,
                                         [] (double position, const CubaseTempoEvent& e) { return position < e.ticks; });
    const auto governing = (std::size_t) (after - events.begin()) - 1;
    const auto& event = events[governing];
    const auto bpm = roundToThousandths (60.0 / event.beatSeconds);
    const auto beats = (ticks - event.ticks) / cubaseTicksPerQuarter;
    double seconds = beats * 60.0 / bpm;
    if (governing + 1 < events.size())
    {
        const auto& next = events[governing + 1];
        if (next.rampType == 1)
        {
            const auto bpmNext = roundToThousandths (60.0 / next.beatSeconds);
            const auto span = (next.ticks - event.ticks) / cubaseTicksPerQuarter;
            if (! (span > 0.0))
                return std::nullopt;
            const auto slope = (bpmNext - bpm) / span;
            // The tempo grows linearly with the beats: the time is the log of the tempo ratio.
            if (std::fabs (slope) > 1e-12)
            {
                const auto ratio = beats * slope / bpm;
                // At -1 or below, the ramp carried back would have reached a tempo of zero, where
                // the logarithm has no value.
                if (! (ratio > -1.0))
                    return std::nullopt;
                // The example of ticksAtSeconds run backwards: 2.595 beats at slope 30 from 120
                // bpm give a ratio of 0.6487, whose log1p is 0.5, hence 1 second.
                seconds = std::log1p (ratio) * 60.0 / slope;
            }
        }
        else if (next.rampType != 0)
            return std::nullopt;
    }
    const auto result = event.seconds + seconds;
    if (! std::isfinite (result))
        return std::nullopt;
    return result;
}

// Checks all tempo events again on each call; for many conversions keep one CubaseTempoMap.
std::optional<double> cubaseTicksAtSeconds (const CubaseArchive& archive, double seconds)
{
    return CubaseTempoMap (archive).ticksAtSeconds (seconds);
}

} // namespace sarnik
