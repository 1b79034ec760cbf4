/*
 * Builds one SQL statement for the given projects, binds their ids and reads back a single number.
 * The statement starts at clips with notes, climbs to their parents, keeps the tracks of clips
 * that are not inner and counts those without an instrument device.
 */
#include "Core/Database/Queries/NoteTrackCounts.h"

#include <sqlite3.h>

#include <string>

namespace sarnik
{

std::int32_t countUninstrumentedNoteTracks (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds)
{
    // -1 keeps "not counted" apart from 0, which is a valid result.
    if (projectIds.empty())
        return -1;
    for (const auto id : projectIds)
        if (id <= 0)
            return -1;
    // SQLite refuses more parameters than this; such an export is not counted.
    if (projectIds.size() > 32766)
        return -1;

    std::string sql = "WITH RECURSIVE note_clips(id) AS ( SELECT c.id FROM clips c JOIN contents n ON "
                      "n.clip_id=c.id AND n.kind='notes' WHERE c.project_id IN (";
    // Three ids give "?1,?2,?3"; the binding loop below relies on the same numbering.
    for (std::size_t i = 0; i < projectIds.size(); ++i)
    {
        if (i > 0)
            sql += ",";
        sql += "?" + std::to_string (i + 1);
    }
    // UNION drops repeated clips, so a parent reached from several inner clips is climbed from
    // once.
    sql += ") UNION SELECT parent.id FROM note_clips found JOIN clips child ON child.id=found.id JOIN clips "
           "parent ON parent.id=child.parent_clip_id), note_tracks(project_id,track_id) AS (SELECT DISTINCT "
           "c.project_id,c.track_id FROM clips c JOIN note_clips n ON n.id=c.id WHERE c.placement<>'inner' AND "
           "c.track_id IS NOT NULL) SELECT count(*) FROM note_tracks t WHERE NOT EXISTS (SELECT 1 FROM "
           "project_devices d WHERE d.project_id=t.project_id AND d.track_id=t.track_id AND d.role='instrument')";

    SarnikDatabase::Statement statement (db, sql.c_str());
    if (statement.stmt == nullptr)
        return -1;
    for (std::size_t i = 0; i < projectIds.size(); ++i)
        sqlite3_bind_int64 (statement.stmt, (int) i + 1, projectIds[i]);
    // count(*) gives one row even when nothing matches, so no row here means the step failed.
    if (sqlite3_step (statement.stmt) != SQLITE_ROW)
        return -1;
    return (std::int32_t) sqlite3_column_int (statement.stmt, 0);
}

} // namespace sarnik
