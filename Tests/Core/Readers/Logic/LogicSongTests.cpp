// The song reader and the pieces the converter calls: plugin slots become
// devices with their identities and tracks, channel strips are numbered as
// the file steps them, track rows nest into folders only when they can be
// trusted, strips give volume, pan and destination, and markers take their
// names from text objects.

#include "Core/Readers/Logic/LogicConversion.h"
#include "Core/Readers/Logic/LogicDevices.h"
#include "Core/Readers/Logic/LogicSong.h"
#include "Core/Readers/Logic/LogicTracks.h"

#include "Support/LogicProjectBytes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::logic;

// Builds the song through the real file parser, so numbering and references come out as in an
// import. The check is EXPECT because googletest's ASSERT macros need a function that returns
// void; after a parse error the test goes on and is marked as failed.
LogicSong songOf (const std::vector<Block>& blocks)
{
    auto parsed = parseLogicProjectData (fileOf (blocks));
    EXPECT_EQ (parsed.error, "");
    return std::move (parsed.song);
}

TEST (LogicSong, pluginSlotsBecomeDevices)
{
    struct Case
    {
        const char* what;
        Bytes payload;
        std::uint32_t row;
        bool device;
        std::string format, id, role;
        // No value means that the slot does not tell whether the device is on, as in the note
        // effect case, and differs from a device that is switched off.
        std::optional<bool> enabled;
    };
    auto cut = [] (Bytes payload, std::size_t size)
    {
        payload.resize (size);
        return payload;
    };
    // Overwrites the 12 bytes of the name field from byte 120. "ABCDEFGHIJKL" fills the field
    // completely and leaves no zero byte to end it, so that slot is refused.
    auto named = [] (Bytes payload, const std::string& name)
    {
        std::fill (payload.begin() + 120, payload.begin() + 132, 0);
        putText (payload, 120, name);
        return payload;
    };
    // Without a component type the identity is made from the name: "Ch  EQ.vst" loses its ending,
    // its double space and its capitals and becomes "ch eq". Klopfgeist alone is left out, but by
    // the exact name, since Klopfgeist1 is kept. With a component type the identity needs a usable
    // subtype; four 0x01 bytes give a device with an empty id.
    const std::vector<Case> cases {
        { "Klopfgeist", slotPayload ("Klopfgeist", "EMAG", "", ""), 3, false, "", "", "", {} },
        { "Klopfgeist1", slotPayload ("Klopfgeist1", "EMAG", "", ""), 3, true, "builtin", "builtin:apple:klopfgeist1",
          "audioFX", true },
        { "bundle ending", slotPayload ("Ch  EQ.vst", "EMAG", "", ""), 3, true, "builtin", "builtin:apple:ch eq",
          "audioFX", true },
        { "Vital", slotPayload ("Vital", "Tyte", "aumu", "Vita", 0, 0), 2, true, "au", "au:aumu:Vita:Tyte", "instrument",
          true },
        { "empty subtype", slotPayload ("Fx", "Tyte", "aufx", "\x01\x01\x01\x01", 1), 4, true, "au", "", "audioFX",
          false },
        { "note slot", slotPayload ("Arp", "Tyte", "aumi", "Arpy", 5, 0), 7, false, "", "", "", {} },
        { "note effect", slotPayload ("Arp", "EMAG", "aumi", "Arpy", 5, 0), 7, true, "au", "", "noteFX", {} },
        { "apple instrument", slotPayload ("Sampler", "CLEM", "aumu", "Smpl", 0, 0), 7, true, "au",
          "au:aumu:Smpl:CLEM", "instrument", true },
        { "short", cut (slotPayload ("Vital", "Tyte", "aumu", "Vita"), 143), 1, false, "", "", "", {} },
        { "no zero byte", named (slotPayload ("x", "Tyte", "aumu", "Vita"), "ABCDEFGHIJKL"), 1, false, "", "", "", {} },
    };
    for (const auto& c : cases)
    {
        LogicBlock block;
        block.tag = "AuCU";
        block.rowIndex = c.row;
        block.payload = c.payload;
        std::vector<ProjectDevice> devices;
        readLogicPluginDevice ({ block }, devices);
        // This has to be an ASSERT, because devices[0] is read below.
        ASSERT_EQ (devices.size(), c.device ? 1u : 0u) << c.what;
        if (! c.device)
            continue;
        EXPECT_EQ (devices[0].format, c.format) << c.what;
        EXPECT_EQ (devices[0].pluginId, c.id) << c.what;
        EXPECT_EQ (devices[0].role.value_or (""), c.role) << c.what;
        EXPECT_EQ (devices[0].enabled, c.enabled) << c.what;
        // The slot number of the device is the block's row index, taken over unchanged.
        EXPECT_EQ (devices[0].slot, std::optional<std::int32_t> ((std::int32_t) c.row)) << c.what;
    }
}

