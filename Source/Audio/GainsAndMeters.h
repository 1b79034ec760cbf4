#pragma once

// Per-track mixer values to effective gains, folded onto MIDI channels, and
// the note activity and fall and hold rules of the level meters.

#include "Audio/ArrangementProgramme.h"

#include <utility>
#include <vector>

namespace sarnik
{

struct TrackMixState
{
    float gain = 1.0f;
    bool mute = false;
    bool solo = false;
    std::int32_t parent = -1;
};

/** Mute and solo follow the parent chain; parents' gains do not multiply in. */
std::vector<float> effectiveTrackGains (const std::vector<TrackMixState>& states);
/** Per channel the largest gain of the tracks routed to it; pairs are (track, channel). */
std::vector<float> channelGainsForRoutes (const std::vector<TrackMixState>& states,
                                          const std::vector<std::pair<std::int32_t, std::int32_t>>& routes);

class NoteActivityMeter
{
public:
    void reset (const ArrangementProgramme& programme, double time);
    std::vector<float> levels (const ArrangementProgramme& programme, double now);

private:
    std::vector<std::size_t> cursors;
    double lastTime = 0.0;
    bool valid = false;
};

float meterFall (float previous, float next);
/** The new held value and tick count. */
std::pair<float, std::int32_t> peakHold (float held, float next, std::int32_t ticks, bool active);

} // namespace sarnik
