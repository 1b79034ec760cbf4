#pragma once

// Small pieces of the play state that the arrangement and session views keep.

#include <cstdint>

namespace sarnik
{

/** Ties the play head of a sample that several tiles use to the tile that
    started it. The sample player may start asynchronously: a tile pressed
    while its sample is still loading is kept as pending and adopted when that
    sample plays; a sample started elsewhere shows no play head on any tile. */
class StartedTile
{
public:
    /** The sample player's playing sample changed (0 while none or loading). */
    void setPlayingSample (std::int64_t sampleId);
    /** A tile was pressed to play its sample. */
    void markStarted (std::int64_t clipKey, std::int64_t sampleId);

    bool plays (std::int64_t clipKey, std::int64_t sampleId) const
    {
        return sampleId != 0 && sampleId == playingSample && clipKey == startedKey;
    }
    std::int64_t startedClipKey() const { return startedKey; }
    std::int64_t playingSampleId() const { return playingSample; }

private:
    std::int64_t playingSample = 0;
    std::int64_t startedKey = 0;
    std::int64_t pendingSample = 0;
    std::int64_t pendingKey = 0;
};

/** The time before which the preview play head is not followed after a user
    scroll, on the 32-bit millisecond counter: compared by a wrap-safe
    difference, so it holds across the counter's wrap after 49.7 days. */
class FollowHold
{
public:
    static constexpr std::uint32_t holdMs = 4000;

    void hold (std::uint32_t nowMs)
    {
        until = nowMs + holdMs;
        armed = true;
    }
    void release() { armed = false; }
    bool holds (std::uint32_t nowMs) const
    {
        return armed && static_cast<std::int32_t> (until - nowMs) > 0;
    }

private:
    std::uint32_t until = 0;
    bool armed = false;
};

} // namespace sarnik
