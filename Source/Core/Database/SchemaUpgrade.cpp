// The schema upgrade of the writer connection: one step per version, each in a
// transaction of its own together with the raise of user_version, after one
// compact backup copy of an existing file. A new, empty file takes at once the
// pages the steps' texts make of one (SchemaImage.h).
//
// Invariants: a file only ever stands at a whole version; a failed step leaves
// nothing of itself behind; the steps committed before it stay committed.

#include "Core/Database/SchemaUpgrade.h"

#include "Core/Database/BusyTimeout.h"
#include "Core/Database/SchemaImage.h"
#include "Core/Database/SchemaSteps.h"
#include "Core/Platform/OwnerOnlyFiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace sarnik
{

namespace
{
constexpr int backupsKept = 5;

bool yieldsRow (SarnikDatabase& db, const char* sql, const char* first, const char* second)
{
    SarnikDatabase::Statement statement (db, sql);
    if (statement.stmt == nullptr)
        return false;
    sqlite3_bind_text (statement.stmt, 1, first, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text (statement.stmt, 2, second, -1, SQLITE_TRANSIENT);
    return sqlite3_step (statement.stmt) == SQLITE_ROW;
}

/** The skip tests of steps 20 to 23: true when everything the step adds is there already. */
bool stepAlreadyApplied (SarnikDatabase& db, int fromVersion)
{
    switch (fromVersion)
    {
        case 20:
            return db.hasColumn ("tracks", "volume") && db.hasColumn ("tracks", "pan");
        case 21:
            return db.hasSchemaObject ("table", "channels") && db.hasColumn ("tracks", "destination");
        case 22:
            return db.hasColumn ("project_analysis", "bar_offset")
                   && db.hasColumn ("project_analysis", "bar_offset_reason");
        case 23:
            return db.hasColumn ("project_devices", "container");
        default:
            return false;
    }
}

/** The number of schema objects of the file, read on a connection of its own; -1 with
    the reason when it cannot be read. */
int countSchemaObjects (const juce::File& file, juce::String& error)
{
    sqlite3* handle = nullptr;
    int count = -1;
    if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                         nullptr)
        == SQLITE_OK)
    {
        sqlite3_busy_timeout (handle, busyTimeoutMilliseconds());
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2 (handle, "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step (statement) == SQLITE_ROW)
            count = sqlite3_column_int (statement, 0);
        sqlite3_finalize (statement);
    }
    if (count < 0)
        error = handle != nullptr ? juce::String::fromUTF8 (sqlite3_errmsg (handle)) : juce::String ("kein Speicher");
    sqlite3_close_v2 (handle);
    return count;
}

enum class SchemaCopy
{
    copied,
    fileNotEmpty,
    /** The file's header was written at another page size, which a copy into a WAL file cannot change. */
    otherPageSize,
    failed
};

/** Gives a file without a schema the pages every step's texts make of an empty one, in
    one transaction; replaying the steps costs SQLite a read of the whole schema after
    each ALTER TABLE. Whether the file is empty is asked while the copy holds its write
    lock, so that a library another writer made just before is never overwritten. On
    anything but copied the file is as it was. */
SchemaCopy copyFinishedSchema (SarnikDatabase& db, juce::String& error)
{
    if (db.pageSize() != sarnik::schema::libraryPageSize)
        return SchemaCopy::otherPageSize;
    const auto image = sarnik::schema::finishedSchemaImage();
    sqlite3* source = nullptr;
    if (sqlite3_open_v2 (":memory:", &source, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        sqlite3_close_v2 (source);
        error = "keine Datenbank im Speicher";
        return SchemaCopy::failed;
    }

    // The image is only read: the copy is the connection's own, freed with it.
    auto* pages = static_cast<unsigned char*> (sqlite3_malloc64 (image.size));
    if (pages == nullptr)
    {
        sqlite3_close_v2 (source);
        error = "kein Speicher";
        return SchemaCopy::failed;
    }
    std::memcpy (pages, image.data, image.size);
    auto outcome = SchemaCopy::failed;
    if (sqlite3_deserialize (source, "main", pages, (sqlite3_int64) image.size, (sqlite3_int64) image.size,
                             SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY)
        != SQLITE_OK)
    {
        error = juce::String::fromUTF8 (sqlite3_errmsg (source));
    }
    else if (auto* backup = sqlite3_backup_init (db.connection, "main", source, "main"))
    {
        // A step of no pages takes the file's write lock and keeps it until the copy ends.
        int rc = sqlite3_backup_step (backup, 0);
        if (rc == SQLITE_OK)
        {
            const int objects = countSchemaObjects (db.databaseFile, error);
            if (objects == 0)
                rc = sqlite3_backup_step (backup, -1);
            else if (objects > 0)
                outcome = SchemaCopy::fileNotEmpty;
        }
        const int finished = sqlite3_backup_finish (backup);
        if (rc == SQLITE_DONE && finished == SQLITE_OK)
            outcome = SchemaCopy::copied;
        else if (outcome == SchemaCopy::failed && error.isEmpty())
            error = juce::String::fromUTF8 (sqlite3_errmsg (db.connection));
    }
    else
    {
        error = juce::String::fromUTF8 (sqlite3_errmsg (db.connection));
    }
    sqlite3_close_v2 (source);
    return outcome;
}

/** A stored text names a file or folder only as an absolute path. */
bool namesAbsolutePath (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path);
}
} // namespace

juce::String newerFileText (int version)
{
    return "Diese Datei stammt aus einer neueren Fassung (" + juce::String (version) + " statt "
           + juce::String (currentSchemaVersion) + ")";
}

bool SarnikDatabase::upgradeSchema()
{
    const int startVersion = userVersion();
    if (startVersion < 0)
    {
        lastErrorText = "user_version nicht lesbar";
        return false;
    }

    if (startVersion > currentSchemaVersion)
    {
        lastErrorText = newerFileText (startVersion);
        return false;
    }

    if (startVersion >= 1 && startVersion < currentSchemaVersion)
    {
        const auto backup = makeUpgradeBackupName (databaseFile, startVersion, juce::Time::currentTimeMillis());
        const auto error = writeUpgradeBackup (*this, backup);
        if (error.isNotEmpty())
        {
            lastErrorText = "Kopie vor dem Treppenschritt nicht moeglich: " + error;
            return false;
        }
        pruneUpgradeBackups (upgradeBackupFolder (databaseFile), backupsKept);
    }

    if (startVersion == currentSchemaVersion)
        return true;

    // A file at version 0 that holds objects all the same gets the steps, as any older file.
    if (startVersion == 0)
    {
        juce::String error;
        switch (copyFinishedSchema (*this, error))
        {
            case SchemaCopy::copied:
                // The file went through every step at once.
                upgradeStepsApplied = currentSchemaVersion;
                juce::Logger::writeToLog ("Database | schema 0 -> " + juce::String (currentSchemaVersion));
                return true;
            case SchemaCopy::failed:
                lastErrorText = "Neue Bibliothek nicht anlegbar: " + error;
                return false;
            case SchemaCopy::fileNotEmpty:
            case SchemaCopy::otherPageSize:
                break;
        }
    }

    for (int step = startVersion; step < currentSchemaVersion; ++step)
    {
        bool committed = false;
        if (exec ("BEGIN"))
        {
            if (runUpgradeStep (step) && setUserVersion (step + 1))
            {
                committed = exec ("COMMIT");
            }
            else
            {
                // The failing statement's text is the reason; a rollback that
                // fails (SQLite may have ended the transaction already) must not
                // replace it.
                const auto reason = lastErrorText;
                exec ("ROLLBACK");
                lastErrorText = reason;
            }
        }

        if (! committed)
        {
            if (lastErrorText.isEmpty())
                lastErrorText = "Treppenschritt " + juce::String (step) + " nach " + juce::String (step + 1)
                                + " fehlgeschlagen";
            return false;
        }
        ++upgradeStepsApplied;
    }

    juce::Logger::writeToLog ("Database | schema " + juce::String (startVersion) + " -> "
                              + juce::String (currentSchemaVersion));
    return true;
}

bool SarnikDatabase::runUpgradeStep (int fromVersion)
{
    if (fromVersion < 0 || fromVersion >= currentSchemaVersion)
    {
        lastErrorText = "Kein Treppenschritt von Fassung " + juce::String (fromVersion);
        return false;
    }

    if (stepAlreadyApplied (*this, fromVersion))
        return true;

    for (const auto& sql : sarnik::schema::upgradeStepSql (fromVersion))
        if (! exec (sql.c_str()))
            return false;

    if (fromVersion == 4)
        return moveFoldersToImportFolders (*this);

    return true;
}

bool SarnikDatabase::setUserVersion (int version)
{
    const juce::String sql = "PRAGMA user_version = " + juce::String (version);
    return exec (sql.toRawUTF8());
}

bool SarnikDatabase::hasSchemaObject (const char* type, const char* name)
{
    return yieldsRow (*this, "SELECT 1 FROM sqlite_master WHERE type=?1 AND name=?2", type, name);
}

bool SarnikDatabase::hasColumn (const char* table, const char* column)
{
    return yieldsRow (*this, "SELECT 1 FROM pragma_table_info(?1) WHERE name=?2", table, column);
}

bool moveFoldersToImportFolders (SarnikDatabase& writer)
{
    juce::File folder;
    {
        SarnikDatabase::Statement setting (writer, "SELECT value FROM app_config WHERE key='last_folder'");
        if (setting.stmt == nullptr)
            return false;
        if (sqlite3_step (setting.stmt) != SQLITE_ROW)
            return true;
        const auto* value = sqlite3_column_text (setting.stmt, 0);
        if (value == nullptr)
            return true;
        const auto path = juce::String::fromUTF8 (reinterpret_cast<const char*> (value));
        // A relative or empty text names no folder the library could search.
        if (! namesAbsolutePath (path))
            return true;
        folder = juce::File (path);
    }

    SarnikDatabase::Statement projects (writer, "SELECT path FROM projects");
    if (projects.stmt == nullptr)
        return false;

    int rc = SQLITE_OK;
    while ((rc = sqlite3_step (projects.stmt)) == SQLITE_ROW)
    {
        const auto* value = sqlite3_column_text (projects.stmt, 0);
        if (value == nullptr)
            continue;
        const auto path = juce::String::fromUTF8 (reinterpret_cast<const char*> (value));
        if (! namesAbsolutePath (path) || ! juce::File (path).isAChildOf (folder))
            continue;

        // A file may list the folder already; that row is the aim, so it stays as it is
        // and only a missing one is inserted. A plain insert would fail the step at every start.
        SarnikDatabase::Statement insert (writer, "INSERT INTO import_folders (path, added_at, last_read_at) "
                                                  "SELECT ?1,?2,?2 WHERE NOT EXISTS "
                                                  "(SELECT 1 FROM import_folders WHERE path = ?1)");
        if (insert.stmt == nullptr)
            return false;
        const auto folderPath = folder.getFullPathName();
        sqlite3_bind_text (insert.stmt, 1, folderPath.toRawUTF8(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64 (insert.stmt, 2, (sqlite3_int64) juce::Time::currentTimeMillis());
        return sqlite3_step (insert.stmt) == SQLITE_DONE;
    }

    // A read that broke off is a failed move, not an empty library.
    return rc == SQLITE_DONE;
}

juce::File upgradeBackupFolder (const juce::File& databaseFile)
{
    return databaseFile.getParentDirectory().getChildFile ("backup");
}

juce::File makeUpgradeBackupName (const juce::File& databaseFile, int fromVersion, juce::int64 nowMillis)
{
    return upgradeBackupFolder (databaseFile)
        .getChildFile ("sarnik-vor-fassung-" + juce::String (fromVersion + 1) + "-"
                       + juce::Time (nowMillis).formatted ("%Y-%m-%d-%H%M%S") + ".db");
}

juce::String writeUpgradeBackup (SarnikDatabase& writer, const juce::File& backupFile)
{
    if (writer.connection == nullptr)
        return "Keine Verbindung";

    if (backupFile.exists())
        return "Die Kopie gibt es schon: " + backupFile.getFullPathName();

    const auto folder = backupFile.getParentDirectory();
    if (createOwnerOnlyFolder (folder).failed())
        return "Ordner nicht anlegbar: " + folder.getFullPathName();

    const juce::String sql = "VACUUM INTO '" + backupFile.getFullPathName().replace ("'", "''") + "'";
    if (! writer.exec (sql.toRawUTF8()))
        return writer.lastError();
    // A copy of the library holds the service token like the library itself.
    restrictToOwner (backupFile);

    juce::Logger::writeToLog ("Database | backup written | " + backupFile.getFullPathName() + " ("
                              + juce::String (backupFile.getSize() / 1048576) + " MB)");
    return {};
}

int pruneUpgradeBackups (const juce::File& folder, int keep)
{
    if (! folder.isDirectory())
        return 0;

    auto copies = folder.findChildFiles (juce::File::findFiles, false, "sarnik-vor-fassung-*.db");
    keep = std::max (0, keep);
    if (copies.size() <= keep)
        return 0;

    // Newest first; on equal times the later name (its time stamp) counts as newer.
    std::sort (copies.begin(), copies.end(),
               [] (const juce::File& a, const juce::File& b)
               {
                   const auto ta = a.getLastModificationTime().toMilliseconds();
                   const auto tb = b.getLastModificationTime().toMilliseconds();
                   if (ta != tb)
                       return ta > tb;
                   return a.getFileName() > b.getFileName();
               });

    int deleted = 0;
    for (int i = keep; i < copies.size(); ++i)
    {
        if (copies.getReference (i).deleteFile())
            ++deleted;
        else
            juce::Logger::writeToLog ("Database | old backup not deleted | "
                                      + copies.getReference (i).getFullPathName());
    }
    return deleted;
}

} // namespace sarnik
