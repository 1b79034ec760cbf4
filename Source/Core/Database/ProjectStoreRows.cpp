/*
 * Runs the SQL steps that store one scanned project and carry the user's data over to it. A caller
 * looks up the path's stored row, may pick a copy of the same bytes as the source of user data,
 * writes the projects row, and then copies, logs and matches by its uid and row id. The steps that
 * read clips need the clips of that project to be written first. An empty string means success;
 * results go out through reference parameters, which on a failure may keep the caller's values.
 * Failed reads mark the connection when it was busy, while writes report the first error of their
 * RowWriter.
 */
#include "Core/Database/ProjectStoreRows.h"

#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

namespace sarnik
{
namespace
{
// SQLite's extended codes keep the primary code in the low byte, so the mask catches variants too:
// SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, which is SQLITE_BUSY. Comparing the raw code
// would miss it.
bool isBusyCode (int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

/** A failed step's message; a busy one also marks the connection so that the
    writer thread runs the job again. */
juce::String stepError (SarnikDatabase& connection, sqlite3_stmt* stmt, int rc)
{
    // Assigned on each failure, not only on a busy one, so a mark from an earlier failure doesn't
    // outlast a later failure of another kind.
    connection.lastFailureBusy = isBusyCode (rc);
    return queryErrorText (stmt);
}

// SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the string may end before the
// statement is stepped. An empty string is bound as '' and not as NULL.
bool bindText (sqlite3_stmt* stmt, int index, const std::string& text)
{
    return sqlite3_bind_text (stmt, index, text.data(), (int)text.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

/** Steps `lookup` once with `text` as ?1 and returns the step's code; a statement that
    could not be prepared or bound leaves its reason in `error` instead. */
int stepLookup (SarnikDatabase& connection, SarnikDatabase::Statement& lookup, const std::string& text,
                juce::String& error)
{
    // Needs `error` to be empty on entry, because the last line decides by it whether to step at
    // all.
    if (lookup.stmt == nullptr)
        error = connection.lastError();
    else if (!bindText (lookup.stmt, 1, text))
        error = queryErrorText (lookup.stmt);
    // SQLITE_ERROR only fills the return value when nothing was stepped; callers look at `error`
    // first and don't interpret the code then.
    return error.isEmpty() ? sqlite3_step (lookup.stmt) : SQLITE_ERROR;
}

/** Runs one statement with the new uid as ?1 and the source uid as ?2. */
juce::String copyRows (SarnikDatabase& connection, const char* sql, const std::string& newUid,
                       const juce::String& sourceUid, int* changed = nullptr)
{
    RowWriter row (connection, sql);
    if (!row.bindString (newUid).bindText (sourceUid.toRawUTF8()).run())
        return row.firstError;
    // The number of changed rows belongs to the latest write on the connection, so it is taken
    // before anything else runs. On a failure `changed` keeps its old value.
    if (changed != nullptr)
        *changed = connection.changes();
    return {};
}
} // namespace

juce::String findProjectOfPath (SarnikDatabase& connection, const std::string& path, StoredPathRow& row)
{
    // The connection's statement lives only for this call, and the path is compared as the exact
    // stored text.
    SarnikDatabase::Statement lookup (connection, "SELECT id, uid FROM projects WHERE path = ?1");
    juce::String error;
    const int rc = stepLookup (connection, lookup, path, error);
    if (error.isNotEmpty())
        return error;
    // No row is a success that leaves `row` untouched, so `found` stays false only if the caller
    // passed it that way.
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW)
        return stepError (connection, lookup.stmt, rc);

    row.found = true;
    row.id = sqlite3_column_int64 (lookup.stmt, 0);
    // A NULL uid becomes an empty string; `found` and not the uid tells whether the path is
    // stored.
    row.uid = columnOptionalString (lookup.stmt, 1).value_or (std::string());
    return {};
}

juce::String findCopySourceUid (SarnikDatabase& connection, const std::string& sourceChecksum, juce::String& uid)
{
    // Builds the message from the result code alone, so it serves both statements below, and marks
    // the connection as stepError does.
    const auto failed = [&connection] (int rc)
    {
        connection.lastFailureBusy = isBusyCode (rc);
        return "Kopierquelle: " + juce::String::fromUTF8 (sqlite3_errstr (rc));
    };

    // Most stores meet no other project of the same bytes, and a few copies are looked at
    // one by one. Thousands of copies (a folder copied again and again) made every store
    // look at each copy before it: beyond a few, the user's own rows are searched for
    // the copies instead, which costs what the user touched, however many copies there are.
    constexpr int copiesLookedAtOne = 64;
    int copies = 0;
    {
        // The limit sits inside the subquery, so counting stops at 64 rows: 5 copies give 5, while
        // 5000 give 64. The number only chooses the query below and isn't a true total.
        SarnikDatabase::Statement count (
            connection, "SELECT count(*) FROM (SELECT 1 FROM projects WHERE source_checksum = ?1 LIMIT ?2)");
        // stepLookup binds only ?1, so the limit is bound here. A statement that wasn't prepared
        // skips this and is reported by stepLookup.
        if (count.stmt != nullptr && sqlite3_bind_int (count.stmt, 2, copiesLookedAtOne) != SQLITE_OK)
            return queryErrorText (count.stmt);
        juce::String error;
        const int rc = stepLookup (connection, count, sourceChecksum, error);
        if (error.isNotEmpty())
            return error;
        // An aggregate without GROUP BY yields one row even when nothing matches, so SQLITE_DONE
        // counts as a failure here, unlike in the query below.
        if (rc != SQLITE_ROW)
            return failed (rc);
        copies = sqlite3_column_int (count.stmt, 0);
    }
    // Without a stored project of these bytes there is nothing to take over, and `uid` keeps the
    // caller's value.
    if (copies == 0)
        return {};

    // The embedded samples' keys are "emb:" uid ":" path: a range of the key's index, not
    // a pattern that reads every row of the table.
    static constexpr const char* byCopy =
        "WITH candidates AS (SELECT p.uid AS uid, max("
        " COALESCE((SELECT max(updated_at) FROM user_clip_data WHERE project_uid = p.uid), 0),"
        " COALESCE((SELECT max(updated_at) FROM user_track_settings WHERE project_uid = p.uid), 0),"
        " COALESCE((SELECT max(updated_at) FROM user_sample_data"
        "           WHERE sample_key >= 'emb:' || p.uid || ':' AND sample_key < 'emb:' || p.uid || ';'), 0)) AS touched"
        " FROM projects p WHERE p.source_checksum = ?1)"
        " SELECT uid FROM candidates WHERE touched > 0 ORDER BY touched DESC, uid LIMIT 1";
    // The same pick from the other side: each touched row's project, kept when it is a copy.
    static constexpr const char* byTouch =
        "WITH touches (uid, touched) AS ("
        " SELECT project_uid, updated_at FROM user_clip_data WHERE updated_at > 0"
        " UNION ALL SELECT project_uid, updated_at FROM user_track_settings WHERE updated_at > 0"
        " UNION ALL SELECT substr (sample_key, 5, instr (substr (sample_key, 5), ':') - 1), updated_at"
        "  FROM user_sample_data WHERE sample_key >= 'emb:' AND sample_key < 'emb;' AND updated_at > 0)"
        " SELECT t.uid FROM touches t CROSS JOIN projects p ON p.uid = t.uid WHERE p.source_checksum = ?1"
        " GROUP BY t.uid ORDER BY max (t.touched) DESC, t.uid LIMIT 1";

    // Up to 63 copies are looked at one by one; a capped count of 64 switches to the touched rows.
    // Both queries must keep the same pick: latest touch above 0, then smaller uid. For uid "abc"
    // the key range runs from "emb:abc:" up to "emb:abc;", as ';' directly follows ':' in ASCII.
    // In the other direction, "emb:abc:kick.wav" loses four characters, the next ':' is found at
    // 4, and three characters give "abc". CROSS JOIN keeps SQLite from reordering the tables, so
    // the touches drive the join.
    SarnikDatabase::Statement query (connection, copies < copiesLookedAtOne ? byCopy : byTouch);
    juce::String error;
    const int rc = stepLookup (connection, query, sourceChecksum, error);
    if (error.isNotEmpty())
        return error;
    // No row means that copies exist but none has a touch time above 0; that is a success with
    // `uid` unchanged.
    if (rc == SQLITE_ROW)
        uid = columnText (query.stmt, 0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? juce::String() : failed (rc);
}

// An id that matches no row is no error to SQLite. The cascades run only while foreign key
// enforcement is on for the connection.
juce::String deleteProjectRow (SarnikDatabase& connection, juce::int64 id)
{
    RowWriter remove (connection, "DELETE FROM projects WHERE id = ?1");
    return remove.bindInt (id).run() ? juce::String() : remove.firstError;
}

juce::String writeProjectRow (SarnikDatabase& connection, const Project& project, const std::string& uid,
                              juce::int64 importedAt, juce::int64& projectId)
{
    RowWriter row (connection,
                   "INSERT INTO projects (uid, path, available, source_format, source_checksum, source_modified, "
                   "source_size, creator, schema_build, converter_version, application_name, application_version, "
                   "title, artist, genre, comment, tempo, tempo_automated, time_sig_num, time_sig_den, "
                   "time_sig_automated, imported_at, import_findings) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,"
                   "?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23)");

    // Values are bound by position, so the calls must follow the column list exactly. This chain
    // fills ?1 to ?7, the loop ?8 to ?17 and the last chain ?18 to ?23; a new column has to be
    // added at the same place in the list and in the binds.
    row.bindString (uid)
        .bindString (project.path)
        .bindInt (project.available ? 1 : 0)
        .bindString (project.sourceFormat)
        .bindString (project.sourceChecksum)
        .bindInt (project.sourceModified)
        .bindInt (project.sourceSize);
    // The ten optional texts in column order, creator to tempo; pointers avoid copying the strings
    // into the list.
    for (const auto* text : {&project.creator, &project.schemaBuild, &project.converterVersion,
                             &project.applicationName, &project.applicationVersion, &project.title, &project.artist,
                             &project.genre, &project.comment, &project.tempo})
        row.bindOptionalString (*text);
    row.bindInt (project.tempoAutomated ? 1 : 0)
        .bindOptionalString (project.timeSigNum)
        .bindOptionalString (project.timeSigDen)
        .bindInt (project.timeSigAutomated ? 1 : 0)
        .bindInt (importedAt)
        .bindString (project.importFindings);

    if (!row.run())
        return row.firstError;
    // Read directly after the insert, since a later insert on this connection, such as one into
    // import_log, would replace the value.
    projectId = connection.lastInsertRowId();
    return {};
}

juce::String writeImportLog (SarnikDatabase& connection, const std::string& projectPath, juce::int64 attemptedAt,
                             const char* outcome, const juce::String& message)
{
    RowWriter row (connection,
                   "INSERT INTO import_log (project_path, attempted_at, outcome, message) VALUES (?1,?2,?3,?4)");
    // The pointer of toRawUTF8 belongs to `message`, which outlives the run.
    row.bindString (projectPath).bindInt (attemptedAt).bindText (outcome).bindText (message.toRawUTF8());
    return row.run() ? juce::String() : row.firstError;
}

// The copied rows keep their updated_at, so the copying itself doesn't count as a newer touch when
// findCopySourceUid compares projects later. Sample data isn't covered here, because its keys
// contain the uid and need copySampleDataToKeys.
juce::String copyUserDataOfUid (SarnikDatabase& connection, const std::string& newUid, const juce::String& sourceUid,
                                int& carriedClipData)
{
    if (auto error = copyRows (connection,
                               "INSERT INTO user_clip_data (project_uid, use_key_raw, use_ordinal, rating, favourite, "
                               "comment, content_hash, updated_at, orphaned_at) SELECT ?1, use_key_raw, use_ordinal, "
                               "rating, favourite, comment, content_hash,        updated_at, NULL   FROM "
                               "user_clip_data WHERE project_uid = ?2 AND orphaned_at IS NULL",
                               newUid, sourceUid, &carriedClipData);
        error.isNotEmpty())
        return error;

    // The EXISTS test looks at the source's clip data, not at the rows just copied, and takes over
    // a tag only if its key and ordinal have a live row there.
    if (auto error = copyRows (connection,
                               "INSERT INTO clip_tags (project_uid, use_key_raw, use_ordinal, tag_id) SELECT ?1, "
                               "t.use_key_raw, t.use_ordinal, t.tag_id FROM clip_tags t  WHERE t.project_uid = ?2    "
                               "AND EXISTS (SELECT 1 FROM user_clip_data u                 WHERE u.project_uid = "
                               "t.project_uid                   AND u.use_key_raw = t.use_key_raw                   "
                               "AND u.use_ordinal = t.use_ordinal                   AND u.orphaned_at IS NULL)",
                               newUid, sourceUid);
        error.isNotEmpty())
        return error;

    // OR IGNORE skips a row that would break a uniqueness rule, so track settings already kept
    // under the new uid win. The two inserts above have no such clause and would return the
    // conflict as an error.
    return copyRows (connection,
                     "INSERT OR IGNORE INTO user_track_settings (project_uid, track_daw_id, volume, muted, "
                     "solo, instrument_kind, instrument_program, updated_at) SELECT ?1, track_daw_id, "
                     "volume, muted, solo, instrument_kind, instrument_program, updated_at FROM "
                     "user_track_settings WHERE project_uid = ?2",
                     newUid, sourceUid);
}

juce::String copySampleDataToKeys (SarnikDatabase& connection,
                                   const std::vector<std::pair<std::string, std::string>>& newAndOldKeys)
{
    // Both statements are prepared once and run again for each pair, with the new key as ?1 and
    // the old key as ?2.
    RowWriter data (connection, "INSERT INTO user_sample_data (sample_key, rating, favourite, comment, "
                                "updated_at) SELECT ?1, rating, favourite, comment, updated_at   FROM "
                                "user_sample_data WHERE sample_key = ?2");
    RowWriter tags (
        connection,
        "INSERT INTO sample_tags (sample_key, tag_id) SELECT ?1, tag_id FROM sample_tags WHERE sample_key = ?2");

    for (const auto& [newKey, oldKey] : newAndOldKeys)
    {
        // An old key without data inserts no row and the loop goes on. An error ends it at once,
        // and undoing the pairs already written is left to the caller's transaction.
        if (!data.bindString (newKey).bindString (oldKey).run())
            return data.firstError;
        if (!tags.bindString (newKey).bindString (oldKey).run())
            return tags.firstError;
    }
    return {};
}

juce::String logAmbiguousUseKeys (SarnikDatabase& connection, juce::int64 projectId, const std::string& projectPath,
                                  juce::int64 attemptedAt, int& ambiguousKeys)
{
    // count(DISTINCT) ignores NULL: a key with hashes h1, h1, h2 counts 2 and is logged once,
    // while h1 and NULL count 1 and aren't logged.
    SarnikDatabase::Statement keys (connection, "SELECT use_key_raw FROM clips WHERE project_id = ?1 AND use_key_raw IS "
                                                "NOT NULL GROUP BY use_key_raw HAVING count(DISTINCT content_hash) > 1");
    if (keys.stmt == nullptr)
        return connection.lastError();
    sqlite3_bind_int64 (keys.stmt, 1, projectId);

    // The log goes to import_log while `keys` is still being stepped over clips, so the inserts
    // don't disturb the rows being read.
    RowWriter log (connection, "INSERT INTO import_log (project_path, attempted_at, outcome, message) "
                               "VALUES (?1,?2,'ambiguous_key',?3)");
    for (;;)
    {
        const int rc = sqlite3_step (keys.stmt);
        if (rc == SQLITE_DONE)
            return {};
        if (rc != SQLITE_ROW)
            return stepError (connection, keys.stmt, rc);

        const auto key = columnOptionalString (keys.stmt, 0).value_or (std::string());
        if (!log.bindString (projectPath)
                 .bindInt (attemptedAt)
                 .bindString ("zwei verschiedene Clips unter der Kennung " + key)
                 .run())
            return log.firstError;
        // Counts on from the caller's value, and only after the log row was written.
        ++ambiguousKeys;
    }
}

juce::String matchUserClipData (SarnikDatabase& connection, juce::int64 projectId, const std::string& uid,
                                juce::int64 orphanedAt, int& active, int& orphaned)
{
    // Every row of the uid is decided anew: an orphaned one can become live again, and one that
    // stays orphaned gets the new time. With clips of key k hashed h1 and h1 the distinct count is
    // 1 and a matching ordinal is live; with h1 and h2 it is 2 and the row is orphaned. If all
    // hashes of the key are NULL the count is 0, which also orphans the row although
    // logAmbiguousUseKeys doesn't log such a key.
    RowWriter match (connection,
                     "UPDATE user_clip_data   SET orphaned_at = CASE WHEN EXISTS (         SELECT 1 FROM clips c "
                     "         WHERE c.project_id = ?1            AND c.use_key_raw = user_clip_data.use_key_raw "
                     "           AND c.use_ordinal = user_clip_data.use_ordinal            AND (SELECT "
                     "count(DISTINCT c2.content_hash) FROM clips c2                  WHERE c2.project_id = ?1 AND "
                     "c2.use_key_raw = c.use_key_raw) = 1)       THEN NULL ELSE ?2 END WHERE project_uid = ?3");
    if (!match.bindInt (projectId).bindInt (orphanedAt).bindString (uid).run())
        return match.firstError;

    SarnikDatabase::Statement counts (
        connection,
        "SELECT sum(orphaned_at IS NULL), sum(orphaned_at IS NOT NULL) FROM user_clip_data WHERE project_uid = ?1");
    if (counts.stmt == nullptr)
        return connection.lastError();
    bindText (counts.stmt, 1, uid);
    const int rc = sqlite3_step (counts.stmt);
    if (rc == SQLITE_ROW)
    {
        // Each comparison yields 0 or 1, so the sums are counts: three rows with one orphaned give
        // 2 and 1. Without any row the sums are NULL, which sqlite3_column_int reads as 0.
        active = sqlite3_column_int (counts.stmt, 0);
        orphaned = sqlite3_column_int (counts.stmt, 1);
        return {};
    }
    return rc == SQLITE_DONE ? juce::String() : stepError (connection, counts.stmt, rc);
}

} // namespace sarnik
