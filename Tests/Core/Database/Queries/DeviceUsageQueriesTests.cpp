// Device rows by id, 500 at a time: which project and track each belongs to,
// and the distinct VST3 and CLAP instruments they name with the name and
// vendor most of their uses carry.

#include "Core/Database/Queries/DeviceUsageQueries.h"

#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Stores small projects in a StoreLibrary, reads their device row ids back with a plain SQL query
// and hands those ids to the queries under test. The device helper fills in an instrument on track
// "t1" unless told otherwise, so a test spells out only what differs. Because the ids come
// unfiltered from the table, the queries themselves have to leave out what doesn't belong in a
// result.
ProjectDevice device (const char* format, const char* id, const char* name, const char* vendor,
                      const char* role = "instrument", OptionalText track = std::string ("t1"))
{
    ProjectDevice d;
    d.track = std::move (track);
    d.format = format;
    d.pluginId = id;
    d.name = name;
    d.vendor = vendor;
    d.role = std::string (role);
    return d;
}

// Splits the "|" separated text that column returns for several rows. The ids come in ascending
// order and cover every stored project, removed ones included.
std::vector<std::int64_t> deviceIds (StoreLibrary& library)
{
    std::vector<std::int64_t> ids;
    for (const auto& id : juce::StringArray::fromTokens (juce::String (library.column ("SELECT id FROM project_devices ORDER BY id")), "|", ""))
        ids.push_back (id.getLargeIntValue());
    return ids;
}

std::vector<std::string> choicesOf (const std::vector<ExportInstrumentChoice>& choices)
{
    std::vector<std::string> out;
    for (const auto& c : choices)
        out.push_back (c.format + "/" + c.pluginId + "/" + c.name + "/" + c.vendor);
    return out;
}
} // namespace

TEST (DeviceUsageQueries, instrumentsAreTheMajorityNameOfEachPluginThenThoseWithoutAnId)
{
    StoreLibrary library;
    auto project = smallProject ("/music/a.dawproject");
    // v3:A is named "Synth" twice and "Synth 2" once, so "Synth" wins. v3:B has one use of each
    // name, and the tie goes to "Alto" although "Bass" is stored first. The vst2, au, audioFX and
    // trackless devices must not become choices.
    project.devices = {
        device ("vst3", "v3:A", "Synth", "Maker"),   device ("vst3", "v3:A", "Synth", "Maker"),
        device ("vst3", "v3:A", "Synth 2", "Maker"), device ("vst3", "v3:B", "Bass", "Zed"),
        device ("vst3", "v3:B", "Alto", "Zed"),      device ("clap", "", "Free", "Maker"),
        device ("clap", "", "Free", "Maker"),        device ("vst2", "v2:C", "Old", "Maker"),
        device ("au", "au:D", "Mac", "Maker"),       device ("vst3", "v3:E", "Reverb", "Maker", "audioFX"),
        device ("vst3", "v3:F", "Loose", "Maker", "instrument", std::nullopt),
    };
    // The last device has no track, so it sits on a channel instead.
    project.devices.back().channel = "master";
    library.store (project);
    auto removed = smallProject ("/music/b.dawproject");
    removed.devices = {device ("vst3", "v3:G", "Gone", "Maker")};
    const auto gone = library.store (removed);
    library.exec ("INSERT INTO user_project_data (project_uid, removed_at, updated_at) VALUES ('" + gone.uid + "', 5, 5)");

    std::vector<ExportInstrumentChoice> choices;
    // The ids include the removed project's v3:G, so its absence below comes from the query and
    // not from the input.
    ASSERT_EQ (queryPluginUsage (library.db, deviceIds (library), choices), "");
    EXPECT_EQ (choicesOf (choices), (std::vector<std::string> {"vst3/v3:A/Synth/Maker", "vst3/v3:B/Alto/Zed", "clap//Free/Maker"}));
}

TEST (DeviceUsageQueries, manyIdsAreAskedForInBatches)
{
    StoreLibrary library;
    auto project = smallProject ("/music/a.dawproject");
    project.devices = {device ("vst3", "v3:A", "Synth", "Maker"), device ("builtin", "builtin:eq", "EQ", "", "audioFX", std::nullopt)};
    project.devices[1].channel = "master";
    library.store (project);
    auto ids = deviceIds (library);
    ASSERT_EQ (ids.size(), 2u);

    // At 500 ids a batch, 1001 ids make batches of 500, 500 and 1. The two real ids stand at the
    // very first and very last place, and the filler 999999 matches no row. The larger id is put
    // first, so the rows follow the batches rather than the id order.
    std::vector<std::int64_t> many (1001, 999999);
    many[0] = ids[1];
    many[1000] = ids[0];
    std::vector<TrackDeviceRow> rows;
    ASSERT_EQ (queryTrackDevices (library.db, many, rows), "");
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].trackId, std::nullopt) << "the first batch holds the channel's device";
    EXPECT_EQ (rows[0].trackName, "");
    EXPECT_EQ (rows[0].channel, "master");
    EXPECT_TRUE (rows[1].trackId.has_value());
    EXPECT_EQ (rows[1].projectPath, "/music/a.dawproject");

    // rows still holds the two rows from above, so an empty id list has to clear the output and
    // still succeed.
    ASSERT_EQ (queryTrackDevices (library.db, {}, rows), "");
    EXPECT_TRUE (rows.empty());
    std::map<std::int64_t, std::string> uids;
    ASSERT_EQ (queryProjectIdsAndUids (library.db, uids), "");
    EXPECT_EQ (uids.size(), 1u);
}
