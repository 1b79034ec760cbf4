#include "Core/Update/Relocation/RelocationUpdates.h"

#include "Core/Database/RowWriter.h"
#include "Core/Platform/PathRebase.h"

#include <sqlite3.h>

#include <set>
#include <utility>
#include <vector>

namespace sarnik
{
namespace
{
using platform::rebasePath;

void bindText (SarnikDatabase::Statement& statement, int index, const juce::String& text)
{
    sqlite3_bind_text (statement.stmt, index, text.toRawUTF8(), -1, SQLITE_TRANSIENT);
}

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
    writer.bindString (first).bindString (second);
    return writer.run() ? juce::String() : writer.firstError;
}

juce::String writeTwo (RowWriter& writer, const juce::String& first, const juce::String& second)
{
    writer.bindText (first.toRawUTF8()).bindText (second.toRawUTF8());
    return writer.run() ? juce::String() : writer.firstError;
}

/** The stored path names the file at onlyPath. A path that is not absolute here
    cannot name it and is never handed to juce::File. */
bool namesFile (const juce::String& storedPath, const juce::String& onlyPath)
{
    if (!juce::File::isAbsolutePath (storedPath))
        return false;
    return juce::File (storedPath).getFullPathName() == onlyPath;
}

juce::String collectProjectMoves (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot,
                                  const juce::String& onlyPath, std::vector<ProjectMove>& moves)
{
    SarnikDatabase::Statement query (db, "SELECT id, uid, path FROM projects");
    if (query.stmt == nullptr)
        return db.lastError();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
    {
        const auto path = columnText (query.stmt, 2);
        if (onlyPath.isNotEmpty() && !namesFile (path, onlyPath))
            continue;
        if (const auto moved = rebasePath (path, oldRoot, newRoot))
            moves.push_back ({sqlite3_column_int64 (query.stmt, 0), columnText (query.stmt, 1), path, *moved});
    }
    return rc == SQLITE_DONE ? juce::String() : stepError (db, query);
}

juce::String countProjectClashes (SarnikDatabase& db, const std::vector<ProjectMove>& moves, const juce::String& idList,
                                  std::int32_t& conflicts)
{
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
        if (found)
            ++conflicts;
    }
    return {};
}

juce::String collectFolderMoves (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot,
                                 std::vector<std::pair<juce::String, juce::String>>& moves, std::int32_t& conflicts)
{
    SarnikDatabase::Statement query (db, "SELECT path FROM import_folders");
    if (query.stmt == nullptr)
        return db.lastError();
    std::set<juce::String> stored;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
    {
        const auto path = columnText (query.stmt, 0);
        stored.insert (path);
        if (const auto moved = rebasePath (path, oldRoot, newRoot))
            moves.emplace_back (path, *moved);
    }
    if (rc != SQLITE_DONE)
        return stepError (db, query);
    for (const auto& move : moves)
        if (stored.count (move.second) > 0)
            ++conflicts;
    return {};
}

juce::String moveMasterPaths (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot,
                              const std::set<juce::String>* onlyUids)
{
    std::vector<std::pair<juce::String, juce::String>> updates; // uid, new master path
    {
        SarnikDatabase::Statement query (
            db, "SELECT project_uid, master_path FROM user_project_data WHERE master_path IS NOT NULL");
        if (query.stmt == nullptr)
            return db.lastError();
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        {
            const auto uid = columnText (query.stmt, 0);
            if (onlyUids != nullptr && onlyUids->count (uid) == 0)
                continue;
            if (const auto moved = rebasePath (columnText (query.stmt, 1), oldRoot, newRoot))
                updates.emplace_back (uid, *moved);
        }
        if (rc != SQLITE_DONE)
            return stepError (db, query);
    }
    RowWriter update (db, "UPDATE user_project_data SET master_path=?1 WHERE project_uid=?2");
    for (const auto& [uid, path] : updates)
        if (const auto error = writeTwo (update, path, uid); error.isNotEmpty())
            return error;
    return {};
}

