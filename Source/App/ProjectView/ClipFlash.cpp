/*
 * Keeps a list of keys and a start time, from which the strength of the pulse is calculated on
 * demand. After start, the owner has to call tick repeatedly, since only a tick notices that the
 * time is up.
 */
#include "App/ProjectView/ClipFlash.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace sarnik
{

ClipFlash::ClipFlash (std::function<double()> clock) : now (std::move (clock))
{
    if (! now)
        now = [] { return juce::Time::getMillisecondCounterHiRes(); };
}

void ClipFlash::start (const std::vector<std::int64_t>& keys)
{
    isRunning = false;
    flashing.clear();
    for (const auto key : keys)
        if (std::find (flashing.begin(), flashing.end(), key) == flashing.end())
            flashing.push_back (key);
    if (flashing.empty())
        return;
    startMs = now();
    isRunning = true;
}

void ClipFlash::clear()
{
    isRunning = false;
    flashing.clear();
}

float ClipFlash::intensity (std::int64_t key) const
{
    if (std::find (flashing.begin(), flashing.end(), key) == flashing.end())
        return 0.0f;
    const double t = std::clamp (elapsed(), 0.0, lengthMs);
    // Three full cosine waves: 0 at 0 ms, 1 at 400 ms and 0 again at 800 ms.
    return (float) (0.5 - 0.5 * std::cos (t * 6.0 * juce::MathConstants<double>::pi / lengthMs));
}

void ClipFlash::restartAt (double ms)
{
    startMs = now() - std::clamp (ms, 0.0, lengthMs);
}

double ClipFlash::elapsed() const
{
    return now() - startMs;
}

bool ClipFlash::tick()
{
    if (onTick)
        onTick();
    // Tested after onTick, so the callback of the last tick still sees the listed keys.
    if (elapsed() >= lengthMs)
        clear();
    return isRunning;
}

} // namespace sarnik
