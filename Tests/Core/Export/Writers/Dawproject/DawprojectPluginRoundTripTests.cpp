// Real projects' plugins written as DAWproject devices and read back by our
// DAWproject plugin-state reader: every plugin with settings comes back with
// its identity and the very bytes of its state file, the document passes its
// schema, and every plugin is either written or left out with a reason.

#include "DawprojectTestSupport.h"

#include "Core/Export/CarriedPluginsTestSupport.h"
#include "Core/Export/PluginStates/DawprojectPluginStates.h"
#include "Core/Export/Writers/Dawproject/DawprojectExport.h"

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Each fixture is stored, built into a timeline, written to a fresh folder and read back from the
// file's bytes, so only what reached the file can satisfy the comparisons.
TEST (DawprojectPluginRoundTrip, CarriedPluginsComeBackWithTheirStateFiles)
{
    StoreLibrary library;
    std::size_t written = 0;
    for (const auto& [kind, name] : fixturesWithPlugins())
    {
        SCOPED_TRACE (name);
        // A fixture that yields no usable timeline is passed over and adds nothing to the total
        // checked at the end.
        const auto timeline = carriedTimeline (library, kind, name);
        if (! timeline || ! timeline->ok)
            continue;
        TempFolder folder;
        const auto file = folder.file ("plugins.dawproject");
        const auto result = writeDawprojectExport (*timeline, file, false);
        // A failed ASSERT leaves the whole test, so the fixtures after this one are not tried.
        ASSERT_EQ (result.error, "");
        // Without the command line tools or the schemas only this check is dropped; the reading
        // back below still runs.
        if (dawprojectCheckersPresent())
            expectValidDawproject (file);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto read = dawprojectPluginStates (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        // These pointers refer to the elements of read, which must stay alive and unchanged until
        // the last comparison.
        std::vector<const PluginStateRecord*> back;
        for (const auto& record : read)
        {
            EXPECT_EQ (record.omission, "") << record.name;
            back.push_back (&record);
        }
        const auto kept = carriedPlugins (*timeline);
        EXPECT_EQ ((std::int32_t) back.size(), result.pluginsWritten);
        EXPECT_EQ (pluginPayloads (back), pluginPayloads (kept));
        // The state files are stored as they came.
        std::vector<std::string> statesBack, statesKept;
        // Both lists are sorted because the order of the plugins is not under test here. The
        // format in front of the hex text keeps equal bytes under different formats from matching.
        for (const auto* record : back)
            statesBack.push_back (record->format + hexOf (record->state));
        for (const auto* record : kept)
            statesKept.push_back (record->format + hexOf (record->state));
        std::sort (statesBack.begin(), statesBack.end());
        std::sort (statesKept.begin(), statesKept.end());
        EXPECT_EQ (statesBack, statesKept);
        // Plugins the timeline already lost have no record, so they are added to the records to
        // match what the writer counts as written or omitted.
        EXPECT_EQ (result.pluginsWritten + result.pluginsOmitted,
                   (std::int32_t) timeline->pluginStates.size() + timeline->pluginsLost);
        written += back.size();
    }
    // A total of zero is taken as absent fixtures. With only some of them present the total falls
    // short of six and the test fails.
    if (written == 0)
        GTEST_SKIP() << "no fixtures";
    // test1.rpp's VST2 compressor and the Live set's five Audio Units.
    EXPECT_EQ (written, 6u);
}

// Needs no fixture files: the records are made in code, so this test runs everywhere.
TEST (DawprojectPluginRoundTrip, PluginsOfEveryFormatComeBackWithTheirStateFiles)
{
    auto timeline = plainExportTimeline();
    timeline.pluginStates = madePlugins();
    for (const auto& record : timeline.pluginStates)
    {
        // Every record gets a track whose id is the record's trackKey, so that each plugin belongs
        // to a track in the document.
        auto& track = timeline.tracks.emplace_back();
        track.id = record.trackKey;
        track.name = record.name;
    }
    TempFolder folder;
    const auto file = folder.file ("made.dawproject");
    const auto result = writeDawprojectExport (timeline, file, false);
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.pluginsWritten, (std::int32_t) timeline.pluginStates.size());
    if (dawprojectCheckersPresent())
        expectValidDawproject (file);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto read = dawprojectPluginStates (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    // The sizes must agree before the loop indexes both lists. Records are compared place by
    // place, so here their order must survive as well.
    ASSERT_EQ (read.size(), timeline.pluginStates.size());
    for (std::size_t i = 0; i < read.size(); ++i)
    {
        SCOPED_TRACE (timeline.pluginStates[i].name);
        EXPECT_EQ (read[i].omission, "");
        EXPECT_EQ (read[i].format, timeline.pluginStates[i].format);
        EXPECT_EQ (read[i].pluginId, timeline.pluginStates[i].pluginId);
        EXPECT_EQ (read[i].name, timeline.pluginStates[i].name);
        EXPECT_EQ (read[i].stateKind, timeline.pluginStates[i].stateKind);
        EXPECT_EQ (read[i].state, timeline.pluginStates[i].state);
    }
}

} // namespace
