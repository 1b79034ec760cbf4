/*
 * Keeps the list of import folders in import_folders, one row per path. Adding a folder by one of
 * its files first reads the whole list to see whether a listed folder covers that file, while
 * recording a read inserts or updates the row in a single statement. The functions hold no state
 * between calls and hand back the first error as text.
 */
#include "Core/Database/ImportFolders.h"

#include "Core/Database/RowWriter.h"
#include "Core/Platform/PathRules.h"

#include <sqlite3.h>

namespace sarnik
{

juce::String listImportFolders (SarnikDatabase& db, std::vector<ImportFolder>& folders)
{
    folders.clear();

    SarnikDatabase::Statement query (db, "SELECT path, added_at, last_read_at FROM import_folders ORDER BY path");
    if (query.stmt == nullptr)
        return db.lastError();

    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
    {
        ImportFolder folder;
        folder.path = columnText (query.stmt, 0);
        folder.addedAt = sqlite3_column_int64 (query.stmt, 1);
        folder.lastReadAt = sqlite3_column_int64 (query.stmt, 2);
        folders.push_back (std::move (folder));
    }

    return rc == SQLITE_DONE ? juce::String() : queryErrorText (query.stmt);
}

// A new row gets now in both time columns through ?2, while a listed one changes only
// last_read_at: a folder added at 100 and read at 500 keeps added_at 100.
juce::String touchImportFolder (SarnikDatabase& db, const juce::String& folderPath, juce::int64 now)
{
    RowWriter writer (db, "INSERT INTO import_folders (path, added_at, last_read_at) VALUES (?1,?2,?2) "
                          "ON CONFLICT(path) DO UPDATE SET last_read_at=excluded.last_read_at");
    writer.bindText (folderPath.toRawUTF8()).bindInt (now);
    return writer.run() ? juce::String() : writer.firstError;
}

juce::String addImportFolder (SarnikDatabase& db, const juce::File& file, juce::int64 now)
{
    std::vector<ImportFolder> folders;
    // A list cut short by an error could lack the folder that covers the file, so nothing is
    // inserted after a failed read.
    const auto listError = listImportFolders (db, folders);
    if (listError.isNotEmpty())
        return listError;

    // Folders typed by hand or moved between drives may differ in case from the
    // file's path; a folder that already covers the file is not listed twice.
    const auto filePath = file.getFullPathName();
    for (const auto& folder : folders)
        if (sarnik::platform::isInsideFolder (filePath, folder.path, sarnik::platform::currentPathStyle(),
                                              sarnik::platform::PathCase::ignoreCase))
            return {};

    // The 0 marks the folder as never read until touchImportFolder sets a time. There is no
    // conflict clause here, so a path that is already listed would come back as an error.
    RowWriter writer (db, "INSERT INTO import_folders (path, added_at, last_read_at) VALUES (?1,?2,0)");
    writer.bindText (file.getParentDirectory().getFullPathName().toRawUTF8()).bindInt (now);
    return writer.run() ? juce::String() : writer.firstError;
}

// The path is matched by SQL equality, without the case-ignoring comparison of addImportFolder, so
// pass it as listImportFolders returned it.
juce::String removeImportFolder (SarnikDatabase& db, const juce::String& folderPath)
{
    RowWriter writer (db, "DELETE FROM import_folders WHERE path=?1");
    writer.bindText (folderPath.toRawUTF8());
    return writer.run() ? juce::String() : writer.firstError;
}

} // namespace sarnik
