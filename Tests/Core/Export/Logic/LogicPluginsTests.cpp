// Plugins placed in the channel strips of a small base: Audio Unit and stock
// instruments in the instrument slot, Audio Unit effects in slot order by
// their positions, every other device of a written track reported, and the
// slots read back by the Logic reader as the devices of their tracks.

#include "Core/Export/Logic/LogicPlugins.h"
#include "Core/Readers/Logic/LogicDevices.h"
#include "Core/Readers/Logic/LogicSong.h"

#include "Support/LogicProjectBytes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::logic;

// Packs four characters into one number with the first in the highest byte, so "aumu" becomes
// 0x61756D75. Each character goes through uint8_t first so that a negative char cannot spread its
// sign into the higher bytes. The text must hold at least four characters.
std::uint32_t code (const char* text)
{
    return (std::uint32_t (std::uint8_t (text[0])) << 24) | (std::uint32_t (std::uint8_t (text[1])) << 16)
           | (std::uint32_t (std::uint8_t (text[2])) << 8) | std::uint8_t (text[3]);
}

// Builds the smallest state these tests need: a property list with the three codes as decimal
// integers, "aumu" being 1635085685. The reader later gives the same codes back as text, as in
// "au:aumu:Ab12:Tyte".
std::vector<std::uint8_t> auState (const char* type, const char* subtype, const char* maker)
{
    const auto text = "<plist><dict><key>type</key><integer>" + std::to_string (code (type))
                      + "</integer><key>subtype</key><integer>" + std::to_string (code (subtype))
                      + "</integer><key>manufacturer</key><integer>" + std::to_string (code (maker))
                      + "</integer></dict></plist>";
    return { text.begin(), text.end() };
}

// Only records of format "au" get a state. Its type follows the role, "aumu" for an instrument and
// "aufx" for anything else, note effects included. All share one subtype and maker, so the tests
// tell devices apart by name.
PluginStateRecord device (const char* track, const char* role, const char* format, const char* name,
                          std::int32_t position = 0)
{
    PluginStateRecord record;
    record.trackKey = track;
    record.role = role;
    record.format = format;
    record.name = name;
    record.position = position;
    if (std::string (format) == "au")
        record.state = auState (std::string (role) == "instrument" ? "aumu" : "aufx", "Ab12", "Tyte");
    return record;
}

Bytes pluginStrip (std::uint8_t a, std::uint8_t b, const Bytes& link, std::uint16_t r)
{
    auto payload = linkedStrip (a, b, link);
    put16 (payload, 6, r);
    // With 0xFF at this offset a 169-byte strip can be given its plugin area;
    // stripsGetTheirPluginArea shows the same size refused when the byte is 0.
    payload[152] = 0xFF;
    return payload;
}

// Each track object shares its link, 40 or 80, with one strip, which is how a device in a strip is
// traced back to its track. The base holds no slot blocks, so each one found after a write was put
// there by that write.
LogicTemplateBlocks pluginBase()
{
    auto read = readLogicTemplateBlocks (fileOf ({
        { "Envi", 0, 88, trackObject ("Keys", 1, linkOf (40)) },
        { "Envi", 0, 92, trackObject ("Loops", 2, linkOf (80)) },
        { "AuCO", 0, 0, pluginStrip (0x29, 0xF5, linkOf (40), 0), 0, 700 },
        { "AuCO", 0, 0, pluginStrip (0xAB, 0xF7, linkOf (80), 1), 0, 701 },
        { "SngO", 0, 0, Bytes (8, 0) },
    }));
    EXPECT_EQ (read.error, "");
    return read;
}

