#include "Core/Database/Queries/LibraryPluginReads.h"

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Model/CalcVersions.h"

namespace sarnik
{

juce::String readPresentProjects (SarnikDatabase& db, std::vector<PresentProject>& projects)
{
    projects.clear();
    QueryRows query (db, "SELECT p.id, p.source_format FROM projects p "
                         "WHERE NOT EXISTS (SELECT 1 FROM user_project_data u "
                         "WHERE u.project_uid = p.uid AND u.removed_at IS NOT NULL)");
    while (query.next())
        projects.push_back ({query.int64 (0), query.text (1)});
    return query.error();
}

juce::String readAllProjectDevices (SarnikDatabase& db, std::vector<PluginDeviceRow>& rows)
{
    rows.clear();
    QueryRows query (db, "SELECT id, project_id, track_id, channel, format, role, plugin_id, name_key, name, vendor, "
                         "file_name FROM project_devices ORDER BY project_id, id");
    while (query.next())
    {
        PluginDeviceRow row;
        row.id = query.int64 (0);
        row.projectId = query.int64 (1);
        row.trackId = query.optionalInt64 (2);
        row.channel = query.text (3);
        row.device.channel = row.channel;
        if (row.trackId)
            row.device.track = std::to_string (*row.trackId);
        row.device.format = query.text (4);
        row.device.role = query.optionalText (5);
        row.device.pluginId = query.text (6);
        row.nameKey = query.text (7);
        row.device.name = query.text (8);
        row.device.vendor = query.text (9);
        row.device.fileName = query.text (10);
        rows.push_back (std::move (row));
    }
    return query.error();
}

juce::String projectsWithDeviceCalc (SarnikDatabase& db, std::set<std::int64_t>& projectIds)
{
    projectIds.clear();
    QueryRows query (db, "SELECT project_id FROM project_calcs WHERE calc_name = 'project-devices' AND calc_version = ?1");
    query.bind ((std::int64_t) projectDevicesCalcVersion());
    while (query.next())
        projectIds.insert (query.int64 (0));
    return query.error();
}

std::int32_t projectDevicesCalcVersion()
{
    return currentCalcVersion ("project-devices");
}

} // namespace sarnik
