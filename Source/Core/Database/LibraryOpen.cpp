// Opening the library file: which files a connection accepts, the connection
// settings, the checks before and after an upgrade, and the WAL truncation.
//
// A writer (mode 0) creates a missing file, brings an older one to the current
// version and refuses a newer one before anything writes to it; a reader (mode 1)
// never changes the file and accepts it only at the current version with a
// complete schema. A failed open always ends with the connection closed and the
// reason in lastError().

#include "Core/Database/BusyTimeout.h"
#include "Core/Database/FtsTokenizers.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Database/SchemaImage.h"
#include "Core/Database/SchemaLists.h"
#include "Core/Database/SchemaUpgrade.h"
#include "Core/Database/WalWriteBatching.h"
#include "Core/Platform/OwnerOnlyFiles.h"

#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace sarnik
{

namespace
{
std::atomic<int> busyTimeout { 30000 };

constexpr juce::int64 upgradeCopyReserve = 209715200; // 200 MiB beside the copy itself

/** SQLite's count of its own memory takes a global mutex at every allocation
    and free: a store of many rows pays it for nothing, as the program never
    asks for the count. It can only be turned off before SQLite starts; where
    something started it already, the count stays on and all else works alike. */
void configureSqliteOnce()
{
    static std::once_flag once;
    std::call_once (once, [] { sqlite3_config (SQLITE_CONFIG_MEMSTATUS, 0); });
}

bool isWriterMode (int mode)
{
    return mode == 0;
}

/** True when the statement, of two parameters, yields a row for them; it is reset first,
    so that one statement serves every name. */
bool yieldsRowFor (SarnikDatabase::Statement& statement, const std::string& first, const std::string& second)
{
    if (statement.stmt == nullptr)
        return false;
    statement.reset();
    sqlite3_bind_text (statement.stmt, 1, first.data(), (int) first.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text (statement.stmt, 2, second.data(), (int) second.size(), SQLITE_TRANSIENT);
    return sqlite3_step (statement.stmt) == SQLITE_ROW;
}
/** Reads user_version, which writes nothing. False only when the file is locked, with
    the reason in the last error (waiting once for the lock, not again at the journal
    mode). A version that cannot be read is -1; the settings that follow then name
    what is wrong with the file. */
bool readVersionBeforeWriting (SarnikDatabase& db, int& version)
{
    version = -1;
    SarnikDatabase::Statement statement (db, "PRAGMA user_version");
    if (statement.stmt == nullptr)
        return ! db.lastFailureBusy;

    const int rc = sqlite3_step (statement.stmt);
    if (rc == SQLITE_ROW)
    {
        version = sqlite3_column_int (statement.stmt, 0);
        return true;
    }
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
        return true;

    db.setLastError ("PRAGMA user_version: " + juce::String::fromUTF8 (sqlite3_errmsg (db.connection)));
    db.lastFailureBusy = true;
    return false;
}
} // namespace

int busyTimeoutMilliseconds()
{
    return busyTimeout.load();
}

void setBusyTimeoutForTests (int milliseconds)
{
    busyTimeout.store (milliseconds);
}

bool SarnikDatabase::open (const juce::File& file, int mode)
{
    configureSqliteOnce();
    close();
    lastErrorText = {};
    upgradeStepsApplied = 0;
    upgradeSpaceNeeded = 0;
    databaseFile = file;

    const bool writer = isWriterMode (mode);

    if (writer)
    {
        const auto folder = file.getParentDirectory();
        if (createOwnerOnlyFolder (folder).failed())
        {
            lastErrorText = "Ordner nicht anlegbar: " + folder.getFullPathName();
            return false;
        }
    }

    // Any mode but the writer's opens read-only: an unknown mode must never write.
    const int flags = writer ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX)
                             : (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &handle, flags,
                                    writer ? walWriteBatchingLayer() : nullptr);
    if (rc != SQLITE_OK)
    {
        lastErrorText = "sqlite_open: "
                        + (handle != nullptr ? juce::String::fromUTF8 (sqlite3_errmsg (handle))
                                             : juce::String ("unbekannt"));
        if (handle != nullptr)
            sqlite3_close_v2 (handle);
        return false;
    }
    connection = handle;

    // The library holds the service token: the file is its owner's alone. Its
    // write-ahead log and shared memory take the file's mode when SQLite makes them.
    if (writer)
        for (const auto* suffix : { "", "-wal", "-shm" })
            restrictToOwner (juce::File (file.getFullPathName() + suffix));

    // The schema's trigram index needs the tokenizer on every connection that touches it.
    const auto tokenizerError = sarnik::registerFtsTokenizers (connection);
    if (tokenizerError.isNotEmpty())
    {
        lastErrorText = tokenizerError;
        close();
        return false;
    }

    if (! applyPragmas (mode))
    {
        close();
        return false;
    }

    if (! writer)
    {
        const int version = userVersion();
        if (version != currentSchemaVersion)
        {
            lastErrorText = "Die Datei steht auf Fassung " + juce::String (version) + ", erwartet ist "
                            + juce::String (currentSchemaVersion) + ". Der Leser faehrt keine Treppe.";
            close();
            return false;
        }
    }
    else
    {
        if (! checkUpgradeSpace())
        {
            close();
            return false;
        }

        if (userVersion() < currentSchemaVersion)
        {
            const double started = juce::Time::getMillisecondCounterHiRes();
            const bool intact = integrityCheck();
            const double elapsed = juce::Time::getMillisecondCounterHiRes() - started;
            juce::Logger::writeToLog ("Database | integrity_check before step | ms "
                                      + juce::String ((juce::int64) std::llround (elapsed)));
            if (! intact)
            {
                close();
                return false;
            }
        }

        if (! upgradeSchema())
        {
            close();
            return false;
        }
    }

    if (! verifySchema())
    {
        lastErrorText = "Das Schema in der Datei ist nicht vollstaendig: " + lastErrorText;
        close();
        return false;
    }

    if (! writer)
        return true;

    if (! ftsIntegrityCheck())
    {
        close();
        return false;
    }

    // Another connection's read snapshot can block the truncation; that costs
    // only WAL space, so the open still succeeds.
    if (! checkpoint ("TRUNCATE"))
        juce::Logger::writeToLog ("Database | wal_checkpoint(TRUNCATE) on open incomplete | " + lastErrorText);
    lastErrorText = {};
    return true;
}

bool SarnikDatabase::applyPragmas (int mode)
{
    const juce::String busyTimeoutSql = "PRAGMA busy_timeout=" + juce::String (sarnik::busyTimeoutMilliseconds());

    if (! exec ("PRAGMA foreign_keys=ON") || ! exec (busyTimeoutSql.toRawUTF8()) || ! exec ("PRAGMA temp_store=MEMORY"))
        return false;

    if (! isWriterMode (mode))
        return true;

    // The journal mode lives in the file's header: a file of a newer program is
    // refused before it is set, so that the refused file stays as it was.
    int version = -1;
    if (! readVersionBeforeWriting (*this, version))
        return false;
    if (version > currentSchemaVersion)
    {
        lastErrorText = newerFileText (version);
        return false;
    }

    // Only a file without pages takes the page size, before the journal mode writes its
    // first; an existing library, and the copy an upgrade makes of it, keep their own.
    const juce::String pageSizeSql = "PRAGMA page_size=" + juce::String (sarnik::schema::libraryPageSize);
    if (pageCount() == 0 && ! exec (pageSizeSql.toRawUTF8()))
        return false;
    return exec ("PRAGMA journal_mode=WAL") && exec ("PRAGMA synchronous=NORMAL");
}

bool SarnikDatabase::verifySchema()
{
    // One pass over the schema's rows: a lookup per name scans them all each time.
    std::set<std::pair<std::string, std::string>> objects;
    {
        Statement rows (*this, "SELECT type, name FROM sqlite_master");
        if (rows.stmt == nullptr)
            return false;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step (rows.stmt)) == SQLITE_ROW)
        {
            const auto* type = sqlite3_column_text (rows.stmt, 0);
            const auto* name = sqlite3_column_text (rows.stmt, 1);
            if (type != nullptr && name != nullptr)
                objects.emplace (reinterpret_cast<const char*> (type), reinterpret_cast<const char*> (name));
        }
        if (rc != SQLITE_DONE)
        {
            lastErrorText = "sqlite_master: " + juce::String::fromUTF8 (sqlite3_errmsg (connection));
            return false;
        }
    }

    const struct
    {
        const std::vector<std::string>& names;
        const char* type;
        const char* missing;
    } objectLists[] = {
        { sarnik::schema::expectedTables(), "table", "Tabelle fehlt: " },
        { sarnik::schema::expectedIndexes(), "index", "Index fehlt: " },
        { sarnik::schema::expectedViews(), "view", "Sicht fehlt: " },
        { sarnik::schema::expectedTriggers(), "trigger", "Trigger fehlt: " },
    };

    for (const auto& list : objectLists)
        for (const auto& name : list.names)
            if (objects.count ({ list.type, name }) == 0)
            {
                lastErrorText = juce::String (list.missing) + juce::String::fromUTF8 (name.c_str());
                return false;
            }

    // Prepared once: a prepare per column cost more than its lookup.
    Statement columnRow (*this, "SELECT 1 FROM pragma_table_info (?1) WHERE name = ?2");
    for (const auto& [table, column] : sarnik::schema::expectedColumns())
    {
        if (! yieldsRowFor (columnRow, table, column))
        {
            if (columnRow.stmt != nullptr)
                lastErrorText = "Spalte fehlt: " + juce::String::fromUTF8 (table.c_str()) + "."
                                + juce::String::fromUTF8 (column.c_str());
            return false;
        }
    }

    return true;
}

