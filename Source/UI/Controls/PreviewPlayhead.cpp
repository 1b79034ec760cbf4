/*
 * Turns play positions, given as fractions of the item's length, into the seconds since the head
 * passed a point. update has to come first, since restart and stop do nothing until it has set
 * playing.
 */
#include "UI/Controls/PreviewPlayhead.h"

#include <algorithm>

namespace sarnik
{
void PreviewPlayhead::update (std::int64_t itemKey, double newPosition, double itemLength, double now)
{
    length = itemLength;
    if (itemKey != key || !playing)
    {
        key = itemKey;
        restartTime = -1.0;
        stopTime = -1.0;
        start = newPosition;
        playing = true;
        wrapped = false;
        position = newPosition;
        return;
    }
    // A step backwards counts as a loop to the beginning, except within 0.1 s of a restart, when
    // the position is just stored.
    if (newPosition < position && (restartTime < 0.0 || now - restartTime > 0.1))
    {
        position = newPosition;
        wrapped = true;
        start = 0.0;
        return;
    }
    position = newPosition;
}

void PreviewPlayhead::restart (double newPosition, double now)
{
    if (!playing)
        return;
    start = newPosition;
    position = newPosition;
    restartTime = now;
    wrapped = false;
}

void PreviewPlayhead::stop (double now)
{
    if (!playing)
        return;
    stopTime = now;
    playing = false;
}

double PreviewPlayhead::positionAt (double point, double now) const
{
    if (key == 0)
        return -1.0;
    double d = (position - point) * length;
    if (d < 0.0)
    {
        if (!wrapped)
            return -1.0;
        // The point was passed in the round before: position 0.1, point 0.9 and length 4 give -3.2
        // + 4 = 0.8 s.
        d += length;
    }
    else if (!wrapped && point < start)
    {
        return -1.0;
    }
    // The position stands still after a stop, so clock time keeps the result growing.
    if (stopTime >= 0.0)
        d += now - stopTime;
    return d;
}

bool PreviewPlayhead::isGone (double now) const
{
    return stopTime < 0.0 || now - stopTime >= 1.5;
}

double loadingFadeIn (double seconds)
{
    return std::clamp ((seconds - 0.4) * 4.0, 0.0, 1.0);
}
} // namespace sarnik