juce::String moveLastFolder (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot)
{
    juce::String value;
    {
        SarnikDatabase::Statement query (db, "SELECT value FROM app_config WHERE key='last_folder'");
        if (query.stmt == nullptr)
            return db.lastError();
        const int rc = sqlite3_step (query.stmt);
        if (rc == SQLITE_ROW)
            value = columnText (query.stmt, 0);
        else if (rc != SQLITE_DONE)
            return stepError (db, query);
    }
    const auto moved = rebasePath (value, oldRoot, newRoot);
    if (!moved)
        return {};
    RowWriter update (db, "UPDATE app_config SET value=?1 WHERE key=?2");
    return writeTwo (update, *moved, juce::String ("last_folder"));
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
    if (const auto error = writeTwo (merge, newKey, oldKey); error.isNotEmpty())
        return error;
    RowWriter tags (db, "INSERT OR IGNORE INTO sample_tags (sample_key, tag_id) "
                        "SELECT ?1, tag_id FROM sample_tags WHERE sample_key=?2");
    return writeTwo (tags, newKey, oldKey);
}

juce::String copySampleData (SarnikDatabase& db, const std::string& newKey, const std::string& oldKey)
{
    RowWriter copy (db, "INSERT INTO user_sample_data (sample_key, rating, favourite, comment, updated_at) "
                        "SELECT ?1, rating, favourite, comment, updated_at FROM user_sample_data WHERE sample_key=?2");
    if (const auto error = writeTwo (copy, newKey, oldKey); error.isNotEmpty())
        return error;
    RowWriter tags (db, "INSERT INTO sample_tags (sample_key, tag_id) "
                        "SELECT ?1, tag_id FROM sample_tags WHERE sample_key=?2");
    return writeTwo (tags, newKey, oldKey);
}

juce::String joinIds (const std::vector<ProjectMove>& moves)
{
    if (moves.empty())
        return "0";
    juce::StringArray ids;
    for (const auto& move : moves)
        ids.add (juce::String (move.id));
    return ids.joinIntoString (",");
}
} // namespace

std::optional<std::string> relocateSampleKey (const std::string& key, const juce::String& oldRoot,
                                              const juce::String& newRoot)
{
    if (key.rfind ("ext:", 0) == 0)
    {
        const auto moved = rebasePath (juce::String::fromUTF8 (key.data() + 4, (int)key.size() - 4), oldRoot, newRoot);
        if (!moved)
            return std::nullopt;
        return "ext:" + moved->toStdString();
    }

    if (key.rfind ("arc:", 0) != 0)
        return std::nullopt;
    const auto colon = key.find (':', 4);
    if (colon == std::string::npos || colon == 4 || colon - 4 > 9)
        return std::nullopt;
    std::size_t length = 0;
    for (std::size_t i = 4; i < colon; ++i)
    {
        if (key[i] < '0' || key[i] > '9')
            return std::nullopt;
        length = length * 10 + (std::size_t) (key[i] - '0');
    }
    if (key.size() < colon + 1 + length)
        return std::nullopt;

    const auto archivePath = key.substr (colon + 1, length);
    const auto member = key.substr (colon + 1 + length);
    const auto moved =
        rebasePath (juce::String::fromUTF8 (archivePath.data(), (int)archivePath.size()), oldRoot, newRoot);
    if (!moved)
        return std::nullopt;
    const auto newArchive = moved->toStdString();
    return "arc:" + std::to_string (newArchive.size()) + ":" + newArchive + member;
}

