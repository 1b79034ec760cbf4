// Every stored device of the library as the plugin count reads it: by project,
// then by row id, whatever order the table keeps its rows in, each row with the
// columns it was stored with.

#include "Core/Database/Queries/LibraryPluginReads.h"

#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

ProjectDevice device (const char* format, const char* id, const char* name)
{
    ProjectDevice d;
    d.track = std::string ("t1");
    d.format = format;
    d.pluginId = id;
    d.name = name;
    d.vendor = "Maker";
    d.fileName = std::string (name) + ".vst3";
    d.role = std::string ("audioFX");
    return d;
}
} // namespace

TEST (LibraryPluginReads, devicesComeByProjectThenIdWhateverOrderTheTableKeeps)
{
    StoreLibrary library;
    auto first = smallProject ("/music/a.dawproject");
    first.devices = {device ("vst2", "v2:D", "Delta"), device ("builtin", "builtin:eq", "EQ"), device ("vst3", "v3:A", "Alpha")};
    const auto a = library.store (first);
    auto second = smallProject ("/music/b.dawproject", "sum-2");
    second.devices = {device ("au", "au:C", "Gamma")};
    second.devices.back().track.reset();
    second.devices.back().channel = "Master";
    const auto b = library.store (second);
    ASSERT_LT (a.projectId, b.projectId);
    // The first project's rows under ids above the second's, in reverse: the table's own
    // order is then neither by project nor, within one, by position.
    const auto pa = juce::String (a.projectId);
    library.exec ("CREATE TEMP TABLE moved AS SELECT * FROM project_devices WHERE project_id = " + pa);
    library.exec ("DELETE FROM project_devices WHERE project_id = " + pa);
    library.exec ("INSERT INTO project_devices (id, project_id, track_id, channel, position, slot, format, role, enabled, "
                  "name, plugin_id, name_key, vendor, file_name, container) SELECT 1000 - position, project_id, track_id, "
                  "channel, position, slot, format, role, enabled, name, plugin_id, name_key, vendor, file_name, container "
                  "FROM moved");
    ASSERT_EQ (library.column ("SELECT name FROM project_devices ORDER BY id"), "Gamma|Alpha|EQ|Delta");

    std::vector<PluginDeviceRow> rows;
    ASSERT_EQ (readAllProjectDevices (library.db, rows), "");
    std::string ids;
    for (const auto& row : rows)
        ids += (ids.empty() ? "" : "|") + std::to_string (row.id);
    EXPECT_EQ (ids, library.column ("SELECT id FROM project_devices ORDER BY project_id, id"));

    ASSERT_EQ (rows.size(), 4u);
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back (std::to_string (row.projectId) + "/" + row.device.format + "/" + row.device.pluginId + "/"
                         + row.device.name + "/" + row.device.vendor + "/" + row.device.fileName);
    const auto ta = pa.toStdString(), tb = std::to_string (b.projectId);
    EXPECT_EQ (names, (std::vector<std::string> {ta + "/vst3/v3:A/Alpha/Maker/Alpha.vst3", ta + "/builtin/builtin:eq/EQ/Maker/EQ.vst3",
                                                  ta + "/vst2/v2:D/Delta/Maker/Delta.vst3", tb + "/au/au:C/Gamma/Maker/Gamma.vst3"}));
    EXPECT_EQ (rows[0].nameKey, library.column ("SELECT name_key FROM project_devices WHERE name = 'Alpha'"));
    // A device on a track carries the track's row id; one on a free channel its channel.
    EXPECT_EQ (rows[0].trackId, std::optional<std::int64_t> (library.integer ("SELECT track_id FROM project_devices WHERE name = 'Alpha'")));
    EXPECT_EQ (rows[0].device.track, std::optional<std::string> (std::to_string (*rows[0].trackId)));
    EXPECT_EQ (rows[0].device.role, std::optional<std::string> ("audioFX"));
    EXPECT_FALSE (rows[3].trackId.has_value());
    EXPECT_EQ (rows[3].channel, "Master");
    EXPECT_EQ (rows[3].device.channel, "Master");
}
