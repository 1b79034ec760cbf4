// The device graph of Reason songs: a track's mixer values through its
// channel, the devices with their chains, roles, plugin ids and enabled state.

#include "Core/Readers/Reason/ReasonDevices.h"

#include "Support/ReasonSongWriter.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::reason;

// Describes small songs in memory, writes them to file bytes, parses them back and compares what
// the device graph yields with literal values. One helper turns a described song into a parsed
// one; a second reads the graph from that song and flattens a device's mixer values into pairs.
// The plugin id and chain walk cases call their functions directly, without a song. Cables are
// written as receiving device, its socket, sending device, its socket, and the expected chains
// depend on that order.
const char* const mix = "X15 Main Mixer Mix Channel";
const char* const disk = "X15 Main Mixer Disk Channel";
const char* const master = "X15 Main Mixer Master Section";

ReasonSong parsed (const Song& song)
{
    const auto file = songFile (song);
    auto result = parseReasonSong (file.data(), file.size());
    // A fatal ASSERT needs a function returning void, so a helper that returns the song can only
    // record the failure with its message.
    EXPECT_TRUE (result.song.has_value()) << result.message;
    return std::move (*result.song);
}

// Keeps the order in which the nodes come back, so the comparisons also fix Volume before Pan.
// Each node must carry a "value" attribute, because the lookup is dereferenced without a check.
std::vector<std::pair<std::string, std::string>> mixValues (const Song& description, std::uint32_t id)
{
    const auto song = parsed (description);
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& node : reasonChannelMixValues (song, readReasonDeviceGraph (song), id))
        values.emplace_back (node.name, *findAttribute (node, "value"));
    return values;
}

TEST (ReasonDevices, volumeAndPanFollowTheMixerScales)
{
    using Values = std::vector<std::pair<std::string, std::string>>;
    // The volumes fit the cube of the stored number over 734: 1000 / 734 is 1.3624, cubed
    // 2.528784. Stored 8 gives about 0.0000013 and is shown as 0.000001, while 7 gives 0.00000087
    // and is dropped. Pan is (stored + 100) / 200, so 50 becomes 0.75. Numbers outside 0 to 1000
    // or -100 to 100 drop only their own value; the other one stays.
    const struct
    {
        std::int32_t volume, pan;
        Values values;
    } cases[]{
        {734, 0, {{"Volume", "1"}, {"Pan", "0.5"}}},
        {1000, -100, {{"Volume", "2.528784"}, {"Pan", "0"}}},
        {100, 100, {{"Volume", "0.002529"}, {"Pan", "1"}}},
        {8, 101, {{"Volume", "0.000001"}}},
        {7, -101, {}},
        {0, 50, {{"Pan", "0.75"}}},
        {-5, 0, {{"Pan", "0.5"}}},
        {1001, 0, {{"Pan", "0.5"}}},
    };
    for (const auto& c : cases)
    {
        Song song;
        // On a mix channel parameter 6 holds the volume and parameter 7 the pan.
        song.devices = {{10, "Channel 1", mix, {{6, c.volume}, {7, c.pan}}}};
        EXPECT_EQ (mixValues (song, 10), c.values) << c.volume << " " << c.pan;
    }
    // A parameter named twice, or a payload a byte too long, gives nothing.
    Song twice;
    // Both entries for parameter 6 say 734, yet even equal duplicates cancel the volume. The pan,
    // named once, is still read.
    twice.devices = {{10, "Channel 1", mix, {{6, 734}, {6, 734}, {7, 0}}}};
    EXPECT_EQ (mixValues (twice, 10), (Values{{"Pan", "0.5"}}));
}

TEST (ReasonDevices, aDiskChannelTakesTheValuesOfTheMixChannelItFeeds)
{
    Song song;
    // The disk channel's own stored 1 lies far below the smallest volume shown, so the expected
    // "1" can only come from the 734 of channel 21.
    song.devices = {
        {20, "Audio 1", disk, {{6, 1}}}, {21, "Channel 1", mix, {{6, 734}}}, {22, "Synth", "Subtractor", {{6, 100}}}};
    song.cables = {{21, 4, 20, 0}, {21, 5, 20, 1}};
    EXPECT_EQ (mixValues (song, 20), (std::vector<std::pair<std::string, std::string>>{{"Volume", "1"}}));
    // An ordinary device has its own values.
    EXPECT_EQ (mixValues (song, 22), (std::vector<std::pair<std::string, std::string>>{{"Volume", "0.002529"}}));
    // Another input on the mix channel makes the channel unclear.
    song.cables.push_back ({21, 4, 22, 0});
    EXPECT_TRUE (mixValues (song, 20).empty());
    // An id that no device has gives an empty list, not an error.
    EXPECT_TRUE (mixValues (song, 99).empty());
}