TEST (LogicPlugins, devicesArePlacedOrReportedAndReadBackOnTheirTracks)
{
    ExportTrack keys, loops, other;
    keys.id = "keys";
    keys.name = "Keys";
    loops.id = "loops";
    loops.name = "Loops";
    other.id = "other";
    other.name = "Other";
    ExportTimeline timeline;
    timeline.tracks = { keys, loops, other };
    auto disabled = device ("loops", "audioFX", "au", "Fx 1", 0);
    disabled.enabled = false;
    // This record arrives with a reason of its own. It is reported with that text unchanged and is
    // not placed, although it is an Audio Unit on a written track.
    auto noted = device ("loops", "audioFX", "au", "Noted", 9);
    noted.omission = "Plugin is not on a single track";
    auto stock = device ("keys", "instrument", "stock", "Operator");
    stock.pluginId = "stock:ableton:operator";
    // The effects of Loops are listed out of order on purpose, so their slots must come from the
    // positions. On Keys, the VST3 and the Operator records stand before Vital but do not use up
    // the instrument slot; Second finds it taken.
    timeline.pluginStates = {
        device ("keys", "instrument", "vst3", "Vst Synth"),
        stock,
        device ("keys", "instrument", "au", "Vital"),
        device ("keys", "instrument", "au", "Second"),
        device ("keys", "audioFX", "au", "Keys Fx"),
        device ("loops", "audioFX", "au", "Fx 3", 2),
        disabled,
        device ("loops", "audioFX", "au", "Fx 2", 1),
        device ("loops", "audioFX", "au", "Fx 4", 3),
        device ("loops", "audioFX", "au", "Fx 5", 4),
        device ("loops", "audioFX", "au", "Fx 6", 5),
        device ("loops", "audioFX", "au", "Fx 7", 6),
        device ("loops", "audioFX", "stock", "Reverb", 7),
        noted,
        device ("loops", "instrument", "au", "Not Here"),
        device ("keys", "noteFX", "au", "Arp"),
        device ("other", "audioFX", "au", "Unwritten"),
    };
    LogicExportPlan plan;
    // The plan holds pointers into timeline.tracks, so that vector must not grow or be replaced
    // while the plan is in use.
    plan.instrumentTracks = { &timeline.tracks[0] };
    plan.audioTracks = { &timeline.tracks[1] };
    auto blocks = pluginBase();
    LogicExportResult result;
    const auto handled = writeLogicPlugins (blocks, timeline, plan, result);

    // True means placed or reported. The last three stay false and get no notice: an instrument on
    // an audio track, a note effect, and a device whose track is not in the plan.
    EXPECT_EQ (handled, (std::vector<bool> { true, true, true, true, true, true, true, true, true, true, true, true,
                                             true, true, false, false, false }));
    std::vector<std::string> notices;
    for (const auto& omission : result.omissions)
        notices.push_back (omission.item + " | " + omission.reason + " | " + omission.location);
    // The audio track's notices come before those of the instrument track, although Keys is first
    // in the timeline. Fx 7 is reported because six effects already fill the strip.
    EXPECT_EQ (notices, (std::vector<std::string> {
                            "Reverb | Logic export: Logic loads Audio Units only | track Loops",
                            "Noted | Plugin is not on a single track | track Loops",
                            "Fx 7 | Logic export: this plug-in could not be written | track Loops",
                            "Vst Synth | Logic export: Logic loads Audio Units only | track Keys",
                            "Operator | This instrument cannot be written to Logic | track Keys",
                            "Second | Only one instrument plugin can be placed on a track | track Keys",
                        }));
    EXPECT_EQ (result.pluginsWritten, 8);

    // Keys: its strip, the instrument in slot 2, its effect in slot 3; Loops: six effects in slots 2 to 7.
    std::vector<std::string> layout;
    // Tags are held with their bytes reversed, so "Envi" shows as "ivnE". Byte 18 of a slot
    // block's header is its slot number, and slot blocks must directly follow their own strip.
    for (const auto& block : blocks.blocks)
        layout.push_back (block.tag == "UCuA" ? "slot " + std::to_string (block.header[18]) : block.tag);
    EXPECT_EQ (layout, (std::vector<std::string> { "ivnE", "ivnE", "OCuA", "slot 2", "slot 3", "OCuA", "slot 2",
                                                   "slot 3", "slot 4", "slot 5", "slot 6", "slot 7", "OgnS" }));
    EXPECT_EQ (blocks.blocks[2].payload.size(), 205u);
    EXPECT_EQ (blocks.blocks[2].payload[86], 1);
    EXPECT_EQ (blocks.blocks[5].payload.size(), 205u);

    const auto parsed = parseLogicProjectData (writeLogicProjectData (blocks));
    ASSERT_EQ (parsed.error, "");
    const auto& devices = parsed.song.devices;
    // Devices come back in strip order and then slot order: Vital and Keys Fx, then Fx 1 to Fx 6
    // at indexes 2 to 7. The disabled Fx 1 still takes a slot and keeps its state.
    ASSERT_EQ (devices.size(), 8u);
    EXPECT_EQ (devices[0].name, "Vital");
    EXPECT_EQ (devices[0].pluginId, "au:aumu:Ab12:Tyte");
    EXPECT_EQ (devices[0].role, std::optional<std::string> ("instrument"));
    EXPECT_EQ (devices[1].name, "Keys Fx");
    EXPECT_EQ (devices[1].role, std::optional<std::string> ("audioFX"));
    EXPECT_EQ (devices[2].name, "Fx 1");
    EXPECT_EQ (devices[2].enabled, std::optional<bool> (false));
    EXPECT_EQ (devices[3].name, "Fx 2");
    EXPECT_EQ (devices[7].name, "Fx 6");
    EXPECT_EQ (devices[7].pluginId, "au:aufx:Ab12:Tyte");
    std::vector<XmlNode> tracks;
    // These ids are "logic_track_" followed by the object numbers 88 and 92 that pluginBase gives
    // its track objects.
    for (const auto* id : { "logic_track_88", "logic_track_92" })
        tracks.push_back (makeXmlNode ("Track", { { "id", id } }, {}));
    const auto placed = assignLogicDeviceTracks (parsed.song, tracks);
    EXPECT_EQ (placed[0].track, std::optional<std::string> ("logic_track_88"));
    EXPECT_EQ (placed[1].track, std::optional<std::string> ("logic_track_88"));
    EXPECT_EQ (placed[5].track, std::optional<std::string> ("logic_track_92"));
}

