/*
 * Streams two result sets to callbacks, first the projects and then the clip hashes, without
 * collecting either. The reader opens no transaction itself; run inside inReadTransaction, both
 * queries see the same state of the library. A callback runs while its statement is still being
 * stepped, and the second query starts only when the first has reached its end.
 */
#include "Core/Database/Queries/VersionGroupRows.h"

#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

namespace sarnik
{
namespace
{
/** The column's bytes (its columns are TEXT, so never a real) into the text's
    own buffer; empty for NULL. */
void assignText (std::string& text, sqlite3_stmt* statement, int column)
{
    // The text is fetched before its byte count, since the count then belongs to the UTF-8 form
    // just returned.
    const auto* bytes = (const char*)sqlite3_column_text (statement, column);
    if (bytes == nullptr)
        text.clear();
    else
        text.assign (bytes, (std::size_t)sqlite3_column_bytes (statement, column));
}
} // namespace

juce::String inReadTransaction (SarnikDatabase& db, const std::function<juce::String()>& reads)
{
    // When BEGIN fails, the reads are not run at all.
    if (!db.exec ("BEGIN"))
        return db.lastError();
    const auto error = reads();
    db.exec ("COMMIT");
    return error;
}

juce::String readVersionGroupRows (SarnikDatabase& db, const std::function<void (VersionProjectRow&&)>& onProject,
                                   const std::function<void (const VersionHashRow&)>& onHash)
{
    {
        // The LEFT JOIN keeps projects that have no user data row: their removed_at is NULL as
        // well.
        SarnikDatabase::Statement projects (db, "SELECT p.id, p.uid, p.path, p.source_checksum FROM projects p  "
                                                "LEFT JOIN user_project_data u ON u.project_uid = p.uid "
                                                "WHERE u.removed_at IS NULL");
        if (projects.stmt == nullptr)
            return db.lastError();
        // One row for all, so that the path's buffer is reused where the callee leaves it.
        VersionProjectRow row;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step (projects.stmt)) == SQLITE_ROW)
        {
            row.id = sqlite3_column_int64 (projects.stmt, 0);
            row.uid = columnText (projects.stmt, 1);
            assignText (row.path, projects.stmt, 2);
            assignText (row.sourceChecksum, projects.stmt, 3);
            // The callee may move the texts out or leave them; all four fields are set anew on the
            // next step, so nothing of the last row remains.
            onProject (std::move (row));
        }
        if (rc != SQLITE_DONE)
        {
            db.setLastError (queryErrorText (projects.stmt));
            return db.lastError();
        }
    }

    // Removed projects are not filtered out here, so a hash can carry a project id that onProject
    // was never given.
    SarnikDatabase::Statement hashes (db, "SELECT project_id, content_hash FROM clips WHERE content_hash IS NOT NULL");
    if (hashes.stmt == nullptr)
        return db.lastError();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (hashes.stmt)) == SQLITE_ROW)
    {
        VersionHashRow row;
        row.projectId = sqlite3_column_int64 (hashes.stmt, 0);
        // The view points into SQLite's own memory, which the next step may reuse; a callee that
        // keeps the hash must copy it.
        if (const auto* text = (const char*)sqlite3_column_text (hashes.stmt, 1); text != nullptr)
            row.contentHash = std::string_view (text, (std::size_t)sqlite3_column_bytes (hashes.stmt, 1));
        onHash (row);
    }
    if (rc != SQLITE_DONE)
    {
        db.setLastError (queryErrorText (hashes.stmt));
        return db.lastError();
    }
    return {};
}

} // namespace sarnik
