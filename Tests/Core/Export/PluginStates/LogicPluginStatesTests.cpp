// The Logic and GarageBand plugin states: where the Audio Unit preset lies
// in a plugin's data and where it ends, the formats that cannot be carried,
// and a package written here, checked against its stored checksum.

#include "Core/Export/PluginStates/LogicPluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Formats/ContentHash.h"
#include "PluginStateTestData.h"
#include "Support/LogicProjectBytes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;
using test::Bytes;

namespace
{
// Serves both as input and as the expected state. Its codes are those of the device id
// "au:aumu:Vita:Tyte" used below, which is why that device accepts it.
const std::string presetText = test::auPresetText ("aumu", "Vita", "Tyte");

/** Plugin data with the preset at byte 172 and something after it. */
Bytes dataWithPreset (const std::string& preset, const std::string& after = "<!-- more --></plist>")
{
    Bytes data (172, 0x01);
    data.insert (data.end(), preset.begin(), preset.end());
    // The default ending holds a second </plist>. A search that took the last one would return
    // more than presetText and fail the comparison.
    data.insert (data.end(), after.begin(), after.end());
    return data;
}

// An empty omission means that the state has to equal presetText exactly and that the role has to
// be "instrument".
struct LogicCase
{
    const char* what;
    ProjectDevice device;
    Bytes data;
    std::string omission;
};

// Builds a small song with one track, one region and one plugin slot. Some numbers recur and have
// to change together: 88 is in the track object, the region and the row, 288 in the region, the
// sequence and its events, and 500 in the strip and the slot. The package test expects the 88
// again in the key "logic_track_88".
std::vector<test::logic::Block> songBlocks (const Bytes& slot)
{
    using namespace test::logic;
    Bytes signature (48, 0);
    signature[11] = 2;
    signature[12] = 3;
    signature[15] = 0x80;
    return {
        {"Envi", 0, 88, trackObjectPayload ("Keys", 1)},
        {"AuCO", 0, 0, stripPayload (0x29, 0, 64, 90u * 16777216u, 0, 0, 1, 0), 0, 500},
        {"AuCU", 0, 0, slot, 0, 500},
        {"EvSq", 3, 0, events ({tempoEvent (0, 120)})},
        {"EvSq", 1, 0, signature},
        {"EvSq", 0, 4, events ({regionEvent (32, 3840, 88, 288)})},
        {"MSeq", 0, 288, sequencePayload ("Intro", 7680)},
        {"EvSq", 0, 288, events ({noteEvent (960, 64, 127, 480)})},
        {"Trak", 0, 4, rowPayload (88, 0), 0},
    };
}

/** A slot whose plugin data (the block's payload) holds the preset at byte 172. */
Bytes slotWithPreset()
{
    auto slot = test::logic::slotPayload ("Vital", "Tyte", "aumu", "Vita", 0, 0);
    // Pads or cuts the slot to exactly 172 bytes, so the preset starts there whatever length
    // slotPayload() gives.
    slot.resize (172, 0);
    slot.insert (slot.end(), presetText.begin(), presetText.end());
    // Text with one more end tag follows, so the package test also shows that the state stops at
    // the first end.
    const std::string after = "</plist> after the end";
    slot.insert (slot.end(), after.begin(), after.end());
    return slot;
}
} // namespace

