#pragma once

// The pulse of the clips a search found: three pulses within 2.4 s, then the
// list empties by itself. The view that shows the clips runs a 30 ms timer
// while this is running, calls tick from it and repaints the listed clips.

#include <cstdint>
#include <functional>
#include <vector>

namespace sarnik
{

class ClipFlash
{
public:
    static constexpr double lengthMs = 2400.0;
    static constexpr int intervalMs = 30;

    /** The clock in milliseconds; the high-resolution counter when none is given. */
    explicit ClipFlash (std::function<double()> clock = {});

    /** Replaces the listed keys (a key given twice is kept once) and starts the
        pulse, unless the list is empty. */
    void start (const std::vector<std::int64_t>& keys);
    void clear();
    void stop() { clear(); }

    /** 0 for a key not listed; else 0 to 1 along the pulses. */
    float intensity (std::int64_t key) const;
    /** Moves the start so that ms have passed (0 to 2400). */
    void restartAt (double ms);
    double elapsed() const;

    /** Whether the view's timer should run. */
    bool running() const { return isRunning; }
    /** The timer's tick: runs onTick, then ends the pulse once its time is up.
        Returns whether the timer should go on. */
    bool tick();

    const std::vector<std::int64_t>& keys() const { return flashing; }

    std::function<void()> onTick;

private:
    std::function<double()> now;
    std::vector<std::int64_t> flashing;
    double startMs = 0.0;
    bool isRunning = false;
};

} // namespace sarnik