juce::String relocateSampleKeys (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot,
                                 const juce::String& idList)
{
    // The list goes into the SQL text, so it may hold nothing but ids.
    if (idList.isEmpty() || !idList.containsOnly ("0123456789,"))
        return "Id-Liste ungueltig: " + idList.substring (0, 60);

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

    SarnikDatabase::Statement newKeyRow (db, "SELECT 1 FROM user_sample_data WHERE sample_key=?1");
    const auto stillUsedSql = "SELECT 1 FROM samples WHERE sample_key=?1 AND project_id NOT IN (" + idList + ")";
    SarnikDatabase::Statement stillUsed (db, stillUsedSql.toRawUTF8());
    RowWriter dropOld (db, "DELETE FROM user_sample_data WHERE sample_key=?1");
    if (newKeyRow.stmt == nullptr || stillUsed.stmt == nullptr)
        return db.lastError();

    for (const auto& oldKey : keys)
    {
        const auto newKey = relocateSampleKey (oldKey, oldRoot, newRoot);
        if (!newKey || *newKey == oldKey)
            continue;

        bindBytes (newKeyRow, 1, *newKey);
        bool newKeyHasData = false;
        if (const auto error = hasRow (db, newKeyRow, newKeyHasData); error.isNotEmpty())
            return error;
        const auto error = newKeyHasData ? mergeSampleData (db, *newKey, oldKey) : copySampleData (db, *newKey, oldKey);
        if (error.isNotEmpty())
            return error;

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

juce::String applyLibraryRelocation (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot,
                                     const juce::String& onlyPath, ProjectRelocate::Result& result)
{
    result = {};
    const bool wholeLibrary = onlyPath.isEmpty();

    // Without a new root every path would lose its folder.
    if (platform::trimTrailingSeparators (newRoot).isEmpty())
        return "Verschieben ohne neuen Ort";

    if (wholeLibrary && (rebasePath (newRoot, oldRoot, newRoot) || rebasePath (oldRoot, newRoot, oldRoot)))
    {
        result.nested = true;
        return {};
    }

    std::vector<ProjectMove> moves;
    if (const auto error = collectProjectMoves (db, oldRoot, newRoot, onlyPath, moves); error.isNotEmpty())
        return error;
    const auto idList = joinIds (moves);

    if (const auto error = countProjectClashes (db, moves, idList, result.conflicts); error.isNotEmpty())
        return error;

    std::vector<std::pair<juce::String, juce::String>> folderMoves;
    if (wholeLibrary)
        if (const auto error = collectFolderMoves (db, oldRoot, newRoot, folderMoves, result.conflicts);
            error.isNotEmpty())
            return error;

    if (result.conflicts != 0)
        return {};

    {
        RowWriter projectPath (db, "UPDATE projects SET path=?1 WHERE path=?2");
        RowWriter logPath (db, "UPDATE import_log SET project_path=?1 WHERE project_path=?2");
        for (const auto& move : moves)
        {
            if (const auto error = writeTwo (projectPath, move.newPath, move.oldPath); error.isNotEmpty())
                return error;
            if (const auto error = writeTwo (logPath, move.newPath, move.oldPath); error.isNotEmpty())
                return error;
        }
    }

    if (!folderMoves.empty())
    {
        RowWriter folderPath (db, "UPDATE import_folders SET path=?1 WHERE path=?2");
        for (const auto& [from, to] : folderMoves)
            if (const auto error = writeTwo (folderPath, to, from); error.isNotEmpty())
                return error;
    }

    std::set<juce::String> movedUids;
    for (const auto& move : moves)
        movedUids.insert (move.uid);
    if (const auto error = moveMasterPaths (db, oldRoot, newRoot, wholeLibrary ? nullptr : &movedUids);
        error.isNotEmpty())
        return error;

    if (wholeLibrary)
        if (const auto error = moveLastFolder (db, oldRoot, newRoot); error.isNotEmpty())
            return error;

    if (const auto error = relocateSampleKeys (db, oldRoot, newRoot, idList); error.isNotEmpty())
        return error;

    const auto dropCalcs = "DELETE FROM project_calcs WHERE project_id IN (" + idList + ")";
    if (!db.exec (dropCalcs.toRawUTF8()))
        return db.lastError();

    result.moved = (std::int32_t)moves.size();
    return {};
}

} // namespace sarnik
