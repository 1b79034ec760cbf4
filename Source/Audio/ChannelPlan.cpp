/*
 * Assigns each track's source channels to output channels, marking tracks that have to share one.
 * Track summaries are first flattened into one demand per track and channel, and the allocator
 * then places the demands one by one, counting how many sit on each output channel. For MIDI
 * output there is a single voice of 16 channels, so demands are sorted by importance first;
 * otherwise they stay in track order and further voices are opened up to a limit. Channel 9 is
 * kept for drums in both cases. The routes are finally put back into track order.
 */
#include "Audio/ChannelPlan.h"

#include <algorithm>
#include <array>
#include <map>

namespace sarnik
{
namespace
{
struct ChannelDemand
{
    // The note count is that of the whole track, so a track split over several channels carries
    // the same count in each of its demands.
    std::int32_t track, channel, program, noteCount;
    bool drum;
    // -1 for a track with one channel; otherwise a number unique to the track and channel, e.g.
    // track 2, channel 5 gives 5 + 16 * 2 = 37.
    std::int32_t splitKey;
};

std::vector<ChannelDemand> expandChannelDemands (const std::vector<TrackChannelSummary>& summaries)
{
    std::vector<ChannelDemand> demands;
    for (std::size_t i = 0; i < summaries.size(); ++i)
    {
        const auto& s = summaries[i];
        std::vector<std::int32_t> channels;
        for (auto c : s.channels)
            if (c >= 0 && c <= 15)
                channels.push_back (c);
        // A track with notes but no channel in range still needs a route; one without notes gets
        // no demand and so no route.
        if (channels.empty() && s.noteCount > 0)
            channels.push_back (s.drumsOnly ? 9 : 0);
        std::sort (channels.begin(), channels.end());
        for (auto c : channels)
            demands.push_back ({ (std::int32_t) i, c, s.firstProgram, std::max (0, s.noteCount), s.drumsOnly || c == 9,
                                 channels.size() == 1 ? -1 : c + 16 * (std::int32_t) i });
    }
    return demands;
}
} // namespace

ArrangementChannelPlan allocateArrangementChannels (const std::vector<TrackChannelSummary>& summaries,
                                                    bool useMidiOutput, std::int32_t voiceLimit)
{
    ArrangementChannelPlan plan;
    plan.sharedFlags.assign (summaries.size(), false);
    auto demands = expandChannelDemands (summaries);
    if (useMidiOutput)
    {
        // Order decides who gets an unshared channel: drums first, then tracks with more notes.
        // The stable sort keeps the channels of one track ascending.
        std::stable_sort (demands.begin(), demands.end(), [] (const ChannelDemand& a, const ChannelDemand& b)
                          {
                              if (a.drum != b.drum)
                                  return a.drum;
                              if (a.noteCount != b.noteCount)
                                  return a.noteCount > b.noteCount;
                              if (a.program != b.program)
                                  return a.program < b.program;
                              return a.track < b.track;
                          });
        int usage[16] = {};
        int drums = 0;
        std::map<std::pair<int, int>, int> table;
        for (const auto& d : demands)
        {
            if (d.drum)
            {
                // All drums go to channel 9, so the first demand stays unflagged and each later
                // one marks its track.
                if (drums > 0)
                    plan.sharedFlags[(std::size_t) d.track] = true;
                ++drums;
                plan.routes.push_back ({ d.track, d.channel, 0, 9 });
                continue;
            }
            int target = -1;
            // Single-channel tracks with the same program meet on one channel, since both have
            // split key -1. Channels of a split track never match another key.
            const auto key = std::make_pair (d.program, d.splitKey);
            if (auto found = table.find (key); found != table.end())
                target = found->second;
            else
            {
                for (int c = 0; c < 16 && target < 0; ++c)
                    if (c != 9 && usage[c] == 0)
                        target = c;
                if (target < 0)
                {
                    // With all 15 melodic channels taken, the least used one is shared; the strict
                    // comparison lets the lowest number win a tie.
                    target = 0;
                    for (int c = 1; c < 16; ++c)
                        if (c != 9 && usage[c] < usage[target])
                            target = c;
                }
                table[key] = target;
            }
            // Flags the newcomer, not the track already there, even when both have the same
            // program.
            if (usage[target] > 0)
                plan.sharedFlags[(std::size_t) d.track] = true;
            ++usage[target];
            plan.routes.push_back ({ d.track, d.channel, 0, target });
        }
        plan.voiceCount = demands.empty() ? 0 : 1;
    }
    else
    {
        // At least one voice is allowed, so the first demand can always open one and the sharing
        // fallbacks below never meet an empty list.
        const int limit = std::clamp (voiceLimit, 1, 32);
        std::vector<std::array<int, 16>> usage;
        for (const auto& d : demands)
        {
            if (d.drum)
            {
                int voice = -1;
                for (std::size_t v = 0; v < usage.size() && voice < 0; ++v)
                    if (usage[v][9] == 0)
                        voice = (int) v;
                if (voice < 0 && (int) usage.size() < limit)
                {
                    usage.push_back ({});
                    voice = (int) usage.size() - 1;
                }
                if (voice < 0)
                {
                    voice = 0;
                    for (std::size_t v = 1; v < usage.size(); ++v)
                        if (usage[v][9] < usage[(std::size_t) voice][9])
                            voice = (int) v;
                    plan.sharedFlags[(std::size_t) d.track] = true;
                }
                if (usage[(std::size_t) voice][9] > 0)
                    plan.sharedFlags[(std::size_t) d.track] = true;
                ++usage[(std::size_t) voice][9];
                plan.routes.push_back ({ d.track, d.channel, voice, 9 });
                continue;
            }
            // Programs are not compared here: each demand takes the first free melodic channel, so
            // the 16th opens voice 1 on channel 0, or shares voice 0, channel 0 when the limit is
            // 1.
            int voice = -1, channel = -1;
            for (std::size_t v = 0; v < usage.size() && voice < 0; ++v)
                for (int c = 0; c < 16; ++c)
                    if (c != 9 && usage[v][(std::size_t) c] == 0)
                    {
                        voice = (int) v;
                        channel = c;
                        break;
                    }
            if (voice < 0 && (int) usage.size() < limit)
            {
                usage.push_back ({});
                voice = (int) usage.size() - 1;
                channel = 0;
            }
            if (voice < 0)
            {
                voice = 0;
                channel = 0;
                for (std::size_t v = 0; v < usage.size(); ++v)
                    for (int c = 0; c < 16; ++c)
                        if (c != 9 && usage[v][(std::size_t) c] < usage[(std::size_t) voice][(std::size_t) channel])
                        {
                            voice = (int) v;
                            channel = c;
                        }
            }
            if (usage[(std::size_t) voice][(std::size_t) channel] > 0)
                plan.sharedFlags[(std::size_t) d.track] = true;
            ++usage[(std::size_t) voice][(std::size_t) channel];
            plan.routes.push_back ({ d.track, d.channel, voice, channel });
        }
        plan.voiceCount = (std::int32_t) usage.size();
    }
    // Undoes the allocation order, so callers see routes by track and then source channel.
    std::stable_sort (plan.routes.begin(), plan.routes.end(),
                      [] (const ArrangementChannelRoute& a, const ArrangementChannelRoute& b)
                      { return a.track != b.track ? a.track < b.track : a.sourceChannel < b.sourceChannel; });
    return plan;
}

} // namespace sarnik
