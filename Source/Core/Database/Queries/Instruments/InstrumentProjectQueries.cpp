/*
 * Counts and lists the projects that play an instrument plugin. The count reads the VST3 and CLAP
 * instrument devices of the library once, sorts them into two in-memory maps and answers the whole
 * entry list from those. The listing instead matches one instrument in SQL and folds the ordered
 * rows into projects with their items. A device stored without a plugin id is matched by exact
 * format, name and vendor. Both methods test the source format in C++ after each step, so rows of
 * formats without usable plugin states are dropped there and not in SQL.
 */
#include "Core/Database/Queries/Instruments/InstrumentProjectQueries.h"

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Model/CalcVersions.h"
#include "Core/Plugins/PluginStateTransfer.h"

#include <map>
#include <set>

namespace sarnik
{
namespace
{
// The comparison is exact and case-sensitive, so "VST3" is not listed. The count's SQL names the
// same two formats, so a new format has to be added in both places.
bool isListedFormat (const std::string& format)
{
    return format == "vst3" || format == "clap";
}

std::string nameVendorKey (const std::string& format, const std::string& name, const std::string& vendor)
{
    // The separator keeps neighbouring fields apart: without it, name "ab" with vendor "c" and
    // name "a" with vendor "bc" would share one key.
    return format + '\x1f' + name + '\x1f' + vendor;
}

/** The file name of a stored path without its extension; both separators count. */
std::string fileStem (const std::string& path)
{
    const auto slash = path.find_last_of ("/\\");
    auto name = slash == std::string::npos ? path : path.substr (slash + 1);
    // Only the last extension goes, so "Song.v2.als" gives "Song.v2". A dot at position 0 is kept,
    // because cutting there would leave an empty name.
    const auto dot = name.find_last_of ('.');
    if (dot != std::string::npos && dot > 0)
        name.resize (dot);
    return name;
}

// Every clip of the projects that hold the instrument maps to the top clip it
// sits in, so that notes kept only in inner clips count for that top clip.
constexpr const char* useQuery = R"(
WITH matching AS (
    SELECT d.project_id, d.track_id, d.slot, d.position FROM project_devices d
    WHERE d.role = 'instrument' AND d.format = ?1 AND d.track_id IS NOT NULL
      AND ((?2 <> '' AND d.plugin_id = ?2) OR (d.plugin_id = '' AND d.name = ?3 AND d.vendor = ?4))
      AND (?6 = 0 OR d.project_id = ?6)),
holders AS (SELECT DISTINCT project_id FROM matching),
tops (id, top_id) AS (
    SELECT c.id, c.id FROM clips c JOIN holders h ON h.project_id = c.project_id WHERE c.placement <> 'inner'
    UNION ALL
    SELECT c.id, t.top_id FROM tops t JOIN clips c ON c.parent_clip_id = t.id),
sums AS (
    SELECT top.track_id AS track_id, SUM(n.note_count_raw) AS total,
           SUM(CASE WHEN top.placement = 'arrangement' THEN n.note_count_raw ELSE 0 END) AS arranged
    FROM tops t JOIN clips top ON top.id = t.top_id JOIN contents n ON n.clip_id = t.id AND n.kind = 'notes'
    GROUP BY top.track_id)
SELECT p.id, COALESCE(p.title, ''), p.path, p.source_format, p.source_checksum,
       (SELECT COUNT(*) FROM project_devices a WHERE a.project_id = p.id),
       t.id, t.daw_id, COALESCE(t.name, ''), t.position, m.slot,
       COALESCE(s.total, 0), COALESCE(s.arranged, 0), COALESCE(u.display_name, ''),
       (SELECT COUNT(*) FROM matching o WHERE o.project_id = m.project_id AND o.track_id = m.track_id),
       (SELECT COUNT(*) FROM matching o WHERE o.project_id = m.project_id AND o.track_id = m.track_id
                                          AND o.slot = m.slot),
       ((p.tempo_automated = 1 OR p.time_sig_automated = 1)
        AND (NOT EXISTS (SELECT 1 FROM project_calcs k WHERE k.project_id = p.id AND k.calc_name = 'tempo-verlauf'
                                                         AND k.calc_version = ?5)
             OR (NOT EXISTS (SELECT 1 FROM project_tempo_changes z WHERE z.project_id = p.id)
                 AND NOT EXISTS (SELECT 1 FROM project_tempo_packs y WHERE y.project_id = p.id))))
FROM matching m JOIN projects p ON p.id = m.project_id JOIN tracks t ON t.id = m.track_id
LEFT JOIN user_project_data u ON u.project_uid = p.uid
LEFT JOIN sums s ON s.track_id = m.track_id
WHERE p.available = 1 AND u.removed_at IS NULL
ORDER BY p.id, t.position, m.position)";
} // namespace

