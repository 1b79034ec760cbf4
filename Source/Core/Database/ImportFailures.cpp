/*
 * Replaces and lists the failed rows of import_log. The writing side first deletes the old
 * failures a read covers, by folder and then by path, and only then inserts the new ones, so a
 * file that fails again keeps just its new entry. Both functions return an error text, empty on
 * success.
 */
#include "Core/Database/ImportFailures.h"

#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

namespace sarnik
{

juce::String recordReadFailures (SarnikDatabase& db, const ReadFailures& read)
{
    if (read.wholeFolder.isNotEmpty())
    {
        // Inside the folder at any depth: the path begins with the folder and a separator.
        auto folder = read.wholeFolder;
        // With "/a/b/" left as it is, the separator test below would look at the "x" of "/a/b/x"
        // and miss the row.
        while (folder.length() > 1 && (folder.endsWithChar ('/') || folder.endsWithChar ('\\')))
            folder = folder.dropLastCharacters (1);
        // Comparing with substr keeps a % or _ in a folder name literal, which LIKE would not. For
        // "/a/b", the path "/a/b/x" has a separator as its fifth character and goes, while
        // "/a/bc/x" has "c" there and stays.
        RowWriter inside (db, "DELETE FROM import_log WHERE outcome = 'failed' AND length(project_path) > length(?1) "
                              "AND substr(project_path, 1, length(?1)) = ?1 "
                              "AND substr(project_path, length(?1) + 1, 1) IN ('/', '\\')");
        inside.bindText (folder.toRawUTF8());
        if (! inside.run())
            return inside.firstError;
    }
    RowWriter seen (db, "DELETE FROM import_log WHERE outcome = 'failed' AND project_path = ?1");
    for (const auto& path : read.seen)
        if (! seen.bindText (path.toRawUTF8()).run())
            return seen.firstError;
    // Failed paths are cleared too, so one that is absent from seen does not keep its old row
    // beside the new one.
    for (const auto& failure : read.failed)
        if (! seen.bindText (failure.path.toRawUTF8()).run())
            return seen.firstError;
    RowWriter add (db, "INSERT INTO import_log (project_path, attempted_at, outcome, message) VALUES (?1,?2,'failed',?3)");
    for (const auto& failure : read.failed)
        if (! add.bindText (failure.path.toRawUTF8()).bindInt (failure.attemptedAt).bindText (failure.message.toRawUTF8()).run())
            return add.firstError;
    return {};
}

juce::String listImportFailures (SarnikDatabase& db, std::vector<ImportFailure>& failures)
{
    failures.clear();
    SarnikDatabase::Statement query (db, "SELECT project_path, message, attempted_at FROM import_log "
                                         "WHERE outcome = 'failed' ORDER BY project_path, id");
    if (query.stmt == nullptr)
        return db.lastError();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
    {
        ImportFailure failure;
        failure.path = columnText (query.stmt, 0);
        failure.message = columnText (query.stmt, 1);
        failure.attemptedAt = sqlite3_column_int64 (query.stmt, 2);
        failures.push_back (std::move (failure));
    }
    // An error code also ends the loop; only SQLITE_DONE means the list is complete.
    return rc == SQLITE_DONE ? juce::String() : queryErrorText (query.stmt);
}

} // namespace sarnik
