#include "Core/Update/Store/VersionGroupData.h"

#include "Core/Database/RowWriter.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Readers/Common/AutosaveCopies.h"

#include <sqlite3.h>

namespace sarnik
{

std::string versionFolderOf (const std::string& path)
{
    const auto last = path.find_last_of ("/\\");
    if (last == std::string::npos || last == 0)
        return {};
    return path.substr (0, last);
}

juce::String loadVersionGroupData (SarnikDatabase& db, VersionGroupData& data)
{
    if (!db.exec ("BEGIN"))
        return db.lastError();
    const auto error = queryVersionGroupData (db, data);
    db.exec ("COMMIT");
    return error;
}

juce::String queryVersionGroupData (SarnikDatabase& db, VersionGroupData& data)
{
    data.files.clear();
    data.uidById.clear();
    std::unordered_map<juce::int64, std::size_t> indexById;

    {
        SarnikDatabase::Statement projects (db, "SELECT p.id, p.uid, p.path, p.source_checksum FROM projects p  "
                                                "LEFT JOIN user_project_data u ON u.project_uid = p.uid "
                                                "WHERE u.removed_at IS NULL");
        if (projects.stmt == nullptr)
            return db.lastError();
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step (projects.stmt)) == SQLITE_ROW)
        {
            VersionFile file;
            file.projectId = sqlite3_column_int64 (projects.stmt, 0);
            const auto path = columnOptionalString (projects.stmt, 2).value_or (std::string());
            file.folder = versionFolderOf (path);
            file.sourceChecksum = columnOptionalString (projects.stmt, 3).value_or (std::string());
            const auto keys = songAutosaveInfo (path);
            file.songKey = keys.copyKey;
            file.autosaveOf = keys.ownerKey;

            indexById[file.projectId] = data.files.size();
            data.uidById[file.projectId] = columnText (projects.stmt, 1);
            data.files.push_back (std::move (file));
        }
        if (rc != SQLITE_DONE)
        {
            db.setLastError (queryErrorText (projects.stmt));
            return db.lastError();
        }
    }

    SarnikDatabase::Statement hashes (db, "SELECT project_id, content_hash FROM clips WHERE content_hash IS NOT NULL");
    if (hashes.stmt == nullptr)
        return db.lastError();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (hashes.stmt)) == SQLITE_ROW)
    {
        // Clips of removed projects have no file to join.
        const auto found = indexById.find (sqlite3_column_int64 (hashes.stmt, 0));
        if (found != indexById.end())
            data.files[found->second].contentHashes.push_back (
                columnOptionalString (hashes.stmt, 1).value_or (std::string()));
    }
    if (rc != SQLITE_DONE)
    {
        db.setLastError (queryErrorText (hashes.stmt));
        return db.lastError();
    }
    return {};
}

} // namespace sarnik
