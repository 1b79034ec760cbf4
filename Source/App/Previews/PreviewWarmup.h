#pragma once

// Renders the previews of the plugin sheet's tracks into the cache ahead of
// time, one at a time, while the user does nothing, so that a later play
// starts at once. It goes through the sheet's PreviewPlayback and its prepare
// callback, never plays anything, stops when the user acts, and never fills the
// cache beyond its limits. Message thread only. Destroy it before the playback
// it uses: its destructor may stop that playback.

#include "App/Previews/PreviewCallbacks.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace sarnik
{

/** A track of the plugin sheet's list as the warm-up sees it. */
struct WarmupTrack
{
    std::int64_t trackId = 0;
    bool canPlay = false;
    /** 0 cannot play, 1 its own notes, 2 the demo phrase. */
    int notesSource = 0;
};

struct WarmupProject
{
    std::int64_t projectId = 0;
    std::vector<WarmupTrack> tracks;
};

class PreviewWarmup : public juce::Timer
{
public:
    using Clock = std::function<std::uint32_t()>;

    /** The clock is the millisecond counter unless given (tests move their own). */
    PreviewWarmup (PreviewPlayback& playback, const juce::File& cacheFolder, std::function<bool()> mayWarm,
                   Clock clock = {});
    ~PreviewWarmup() override;

    /** (Re)starts warming the list's tracks that have notes of their own. */
    void start (const std::vector<WarmupProject>& projects, PreviewCallbacks callbacks);
    /** Every user action in the plugin sheet: aborts a warm-up render and waits again. */
    void noteActivity();
    /** The user moved in the sheet: the wait starts again, a warm-up render runs on. */
    void markActivity() { lastActivity = clock(); }
    /** Ends warming and forgets the queue and the callbacks. */
    void stop();
    /** How many more previews fit into the cache (by count and by 4 MiB places). */
    int freePlaces() const;

    void timerCallback() override;

    static constexpr int stepMs = 100;
    static constexpr std::uint32_t idleMs = 2000;
    static constexpr int maxRendersPerStart = 30;

private:
    PreviewPlayback& playback;
    juce::File cacheFolder;
    std::function<bool()> mayWarm;
    Clock clock;
    PreviewCallbacks callbacks;
    std::deque<std::pair<std::int64_t, std::int64_t>> queue;
    std::uint32_t lastActivity = 0;
    int started = 0;
    int maximum = 0;
    bool warming = false;
};

} // namespace sarnik