juce::String countInstrumentProjects (SarnikDatabase& db, const std::vector<ExportInstrumentChoice>& entries,
                                      std::vector<std::int32_t>& counts)
{
    // Set before the query runs, so an early return on failure leaves -1 in all entries.
    counts.assign (entries.size(), -1);

    // Sets of project ids, so a project with several matching devices counts once.
    std::map<std::string, std::set<std::int64_t>> byId, byNameVendor;
    QueryRows query (db, "SELECT DISTINCT d.plugin_id, d.name, d.vendor, d.project_id, p.source_format, d.format "
                         "FROM project_devices d JOIN projects p ON p.id = d.project_id "
                         "LEFT JOIN user_project_data u ON u.project_uid = p.uid "
                         "WHERE d.role = 'instrument' AND d.format IN ('vst3', 'clap') AND d.track_id IS NOT NULL "
                         "AND p.available = 1 AND u.removed_at IS NULL");
    while (query.next())
    {
        if (!formatHasUsablePluginStates (utf8Text (query.text (4))))
            continue;
        const auto pluginId = query.text (0);
        const auto project = query.int64 (3);
        // A device with a plugin id is filed under that id alone, so the name and vendor key finds
        // only devices stored without one.
        if (!pluginId.empty())
            byId[pluginId].insert (project);
        else
            byNameVendor[nameVendorKey (query.text (5), query.text (1), query.text (2))].insert (project);
    }
    // Checked before any count is written, since half-filled maps would give counts that are too
    // low but look valid.
    if (query.failed())
        return query.error();

    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        if (!isListedFormat (entry.format))
            continue;
        // The union of both matches: projects {3, 5} by name and {5, 9} by id give 3, not 4,
        // because project 5 holds both kinds of device.
        std::set<std::int64_t> projects;
        if (const auto found = byNameVendor.find (nameVendorKey (entry.format, entry.name, entry.vendor));
            found != byNameVendor.end())
            projects = found->second;
        if (!entry.pluginId.empty())
            if (const auto found = byId.find (entry.pluginId); found != byId.end())
                projects.insert (found->second.begin(), found->second.end());
        // A listed format without any project gets 0 here, which stays distinct from the -1 of an
        // entry that was not counted.
        counts[i] = (std::int32_t) projects.size();
    }
    return {};
}

juce::String projectsUsingInstrument (std::vector<PreviewProject>& projects, SarnikDatabase& db,
                                      const ExportInstrumentChoice& instrument, std::int64_t projectId)
{
    projects.clear();
    if (!isListedFormat (instrument.format))
        return {};

    QueryRows query (db, useQuery);
    // The values follow ?1 to ?6 in the statement. An empty plugin id switches off the id branch
    // there, leaving only devices without an id that match by name and vendor.
    query.bindText (instrument.format)
        .bindText (instrument.pluginId)
        .bindText (instrument.name)
        .bindText (instrument.vendor)
        .bind (tempoCourseCalcVersion)
        .bind (projectId);
    while (query.next())
    {
        if (!formatHasUsablePluginStates (utf8Text (query.text (3))))
            continue;
        const auto id = query.int64 (0);
        // The statement orders by project id, so the rows of one project are adjacent and
        // comparing with the last project is enough to start a new one.
        if (projects.empty() || projects.back().projectId != id)
        {
            PreviewProject project;
            project.projectId = id;
            project.path = query.text (2);
            project.displayName = query.text (13);
            if (project.displayName.empty())
                project.displayName = query.text (1);
            if (project.displayName.empty())
                project.displayName = fileStem (project.path);
            project.sourceFormat = query.text (3);
            project.sourceChecksum = query.text (4);
            project.deviceCount = (int) query.int64 (5);
            // True when tempo or time signature is automated but its course cannot be used: the
            // calculation is not stored at the current version, or neither tempo changes nor tempo
            // packs exist for the project.
            project.tempoUnknown = query.flag (16);
            projects.push_back (std::move (project));
        }

        PreviewItem item;
        item.trackId = query.int64 (6);
        item.trackKey = query.text (7);
        item.trackName = query.text (8);
        // The stored position counts from 0, so an unnamed track at position 0 is shown as number
        // 1.
        if (item.trackName.empty())
            item.trackName = TRANS ("Track NUMBER").replace ("NUMBER", juce::String (query.int64 (9) + 1)).toStdString();
        item.slot = query.optionalInt32 (10);
        item.noteCount = query.int64 (11);
        // 40 notes in total with 0 arranged gives true; a track without notes gives false.
        item.notesOnlyOutsideArrangement = item.noteCount > 0 && query.int64 (12) == 0;
        // Column 14 counts the matching devices on the track, column 15 those in the same slot.
        // Two devices in slots 0 and 1 are both matchable, two in slot 0 are not, and a device
        // without a slot must be the only match on its track.
        item.matchable = query.int64 (14) == 1 || (item.slot.has_value() && query.int64 (15) == 1);
        if (!item.matchable)
            item.reason = TRANS ("Cannot be matched to the file").toStdString();
        item.instrument = instrument;
        projects.back().items.push_back (std::move (item));
    }
    return query.error();
}

} // namespace sarnik