TEST (LogicSong, stripsAreNumberedAsTheFileStepsThem)
{
    // The reference id is 100 plus r, so the strip behind a number can be recognised afterwards.
    auto strip = [] (std::uint16_t q, std::uint16_t r, std::uint16_t version = 1)
    { return Block { "AuCO", 0, 0, stripPayload (0x29, 0, 64, 0, 0, 0, q, r), 0, 100u + r, version }; };
    const auto song = songOf ({ strip (1, 0), strip (1, 3), strip (1, 2), strip (2, 0, 3), strip (2, 9) });
    // r 0 → 0; r 3 (same q, higher r) → 3; r 2 (not higher) → 4; version 3 is skipped; q 2 → 5.
    std::vector<std::uint32_t> numbers;
    for (const auto& [number, payload] : song.strips)
        numbers.push_back (number);
    // A rise of r within one q leaves a gap, here 1 and 2. A strip whose r does not rise, or whose
    // q is new, takes the next number however large its r is: q 2 with r 9 becomes 5.
    EXPECT_EQ (numbers, (std::vector<std::uint32_t> { 0, 3, 4, 5 }));
    // Reference 109 belongs to the strip with r 9, which proves that number 5 went to the last
    // strip and that the skipped version used up no number.
    EXPECT_EQ (song.stripRefIds.at (5), 109u);
}

// Makes a flat list of track elements as the nesting step receives it. The ids must keep the
// logic_track_ form, since the rows give bare object numbers and are matched to elements through
// it.
std::vector<XmlNode> trackElements (std::initializer_list<std::uint32_t> objects)
{
    std::vector<XmlNode> tracks;
    for (const auto object : objects)
        tracks.push_back (makeXmlNode ("Track",
                                       { { "id", "logic_track_" + std::to_string (object) },
                                         { "name", "T" + std::to_string (object) },
                                         { "contentType", "notes audio" } },
                                       {}));
    return tracks;
}

// Writes a track tree as text, with the children of a folder in brackets: "1(2 3) 4" is folder 1
// holding 2 and 3, followed by 4. Children that are not tracks are passed over. Each track needs
// an id, since the attribute is dereferenced without a check.
std::string shape (const std::vector<XmlNode>& nodes)
{
    std::string out;
    for (const auto& node : nodes)
    {
        if (! out.empty())
            out += " ";
        out += *findAttribute (node, "id");
        std::vector<XmlNode> children;
        for (const auto& child : node.children)
            if (child.name == "Track")
                children.push_back (child);
        if (! children.empty())
            out += "(" + shape (children) + ")";
    }
    return out;
}

