/*
 * Computes the gains that mute, solo and routing leave for tracks and channels, and the meter
 * values shown for them. The gain functions work from the states passed in and keep nothing.
 * NoteActivityMeter keeps one cursor per track between calls, so each call reads on from where the
 * last one stopped.
 */
#include "Audio/GainsAndMeters.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

std::vector<float> effectiveTrackGains (const std::vector<TrackMixState>& states)
{
    const bool anySolo = std::any_of (states.begin(), states.end(), [] (const TrackMixState& s) { return s.solo; });
    std::vector<float> gains;
    gains.reserve (states.size());
    for (std::size_t i = 0; i < states.size(); ++i)
    {
        bool muted = false, soloed = false;
        std::int64_t at = (std::int64_t) i;
        // Walks from the track up through its parents, collecting mute and solo but not their
        // gain. The step limit ends the walk even if the parents form a circle.
        for (std::size_t steps = 0; steps < states.size() && at >= 0 && at < (std::int64_t) states.size(); ++steps)
        {
            muted = muted || states[(std::size_t) at].mute;
            soloed = soloed || states[(std::size_t) at].solo;
            at = states[(std::size_t) at].parent;
        }
        float g = std::clamp (states[i].gain, 0.0f, 1.0f);
        if (muted || (anySolo && ! soloed))
            g = 0.0f;
        gains.push_back (g);
    }
    return gains;
}

std::vector<float> channelGainsForRoutes (const std::vector<TrackMixState>& states,
                                          const std::vector<std::pair<std::int32_t, std::int32_t>>& routes)
{
    const auto gains = effectiveTrackGains (states);
    std::vector<float> result;
    for (const auto& [track, channel] : routes)
    {
        if (channel < 0)
            continue;
        // Channels that no route reaches stay at 0. Where tracks share a channel the louder one
        // decides: gains 0.3 and 0.8 give 0.8.
        if ((std::size_t) channel >= result.size())
            result.resize ((std::size_t) channel + 1, 0.0f);
        if (track >= 0 && (std::size_t) track < gains.size())
            result[(std::size_t) channel] = std::max (result[(std::size_t) channel], gains[(std::size_t) track]);
    }
    return result;
}

void NoteActivityMeter::reset (const ArrangementProgramme& programme, double time)
{
    lastTime = std::isfinite (time) ? time : 0.0;
    cursors.clear();
    for (const auto& track : programme.tracks)
    {
        const auto& events = track.programme.events;
        const auto it = std::lower_bound (events.begin(), events.end(), lastTime,
                                          [] (const ProgrammeEvent& e, double t) { return e.seconds < t; });
        cursors.push_back ((std::size_t) (it - events.begin()));
    }
    valid = true;
}

std::vector<float> NoteActivityMeter::levels (const ArrangementProgramme& programme, double now)
{
    if (! std::isfinite (now))
        return {};
    // After a step back or a jump of more than 0.25 s the cursors are placed anew, so skipped
    // notes do not all light up at once.
    if (! valid || cursors.size() != programme.tracks.size() || lastTime > now || now > lastTime + 0.25)
        reset (programme, now);
    std::vector<float> result (programme.tracks.size(), 0.0f);
    for (std::size_t t = 0; t < programme.tracks.size(); ++t)
    {
        const auto& events = programme.tracks[t].programme.events;
        auto& cursor = cursors[t];
        while (cursor < events.size() && events[cursor].seconds <= now)
        {
            const auto& e = events[cursor++];
            // Only note-ons since the last call count, the strongest giving the level: velocity
            // 127 is 1.0.
            if ((e.status & 0xF0) == 0x90 && e.data2 > 0)
                result[t] = std::max (result[t], e.data2 / 127.0f);
        }
    }
    lastTime = now;
    return result;
}

float meterFall (float previous, float next)
{
    // Rises at once and falls by 6% per call, so 1.0 goes to 0.94 and then 0.8836.
    return next > previous ? next : std::max (previous * 0.94f, next);
}

std::pair<float, std::int32_t> peakHold (float held, float next, std::int32_t ticks, bool active)
{
    if (! active)
        return { 0.0f, 0 };
    if (next >= held)
        return { next, 0 };
    // The caller hands the returned count back in. The peak stands for 30 calls, then loses 5% on
    // each further one.
    const auto t = ticks + 1;
    return { t > 30 ? held * 0.95f : held, t };
}

} // namespace sarnik
