#include "Core/Database/Queries/LibraryPluginReads.h"

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Model/CalcVersions.h"

#include <algorithm>
#include <numeric>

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
    // The rows in the table's own order, put in project order here: ordered by project in
    // the statement, they were found through the project index and looked up in the table
    // one by one, which took twice the time of the plain walk.
    QueryRows count (db, "SELECT count(*) FROM project_devices");
    if (! count.next())
        return count.failed() ? count.error() : juce::String ("project_devices not counted");
    rows.reserve ((std::size_t) std::max<std::int64_t> (0, count.int64 (0)));
    QueryRows query (db, "SELECT id, project_id, track_id, channel, format, role, plugin_id, name_key, name, vendor, "
                         "file_name FROM project_devices ORDER BY id");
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
    if (query.failed())
        return query.error();
    // A project read again stores its devices under new ids, after those of later projects.
    const auto byProject = [] (const PluginDeviceRow& a, const PluginDeviceRow& b) { return a.projectId < b.projectId; };
    if (! std::is_sorted (rows.begin(), rows.end(), byProject))
    {
        std::vector<std::size_t> order (rows.size());
        std::iota (order.begin(), order.end(), std::size_t { 0 });
        // Stable: within a project the ids stay ascending.
        std::stable_sort (order.begin(), order.end(),
                          [&rows] (std::size_t a, std::size_t b) { return rows[a].projectId < rows[b].projectId; });
        std::vector<PluginDeviceRow> ordered;
        ordered.reserve (rows.size());
        for (const auto i : order)
            ordered.push_back (std::move (rows[i]));
        rows = std::move (ordered);
    }
    return {};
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
