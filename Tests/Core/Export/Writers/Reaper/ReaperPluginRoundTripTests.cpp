// Real projects' plugins written into REAPER FX chains and read back by our
// REAPER plugin-state reader: every plugin the writer counts as written comes
// back with its identity and settings, and every other one is left out with a
// reason.

#include "ReaperWriterTestSupport.h"

#include "Core/Export/CarriedPluginsTestSupport.h"
#include "Core/Export/PluginStates/ReaperPluginStates.h"

namespace
{
using namespace sarnik;
using namespace sarnik::test;

TEST (ReaperPluginRoundTrip, CarriedPluginsComeBackWithTheirSettings)
{
    StoreLibrary library;
    std::size_t written = 0;
    for (const auto& [kind, name] : fixturesWithPlugins())
    {
        SCOPED_TRACE (name);
        const auto timeline = carriedTimeline (library, kind, name);
        if (! timeline || ! timeline->ok)
            continue;
        TempFolder folder;
        const auto result = writeReaper (*timeline, folder);
        ASSERT_EQ (result.result.error, "");

        const auto read = reaperPluginStates (reinterpret_cast<const std::uint8_t*> (result.text.data()), result.text.size());
        std::vector<const PluginStateRecord*> back;
        for (const auto& record : read)
            back.push_back (&record);
        EXPECT_EQ ((std::int32_t) back.size(), result.result.pluginsWritten);

        const auto kept = carriedPlugins (*timeline);
        EXPECT_EQ (pluginPayloads (back), pluginPayloads (kept));
        EXPECT_EQ (result.result.pluginsWritten + result.result.pluginsOmitted,
                   (std::int32_t) timeline->pluginStates.size() + timeline->pluginsLost);
        written += back.size();
    }
    if (written == 0)
        GTEST_SKIP() << "no fixtures";
    // test1.rpp's VST2 compressor and the Live set's five Audio Units.
    EXPECT_EQ (written, 6u);
}

TEST (ReaperPluginRoundTrip, PluginsOfEveryFormatComeBackWithTheirSettings)
{
    auto timeline = plainExportTimeline();
    timeline.pluginStates = madePlugins();
    for (const auto& record : timeline.pluginStates)
        timeline.tracks.push_back (reaperTrack (record.name, record.trackKey));
    TempFolder folder;
    const auto written = writeReaper (timeline, folder);
    ASSERT_EQ (written.result.error, "");
    EXPECT_EQ (written.result.pluginsWritten, (std::int32_t) timeline.pluginStates.size());
    const auto read = reaperPluginStates (reinterpret_cast<const std::uint8_t*> (written.text.data()), written.text.size());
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

} // namespace
