#pragma once

// The record a view keeps for the item it previews, from which the shared
// painting draws flashes, bounces and the fade after a stop. Driven by the
// caller's clock in seconds.

#include <cstdint>

namespace sarnik
{
struct PreviewPlayhead
{
    std::int64_t key = 0;
    double position = 0.0;
    double length = 0.0;
    double start = 0.0;
    bool playing = false;
    bool wrapped = false;
    double restartTime = -1.0;
    double stopTime = -1.0;

    void update (std::int64_t itemKey, double newPosition, double itemLength, double now);
    void restart (double newPosition, double now);
    void stop (double now);
    /** Seconds since the play position passed the point, -1 when not in the present preview. */
    double positionAt (double point, double now) const;
    /** No stop recorded, or 1.5 s have passed since it. */
    bool isGone (double now) const;
};

/** (seconds - 0.4) * 4, clamped to 0 .. 1. */
double loadingFadeIn (double seconds);
} // namespace sarnik