bool SarnikDatabase::integrityCheck()
{
    Statement statement (*this, "PRAGMA integrity_check");
    if (statement.stmt == nullptr)
        return false;

    juce::StringArray texts;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step (statement.stmt)) == SQLITE_ROW)
        if (const auto* text = sqlite3_column_text (statement.stmt, 0))
            texts.add (juce::String::fromUTF8 (reinterpret_cast<const char*> (text)));

    if (rc == SQLITE_DONE && texts.size() == 1 && texts[0] == "ok")
        return true;

    // A check that stopped on an error (a locked or unreadable file) names it,
    // so the text never ends empty.
    if (rc != SQLITE_DONE)
        texts.add (juce::String::fromUTF8 (sqlite3_errmsg (connection)));

    lastErrorText = "integrity_check: " + texts.joinIntoString ("; ");
    return false;
}

bool SarnikDatabase::checkUpgradeSpace()
{
    const int version = userVersion();
    if (version < 1 || version > currentSchemaVersion - 1)
        return true;

    const juce::File wal (databaseFile.getFullPathName() + "-wal");
    const juce::int64 n = databaseFile.getSize() + wal.getSize();
    const juce::int64 needed = n + n / 10 + upgradeCopyReserve;
    const juce::int64 available =
        freeSpaceProvider != nullptr ? freeSpaceProvider (databaseFile.getParentDirectory()) : 0;

    if (available >= needed)
        return true;

    upgradeSpaceNeeded = needed;
    lastErrorText = "Zu wenig Platz fuer die Kopie vor dem Treppenschritt: frei "
                    + juce::File::descriptionOfSizeInBytes (available) + ", noetig "
                    + juce::File::descriptionOfSizeInBytes (needed);
    return false;
}

bool SarnikDatabase::ftsIntegrityCheck()
{
    return exec ("INSERT INTO search_fts (search_fts, rank) VALUES ('integrity-check', 1)");
}

} // namespace sarnik
