/*
 * Reads the stored paths a relocation touches, lets callbacks decide on the new ones and writes
 * the results back. The moves gathered by readProjectMoves feed both the conflict count and
 * writeProjectMoves, which finds its rows by the old path. User data of samples is carried over
 * key by key, with the keys looked up in the samples table, so that table must still hold the old
 * keys when moveSampleUserData runs. An error ends a function at once and leaves its earlier
 * writes to the caller's transaction.
 */
#include "Core/Database/RelocationRows.h"

#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

namespace sarnik
{
namespace
{
// SQLite takes its own copy of the text, so a temporary may be passed. The length -1 means up to
// the terminating zero.
void bindText (SarnikDatabase::Statement& statement, int index, const juce::String& text)
{
    sqlite3_bind_text (statement.stmt, index, text.toRawUTF8(), -1, SQLITE_TRANSIENT);
}

// Passes the byte count along, so the key is bound at its full length and not just up to a first
// zero byte.
void bindBytes (SarnikDatabase::Statement& statement, int index, const std::string& bytes)
{
    sqlite3_bind_text (statement.stmt, index, bytes.data(), (int)bytes.size(), SQLITE_TRANSIENT);
}

/** The error of a step that ended other than done, also kept as the connection's last error. */
juce::String stepError (SarnikDatabase& db, SarnikDatabase::Statement& statement)
{
    const auto error = queryErrorText (statement.stmt);
    db.setLastError (error);
    return error;
}

/** Whether a statement bound by the caller yields a row; the error text on failure. */
juce::String hasRow (SarnikDatabase& db, SarnikDatabase::Statement& statement, bool& found)
{
    // The reset after the step is what lets callers bind the next value to the same statement;
    // SQLite refuses binds on a statement that is still in the middle of a run. After an error
    // there is no reset, and the callers stop using the statement.
    found = false;
    if (statement.stmt == nullptr)
        return db.lastError();
    const int rc = sqlite3_step (statement.stmt);
    if (rc == SQLITE_ROW)
        found = true;
    else if (rc != SQLITE_DONE)
        return stepError (db, statement);
    statement.reset();
    return {};
}

/** Runs a prepared write with two texts bound, (?1, ?2). */
juce::String writeTwo (RowWriter& writer, const std::string& first, const std::string& second)
{
    // A statement that could not be prepared shows up here too: the writer keeps that error in
    // firstError and the run fails.
    writer.bindString (first).bindString (second);
    return writer.run() ? juce::String() : writer.firstError;
}

juce::String writeTwo (RowWriter& writer, const juce::String& first, const juce::String& second)
{
    writer.bindText (first.toRawUTF8()).bindText (second.toRawUTF8());
    return writer.run() ? juce::String() : writer.firstError;
}

/** Runs the write once per pair through one statement, with the pair's second
    text as ?1 and its first as ?2. */
juce::String writeEachPair (SarnikDatabase& db, const char* sql, const std::vector<PathMove>& pairs)
{
    // The swap suits statements of the form SET x=?1 WHERE y=?2: the pair (a, b) sets b where a is
    // found. A pair that matches no row is no error.
    RowWriter writer (db, sql);
    for (const auto& [first, second] : pairs)
        if (const auto error = writeTwo (writer, second, first); error.isNotEmpty())
            return error;
    return {};
}

/** Folds the old key's user data into the new key's row that already exists. */
juce::String mergeSampleData (SarnikDatabase& db, const std::string& newKey, const std::string& oldKey)
{
    // A value set on one side only is kept; where both set one, the row changed last wins
    // (the new key's on a tie). Both keys' tags are kept.
    RowWriter merge (db,
                     "UPDATE user_sample_data AS n SET "
                     "rating = CASE WHEN n.rating IS NULL OR (o.rating IS NOT NULL AND o.updated_at > n.updated_at) "
                     "THEN o.rating ELSE n.rating END, "
                     "favourite = max(n.favourite, o.favourite), "
                     "comment = CASE WHEN n.comment IS NULL OR n.comment = '' "
                     "OR (o.comment IS NOT NULL AND o.comment <> '' AND o.updated_at > n.updated_at) "
                     "THEN o.comment ELSE n.comment END, "
                     "updated_at = max(n.updated_at, o.updated_at) "
                     "FROM (SELECT rating, favourite, comment, updated_at FROM user_sample_data "
                     "WHERE sample_key=?2) AS o WHERE n.sample_key=?1");
    // All expressions of the UPDATE see the row as it was before, so setting updated_at does not
    // disturb the comparisons. With rating 3 in the new row and 5 in the old one, the result is 5
    // if the old row changed later, else 3; if the new row has no rating, it is 5 in either case.
    if (const auto error = writeTwo (merge, newKey, oldKey); error.isNotEmpty())
        return error;
    // A tag that both keys carry would give the same pair twice; OR IGNORE passes over a pair the
    // table rejects as a duplicate instead of failing.
    RowWriter tags (db, "INSERT OR IGNORE INTO sample_tags (sample_key, tag_id) "
                        "SELECT ?1, tag_id FROM sample_tags WHERE sample_key=?2");
    return writeTwo (tags, newKey, oldKey);
}

juce::String copySampleData (SarnikDatabase& db, const std::string& newKey, const std::string& oldKey)
{
    // Meant for a new key without a user data row, which the caller checks first. The row is
    // written before its tags because the tags depend on it in the schema.
    RowWriter copy (db, "INSERT INTO user_sample_data (sample_key, rating, favourite, comment, updated_at) "
                        "SELECT ?1, rating, favourite, comment, updated_at FROM user_sample_data WHERE sample_key=?2");
    if (const auto error = writeTwo (copy, newKey, oldKey); error.isNotEmpty())
        return error;
    RowWriter tags (db, "INSERT INTO sample_tags (sample_key, tag_id) "
                        "SELECT ?1, tag_id FROM sample_tags WHERE sample_key=?2");
    return writeTwo (tags, newKey, oldKey);
}
} // namespace

juce::String readProjectMoves (SarnikDatabase& db,
                               const std::function<std::optional<juce::String> (const juce::String& path)>& newPathOf,
                               std::vector<ProjectMove>& moves)
{
    SarnikDatabase::Statement query (db, "SELECT id, uid, path FROM projects");
    if (query.stmt == nullptr)
        return db.lastError();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
    {
        const auto path = columnText (query.stmt, 2);
        // An empty optional leaves the project out. A path that comes back unchanged is still
        // added, as nothing is compared here. After a failed step the moves found so far stay in
        // the vector.
        if (const auto moved = newPathOf (path))
            moves.push_back ({sqlite3_column_int64 (query.stmt, 0), columnText (query.stmt, 1), path, *moved});
    }
    return rc == SQLITE_DONE ? juce::String() : stepError (db, query);
}

juce::String countTakenProjectPaths (SarnikDatabase& db, const std::vector<ProjectMove>& moves,
                                     const juce::String& idList, std::int32_t& conflicts)
{
    // Projects in the list do not count as holders, since their own paths are being rewritten. A
    // list cannot be bound as one parameter, hence the ids in the text.
    const auto sql = "SELECT 1 FROM projects WHERE path=?1 AND id NOT IN (" + idList + ")";
    SarnikDatabase::Statement query (db, sql.toRawUTF8());
    if (query.stmt == nullptr)
        return db.lastError();
    for (const auto& move : moves)
    {
        bindText (query, 1, move.newPath);
        bool found = false;
        if (const auto error = hasRow (db, query, found); error.isNotEmpty())
            return error;
        // Adds to the value passed in, at most one per move, so the caller sets the start value.
        if (found)
            ++conflicts;
    }
    return {};
}

juce::String readImportFolderPaths (SarnikDatabase& db, const std::function<void (const juce::String& path)>& onPath)
{
    SarnikDatabase::Statement query (db, "SELECT path FROM import_folders");
    if (query.stmt == nullptr)
        return db.lastError();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        onPath (columnText (query.stmt, 0));
    return rc == SQLITE_DONE ? juce::String() : stepError (db, query);
}

juce::String readMasterPaths (SarnikDatabase& db,
                              const std::function<void (const juce::String& uid, const juce::String& path)>& onRow)
{
    // The filter drops only NULL; an empty master path is handed over like any other.
    SarnikDatabase::Statement query (
        db, "SELECT project_uid, master_path FROM user_project_data WHERE master_path IS NOT NULL");
    if (query.stmt == nullptr)
        return db.lastError();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        onRow (columnText (query.stmt, 0), columnText (query.stmt, 1));
    return rc == SQLITE_DONE ? juce::String() : stepError (db, query);
}

juce::String writeMasterPaths (SarnikDatabase& db, const std::vector<PathMove>& uidAndPath)
{
    // Here the pair is (uid, new path), not old and new path: the uid lands in ?2 and selects the
    // row.
    return writeEachPair (db, "UPDATE user_project_data SET master_path=?1 WHERE project_uid=?2", uidAndPath);
}

juce::String readLastFolder (SarnikDatabase& db, juce::String& value)
{
    // A missing row leaves value alone, while a row whose value is NULL sets it to the empty text.
    SarnikDatabase::Statement query (db, "SELECT value FROM app_config WHERE key='last_folder'");
    if (query.stmt == nullptr)
        return db.lastError();
    const int rc = sqlite3_step (query.stmt);
    if (rc == SQLITE_ROW)
        value = columnText (query.stmt, 0);
    else if (rc != SQLITE_DONE)
        return stepError (db, query);
    return {};
}

juce::String writeLastFolder (SarnikDatabase& db, const juce::String& value)
{
    // An UPDATE that matches no row still ends as done, so without a stored last folder this
    // succeeds and adds nothing.
    RowWriter update (db, "UPDATE app_config SET value=?1 WHERE key=?2");
    return writeTwo (update, value, juce::String ("last_folder"));
}

juce::String writeProjectMoves (SarnikDatabase& db, const std::vector<ProjectMove>& moves)
{
    // Rows are found by the old path, not by the id or uid of the move. The import log is updated
    // by the same path, and all its entries with that path change together.
    RowWriter projectPath (db, "UPDATE projects SET path=?1 WHERE path=?2");
    RowWriter logPath (db, "UPDATE import_log SET project_path=?1 WHERE project_path=?2");
    for (const auto& move : moves)
    {
        if (const auto error = writeTwo (projectPath, move.newPath, move.oldPath); error.isNotEmpty())
            return error;
        if (const auto error = writeTwo (logPath, move.newPath, move.oldPath); error.isNotEmpty())
            return error;
    }
    return {};
}

juce::String writeImportFolderMoves (SarnikDatabase& db, const std::vector<PathMove>& moves)
{
    return writeEachPair (db, "UPDATE import_folders SET path=?1 WHERE path=?2", moves);
}

juce::String moveSampleUserData (SarnikDatabase& db, const juce::String& idList,
                                 const std::function<std::optional<std::string> (const std::string& key)>& newKeyOf)
{
    // The keys are collected first and the query is closed before the loop below, which inserts
    // into and deletes from the very table this query reads. Only keys that have user data are
    // selected; samples without it have nothing to move.
    std::vector<std::string> keys;
    {
        const auto sql = "SELECT sample_key FROM user_sample_data WHERE sample_key IN (SELECT sample_key FROM samples "
                         "WHERE project_id IN (" +
                         idList + ")  AND (sample_key LIKE 'ext:%' OR sample_key LIKE 'arc:%'))";
        SarnikDatabase::Statement query (db, sql.toRawUTF8());
        if (query.stmt == nullptr)
            return db.lastError();
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
            if (auto key = columnOptionalString (query.stmt, 0))
                keys.push_back (std::move (*key));
        if (rc != SQLITE_DONE)
            return stepError (db, query);
    }

    // These statements serve all keys; hasRow resets the two queries after each use. A failed
    // prepare of dropOld is not tested here but comes out of its run.
    SarnikDatabase::Statement newKeyRow (db, "SELECT 1 FROM user_sample_data WHERE sample_key=?1");
    const auto stillUsedSql = "SELECT 1 FROM samples WHERE sample_key=?1 AND project_id NOT IN (" + idList + ")";
    SarnikDatabase::Statement stillUsed (db, stillUsedSql.toRawUTF8());
    RowWriter dropOld (db, "DELETE FROM user_sample_data WHERE sample_key=?1");
    if (newKeyRow.stmt == nullptr || stillUsed.stmt == nullptr)
        return db.lastError();

    for (const auto& oldKey : keys)
    {
        const auto newKey = newKeyOf (oldKey);
        if (!newKey || *newKey == oldKey)
            continue;

        // Asked anew for each key, because an earlier round may have created the row. If two old
        // keys lead to the same new key, the first is copied and the second merged into it.
        bindBytes (newKeyRow, 1, *newKey);
        bool newKeyHasData = false;
        if (const auto error = hasRow (db, newKeyRow, newKeyHasData); error.isNotEmpty())
            return error;
        const auto error = newKeyHasData ? mergeSampleData (db, *newKey, oldKey) : copySampleData (db, *newKey, oldKey);
        if (error.isNotEmpty())
            return error;

        // The old data may go only after it has been copied or merged, as its tags vanish with it.
        // If a project outside the list still names the old key, both keys keep their data from
        // here on.
        bindBytes (stillUsed, 1, oldKey);
        bool used = false;
        if (const auto usedError = hasRow (db, stillUsed, used); usedError.isNotEmpty())
            return usedError;
        if (!used)
        {
            // The old key's tags go with it through the schema.
            dropOld.bindString (oldKey);
            if (!dropOld.run())
                return dropOld.firstError;
        }
    }
    return {};
}

juce::String dropProjectCalcs (SarnikDatabase& db, const juce::String& idList)
{
    // With an empty list SQLite reads IN () as false, so nothing is deleted.
    const auto dropCalcs = "DELETE FROM project_calc_sets WHERE project_id IN (" + idList + ")";
    if (!db.exec (dropCalcs.toRawUTF8()))
        return db.lastError();
    return {};
}

} // namespace sarnik
