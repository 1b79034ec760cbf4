/*
 * A plain record that the plugin's callbacks fill as the host drives them; the two atomic flags
 * run the other way, each making the end of a process call ask the host for something once.
 */
#pragma once

// What a test CLAP plugin saw, read by the tests through "sarnik_test_probe".

#include <atomic>
#include <cstdint>

struct SarnikTestProbeEvent
{
    std::uint16_t type;
    std::uint32_t time;
    std::int16_t key;
    std::int16_t channel;
    double velocity;
    // The value of processCalls when the event was recorded, so the first block is 1.
    int block;
};

struct SarnikTestProbe
{
    static constexpr int maxEvents = 256;
    int activations = 0;
    int deactivations = 0;
    int processCalls = 0;
    int destroyed = 0;
    int mainThreadCalls = 0;
    std::uint32_t maxFrames = 0;
    bool audioThreadAtStart = false;
    bool hostHasGui = true;
    bool hostHasLog = false;
    std::atomic<bool> requestRestart { false };
    std::atomic<bool> requestCallback { false };
    int eventCount = 0;
    SarnikTestProbeEvent events[maxEvents] {};
};

using SarnikTestProbeFunction = SarnikTestProbe* (*) ();
