/*
 * Keeps what the user has set for a project: name, removal, favorite, year, master file, DNA
 * exclusion, last opening and the playback settings of its tracks. A setter upserts its own column
 * and updated_at, so the other columns of an existing row survive. Setters that can return a
 * column to its default hand their result to thenPrune, which deletes the row once nothing is left
 * in it. Forgetting goes the other way: it first proves the project is removed, then deletes its
 * data table by table. The functions open no transaction themselves, so the steps of one call
 * belong together only inside the caller's.
 */
#include "Core/Database/UserProjectData.h"

#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

namespace sarnik
{

namespace
{
// Call it after the last bind, since it executes the statement. The writer's message is handed on
// only when the run fails.
juce::String runOnce (RowWriter& writer)
{
    return writer.run() ? juce::String() : writer.firstError;
}

/** The result of a write that can leave the row empty: its error, or the prune's. */
juce::String thenPrune (SarnikDatabase& db, const juce::String& projectUid, const juce::String& writeError)
{
    // A failed write ends here, so its error is not hidden by a prune that succeeds.
    if (writeError.isNotEmpty())
        return writeError;
    return pruneUserProjectData (db, projectUid);
}

/** An absent value binds NULL. */
void bindOptionalText (RowWriter& writer, const std::optional<juce::String>& value)
{
    if (value.has_value())
        writer.bindText (value->toRawUTF8());
    else
        writer.bindNull();
}

// Keeps three states apart: absent becomes NULL, false 0 and true 1. A track explicitly not muted
// therefore differs from one without a mute setting.
void bindOptionalFlag (RowWriter& writer, std::optional<bool> value)
{
    if (value.has_value())
        writer.bindInt (*value ? 1 : 0);
    else
        writer.bindNull();
}

/** Runs one DELETE bound to a single text. */
juce::String deleteWhere (SarnikDatabase& db, const char* sql, const juce::String& value)
{
    RowWriter writer (db, sql);
    writer.bindText (value.toRawUTF8());
    return runOnce (writer);
}
} // namespace

// A name such as "  Demo " is stored as "Demo". One of spaces only binds NULL, which may insert an
// otherwise empty row; the prune then deletes it again. The conflict branch leaves removed_at
// alone, so renaming a removed project does not bring it back.
juce::String setProjectDisplayName (SarnikDatabase& db, const juce::String& projectUid, const juce::String& name,
                                    juce::int64 now)
{
    RowWriter writer (db, "INSERT INTO user_project_data (project_uid, display_name, removed_at, updated_at) "
                          "VALUES (?1,?2,NULL,?3) ON CONFLICT(project_uid) DO UPDATE SET "
                          "display_name=excluded.display_name, updated_at=excluded.updated_at");
    const auto trimmed = name.trim();
    writer.bindText (projectUid.toRawUTF8());
    bindOptionalText (writer, trimmed.isNotEmpty() ? std::optional<juce::String> (trimmed) : std::nullopt);
    writer.bindInt (now);
    return thenPrune (db, projectUid, runOnce (writer));
}

// The single bound time fills both ?2 places, removed_at and updated_at. No prune is needed,
// because the row now holds a removal time. Marking a project a second time overwrites the first
// removal time.
juce::String markProjectRemoved (SarnikDatabase& db, const juce::String& projectUid, juce::int64 now)
{
    RowWriter writer (db, "INSERT INTO user_project_data (project_uid, display_name, removed_at, updated_at) "
                          "VALUES (?1,NULL,?2,?2) ON CONFLICT(project_uid) DO UPDATE SET "
                          "removed_at=excluded.removed_at, updated_at=excluded.updated_at");
    writer.bindText (projectUid.toRawUTF8()).bindInt (now);
    return runOnce (writer);
}

// A plain UPDATE, so a project without a row gets none. The prune matters here: a row that existed
// only for the removal has nothing left once removed_at is NULL.
juce::String restoreRemovedProject (SarnikDatabase& db, const juce::String& projectUid, juce::int64 now)
{
    RowWriter writer (db, "UPDATE user_project_data SET removed_at=NULL, updated_at=?1 WHERE project_uid=?2");
    // The binds follow the parameter numbers: here the time is ?1 and the uid ?2, the reverse of
    // the upserts.
    writer.bindInt (now).bindText (projectUid.toRawUTF8());
    return thenPrune (db, projectUid, runOnce (writer));
}

juce::String setProjectFavorite (SarnikDatabase& db, const juce::String& projectUid, bool favorite, juce::int64 now)
{
    RowWriter writer (db, "INSERT INTO user_project_data (project_uid, updated_at, favorite) VALUES (?1,?2,?3) "
                          "ON CONFLICT(project_uid) DO UPDATE SET favorite=excluded.favorite, "
                          "updated_at=excluded.updated_at");
    // The order is uid, time, value, because updated_at stands before favorite in the column list.
    // Turning the flag off writes 0, the value the prune tests for.
    writer.bindText (projectUid.toRawUTF8()).bindInt (now).bindInt (favorite ? 1 : 0);
    return thenPrune (db, projectUid, runOnce (writer));
}

juce::String setProjectUserYear (SarnikDatabase& db, const juce::String& projectUid, std::optional<int> year,
                                 juce::int64 now)
{
    RowWriter writer (db, "INSERT INTO user_project_data (project_uid, updated_at, user_year) VALUES (?1,?2,?3) "
                          "ON CONFLICT(project_uid) DO UPDATE SET user_year=excluded.user_year, "
                          "updated_at=excluded.updated_at");
    writer.bindText (projectUid.toRawUTF8()).bindInt (now);
    // Only an absent year is cleared to NULL. A year of 0 is stored as a value and keeps the row
    // from being pruned.
    if (year.has_value())
        writer.bindInt (*year);
    else
        writer.bindNull();
    return thenPrune (db, projectUid, runOnce (writer));
}

juce::String setProjectDnaExcluded (SarnikDatabase& db, const juce::String& projectUid, bool excluded, juce::int64 now)
{
    RowWriter writer (db, "INSERT INTO user_project_data (project_uid, updated_at, dna_excluded) VALUES (?1,?2,?3) "
                          "ON CONFLICT(project_uid) DO UPDATE SET dna_excluded=excluded.dna_excluded, "
                          "updated_at=excluded.updated_at");
    writer.bindText (projectUid.toRawUTF8()).bindInt (now).bindInt (excluded ? 1 : 0);
    return thenPrune (db, projectUid, runOnce (writer));
}

// Skips the prune, since last_opened_at has just received a time. Nothing in these functions sets
// it back to NULL, so a project once opened keeps its row until it is forgotten.
juce::String setProjectLastOpened (SarnikDatabase& db, const juce::String& projectUid, juce::int64 now)
{
    RowWriter writer (db, "INSERT INTO user_project_data (project_uid, updated_at, last_opened_at) "
                          "VALUES (?1,?2,?2) ON CONFLICT(project_uid) DO UPDATE SET "
                          "last_opened_at=excluded.last_opened_at, updated_at=excluded.updated_at");
    writer.bindText (projectUid.toRawUTF8()).bindInt (now);
    return runOnce (writer);
}

// The empty text covers a failed prepare, a failed step and a missing row alike, so a caller
// cannot tell an error from "none chosen".
juce::String projectMasterPath (SarnikDatabase& db, const juce::String& projectUid)
{
    SarnikDatabase::Statement query (db, "SELECT master_path FROM user_project_data WHERE project_uid = ?1");
    if (query.stmt == nullptr)
        return {};
    const auto uid = projectUid.toStdString();
    sqlite3_bind_text (query.stmt, 1, uid.data(), (int) uid.size(), SQLITE_TRANSIENT);
    if (sqlite3_step (query.stmt) != SQLITE_ROW)
        return {};
    return columnText (query.stmt, 0);
}

juce::String setProjectMasterPath (SarnikDatabase& db, const juce::String& projectUid, const juce::String& path,
                                   juce::int64 now)
{
    RowWriter writer (db, "INSERT INTO user_project_data (project_uid, updated_at, master_path) VALUES (?1,?2,?3) "
                          "ON CONFLICT(project_uid) DO UPDATE SET master_path=excluded.master_path, "
                          "updated_at=excluded.updated_at");
    writer.bindText (projectUid.toRawUTF8()).bindInt (now);
    // The path is stored exactly as given, without the trimming a display name gets; only a path
    // of length zero becomes NULL.
    bindOptionalText (writer, path.isNotEmpty() ? std::optional<juce::String> (path) : std::nullopt);
    return thenPrune (db, projectUid, runOnce (writer));
}

// Each user column has to be named in this condition; one left out would be lost with the row
// while it still holds a value. The flags are compared with 0 and the others with NULL, while
// updated_at does not count as content. A favorite whose other columns are NULL stays, for
// example, because favorite=0 fails.
juce::String pruneUserProjectData (SarnikDatabase& db, const juce::String& projectUid)
{
    return deleteWhere (db,
                        "DELETE FROM user_project_data WHERE project_uid=?1 AND display_name IS NULL AND "
                        "removed_at IS NULL AND favorite=0 AND last_opened_at IS NULL AND master_path IS NULL AND "
                        "user_year IS NULL AND dna_excluded=0",
                        projectUid);
}

juce::String forgetRemovedProject (SarnikDatabase& db, const juce::String& projectUid)
{
    juce::String projectPath;
    {
        // The join demands both a projects row and a removal time. A project that is still in the
        // library yields no row and stops before the first delete.
        SarnikDatabase::Statement query (db, "SELECT p.path FROM projects p JOIN user_project_data u ON "
                                             "u.project_uid=p.uid WHERE p.uid=?1 AND u.removed_at IS NOT NULL");
        if (query.stmt == nullptr)
            return db.lastError();
        sqlite3_bind_text (query.stmt, 1, projectUid.toRawUTF8(), -1, SQLITE_TRANSIENT);

        const int rc = sqlite3_step (query.stmt);
        // A failed step must not pass for "nothing to forget": the connection's
        // last error does not hold it, so report the step's own message.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return queryErrorText (query.stmt);
        if (rc == SQLITE_DONE)
            return "Project is not removed";
        // Copied out now because import_log is keyed by path, and the projects row holding that
        // path is deleted further down.
        projectPath = columnText (query.stmt, 0);
    }

    // Embedded samples' keys begin with the project's uid; their tags cascade.
    const char* const deletesByUid[] = {
        "DELETE FROM user_sample_data WHERE sample_key LIKE 'emb:' || ?1 || ':%'",
        "DELETE FROM user_clip_data WHERE project_uid=?1",
        "DELETE FROM user_track_settings WHERE project_uid=?1",
    };
    // The colon after the uid in the LIKE pattern keeps longer uids out: for uid "abc" the pattern
    // is emb:abc:%, which matches "emb:abc:kick" but not "emb:abcd:kick".
    for (const auto* sql : deletesByUid)
    {
        const auto error = deleteWhere (db, sql, projectUid);
        if (error.isNotEmpty())
            return error;
    }

    auto error = deleteWhere (db, "DELETE FROM import_log WHERE project_path=?1", projectPath);
    if (error.isEmpty())
        error = deleteWhere (db, "DELETE FROM projects WHERE uid=?1", projectUid);
    // Runs last, as this row holds the removal mark that the check at the top relies on. Each
    // delete from import_log on runs only if the one before it succeeded.
    if (error.isEmpty())
        error = deleteWhere (db, "DELETE FROM user_project_data WHERE project_uid=?1", projectUid);
    return error;
}

juce::String forgetAllRemovedProjects (SarnikDatabase& db)
{
    // The uids are collected in full before anything is deleted, so the query is not still
    // stepping through the two tables whose rows are going away.
    juce::StringArray uids;
    {
        SarnikDatabase::Statement query (db, "SELECT p.uid FROM projects p JOIN user_project_data u ON "
                                             "u.project_uid=p.uid WHERE u.removed_at IS NOT NULL");
        if (query.stmt == nullptr)
            return db.lastError();

        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
            uids.add (columnText (query.stmt, 0));
        // As above: a failed step is reported with its own message, not as success.
        if (rc != SQLITE_DONE)
            return queryErrorText (query.stmt);
    }

    for (const auto& uid : uids)
    {
        // Each uid passes the removal check again inside this call. With no removed project the
        // loop does not run and the result is success.
        const auto error = forgetRemovedProject (db, uid);
        if (error.isNotEmpty())
            return error;
    }
    return {};
}

// Does not empty the vector first; a caller reusing one gets the new rows after the old.
juce::String loadTrackSettings (SarnikDatabase& db, const juce::String& projectUid,
                                std::vector<TrackSettings>& settings)
{
    SarnikDatabase::Statement query (db, "SELECT track_daw_id, volume, muted, solo, instrument_kind, "
                                         "instrument_program FROM user_track_settings WHERE project_uid = ?1");
    if (query.stmt == nullptr)
        return db.lastError();
    sqlite3_bind_text (query.stmt, 1, projectUid.toRawUTF8(), -1, SQLITE_TRANSIENT);

    auto* stmt = query.stmt;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (stmt)) == SQLITE_ROW)
    {
        TrackSettings row;
        row.trackDawId = columnText (stmt, 0);
        // A NULL leaves the optional empty. Reading it directly would give 0, and a track without
        // a stored volume would look like one turned down to silence.
        if (! columnIsNull (stmt, 1))
            row.volume = sqlite3_column_double (stmt, 1);
        if (! columnIsNull (stmt, 2))
            row.muted = sqlite3_column_int64 (stmt, 2) != 0;
        if (! columnIsNull (stmt, 3))
            row.solo = sqlite3_column_int64 (stmt, 3) != 0;
        if (! columnIsNull (stmt, 4))
            row.instrumentKind = columnText (stmt, 4);
        if (! columnIsNull (stmt, 5))
            row.instrumentProgram = sqlite3_column_int (stmt, 5);
        settings.push_back (std::move (row));
    }

    // Settings read only in part would play the project wrongly without a word;
    // the caller gets the error with the rows read so far.
    return rc == SQLITE_DONE ? juce::String() : queryErrorText (stmt);
}

