// The byte-pattern readers of Cubase channel and plugin blocks: the mute flag
// of a channel's attribute list, bus keys, bus kinds and names, output
// channels, the master bus, the bar offset, and plugin blocks with their ids,
// names, roles, activity and state, and the link of plugins to the tracks
// named like their channel.

#include "Core/Readers/Cubase/CubaseChannels.h"
#include "Core/Readers/Cubase/CubaseFile.h"
#include "Core/Readers/Cubase/CubasePlugins.h"

#include <gtest/gtest.h>

#include <string>

namespace sarnik
{
namespace
{
using namespace std::string_literals;

// Writes the low bytes of the value, highest first: be (300, 2) gives 01 2C. Bits above the width
// are cut off, and the width must not pass 8, since a shift of 64 or more is undefined.
std::string be (std::uint64_t value, int width)
{
    std::string out;
    for (int i = width - 1; i >= 0; --i)
        out.push_back ((char) ((value >> (8 * i)) & 0xFF));
    return out;
}

// The length counts the closing zero byte: text ("L") is 00 00 00 02, the letter and 00.
std::string text (const std::string& value)
{
    return be (value.size() + 1, 4) + value + '\0';
}

// The 2-byte word after the name is the value's type. In these tests 1 goes with an 8-byte number,
// 2 with a nested value, 6 with a list and 8 with a text.
std::string intAttribute (const std::string& name, std::uint64_t value)
{
    return text (name) + be (1, 2) + be (value, 8);
}

/** A channel block: 2 bytes, its name, 8 bytes, the attributes. */
std::string channelBlock (const std::vector<std::string>& attributes)
{
    // The s suffix is needed: as a plain literal, the two leading zero bytes would end the string
    // at once and be lost.
    std::string out = "\0\0"s + text ("Channel") + std::string (8, '\0') + be (attributes.size(), 4);
    for (const auto& attribute : attributes)
        out += attribute;
    return out;
}

// The pointer borrows the string's buffer, so callers pass named strings that live through the
// read.
const std::uint8_t* bytesOf (const std::string& s)
{
    return reinterpret_cast<const std::uint8_t*> (s.data());
}

TEST (CubaseChannels, theMuteFlagIsTheSoloFlagBeforeVuSelect)
{
    // Builds from the inside out: an empty list first, then one list of a single entry "L" around
    // it for each level. With 64 levels the reader still gets past the attribute to VUSelect; with
    // 65 it gives no answer.
    const auto nested = [] (int levels)
    {
        std::string value = be (6, 2) + be (0, 4);
        for (int i = 0; i < levels; ++i)
            value = be (6, 2) + be (1, 4) + text ("L") + be (2, 2) + value;
        return text ("Deep") + be (2, 2) + value;
    };
    // The three outcomes are kept apart. A SoloFlag of 1 right before VUSelect means true, and
    // some other attribute there means false. A SoloFlag of 0 or 2, an empty list or an attribute
    // of unknown type 9 gives no value, so a caller can tell "not muted" from "not known".
    const std::pair<std::string, std::optional<bool>> cases[] = {
        { channelBlock ({ intAttribute ("SoloFlag", 1), intAttribute ("VUSelect", 0) }), true },
        { channelBlock ({ text ("Name") + be (8, 2) + text ("x"), intAttribute ("VUSelect", 0) }), false },
        { channelBlock ({ intAttribute ("SoloFlag", 0), intAttribute ("VUSelect", 0) }), std::nullopt },
        { channelBlock ({ intAttribute ("SoloFlag", 2), intAttribute ("VUSelect", 0) }), std::nullopt },
        { channelBlock ({}), std::nullopt },
        { channelBlock ({ nested (64), intAttribute ("VUSelect", 0) }), false },
        { channelBlock ({ nested (65), intAttribute ("VUSelect", 0) }), std::nullopt },
        { channelBlock ({ text ("Odd") + be (9, 2), intAttribute ("VUSelect", 0) }), std::nullopt },
    };
    for (const auto& [block, expected] : cases)
        EXPECT_EQ (readChannelMuteFlag (bytesOf (block), 0, block.size()), expected);
}

TEST (CubaseChannels, busKeysKindsNamesAndTheMasterBus)
{
    // The names are found by their bytes and the 8-byte numbers follow them: 77 for the bus
    // itself, 5 for the output bus and 2 for its type, which is expected to read as a submix. The
    // literals with zero bytes inside need the s suffix.
    const auto region = "OwnInputBus"s + "xx" + "Bus UID\0\0\x01"s + be (77, 8) + "OutputBusValue\0\0\x02\0\x06\0\0\0\x01\0\0\0\x06Value\0\0\x01"s
                        + be (5, 8) + "\0\0\0\x05Type\0\0\x01"s + be (2, 8);
    const auto keys = readCubaseBusKeys (bytesOf (region), 0, region.size());
    EXPECT_EQ (keys.busUid, 77u);
    EXPECT_EQ (keys.outputBusUid, 5u);
    EXPECT_EQ (readBusKind (bytesOf (region), 0, region.size()), "submix");
    // A length-prefixed "Output Channel" now stands ahead of the same bytes, and the bus key
    // behind it must no longer be taken. The prefix 0F is 15: fourteen letters and the closing
    // zero.
    const auto cut = "\0\0\0\x0FOutput Channel\0"s + region;
    EXPECT_FALSE (readCubaseBusKeys (bytesOf (cut), 0, cut.size()).busUid.has_value());

    const auto stringAttr = [] (const std::string& value) { return "\0\0\0\x07String\0\0\x08"s + be (value.size() + 1, 4) + value + '\0'; };
    // An output block named like the channel block before it is that channel already.
    const auto file = "VST Multitrack"s + "...." + stringAttr ("Bass") + "Output Channels" + stringAttr ("Bass")
                      + "Output Channels" + stringAttr ("Stereo Out") + "OwnInputBus" + "Bus UID\0\0\x01"s + be (9, 8)
                      + "Output Channels" + stringAttr ("Stereo Out");
    // Four names stand in the file and three channels are expected. The second Bass is dropped as
    // a repeat of the channel block, but the repeated Stereo Out stays, as both come from output
    // blocks.
    const auto channels = readCubaseOutputChannels (bytesOf (file), file.size());
    ASSERT_EQ (channels.size(), 3u);
    EXPECT_FALSE (channels[0].fromOutputChannels);
    EXPECT_TRUE (channels[1].fromOutputChannels);
    EXPECT_EQ (channels[1].name, "Stereo Out");
    EXPECT_EQ (channels[2].name, "Stereo Out");
    // The key 9 stands in the first Stereo Out block, and the id of the master bus is built from
    // it.
    const auto master = readCubaseMasterBus (bytesOf (file), file.size());
    ASSERT_TRUE (master.has_value());
    EXPECT_EQ (master->id, "cubase_bus_9");
    EXPECT_EQ (master->kind, "master");

    const auto named = "VST Multitrack\0"s + "ab" + "String\0\0\x08"s + be (5, 4) + "Reve\0"s;
    EXPECT_EQ (readMultitrackName (bytesOf (named), 0, named.size()), "Reve");
}

TEST (CubaseChannels, theBarOffsetOfNewerCubaseProjects)
{
    // The distance runs from the start of the 13-letter name to the word 6, so it must be at least
    // 13. For 96 the filler is 83 bytes, and the value begins at byte 96 + 4 + 4 = 104. The last
    // filler is taken off and put back, so the length up to the word stays distance times
    // occurrences.
    const auto file = [] (int distance, std::int32_t value, int occurrences)
    {
        std::string out;
        for (int i = 0; i < occurrences; ++i)
            out += "PArrangeSetup" + std::string ((std::size_t) distance - 13, 'x');
        out.resize (out.size() - (std::size_t) (distance - 13));
        // A negative value goes through the unsigned type into its two's complement bytes: -4
        // becomes FF FF FF FC.
        out += std::string ((std::size_t) distance - 13, 'x') + be (6, 4) + "\0\0\0\x01"s + be ((std::uint32_t) value, 4) + "tail";
        return out;
    };
    const auto read = [] (const std::string& bytes, const char* version)
    {
        return readCubaseBarOffset (bytesOf (bytes), bytes.size(), "Cubase", std::string (version));
    };
    // The distance must fit the version: 96 is read for 13 and 100 for 15, while 96 under 15 gives
    // nothing. Version 12, a value of 1000 and a name that occurs twice are refused too, and the
    // result is then empty, not 0.
    EXPECT_EQ (read (file (96, -4, 1), "13.0.1"), -4);
    EXPECT_EQ (read (file (100, 3, 1), "15.0"), 3);
    EXPECT_FALSE (read (file (96, 3, 1), "15.0").has_value());
    EXPECT_FALSE (read (file (96, 1000, 1), "13.0").has_value());
    EXPECT_FALSE (read (file (96, 3, 1), "12.0").has_value());
    EXPECT_FALSE (read (file (96, 3, 2), "13.0").has_value());
}

// An empty original name or a negative active value leaves that attribute out altogether, which is
// a different case from an attribute that holds an empty or odd value.
std::string pluginBlock (const std::string& guid, const std::string& name, const std::string& original, int active)
{
    const auto value = [] (const std::string& s) { return "\0\0\x08"s + be (s.size() + 1, 4) + s + '\0'; };
    std::string block = "Plugin UID" + "\0\0\x02\0\x06"s + "GUID" + value (guid) + "Plugin Name" + value (name);
    if (! original.empty())
        block += "Original Plugin Name" + value (original);
    // The literal is split after \x07 because the A of Active is a hex digit and would be read as
    // part of the escape.
    if (active >= 0)
        block += "\0\0\0\x07" "Active\0"s + "\0\x01"s + be ((std::uint64_t) active, 8);
    return block;
}

TEST (CubasePlugins, blocksBecomeDevicesWithIdsNamesRolesAndActivity)
{
    // Six plugin blocks follow one channel name. Five devices are expected, and four once the
    // repeated Odd is listed once, so the Panner block appears in neither list. The first block
    // stands before InsertFolder and is expected as an instrument; the one behind it is an audio
    // effect.
    const auto file = "VST Multitrack" + "\0\0\0\x07String\0\0\x08"s + be (5, 4) + "Bass\0"s + "Synth Slot"
                      + pluginBlock ("$0123456789abcdef0123456789abcdef\0"s, "Synth", "My Synth", 1) + "InsertFolder"
                      + pluginBlock ("565354000000000000000000000000AB", "Comp", "", 0)
                      + pluginBlock ("946051208E29496E804F64A825C8A047", "StudioEQ", "", 2)
                      + pluginBlock ("12345", "Odd", "", -1) + pluginBlock ("12345", "Odd", "", -1)
                      + pluginBlock ("44E1149EDB3E4387BDD827FEA3A39EE7", "Panner", "", -1);
    std::vector<CubasePluginStateRef> states;
    const auto devices = readCubasePluginDevice (bytesOf (file), file.size(), true, &states);
    ASSERT_EQ (devices.size(), 5u);
    EXPECT_EQ (states.size(), 5u);
    EXPECT_EQ (devices[0].name, "My Synth");
    // The id loses its leading $ and its trailing zero byte and is put in upper case.
    EXPECT_EQ (devices[0].pluginId, "vst3:0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ (devices[0].format, "vst3");
    EXPECT_EQ (devices[0].role, "instrument");
    EXPECT_EQ (devices[0].enabled, true);
    EXPECT_EQ (devices[0].channel, "Bass");
    EXPECT_EQ (devices[1].format, "unknown");
    EXPECT_EQ (devices[1].pluginId, "vst3:565354000000000000000000000000AB");
    EXPECT_EQ (devices[1].role, "audioFX");
    EXPECT_EQ (devices[1].enabled, false);
    EXPECT_EQ (devices[2].format, "builtin");
    EXPECT_EQ (devices[2].pluginId, "builtin:cubase:946051208E29496E804F64A825C8A047");
    // The active value 2 is neither on nor off, so the state stays unknown and is not taken as
    // true.
    EXPECT_EQ (devices[2].enabled, std::nullopt);
    // "12345" is too short for a 32-digit id. The device is kept by name with an empty id.
    EXPECT_EQ (devices[3].pluginId, "");
    EXPECT_EQ (devices[3].format, "unknown");

    // Without the per-channel layout the same plugin is listed once.
    const auto once = readCubasePluginDevice (bytesOf (file), file.size(), false, nullptr);
    // The list of states may be null when the caller has no use for it.
    EXPECT_EQ (once.size(), 4u);
    EXPECT_TRUE (once[0].channel.empty());
    EXPECT_FALSE (once[0].role.has_value());
}

TEST (CubasePlugins, theStateOfAPluginIsLocated)
{
    // The component's data begins at byte 29: 2 for "xx", 4 for the name's length, 15 for the name
    // with its zero, 4 for the two type words and 4 for the data length. The literals are split
    // after \x0F because a and e are hex digits.
    const auto state = "xx\0\0\0\x0F" "audioComponent\0\0\x02\0\x07"s + be (3, 4) + "abc" + "\0\0\0\x0F" "editController\0\0\x02\0\x07"s
                       + be (2, 4) + "de";
    const auto found = locateCubasePluginState (bytesOf (state), state.size(), 0, state.size());
    EXPECT_TRUE (found.found);
    EXPECT_EQ (found.componentStart, 29u);
    EXPECT_EQ (found.componentLength, 3u);
    EXPECT_EQ (found.controllerLength, 2u);
    // One byte less cuts the controller's data short, and then the whole state counts as not
    // found, though the component's part is complete. The region's end still lies past the given
    // size, so the reader must check against both.
    EXPECT_FALSE (locateCubasePluginState (bytesOf (state), state.size() - 1, 0, state.size()).found);
    EXPECT_FALSE (locateCubasePluginState (nullptr, 0, 0, 0).found);
}


TEST (CubasePlugins, aPluginGoesToTheOneTrackWithContentNamedLikeItsChannel)
{
    const auto multitrack = [] (const std::string& name)
    { return "VST Multitrack" + "\0\0\0\x07String\0\0\x08"s + be (name.size() + 1, 4) + name + '\0'; };
    // The track has one part in each case, even with 0 notes, so the row of empty parts tests the
    // notes and not a missing part.
    const auto withNotes = [] (std::string name, int notes, bool linear = false)
    {
        CubaseTrack track;
        track.name = std::move (name);
        CubaseMidiPart part;
        part.linearTime = linear;
        part.notes = std::make_shared<const std::vector<CubaseNote>> ((std::size_t) notes);
        track.parts.push_back (part);
        return track;
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<CubaseTrack> tracks;
        std::optional<std::string> track;
    };
    // A link needs one channel of that exact name and one track of that name with notes in musical
    // time. In the first row Lead is track 0 and Bass track 1, hence cubase_track_1. Where two
    // tracks or two channels fit, no link is made and none is picked.
    const Case cases[] = {
        { "one track with notes", multitrack ("Bass"), { withNotes ("Lead", 1), withNotes ("Bass", 2) }, "cubase_track_1" },
        { "two tracks with notes", multitrack ("Bass"), { withNotes ("Bass", 1), withNotes ("Bass", 1) }, std::nullopt },
        { "a track of empty parts", multitrack ("Bass"), { withNotes ("Bass", 0) }, std::nullopt },
        { "parts in the other time", multitrack ("Bass"), { withNotes ("Bass", 3, true) }, std::nullopt },
        { "a channel named twice", multitrack ("Bass") + multitrack ("Bass"), { withNotes ("Bass", 1) }, std::nullopt },
        { "a name that differs in case", multitrack ("bass"), { withNotes ("Bass", 1) }, std::nullopt },
    };
    for (const auto& c : cases)
    {
        CubaseArchive archive;
        archive.tracks = c.tracks;
        ProjectDevice plugin;
        plugin.name = "Synth";
        // The plugin's channel is spelled as in the row's bytes, so in the last row the track's
        // name alone differs in case.
        plugin.channel = c.bytes.find ("bass") != std::string::npos ? "bass" : "Bass";
        archive.plugins.push_back (plugin);
        linkPluginsToTracks (archive, bytesOf (c.bytes), c.bytes.size());
        EXPECT_EQ (archive.plugins[0].track, c.track) << c.what;
        // A linked plugin gives up its channel name and an unlinked one keeps it, so a device
        // names either its track or its channel.
        EXPECT_EQ (archive.plugins[0].channel.empty(), c.track.has_value()) << c.what;
    }
}

} // namespace
} // namespace sarnik
