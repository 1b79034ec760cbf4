// The studio snapshot's reads of the project devices and of the stored sound features.

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Database/Queries/StudioQueries.h"

namespace sarnik::SarnikStudioQueries
{
namespace
{
// EXISTS keeps one result per stored feature row even when many samples rows share its key, where
// a plain join would repeat it. The LEFT JOIN lets a project without a user_project_data row count
// as present. The walk below reads the columns by position: 0 key, 1 timbre, 2 image.
const char* soundFeaturesSql = "SELECT sf.sample_key, sf.timbre, sf.image FROM sample_sound_features sf WHERE "
                               "sf.timbre IS NOT NULL AND sf.calc_version = ?1 AND EXISTS (SELECT 1 FROM samples s "
                               "JOIN projects p ON p.id = s.project_id LEFT JOIN user_project_data u ON "
                               "u.project_uid = p.uid WHERE s.sample_key = sf.sample_key AND u.removed_at IS NULL) "
                               "ORDER BY sf.sample_key";

// The view points into memory SQLite owns, so it must be used before the statement steps on. The
// text is fetched before its byte count so that the count belongs to that text; NULL gives an
// empty view.
std::string_view viewOf (const QueryRows& rows, int column)
{
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (rows.row(), column));
    return text == nullptr ? std::string_view() : std::string_view (text, (std::size_t) sqlite3_column_bytes (rows.row(), column));
}
} // namespace

// The statement neither joins projects nor sorts, so devices of removed projects come too and the
// order is not fixed; projectId ties a row to its project.
juce::String queryStudioDevices (SarnikDatabase& db, std::vector<StudioDeviceRow>& devices)
{
    devices.clear();
    QueryRows rows (db, "SELECT project_id,format,COALESCE(role,''),COALESCE(enabled,-1),name,plugin_id,vendor,"
                        "file_name FROM project_devices");
    while (rows.next())
    {
        StudioDeviceRow row;
        row.projectId = rows.int64 (0);
        row.device.format = rows.text (1);
        // A NULL and an empty role both leave the device's role at its default.
        if (auto role = rows.text (2); !role.empty())
            row.device.role = std::move (role);
        // The -1 from COALESCE marks a NULL, which leaves enabled at its default; a stored 0 gives
        // false and 1 gives true.
        if (const auto enabled = rows.int64 (3); enabled >= 0)
            row.device.enabled = enabled != 0;
        row.device.name = rows.text (4);
        row.device.pluginId = rows.text (5);
        row.device.vendor = rows.text (6);
        row.device.fileName = rows.text (7);
        devices.push_back (std::move (row));
    }
    if (!rows.failed())
        return {};
    // A statement that never prepared carries the connection's reason alone.
    return rows.row() == nullptr ? rows.error() : "could not read project devices | " + rows.error();
}

juce::String walkStudioSoundFeatures (SarnikDatabase& db, const std::function<bool()>& stop,
                                      const std::function<void (std::string_view, const SoundFeatureRecord&)>& eachRow)
{
    QueryRows rows (db, soundFeaturesSql);
    rows.bind (currentCalcVersion (soundFeaturesCalc));
    SoundFeatureRecord record;
    for (int row = 0; rows.next(); ++row)
    {
        // Asked first at row 255, then at 511, before that row is handed on. Rows skipped for
        // their timbre count as well, so a long run of them can still be stopped.
        if (row % 256 == 255 && stop != nullptr && stop())
            return "stopped";
        const auto timbre = parseTimbreFeatures (viewOf (rows, 1));
        if (!timbre.has_value())
            continue;
        record.timbre = *timbre;
        // A damaged or missing image still leaves the timbre to compare.
        record.image.clear();
        // One record serves the whole walk to reuse its storage, so the previous row's envelope
        // must go before the next image is parsed.
        record.envelope.clear();
        parseImageFeatures (viewOf (rows, 2), record.image, record.envelope);
        // Both arguments change with the next row; a callback that keeps them has to copy them.
        eachRow (viewOf (rows, 0), record);
    }
    return rows.error();
}

juce::String queryStudioSoundFeatureReasons (SarnikDatabase& db, std::unordered_map<std::string, std::string>& reasons)
{
    reasons.clear();
    // The join to samples repeats a key for each samples row that has it, and DISTINCT folds these
    // again.
    QueryRows rows (db, "SELECT DISTINCT sf.sample_key, sf.reason FROM sample_sound_features sf JOIN samples s ON "
                        "s.sample_key = sf.sample_key JOIN projects p ON p.id = s.project_id LEFT JOIN "
                        "user_project_data u ON u.project_uid = p.uid WHERE sf.timbre IS NULL AND "
                        "sf.calc_version = ?1 AND u.removed_at IS NULL");
    rows.bind (currentCalcVersion (soundFeaturesCalc));
    while (rows.next())
        reasons.emplace (rows.text (0), rows.text (1));
    return rows.error();
}
} // namespace sarnik::SarnikStudioQueries
