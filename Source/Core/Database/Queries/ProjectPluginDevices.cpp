/*
 * Collects plugin devices with one joined query and groups its rows by project id.
 */
#include "Core/Database/Queries/ProjectPluginDevices.h"

#include "Core/Database/Queries/QueryRows.h"

namespace sarnik
{

juce::String queryProjectPluginDevices (SarnikDatabase& db, std::map<std::int64_t, std::vector<StoredPluginDevice>>& devices)
{
    devices.clear();
    // The LEFT JOIN keeps projects without a user_project_data row: their removed_at reads as NULL
    // and passes the filter.
    QueryRows query (db, "SELECT d.project_id, d.format, d.plugin_id, d.name, d.vendor FROM project_devices d "
                         "JOIN projects p ON p.id = d.project_id "
                         "LEFT JOIN user_project_data u ON u.project_uid = p.uid "
                         "WHERE d.format IN ('vst2', 'vst3', 'au', 'clap') AND u.removed_at IS NULL "
                         "ORDER BY d.project_id, d.position");
    while (query.next())
        devices[query.int64 (0)].push_back ({query.text (1), query.text (2), query.text (3), query.text (4)});
    auto error = query.error();
    // A step can fail after some rows were stored, so the partial map is dropped.
    if (error.isNotEmpty())
        devices.clear();
    return error;
}

} // namespace sarnik