TEST (LogicPlugins, aStockInstrumentTakesItsStoredPayload)
{
    ExportTrack keys;
    keys.id = "keys";
    keys.name = "Keys";
    ExportTimeline timeline;
    timeline.tracks = { keys };
    // A stock record carries no state, so the payload has to be found from pluginId. The Operator
    // record in the test above has an id that leads to no payload and is reported instead.
    auto stock = device ("keys", "instrument", "stock", "ES2");
    stock.pluginId = "stock:logic:es2";
    timeline.pluginStates = { stock };
    LogicExportPlan plan;
    plan.instrumentTracks = { &timeline.tracks[0] };
    auto blocks = pluginBase();
    LogicExportResult result;
    writeLogicPlugins (blocks, timeline, plan, result);
    EXPECT_TRUE (result.omissions.empty());
    EXPECT_EQ (result.pluginsWritten, 1);
    ASSERT_EQ (blocks.blocks[3].tag, "UCuA");
    EXPECT_EQ (blocks.blocks[3].payload.size(), 1608u);
    EXPECT_EQ (blocks.blocks[3].payload[1608 - 16], 0xDA);
}

TEST (LogicPlugins, stripsGetTheirPluginArea)
{
    struct Case
    {
        std::size_t size;
        std::uint8_t at152;
        bool instrument, hasInstrument, prepared;
        std::size_t after;
    };
    // A 169-byte strip grows by 36 bytes to 205 if byte 152 is 0xFF. One of 205 bytes is accepted
    // at its size whatever that byte holds here, and a strip of 190 is refused and keeps its
    // length.
    for (const auto& c : std::vector<Case> { { 169, 0xFF, true, true, true, 205 },
                                             { 169, 0xFF, false, false, true, 205 },
                                             { 169, 0x00, false, false, false, 169 },
                                             { 205, 0x00, true, true, true, 205 },
                                             { 190, 0xFF, false, false, false, 190 } })
    {
        Bytes payload (c.size, 0);
        payload[152] = c.at152;
        // Marking the last 16 bytes shows that the new area goes in before them: they must still
        // be the last 16 after growth. In a 169-byte strip they start at 153, right behind the
        // byte checked above.
        std::fill (payload.end() - 16, payload.end(), 0x77);
        EXPECT_EQ (prepareLogicChannelStrip (payload, c.instrument, c.hasInstrument), c.prepared) << c.size;
        EXPECT_EQ (payload.size(), c.after);
        if (! c.prepared)
            continue;
        EXPECT_EQ (payload[86], c.hasInstrument ? 1 : 0);
        EXPECT_TRUE (std::all_of (payload.end() - 16, payload.end(), [] (std::uint8_t b) { return b == 0x77; }));
        // These bytes are checked only for strips that grew. Bit 4 of byte 78 follows the kind of
        // strip, whereas byte 86 follows whether an instrument is really there.
        if (c.size == 169)
        {
            EXPECT_EQ (payload[26], 9);
            EXPECT_EQ (payload[140], 1);
            EXPECT_EQ (payload[164], 1);
            EXPECT_EQ ((payload[78] & 4) != 0, c.instrument);
        }
    }
}
} // namespace
} // namespace sarnik
