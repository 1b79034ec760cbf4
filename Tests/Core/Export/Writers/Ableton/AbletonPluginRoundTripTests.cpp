// Real projects' plugins written into Live sets and read back by our Live
// plugin-state reader: the Audio Units of a Live set and the VST2 plugin of a
// REAPER project, and plugins made here, each placed on a MIDI track of its own, come back with their
// identity and settings.

#include "AbletonWriterTestSupport.h"

#include "Core/Export/CarriedPluginsTestSupport.h"
#include "Core/Export/PluginStates/AbletonPluginStates.h"

TEST (AbletonPluginRoundTrip, CarriedPluginsComeBackWithTheirSettings)
{
    using namespace sarnik;
    using namespace sarnik::test;
    StoreLibrary library;
    auto timeline = plainExportTimeline();
    for (const auto& [kind, name] : fixturesWithPlugins())
    {
        const auto carried = carriedTimeline (library, kind, name);
        if (! carried)
            continue;
        for (const auto* record : carriedPlugins (*carried))
        {
            if (record->format == "clap")
                continue;
            const auto key = "track_" + std::to_string (timeline.tracks.size());
            auto track = liveTrack (record->name, key);
            track.notes = {liveNote (0, 1, 60)};
            timeline.tracks.push_back (track);
            timeline.pluginStates.push_back (*record);
            timeline.pluginStates.back().trackKey = key;
        }
    }
    // The plugins made here join them, CLAP left aside: Live holds none.
    for (auto& record : madePlugins())
        if (record.format != "clap")
        {
            auto track = liveTrack (record.name, record.trackKey);
            track.notes = {liveNote (0, 1, 60)};
            timeline.tracks.push_back (track);
            timeline.pluginStates.push_back (record);
        }

    TempFolder folder;
    const auto file = folder.file ("Export.als");
    const auto result = writeAbletonExport (timeline, file, abletonExportTemplate());
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.pluginsWritten, (std::int32_t) timeline.pluginStates.size());
    // The devices' target ids join the set's without a clash.
    const auto root = readLiveSet (file);
    ASSERT_NE (root, nullptr);
    expectConsistentIds (*root->getChildByName ("LiveSet"));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto read = abletonPluginStates (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    std::vector<const PluginStateRecord*> back, sent;
    for (const auto& record : read)
    {
        EXPECT_EQ (record.omission, "") << record.name;
        back.push_back (&record);
    }
    for (const auto& record : timeline.pluginStates)
        sent.push_back (&record);
    EXPECT_EQ (pluginPayloads (back), pluginPayloads (sent));
}

