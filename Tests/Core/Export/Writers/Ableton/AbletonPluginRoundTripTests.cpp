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
