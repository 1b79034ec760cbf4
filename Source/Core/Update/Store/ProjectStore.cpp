#include "Core/Update/Store/ProjectStore.h"

#include "Core/Database/RowWriter.h"
#include "Core/Update/Store/ImportWriter.h"

#include <sqlite3.h>

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

bool isBusyCode (int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

/** A failed step's message; a busy one also marks the connection so that the
    writer thread runs the job again. */
juce::String stepError (SarnikDatabase& connection, sqlite3_stmt* stmt, int rc)
{
    connection.lastFailureBusy = isBusyCode (rc);
    return queryErrorText (stmt);
}

bool bindText (sqlite3_stmt* stmt, int index, const std::string& text)
{
    return sqlite3_bind_text (stmt, index, text.data(), (int)text.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

struct OlderRow
{
    bool found = false;
    juce::int64 id = 0;
    std::string uid;
};

/** The stored row of the same path. Only "done" means there is none: a step
    that fails (a busy or broken database) is an error of the store, never a
    new project, or a retry could give one file a second uid. */
juce::String findOlderRow (ImportWriter& writer, OlderRow& older)
{
    SarnikDatabase::Statement lookup (writer.connection, "SELECT id, uid FROM projects WHERE path = ?1");
    if (lookup.stmt == nullptr)
        return writer.connection.lastError();
    if (!bindText (lookup.stmt, 1, writer.project.path))
        return queryErrorText (lookup.stmt);

    const int rc = sqlite3_step (lookup.stmt);
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW)
        return stepError (writer.connection, lookup.stmt, rc);

    older.found = true;
    older.id = sqlite3_column_int64 (lookup.stmt, 0);
    older.uid = columnOptionalString (lookup.stmt, 1).value_or (std::string());
    return {};
}

/** The most recently touched stored project with the same file bytes. */
juce::String findCopySource (ImportWriter& writer, juce::String& sourceUid)
{
    SarnikDatabase::Statement query (
        writer.connection,
        "WITH candidates AS (  SELECT p.uid AS uid,         max(COALESCE((SELECT max(updated_at) FROM user_clip_data "
        "                       WHERE project_uid = p.uid), 0),             COALESCE((SELECT max(updated_at) FROM "
        "user_track_settings                        WHERE project_uid = p.uid), 0),             "
        "COALESCE((SELECT max(updated_at) FROM user_sample_data                        WHERE sample_key LIKE 'emb:' "
        "|| p.uid || ':%'), 0)) AS touched    FROM projects p WHERE p.source_checksum = ?1) SELECT uid FROM "
        "candidates WHERE touched > 0 ORDER BY touched DESC, uid LIMIT 1");
    if (query.stmt == nullptr)
        return writer.connection.lastError();
    if (!bindText (query.stmt, 1, writer.project.sourceChecksum))
        return queryErrorText (query.stmt);

    const int rc = sqlite3_step (query.stmt);
    if (rc == SQLITE_ROW)
    {
        sourceUid = columnText (query.stmt, 0);
        return {};
    }
    if (rc == SQLITE_DONE)
        return {};
    writer.connection.lastFailureBusy = isBusyCode (rc);
    return "Kopierquelle: " + juce::String::fromUTF8 (sqlite3_errstr (rc));
}

/** Runs one statement with the new uid as ?1 and the source uid as ?2. */
juce::String copyRows (ImportWriter& writer, const char* sql, const juce::String& sourceUid, int* changed = nullptr)
{
    RowWriter row (writer.connection, sql);
    if (!row.bindString (writer.uid).bindText (sourceUid.toRawUTF8()).run())
        return row.firstError;
    if (changed != nullptr)
        *changed = writer.connection.changes();
    return {};
}
} // namespace

juce::String storeScannedProject (SarnikDatabase& connection, const Project& project, ProjectWriter::Result& result,
                                  juce::int64 readStartedMs)
{
    result.reset();
    ImportWriter writer (connection, project, result);
    if (readStartedMs > 0)
        writer.importedAt = readStartedMs;

    if (project.path.empty())
        return "Das Projekt hat keinen Fundort";
    if (project.sourceChecksum.empty())
        return "Das Projekt hat keine Pruefsumme";

    OlderRow older;
    if (auto error = findOlderRow (writer, older); error.isNotEmpty())
        return error;

    juce::String copySource;
    if (older.found)
    {
        // The cascades take every row of the older import; the user's data, keyed
        // by uid, use keys and sample keys, stays for the rows written anew.
        writer.uid = older.uid;
        RowWriter remove (connection, "DELETE FROM projects WHERE id = ?1");
        if (!remove.bindInt (older.id).run())
            return remove.firstError;
    }
    else
    {
        writer.uid = juce::Uuid().toDashedString().toLowerCase().toStdString();
        if (auto error = findCopySource (writer, copySource); error.isNotEmpty())
            return error;
    }

    for (auto* step : {insertProjectRow, writeProjectModel})
        if (auto error = step (writer); error.isNotEmpty())
            return error;

    if (copySource.isNotEmpty())
    {
        if (auto error = carryOverUserData (writer, copySource); error.isNotEmpty())
            return error;
        result.copiedFrom = copySource;
        if (auto error = writeImportLogRow (writer, "copied_from", "eigene Angaben uebernommen von " + copySource);
            error.isNotEmpty())
            return error;
    }

    if (auto error = flagAmbiguousUseKeys (writer); error.isNotEmpty())
        return error;

    result.projectId = writer.projectId;
    result.uid = utf8 (writer.uid);
    return writeImportLogRow (writer, "ok", older.found ? "ersetzt" : "neu");
}

juce::String insertProjectRow (ImportWriter& writer)
{
    const auto& project = writer.project;
    RowWriter row (writer.connection,
                   "INSERT INTO projects (uid, path, available, source_format, source_checksum, source_modified, "
                   "source_size, creator, schema_build, converter_version, application_name, application_version, "
                   "title, artist, genre, comment, tempo, tempo_automated, time_sig_num, time_sig_den, "
                   "time_sig_automated, imported_at, import_findings) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,"
                   "?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23)");

    row.bindString (writer.uid)
        .bindString (project.path)
        .bindInt (project.available ? 1 : 0)
        .bindString (project.sourceFormat)
        .bindString (project.sourceChecksum)
        .bindInt (project.sourceModified)
        .bindInt (project.sourceSize);
    for (const auto* text : {&project.creator, &project.schemaBuild, &project.converterVersion,
                             &project.applicationName, &project.applicationVersion, &project.title, &project.artist,
                             &project.genre, &project.comment, &project.tempo})
        row.bindOptionalString (*text);
    row.bindInt (project.tempoAutomated ? 1 : 0)
        .bindOptionalString (project.timeSigNum)
        .bindOptionalString (project.timeSigDen)
        .bindInt (project.timeSigAutomated ? 1 : 0)
        .bindInt (writer.importedAt)
        .bindString (project.importFindings);

    if (!row.run())
        return row.firstError;
    writer.projectId = writer.connection.lastInsertRowId();
    return {};
}

juce::String writeImportLogRow (ImportWriter& writer, const char* outcome, const juce::String& message)
{
    RowWriter row (writer.connection,
                   "INSERT INTO import_log (project_path, attempted_at, outcome, message) VALUES (?1,?2,?3,?4)");
    row.bindString (writer.project.path).bindInt (writer.importedAt).bindText (outcome).bindText (message.toRawUTF8());
    return row.run() ? juce::String() : row.firstError;
}

juce::String carryOverUserData (ImportWriter& writer, const juce::String& sourceUid)
{
    // Orphaned rows of the source stay behind, and so do their tags.
    if (auto error = copyRows (writer,
                               "INSERT INTO user_clip_data (project_uid, use_key_raw, use_ordinal, rating, favourite, "
                               "comment, content_hash, updated_at, orphaned_at) SELECT ?1, use_key_raw, use_ordinal, "
                               "rating, favourite, comment, content_hash,        updated_at, NULL   FROM "
                               "user_clip_data WHERE project_uid = ?2 AND orphaned_at IS NULL",
                               sourceUid, &writer.result.carriedClipData);
        error.isNotEmpty())
        return error;

    if (auto error = copyRows (writer,
                               "INSERT INTO clip_tags (project_uid, use_key_raw, use_ordinal, tag_id) SELECT ?1, "
                               "t.use_key_raw, t.use_ordinal, t.tag_id FROM clip_tags t  WHERE t.project_uid = ?2    "
                               "AND EXISTS (SELECT 1 FROM user_clip_data u                 WHERE u.project_uid = "
                               "t.project_uid                   AND u.use_key_raw = t.use_key_raw                   "
                               "AND u.use_ordinal = t.use_ordinal                   AND u.orphaned_at IS NULL)",
                               sourceUid);
        error.isNotEmpty())
        return error;

    if (auto error = copyRows (writer,
                               "INSERT OR IGNORE INTO user_track_settings (project_uid, track_daw_id, volume, muted, "
                               "solo, instrument_kind, instrument_program, updated_at) SELECT ?1, track_daw_id, "
                               "volume, muted, solo, instrument_kind, instrument_program, updated_at FROM "
                               "user_track_settings WHERE project_uid = ?2",
                               sourceUid);
        error.isNotEmpty())
        return error;

    return carryOverEmbeddedSampleData (writer, sourceUid);
}

juce::String carryOverEmbeddedSampleData (ImportWriter& writer, const juce::String& sourceUid)
{
    if (writer.embeddedSamplePaths.empty())
        return {};

    RowWriter data (writer.connection, "INSERT INTO user_sample_data (sample_key, rating, favourite, comment, "
                                       "updated_at) SELECT ?1, rating, favourite, comment, updated_at   FROM "
                                       "user_sample_data WHERE sample_key = ?2");
    RowWriter tags (
        writer.connection,
        "INSERT INTO sample_tags (sample_key, tag_id) SELECT ?1, tag_id FROM sample_tags WHERE sample_key = ?2");

    const auto source = sourceUid.toStdString();
    for (const auto& path : writer.embeddedSamplePaths)
    {
        const auto oldKey = "emb:" + source + ":" + path;
        const auto newKey = "emb:" + writer.uid + ":" + path;
        if (!data.bindString (newKey).bindString (oldKey).run())
            return data.firstError;
        if (!tags.bindString (newKey).bindString (oldKey).run())
            return tags.firstError;
    }
    return {};
}

juce::String flagAmbiguousUseKeys (ImportWriter& writer)
{
    auto& db = writer.connection;
    {
        SarnikDatabase::Statement keys (db, "SELECT use_key_raw FROM clips WHERE project_id = ?1 AND use_key_raw IS "
                                            "NOT NULL GROUP BY use_key_raw HAVING count(DISTINCT content_hash) > 1");
        if (keys.stmt == nullptr)
            return db.lastError();
        sqlite3_bind_int64 (keys.stmt, 1, writer.projectId);

        RowWriter log (db, "INSERT INTO import_log (project_path, attempted_at, outcome, message) "
                           "VALUES (?1,?2,'ambiguous_key',?3)");
        for (;;)
        {
            const int rc = sqlite3_step (keys.stmt);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                return stepError (db, keys.stmt, rc);

            const auto key = columnOptionalString (keys.stmt, 0).value_or (std::string());
            if (!log.bindString (writer.project.path)
                     .bindInt (writer.importedAt)
                     .bindString ("zwei verschiedene Clips unter der Kennung " + key)
                     .run())
                return log.firstError;
            ++writer.result.ambiguousUseKeys;
        }
    }

    // Every clip data row of the uid is matched again: live when its key and
    // ordinal name a clip of this import whose key is unambiguous, else
    // orphaned with this import's time.
    RowWriter match (db, "UPDATE user_clip_data   SET orphaned_at = CASE WHEN EXISTS (         SELECT 1 FROM clips c "
                         "         WHERE c.project_id = ?1            AND c.use_key_raw = user_clip_data.use_key_raw "
                         "           AND c.use_ordinal = user_clip_data.use_ordinal            AND (SELECT "
                         "count(DISTINCT c2.content_hash) FROM clips c2                  WHERE c2.project_id = ?1 AND "
                         "c2.use_key_raw = c.use_key_raw) = 1)       THEN NULL ELSE ?2 END WHERE project_uid = ?3");
    if (!match.bindInt (writer.projectId).bindInt (writer.importedAt).bindString (writer.uid).run())
        return match.firstError;

    SarnikDatabase::Statement counts (
        db, "SELECT sum(orphaned_at IS NULL), sum(orphaned_at IS NOT NULL) FROM user_clip_data WHERE project_uid = ?1");
    if (counts.stmt == nullptr)
        return db.lastError();
    bindText (counts.stmt, 1, writer.uid);
    const int rc = sqlite3_step (counts.stmt);
    if (rc == SQLITE_ROW)
    {
        writer.result.activeClipData = sqlite3_column_int (counts.stmt, 0);
        writer.result.orphanedClipData = sqlite3_column_int (counts.stmt, 1);
        return {};
    }
    return rc == SQLITE_DONE ? juce::String() : stepError (db, counts.stmt, rc);
}

} // namespace sarnik