TEST (ReasonDevices, pluginIdsComeFromTheDeviceType)
{
    // Mixed case on purpose: the id comes out in capitals whichever case the type text uses.
    const std::string digits = "0123456789abcdef0123456789ABCDEF";
    EXPECT_EQ (reasonPluginIdFromType (2, "vst3." + digits + ".Synth"), "vst3:0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ (reasonPluginNameFromType (2, "vst3." + digits + ".Synth"), "Synth");
    // Still 32 characters long, but the last is no hex digit, so length alone is not enough.
    EXPECT_EQ (reasonPluginIdFromType (2, "vst3." + digits.substr (0, 31) + "g.Synth"), "");
    EXPECT_EQ (reasonPluginIdFromType (2, "vst3." + digits + "."), "");
    // The four letters are read as one big-endian number: ABCD is 0x41424344, which is 1094861636.
    EXPECT_EQ (reasonPluginIdFromType (1, "vst.ABCD.Delay"), "vst2:1094861636");
    EXPECT_EQ (reasonPluginNameFromType (1, "vst.ABCD.Delay"), "Delay");
    EXPECT_EQ (reasonPluginIdFromType (1, "vst.ABCD."), "");
    // The kind number must agree with the text; the same text that gave an id under kind 1 gives
    // none under kind 0.
    EXPECT_EQ (reasonPluginIdFromType (0, "vst.ABCD.Delay"), "");
}

TEST (ReasonDevices, devicesTakeTheirTrackChannelAndPlaceFromTheCables)
{
    const std::string digits = "0123456789abcdef0123456789abcdef";
    Song song;
    song.devices = {
        {1, "Mix 1", mix, {}},
        {2, "Mix 2", mix, {}},
        {3, "Master", master, {}},
        {4, "Synth", "Subtractor", {}, std::pair<std::uint8_t, std::uint8_t>{4, 2}},
        {5,
         "Comp",
         "vst."
         "ABCD"
         ".Comp",
         {}},
        {6, "Reverb", "RV7000", {}, std::pair<std::uint8_t, std::uint8_t>{1, 1}},
        {7, "Master FX", "Pulveriser", {}, std::pair<std::uint8_t, std::uint8_t>{4, 3}},
        {8, "Send FX", "vst3." + digits + ".Echo", {}},
        {9, "Unlisted VST", "vst.WXYZ.Gone", {}},
        {10, "Chain A", "Scream", {}},
        {11, "Chain B", "Echo", {}},
        {12, "Hardware", "Reason Hardware Interface Device", {}},
    };
    // An insert chain leaves its channel, passes through each device and comes back: 1 to 5, 5 to
    // 6, 6 to 1. On the master section the insert leaves from socket 16 and the first send from
    // socket 0. Devices 9 and 12 have no cable and no track, and are missing from the result, as
    // are channels 1 to 3.
    song.cables = {
        {1, 4, 4, 0},  {1, 5, 4, 1},                  // Synth into mix 1
        {5, 0, 1, 0},  {6, 0, 5, 0},   {1, 0, 6, 0},  // mix 1 inserts: Comp, Reverb
        {10, 0, 2, 0}, {11, 0, 10, 0}, {2, 0, 11, 0}, // mix 2 inserts: Chain A, Chain B
        {7, 0, 3, 16}, {3, 0, 7, 0},                  // master insert
        {8, 0, 3, 0},  {3, 0, 8, 0},                  // first send
    };
    song.plugins = {{1, "vst.ABCD.Comp", "Compressor", "Acme"},
                    {2, "vst3." + digits + ".Echo", "", "Echo Co"},
                    {0, "RV7000", "", "Reason Studios"}};
    const auto description = parsed (song);
    const auto graph = readReasonDeviceGraph (description);
    std::vector<std::size_t> chunks;
    // Only the synth is tied to a track here. Comp and Reverb get the same track because the synth
    // feeds the channel whose chain holds them.
    const auto devices = convertReasonDevices (description, graph, {{4, "reason_track_0"}}, &chunks);
    std::vector<std::string> names;
    for (const auto& d : devices)
        names.push_back (d.name);
    // The names come from the plugin table where it has one, else from the type, never from the
    // device's own title. "Comp" becomes "Compressor", and the send's empty table name falls back
    // to "Echo".
    EXPECT_EQ (names, (std::vector<std::string>{"Subtractor", "Compressor", "RV7000", "Pulveriser", "Echo", "Scream",
                                                "Echo"}));
    // The chunk indexes run parallel to the devices, so the sizes must match before either is
    // indexed.
    ASSERT_EQ (chunks.size(), devices.size());
    EXPECT_EQ (description.chunks[chunks[0]].tag, "DEVI");

    const auto synth = devices[0];
    EXPECT_EQ (synth.role, std::optional<std::string> ("instrument"));
    EXPECT_EQ (synth.track, std::optional<std::string> ("reason_track_0"));
    EXPECT_EQ (synth.slot, std::optional<std::int32_t> (0));
    EXPECT_EQ (synth.format, "builtin");
    EXPECT_EQ (synth.pluginId, "builtin:reason:Subtractor");
    EXPECT_EQ (synth.enabled, std::optional<bool> (false));

    const auto comp = devices[1];
    EXPECT_EQ (comp.format, "vst2");
    EXPECT_EQ (comp.pluginId, "vst2:1094861636");
    EXPECT_EQ (comp.vendor, "Acme");
    EXPECT_EQ (comp.role, std::optional<std::string> ("audioFX"));
    EXPECT_EQ (comp.track, std::optional<std::string> ("reason_track_0"));
    EXPECT_EQ (comp.slot, std::optional<std::int32_t> (1));
    EXPECT_EQ (devices[2].slot, std::optional<std::int32_t> (2));
    EXPECT_EQ (devices[2].vendor, "Reason Studios");
    EXPECT_EQ (devices[2].enabled, std::optional<bool> (true));

    EXPECT_EQ (devices[3].channel, "Master");
    EXPECT_EQ (devices[3].slot, std::optional<std::int32_t> (0));
    // The state pair {4, 3} leaves the enabled flag unset, where {4, 2} gave false and {1, 1} gave
    // true.
    EXPECT_EQ (devices[3].enabled, std::nullopt);
    EXPECT_EQ (devices[4].channel, "Send 1");
    EXPECT_EQ (devices[4].format, "vst3");
    EXPECT_EQ (devices[4].pluginId, "vst3:0123456789ABCDEF0123456789ABCDEF");

    // Mix 2 has no track: its chain takes the channel's display name.
    EXPECT_EQ (devices[5].channel, "Mix 2");
    EXPECT_FALSE (devices[5].track.has_value());
    // Slot 0 stays free for an instrument even when the channel has none, so inserts count from 1.
    // The master chain counts from 0.
    EXPECT_EQ (devices[5].slot, std::optional<std::int32_t> (1));
    EXPECT_EQ (devices[6].slot, std::optional<std::int32_t> (2));
}

TEST (ReasonDevices, chainsThatDoNotCloseEnterNothing)
{
    // Device 6 leads nowhere, so the walk never gets back to device 1 and the two devices already
    // passed are not returned.
    std::vector<ReasonConnection> open{{5, 0, 1, 0}, {6, 0, 5, 0}};
    EXPECT_TRUE (walkReasonDeviceChain (open, 1, 0).empty());
    // Here 6 leads back to 5 instead of 1, a circle that would never end without a stop.
    std::vector<ReasonConnection> loop{{5, 0, 1, 0}, {6, 0, 5, 0}, {5, 0, 6, 0}};
    EXPECT_TRUE (walkReasonDeviceChain (loop, 1, 0).empty());
    // One output feeds both 5 and 6, so the next device is ambiguous although 5 does return.
    std::vector<ReasonConnection> forked{{5, 0, 1, 0}, {6, 0, 1, 0}, {1, 0, 5, 0}};
    EXPECT_TRUE (walkReasonDeviceChain (forked, 1, 0).empty());
    std::vector<ReasonConnection> direct{{1, 0, 1, 0}};
    EXPECT_TRUE (walkReasonDeviceChain (direct, 1, 0).empty());

    // Numbers the devices from 100 and closes the ring at the end. Length 2 gives 1 to 100, 100 to
    // 101 and 101 to 1.
    const auto chainOf = [] (std::uint32_t length)
    {
        std::vector<ReasonConnection> cables;
        for (std::uint32_t i = 0; i < length; ++i)
            cables.push_back ({100 + i, 0, i == 0 ? 1 : 99 + i, 0});
        cables.push_back ({1, 0, 99 + length, 0});
        return cables;
    };
    EXPECT_EQ (walkReasonDeviceChain (chainOf (64), 1, 0).size(), 64u);
    // One device over the limit of 64 empties the result; it is not cut to the first 64.
    EXPECT_TRUE (walkReasonDeviceChain (chainOf (65), 1, 0).empty());
}

} // namespace
} // namespace sarnik
