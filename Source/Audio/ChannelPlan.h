#pragma once

// On which voice and MIDI channel every (track, source channel) of an
// arrangement plays: one voice of 16 channels for a MIDI output device, up to
// 32 for the built-in generator. Tracks that had to share a channel with
// another track are flagged.

#include <cstdint>
#include <vector>

namespace sarnik
{

struct TrackChannelSummary
{
    /** Distinct channel indices 0..15 the track's channel events use, ascending. */
    std::vector<std::int32_t> channels;
    bool drumsOnly = false;
    std::int32_t firstProgram = 0;
    std::int32_t noteCount = 0;
};

struct ArrangementChannelRoute
{
    std::int32_t track = 0;
    std::int32_t sourceChannel = 0;
    std::int32_t voice = 0;
    std::int32_t targetChannel = 0;
};

struct ArrangementChannelPlan
{
    /** Ordered by track, then source channel. */
    std::vector<ArrangementChannelRoute> routes;
    std::vector<bool> sharedFlags;
    std::int32_t voiceCount = 0;
};

ArrangementChannelPlan allocateArrangementChannels (const std::vector<TrackChannelSummary>& summaries,
                                                    bool useMidiOutput, std::int32_t voiceLimit);

/** The status with its channel replaced; system messages and targets above 15 stay as they are. */
constexpr std::uint8_t setStatusChannel (std::uint8_t status, unsigned target) noexcept
{
    return status >= 0xF0 || target > 15 ? status : (std::uint8_t) ((status & 0xF0) | target);
}

} // namespace sarnik