TEST (LogicSong, trackRowsNestOnlyWhenTrusted)
{
    struct Case
    {
        const char* what;
        std::vector<LogicSongRow> rows;
        std::string shape;
        std::int64_t untrusted;
    };
    // A row holds its position, its object and its depth. A depth that jumps from 0 to 2, a
    // position used twice or an object listed twice makes the whole list untrusted: the tracks
    // then stay flat and the counter rises by one. A flat list is trusted and counts nothing.
    // Elements that no row mentions follow at the end in their old order.
    const std::vector<Case> cases {
        { "folder and top track", { { 0, 1, 0 }, { 1, 2, 1 }, { 2, 3, 1 }, { 3, 4, 0 } }, "logic_track_1(logic_track_2 logic_track_3) logic_track_4", 0 },
        { "depth jumps", { { 0, 1, 0 }, { 1, 2, 2 } }, "logic_track_1 logic_track_2 logic_track_3 logic_track_4", 1 },
        { "flat", { { 0, 1, 0 }, { 1, 2, 0 } }, "logic_track_1 logic_track_2 logic_track_3 logic_track_4", 0 },
        { "same row twice", { { 0, 1, 0 }, { 0, 2, 1 } }, "logic_track_1 logic_track_2 logic_track_3 logic_track_4", 1 },
        { "same object twice", { { 0, 1, 0 }, { 1, 1, 1 } }, "logic_track_1 logic_track_2 logic_track_3 logic_track_4", 1 },
        { "folder without element", { { 0, 9, 0 }, { 1, 2, 1 }, { 2, 8, 0 } }, "logic_track_9(logic_track_2) logic_track_1 logic_track_3 logic_track_4", 0 },
    };
    for (const auto& c : cases)
    {
        LogicSong song;
        song.trackRows = c.rows;
        // Object 9 has no track element, yet a row lists it as a folder. The nesting step has to
        // create the element and can take its name from here. Object 8 has neither an element, an
        // object nor children, and is dropped.
        song.trackObjects[9] = trackObjectPayload ("Drums", 0);
        std::int64_t untrusted = 0;
        const auto nested = nestLogicTracks (trackElements ({ 1, 2, 3, 4 }), song, untrusted);
        EXPECT_EQ (shape (nested), c.shape) << c.what;
        EXPECT_EQ (untrusted, c.untrusted) << c.what;
        if (std::string (c.what) == "folder and top track")
        {
            // A track that becomes a folder keeps its own content types and gains "tracks" in
            // front of them.
            EXPECT_EQ (*findAttribute (nested[0], "contentType"), "tracks notes audio");
        }
        if (std::string (c.what) == "folder without element")
        {
            EXPECT_EQ (*findAttribute (nested[0], "name"), "Drums");
            // The created folder has no content of its own, so "tracks" stands alone.
            EXPECT_EQ (*findAttribute (nested[0], "contentType"), "tracks");
        }
    }
}

TEST (LogicSong, stripsGiveVolumePanAndDestination)
{
    LogicSong song;
    // Strip 0 sends to destination 3, and strip 1 is the one that answers to 3. Object 11 names
    // strip 2 counting from one, which is strip 1 here, so the output of Keys is track 11.
    song.strips[0] = stripPayload (0x29, 0, 64, 90u * 16777216u, 3);
    song.strips[1] = stripPayload (0xAB, 0, 127, 0x7F000001u, 0, 3);
    song.trackObjects[10] = trackObjectPayload ("Keys", 1);
    song.trackObjects[11] = trackObjectPayload ("Bus", 2);
    auto values = logicChannelValues (song.trackObjects[10], song, {});
    ASSERT_EQ (values.size(), 2u);
    EXPECT_EQ (values[0].name, "Volume");
    EXPECT_EQ (*findAttribute (values[0], "value"), "1");
    EXPECT_EQ (*findAttribute (values[0], "unit"), "linear");
    EXPECT_EQ (*findAttribute (values[1], "value"), "0.5");
    EXPECT_EQ (logicOutputTrack (song.trackObjects[10], song), std::optional<std::uint32_t> (11));

    // With the volume flagged as automated the fixed fader value is left out, and pan becomes the
    // first and only entry.
    EXPECT_EQ (logicChannelValues (song.trackObjects[10], song, { true, false }).size(), 1u);
    EXPECT_EQ (logicChannelValues (song.trackObjects[10], song, { true, false })[0].name, "Pan");
    // The aux strip is no track strip, so its own track has no values.
    EXPECT_TRUE (logicChannelValues (song.trackObjects[11], song, {}).empty());

    // Now two strips answer to destination 3. The target is ambiguous, and the result is no output
    // track instead of the first match.
    song.strips[2] = stripPayload (0xAB, 0, 64, 0, 0, 3);
    EXPECT_EQ (logicOutputTrack (song.trackObjects[10], song), std::nullopt);
}