// Python's own gzip and XML reader find each device's identity and settings in
// the written set: a VST3 class id in both Uids as four signed words and its
// two states as hex, an Audio Unit's codes and property list, a VST2 chunk.
TEST (AbletonPluginRoundTrip, PythonReadsTheDevicesOfAWrittenSet)
{
    using namespace sarnik;
    using namespace sarnik::test;
    if (! runShell ("command -v python3 > /dev/null"))
        GTEST_SKIP() << "python3 missing";
    auto timeline = plainExportTimeline();
    auto made = madePlugins();
    PluginStateRecord au;
    au.format = "au";
    au.name = "Made AU";
    au.trackKey = "made_au";
    au.role = "audioFX";
    const std::string plist = "<plist><dict><key>type</key><integer>1635083896</integer><key>subtype</key>"
                              "<integer>4294967295</integer><key>manufacturer</key><integer>7</integer></dict></plist>";
    au.state.assign (plist.begin(), plist.end());
    timeline.pluginStates = {made[0], made[2], au};
    for (const auto& record : timeline.pluginStates)
    {
        auto track = liveTrack (record.name, record.trackKey);
        track.notes = {liveNote (0, 1, 60)};
        timeline.tracks.push_back (track);
    }
    TempFolder folder;
    const auto file = folder.file ("Export.als");
    ASSERT_EQ (writeAbletonExport (timeline, file, abletonExportTemplate()).error, "");

    const auto script = folder.file ("devices.py");
    const auto output = folder.file ("devices.txt");
    ASSERT_TRUE (script.replaceWithText (R"PY(import gzip, sys, xml.etree.ElementTree as ET
root = ET.fromstring(gzip.open(sys.argv[1]).read())
out = []
for track in root.iter('MidiTrack'):
    for devices in track.iterfind('DeviceChain/DeviceChain/Devices'):
        for device in devices:
            info = device.find('PluginDesc')[0]
            if info.tag == 'Vst3PluginInfo':
                preset = info.find('Preset/Vst3Preset')
                words = [[int(uid.find('Fields.%d' % i).get('Value')) & 0xffffffff for i in range(4)]
                         for uid in (info.find('Uid'), preset.find('Uid'))]
                assert words[0] == words[1]
                out.append('vst3 %s %s %s %s' % (info.find('Name').get('Value'), ''.join('%08X' % w for w in words[0]),
                           bytes.fromhex(preset.find('ProcessorState').text or '').hex(),
                           bytes.fromhex(preset.find('ControllerState').text or '').hex()))
            elif info.tag == 'AuPluginInfo':
                preset = info.find('Preset/AuPreset')
                codes = [info.find(n).get('Value') for n in ('ComponentType', 'ComponentSubType', 'ComponentManufacturer')]
                assert codes == [preset.find(n).get('Value') for n in ('Type', 'SubType', 'Manufacturer')]
                out.append('au %s %s' % (' '.join(codes), bytes.fromhex(preset.find('Buffer').text).decode()))
            else:
                preset = info.find('Preset/VstPreset')
                out.append('vst2 %s %s %s' % (info.find('UniqueId').get('Value'), preset.find('Type').get('Value'),
                           bytes.fromhex(preset.find('Buffer').text).hex()))
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)PY"));
    ASSERT_TRUE (runShell ("python3 " + script.getFullPathName().quoted().toStdString() + " "
                           + file.getFullPathName().quoted().toStdString() + " "
                           + output.getFullPathName().quoted().toStdString()));
    EXPECT_EQ (output.loadFileAsString().toStdString(),
               "vst3 Made 0 0123456789ABCDEF89ABCDEF01234567 010203fa 0908\n"
               "vst2 1919247213 1178747752 cafebabe00\n"
               "au 1635083896 4294967295 7 " + plist + "\n");
}

// A Live set exported to Live keeps the effects of its main track and of its
// group tracks: the Audio Units on the master and on the group "Bass" of the
// real set come back on the written set's master and group.
TEST (AbletonPluginRoundTrip, MainAndGroupTrackEffectsStayOnTheirTracks)
{
    using namespace sarnik;
    using namespace sarnik::test;
    StoreLibrary library;
    const auto carried = carriedTimeline (library, "ableton", "live9-patch-2-0point.als");
    if (! carried)
        GTEST_SKIP() << "fixture missing";
    const auto keysOf = [] (const std::vector<PluginStateRecord>& records, const std::string& key)
    {
        std::vector<const PluginStateRecord*> picked;
        for (const auto& record : records)
            if (record.trackKey == key && record.format == "au")
                picked.push_back (&record);
        return picked;
    };
    const auto sentMain = keysOf (carried->pluginStates, "als_main_track");
    const auto sentGroup = keysOf (carried->pluginStates, "als_track_13");
    ASSERT_EQ (sentMain.size(), 4u);
    ASSERT_EQ (sentGroup.size(), 1u);

    TempFolder folder;
    const auto file = folder.file ("Export.als");
    const auto result = writeAbletonExport (*carried, file, abletonExportTemplate());
    ASSERT_EQ (result.error, "");
    for (const auto& omission : result.omissions)
        EXPECT_NE (omission.reason, "Track was not exported") << omission.item;
    const auto root = readLiveSet (file);
    ASSERT_NE (root, nullptr);
    auto* liveSet = root->getChildByName ("LiveSet");
    expectConsistentIds (*liveSet);
    auto* group = liveSet->getChildByName ("Tracks")->getChildByName ("GroupTrack");
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (valueAt (group, "Name/EffectiveName"), "Bass");
    EXPECT_EQ (elementsNamed (*group, "AuPluginDevice").size(), 1u);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto read = abletonPluginStates (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    EXPECT_EQ (pluginPayloads (keysOf (read, "als_main_track")), pluginPayloads (sentMain));
    std::vector<const PluginStateRecord*> readGroup;
    for (const auto& record : read)
        if (record.format == "au" && record.trackKey != "als_main_track" && record.name == sentGroup[0]->name)
            readGroup.push_back (&record);
    EXPECT_EQ (pluginPayloads (readGroup), pluginPayloads (sentGroup));
}