TEST (LogicPluginStates, PluginDataGivesThePresetOrTheReason)
{
    const auto au = test::pluginDevice ("au", "au:aumu:Vita:Tyte");
    // 172 bytes and the 5 of "<?xml" make 177, and two spaces bring the data to 179. The start of
    // the preset is where it belongs, but the data is too short to hold one.
    auto short179 = dataWithPreset ("<?xml", "");
    short179.resize (179, ' ');
    // The case without an end is well over 179 bytes, so its length is not what refuses it. In the
    // case one byte later, a leading space moves the start to 173, which shows that the preset is
    // looked for at its fixed place and not searched for. The VST3 case holds a good preset and is
    // refused for its format.
    const LogicCase cases[] = {
        {"preset at 172", au, dataWithPreset (presetText), ""},
        {"179 bytes with the preset's start at 172", au, short179, pluginStateReason::missing},
        {"no end of the list", au, dataWithPreset ("<?xml version=\"1.0\"?><plist><dict>", std::string (40, ' ')),
         pluginStateReason::missing},
        {"preset one byte later", au, dataWithPreset (" " + presetText), pluginStateReason::missing},
        {"preset of another plugin", test::pluginDevice ("au", "au:aumu:Othr:Tyte"), dataWithPreset (presetText),
         pluginStateReason::mismatch},
        {"vst3 plugin", test::pluginDevice ("vst3", std::string ("vst3:") + test::classIdA),
         dataWithPreset (presetText), pluginStateReason::formatUnsupported},
        {"no data", au, {}, pluginStateReason::missing},
    };
    for (const auto& c : cases)
    {
        // A new record for each case, so no reason or state is left from the one before.
        auto record = test::startedRecord();
        logicAuState (c.device, c.data, record);
        EXPECT_EQ (record.omission, c.omission) << c.what;
        if (c.omission.empty())
        {
            // The bytes after the first end of the list are not part of the preset.
            EXPECT_EQ (std::string (record.state.begin(), record.state.end()), presetText) << c.what;
            EXPECT_EQ (record.role, "instrument") << c.what;
        }
    }
}

// Takes each package through three steps: no checksum in the project, the checksum of the written
// bytes, and the same checksum after the file has changed.
TEST (LogicPluginStates, PackageIsReadOnlyWhileItsChecksumHolds)
{
    test::TempFolder temp;
    // Both kinds of package keep the project data at the same inner path, so one body tests them
    // both.
    for (const auto* name : {"Song.logicx", "Song.band"})
    {
        const auto package = temp.file (name);
        const auto bytes = test::logic::fileOf (songBlocks (slotWithPreset()));
        ASSERT_TRUE (test::writeBytes (package.getChildFile ("Alternatives/000/ProjectData"),
                                       std::string (bytes.begin(), bytes.end())));
        Project project;
        project.path = package.getFullPathName().toStdString();
        ExportTimeline timeline;
        // Two empty records stand in the timeline beforehand. They show whether a refused read
        // leaves the list alone and whether a good one replaces it or adds to it.
        timeline.pluginStates.resize (2);

        // The project has no checksum yet, so nothing can be compared: the answer is false and the
        // two records stay.
        EXPECT_FALSE (logicPluginStates (project, timeline)) << name;
        EXPECT_EQ (timeline.pluginStates.size(), 2u) << name;

        // The checksum covers the bytes of ProjectData as written above. With it the read
        // succeeds, and the list goes from two records to one.
        project.sourceChecksum = sha256Hex (bytes.data(), bytes.size());
        ASSERT_TRUE (logicPluginStates (project, timeline)) << name;
        ASSERT_EQ (timeline.pluginStates.size(), 1u) << name;
        const auto& record = timeline.pluginStates[0];
        EXPECT_EQ (record.omission, "") << name;
        EXPECT_EQ (record.trackKey, "logic_track_88") << name;
        EXPECT_EQ (record.name, "Vital") << name;
        EXPECT_EQ (record.stateKind, "aupreset") << name;
        EXPECT_EQ (std::string (record.state.begin(), record.state.end()), presetText) << name;

        auto changed = bytes;
        // Flips one bit of the last byte. The length stays the same, so the content alone makes
        // the checksum differ.
        changed.back() ^= 1;
        ASSERT_TRUE (test::writeBytes (package.getChildFile ("Alternatives/000/ProjectData"),
                                       std::string (changed.begin(), changed.end())));
        EXPECT_FALSE (logicPluginStates (project, timeline)) << name;
    }
}