// The whole row is replaced, so an absent field erases a stored value instead of keeping it. To
// change only the volume, the caller must pass the mute, solo and instrument values along as well.
// A row whose values are all absent is still written; this table has no prune.
juce::String saveTrackSettings (SarnikDatabase& db, const juce::String& projectUid, const TrackSettings& settings,
                                juce::int64 now)
{
    RowWriter writer (db, "INSERT OR REPLACE INTO user_track_settings (project_uid, track_daw_id, volume, muted, "
                          "solo, instrument_kind, instrument_program, updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
    writer.bindText (projectUid.toRawUTF8()).bindText (settings.trackDawId.toRawUTF8());
    if (settings.volume.has_value())
        writer.bindReal (*settings.volume);
    else
        writer.bindNull();
    bindOptionalFlag (writer, settings.muted);
    bindOptionalFlag (writer, settings.solo);
    bindOptionalText (writer, settings.instrumentKind);
    if (settings.instrumentProgram.has_value())
        writer.bindInt (*settings.instrumentProgram);
    else
        writer.bindNull();
    writer.bindInt (now);
    return runOnce (writer);
}

// Kind and program are cleared together, so no program number is left without its kind. Testing
// instrument_kind keeps updated_at unchanged on rows that had no choice.
juce::String clearTrackInstrumentChoices (SarnikDatabase& db, const juce::String& projectUid, juce::int64 now)
{
    RowWriter writer (db, "UPDATE user_track_settings SET instrument_kind = NULL, instrument_program = NULL, "
                          "updated_at = ?1 WHERE project_uid = ?2 AND instrument_kind IS NOT NULL");
    writer.bindInt (now).bindText (projectUid.toRawUTF8());
    return runOnce (writer);
}

} // namespace sarnik
