// The plugin devices of every present project for the project list's plugin
// column: plugin formats only, in device order, removed projects left out.

#include "Core/Database/Queries/ProjectPluginDevices.h"

#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// The role is the same for each device, so only format and id can decide whether it is listed.
ProjectDevice device (const char* format, const char* id, const char* name)
{
    return trackDevice (format, id, name, "instrument");
}

// Joins format, id, name and vendor with slashes. An empty id stays visible as two slashes in a
// row, as in "clap//Free/Maker".
std::vector<std::string> namesOf (const std::vector<StoredPluginDevice>& devices)
{
    std::vector<std::string> names;
    for (const auto& d : devices)
        names.push_back (d.format + "/" + d.pluginId + "/" + d.name + "/" + d.vendor);
    return names;
}
} // namespace

// Stores three projects: one with mixed devices, one with only a builtin device, and one marked as
// removed. Only the first may appear in the result.
TEST (ProjectPluginDevices, onlyPluginFormatsOfPresentProjectsAreListedInDeviceOrder)
{
    StoreLibrary library;
    auto project = smallProject ("/music/a.dawproject");
    // Of six devices four remain. "builtin" and "unknown" drop out by format, while the clap
    // device stays despite its empty id.
    project.devices = {device ("vst3", "v3:A", "Synth"), device ("builtin", "builtin:eq", "EQ"),
                       device ("clap", "", "Free"),      device ("unknown", "", "Odd"),
                       device ("vst2", "v2:C", "Old"),   device ("au", "au:D", "Mac")};
    const auto a = library.store (project);
    auto none = smallProject ("/music/b.dawproject");
    none.devices = {device ("builtin", "builtin:comp", "Comp")};
    library.store (none);
    auto removed = smallProject ("/music/c.dawproject");
    removed.devices = {device ("vst3", "v3:G", "Gone")};
    const auto gone = library.store (removed);
    // The project row itself stays; the removal is a separate row tied to the uid with removed_at
    // set.
    library.exec ("INSERT INTO user_project_data (project_uid, removed_at, updated_at) VALUES ('" + gone.uid + "', 5, 5)");

    // The entry for 99 must disappear, which shows that the query clears what the caller passed
    // in.
    std::map<std::int64_t, std::vector<StoredPluginDevice>> devices {{99, {}}};
    ASSERT_EQ (queryProjectPluginDevices (library.db, devices), "");
    // This has to stop the test on a wrong size, because the checks below dereference begin().
    ASSERT_EQ (devices.size(), 1u) << "no entry for a project without plugins, none for a removed one";
    EXPECT_EQ (namesOf (devices.begin()->second),
               (std::vector<std::string> {"vst3/v3:A/Synth/Maker", "clap//Free/Maker", "vst2/v2:C/Old/Maker", "au/au:D/Mac/Maker"}));
    EXPECT_EQ (devices.begin()->first, a.projectId);
}