TEST (LogicSong, markersTakeNamesFromTextObjects)
{
    LogicSong song;
    // The first event lies 960 ticks after the origin at 38400 and becomes beat 1. The one at
    // 38399 lies before the origin, and the one naming text 99 finds no text object; these two are
    // the count of 2 in the finding.
    song.sequences[{ 22, 4 }].events = { markerEvent (39360, 8), markerEvent (38400, 4), markerEvent (38399, 4),
                                          markerEvent (40320, 99) };
    // Markers are taken from this sequence as well. Its text object is empty, so the marker is
    // kept without a name attribute.
    song.sequences[{ 5, 0 }].events = { markerEvent (38400, 12) };
    song.textObjects[4] = textPayload (20, "Verse ## of ##");
    song.textObjects[8] = textPayload (19, "{\\rtf1\\cf0 Chorus}");
    song.textObjects[12] = textPayload (20, "");
    std::vector<ImportFinding> findings;
    const auto markers = convertLogicMarkers (song, findings);
    ASSERT_EQ (markers.size(), 3u);
    EXPECT_EQ (*findAttribute (markers[0], "time"), "0");
    // Both places marked ## are filled with the same number.
    EXPECT_EQ (*findAttribute (markers[0], "name"), "Verse 2 of 2");
    EXPECT_EQ (findAttribute (markers[1], "name"), nullptr);
    EXPECT_EQ (*findAttribute (markers[2], "time"), "1");
    EXPECT_EQ (*findAttribute (markers[2], "name"), "Chorus");
    ASSERT_EQ (findings.size(), 1u);
    EXPECT_EQ (findings[0].code, "logic_marker_nicht_gelesen");
    EXPECT_EQ (findings[0].detail, "2");
    EXPECT_EQ (findings[0].count, std::optional<std::int64_t> (2));
}

TEST (LogicSong, devicesFindTheirTrackThroughTheStrip)
{
    auto slot = [] (std::uint32_t ref) { return Block { "AuCU", 0, 0, slotPayload ("Vital", "Tyte", "aumu", "Vita", 0, 0), 0, ref }; };
    auto strip = [] (std::uint16_t r, std::uint32_t ref)
    { return Block { "AuCO", 0, 0, stripPayload (0x29, 0, 64, 0, 0, 0, 1, r), 0, ref }; };
    // Slot 50 finds one strip, number 0, which Keys names as 1. Reference 51 is shared by two
    // strips, and 52 belongs to none; those devices stay in the song but get no track. Lead points
    // at one of the strips with 51, which is still not enough to decide.
    const auto song = songOf ({ strip (0, 50), strip (1, 51), strip (2, 51), slot (50), slot (51), slot (52),
                                { "Envi", 0, 88, trackObjectPayload ("Keys", 1) },
                                { "Envi", 0, 92, trackObjectPayload ("Lead", 2) } });
    ASSERT_EQ (song.devices.size(), 3u);
    // The sources run parallel to the devices, so both lists must have the same length for a
    // device to be looked up.
    ASSERT_EQ (song.deviceSources.size(), 3u);
    const auto devices = assignLogicDeviceTracks (song, trackElements ({ 88, 92 }));
    EXPECT_EQ (devices[0].track, std::optional<std::string> ("logic_track_88"));
    EXPECT_EQ (devices[1].track, std::nullopt);
    EXPECT_EQ (devices[2].track, std::nullopt);
}
TEST (LogicSong, regionsPlayingOneSequenceCountEveryNoteAgainstTheLimit)
{
    // Three region events on one sequence of two notes: six notes in the document.
    const auto song = songOf ({
        { "Envi", 0, 88, trackObjectPayload ("Keys", 0) },
        { "EvSq", 0, 4, events ({ regionEvent (32, 0, 88, 288), regionEvent (32, 3840, 88, 288), regionEvent (32, 7680, 88, 288) }) },
        { "MSeq", 0, 288, sequencePayload ("Loop", 3840) },
        { "EvSq", 0, 288, events ({ noteEvent (0, 60, 100, 960), noteEvent (960, 62, 100, 960) }) },
    });
    // Both limits are inclusive: six notes in three clips pass with limits of 6 and 3. One less on
    // either side fails with its own message, and the note limit leaves no document behind.
    const auto fits = convertLogicProject (song, "Logic Pro", {}, 6, 3);
    EXPECT_EQ (fits.error, "");
    ASSERT_TRUE (fits.document);
    EXPECT_EQ (findElement (*fits.document, "Clips")->children.size(), 3u);
    const auto tooMany = convertLogicProject (song, "Logic Pro", {}, 5, 3);
    EXPECT_EQ (tooMany.error, "Zu viele Noten: mehr als 5");
    EXPECT_FALSE (tooMany.document);
    EXPECT_EQ (convertLogicProject (song, "Logic Pro", {}, 6, 2).error, "Zu viele Clips: mehr als 2");
}
} // namespace
} // namespace sarnik
