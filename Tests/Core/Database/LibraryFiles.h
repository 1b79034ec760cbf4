#pragma once

// Library files at any schema version for the opening and upgrade tests.
//
// An old file is built the way an old program built it: the step texts run one
// by one, each in a transaction with the raise of user_version, on a plain
// connection that bypasses SarnikDatabase::open (no WAL, no checks, no backup).

#include "Core/Database/BusyTimeout.h"
#include "Core/Database/FtsTokenizers.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Database/SchemaSteps.h"
#include "Core/Database/SchemaUpgrade.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace sarnik::test
{
/** The first column of the first row as text; empty for no row or NULL. */
inline juce::String queryText (SarnikDatabase& db, const juce::String& sql)
{
    SarnikDatabase::Statement statement (db, sql.toRawUTF8());
    if (statement.stmt == nullptr || sqlite3_step (statement.stmt) != SQLITE_ROW)
        return {};
    const auto* text = sqlite3_column_text (statement.stmt, 0);
    return text != nullptr ? juce::String::fromUTF8 (reinterpret_cast<const char*> (text)) : juce::String();
}

inline int queryInt (SarnikDatabase& db, const juce::String& sql)
{
    return queryText (db, sql).getIntValue();
}

/** A connection opened straight with sqlite3_open_v2 (read-write, rollback
    journal) and the program's tokenizers; db.connection is null when it failed. */
struct DirectConnection
{
    explicit DirectConnection (const juce::File& file)
    {
        sqlite3* handle = nullptr;
        if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK)
        {
            error = handle != nullptr ? juce::String::fromUTF8 (sqlite3_errmsg (handle)) : juce::String ("no handle");
            sqlite3_close_v2 (handle);
            return;
        }
        db.connection = handle;
        error = sarnik::registerFtsTokenizers (handle);
        if (error.isEmpty() && ! db.exec ("PRAGMA foreign_keys=ON"))
            error = db.lastError();
        if (error.isNotEmpty())
            db.close();
    }

    bool ok() const { return db.connection != nullptr; }

    juce::String queryText (const juce::String& sql) { return sarnik::test::queryText (db, sql); }
    int queryInt (const juce::String& sql) { return sarnik::test::queryInt (db, sql); }

    SarnikDatabase db;
    juce::String error;
};

/** Runs the texts of one step, and step 4's data move, outside the upgrade code. */
inline bool runStepTexts (SarnikDatabase& db, int fromVersion)
{
    for (const auto& sql : sarnik::schema::upgradeStepSql (fromVersion))
        if (! db.exec (sql.c_str()))
            return false;
    return fromVersion != 4 || moveFoldersToImportFolders (db);
}

/** Brings a file (new or already built) from its version to `version` step by
    step; the empty text on success. */
inline juce::String raiseLibraryFile (DirectConnection& connection, int version)
{
    auto& db = connection.db;
    for (int step = connection.queryInt ("PRAGMA user_version"); step < version; ++step)
    {
        const auto raise = "PRAGMA user_version = " + juce::String (step + 1);
        if (! db.transaction ([&] { return runStepTexts (db, step) && db.exec (raise.toRawUTF8()); }))
            return "step " + juce::String (step) + ": " + db.lastError();
    }
    return {};
}

/** Builds a new library file at `version`; the empty text on success. */
inline juce::String buildLibraryFile (const juce::File& file, int version)
{
    file.getParentDirectory().createDirectory();
    DirectConnection connection (file);
    if (! connection.ok())
        return connection.error;
    return raiseLibraryFile (connection, version);
}

/** The user_version of a file, read on a connection of its own; -1 when unreadable. */
inline int fileUserVersion (const juce::File& file)
{
    DirectConnection connection (file);
    if (! connection.ok())
        return -1;
    const auto text = connection.queryText ("PRAGMA user_version");
    return text.isEmpty() ? -1 : text.getIntValue();
}

/** Every object of sqlite_master (type, name, table) in name order, each table
    followed by its columns in table order (name, type, notnull, default, pk).
    The CREATE texts are left out: ALTER TABLE rewrites them. */
inline std::string schemaSnapshot (SarnikDatabase& db)
{
    std::string out;
    std::vector<std::string> tables;
    {
        SarnikDatabase::Statement objects (db, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY type, name");
        if (objects.stmt == nullptr)
            return "no schema: " + db.lastError().toStdString();
        while (sqlite3_step (objects.stmt) == SQLITE_ROW)
        {
            std::string row;
            for (int i = 0; i < 3; ++i)
            {
                const auto* text = sqlite3_column_text (objects.stmt, i);
                row += (i > 0 ? "|" : "") + std::string (text != nullptr ? reinterpret_cast<const char*> (text) : "");
            }
            out += row + "\n";
            if (row.rfind ("table|", 0) == 0)
                tables.push_back (reinterpret_cast<const char*> (sqlite3_column_text (objects.stmt, 1)));
        }
    }

    for (const auto& table : tables)
    {
        out += "columns of " + table + ":";
        SarnikDatabase::Statement columns (
            db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) ORDER BY cid");
        if (columns.stmt == nullptr)
            return "no columns: " + db.lastError().toStdString();
        sqlite3_bind_text (columns.stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step (columns.stmt) == SQLITE_ROW)
        {
            out += " (";
            for (int i = 0; i < 5; ++i)
            {
                const auto* text = sqlite3_column_text (columns.stmt, i);
                const char* value = text != nullptr ? reinterpret_cast<const char*> (text) : "NULL";
                out += (i > 0 ? "," : "") + std::string (value);
            }
            out += ")";
        }
        out += "\n";
    }
    return out;
}

/** The schema snapshot of a file, read on a connection of its own. */
inline std::string fileSchemaSnapshot (const juce::File& file)
{
    DirectConnection connection (file);
    if (! connection.ok())
        return "not opened: " + connection.error.toStdString();
    return schemaSnapshot (connection.db);
}

/** The whole content of a file. */
inline std::string fileBytes (const juce::File& file)
{
    // A plain string: comparing two empty juce::MemoryBlocks hands memcmp a null pointer.
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    if (bytes.getSize() == 0)
        return {};
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

/** Quotes a text as an SQL string literal. */
inline juce::String sqlQuoted (const juce::String& text)
{
    return "'" + text.replace ("'", "''") + "'";
}

/** Inserts a minimal projects row (columns of version 1 on) and returns its id, 0 on failure. */
inline juce::int64 insertProject (SarnikDatabase& db, const juce::String& uid, const juce::String& path)
{
    const auto sql = "INSERT INTO projects (uid, path, available, source_format, source_checksum, source_modified,"
                     " source_size, tempo_automated, time_sig_automated, imported_at, import_findings)"
                     " VALUES ("
                     + sqlQuoted (uid) + ", " + sqlQuoted (path) + ", 1, 'dawproject', 'sum', 0, 0, 0, 0, 0, '[]')";
    return db.exec (sql.toRawUTF8()) ? db.lastInsertRowId() : 0;
}

/** Sets the busy timeout of new connections for one scope and restores it after. */
struct ScopedBusyTimeout
{
    explicit ScopedBusyTimeout (int milliseconds) : previous (sarnik::busyTimeoutMilliseconds())
    {
        sarnik::setBusyTimeoutForTests (milliseconds);
    }
    ~ScopedBusyTimeout() { sarnik::setBusyTimeoutForTests (previous); }
    const int previous;
};
} // namespace sarnik::test
