// The pulse of found clips: three pulses in 2.4 s, then it ends by itself.

#include "App/ProjectView/ClipFlash.h"

#include <gtest/gtest.h>

TEST (ClipFlash, pulsesThreeTimesThenEmpties)
{
    // The flash reads its time through this captured variable, so time passes only when the test
    // moves it.
    double clock = 1000.0;
    sarnik::ClipFlash flash ([&] { return clock; });
    int ticks = 0;
    flash.onTick = [&] { ++ticks; };

    flash.start ({7, 3, 7});
    // The second 7 is dropped and the order of first appearance stays.
    EXPECT_EQ (flash.keys(), (std::vector<std::int64_t> {7, 3}));
    EXPECT_TRUE (flash.running());

    // One pulse takes 800 ms and peaks in its middle, so 200 ms is halfway up at 0.5, while 1200
    // and 2000 ms are the later peaks.
    const std::pair<double, float> cases[] = {{0.0, 0.0f}, {200.0, 0.5f}, {400.0, 1.0f}, {800.0, 0.0f},
                                              {1200.0, 1.0f}, {2000.0, 1.0f}, {2400.0, 0.0f}, {5000.0, 0.0f}};
    for (const auto& [ms, level] : cases)
    {
        flash.restartAt (ms);
        EXPECT_NEAR (flash.intensity (3), ms > 2400.0 ? 0.0f : level, 1e-5f) << ms;
    }
    EXPECT_EQ (flash.intensity (99), 0.0f);

    flash.restartAt (0.0);
    clock += 2399.0;
    EXPECT_TRUE (flash.tick());
    // This makes exactly 2400 ms, where the tick returns false and empties the keys, yet still
    // counts as a tick.
    clock += 1.0;
    EXPECT_FALSE (flash.tick());
    EXPECT_EQ (ticks, 2);
    EXPECT_FALSE (flash.running());
    EXPECT_TRUE (flash.keys().empty());
    EXPECT_EQ (flash.intensity (7), 0.0f);
}

TEST (ClipFlash, anEmptyListStartsNothingAndClearStops)
{
    double clock = 0.0;
    sarnik::ClipFlash flash ([&] { return clock; });
    flash.start ({});
    EXPECT_FALSE (flash.running());
    flash.start ({1});
    flash.stop();
    EXPECT_FALSE (flash.running());
    EXPECT_EQ (flash.intensity (1), 0.0f);
}
