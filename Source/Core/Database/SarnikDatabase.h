#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sarnik
{

/** One SQLite connection to the library database file.

    Every operation that fails returns false (or an empty result) and leaves a
    German text in lastError(), which callers pass on. SQL quoted in an error
    text is cut after its 60th character (code points, never inside one).

    A connection is opened without SQLite's own mutex: it serves one thread at
    a time. Mode 0 is the writer (creates, upgrades and checks the file), mode
    1 a reader (accepts only a complete file at the current schema version).
    Every operation prepares its statements and finalises them before it
    returns, unless keepStatements has been called: then a finished statement
    waits, reset and unbound, for the next Statement of the same text. */
class SarnikDatabase
{
public:
    /** One prepared statement; lives on the stack and never outlives its connection. */
    class Statement
    {
    public:
        /** Prepares the first statement of the text; stmt stays null on failure. */
        Statement (SarnikDatabase& database, const char* sql);
        ~Statement();

        /** Resets the statement and clears its bindings; nothing when stmt is null. */
        void reset();

        SarnikDatabase* db = nullptr;
        sqlite3_stmt* stmt = nullptr;

    private:
        /** The text it was asked for, while the connection keeps statements. */
        std::string keptText;

        JUCE_DECLARE_NON_COPYABLE (Statement)
    };

    SarnikDatabase();
    ~SarnikDatabase();

    /** From now on keeps up to `count` finished statements for reuse (the least
        recently used goes first); 0 finalises every statement as it ends. A
        kept statement is not counted in openStatements: it is reset and holds
        no read. For the writer, which prepares the same few statements for
        every project it stores. */
    void keepStatements (int count);
    /** Statements waiting for reuse. */
    int keptStatements() const;

    /** The modes of open: the one read-write connection, or one that only reads. */
    static constexpr int writerConnection = 0;
    static constexpr int readerConnection = 1;

    /** Opens the file as writerConnection or readerConnection; see LibraryOpen.cpp. */
    bool open (const juce::File& file, int mode);
    void close();

    bool exec (const char* sql);
    /** BEGIN, the function, then COMMIT when it returned true, else ROLLBACK. */
    bool transaction (const std::function<bool()>& body);
    /** "TRUNCATE", "RESTART", anything else PASSIVE; true when the checkpoint was complete. */
    bool checkpoint (const juce::String& mode);
    bool analyze();
    /** The statistics of ANALYZE, one table at a time, each table in a transaction of
        its own; stopNow is asked before every table. Sets stopped when it ended there,
        leaving the later tables as they were. False on an error. */
    bool analyzeTables (const std::function<bool()>& stopNow, bool& stopped);
    /** Asks the running statement to stop; callable from another thread. */
    void interrupt();

    juce::int64 lastInsertRowId() const;
    int changes() const;
    juce::String lastError() const { return lastErrorText; }
    /** "PRAGMA user_version", or -1 when it cannot be read. */
    int userVersion();
    /** "PRAGMA page_size", or -1 when it cannot be read. */
    int pageSize();
    /** "PRAGMA page_count" (0 for a file without pages), or -1 when it cannot be read. */
    int pageCount();

    // Opening and the schema (LibraryOpen.cpp, SchemaUpgrade.cpp).
    bool verifySchema();
    bool integrityCheck();
    bool checkUpgradeSpace();
    bool applyPragmas (int mode);
    bool ftsIntegrityCheck();
    bool upgradeSchema();
    bool runUpgradeStep (int fromVersion);
    bool setUserVersion (int version);
    bool hasSchemaObject (const char* type, const char* name);
    bool hasColumn (const char* table, const char* column);

    /** Sets the last error; used by the parts that build on the connection. */
    void setLastError (const juce::String& text) { lastErrorText = text; }

    /** The first 60 code points of an SQL text, as error texts quote it. */
    static juce::String sqlPrefix (const char* sql);

    /** Projects whose search documents wait for the end of the transaction. Only the
        writer queue turns collecting on, while jobs share a transaction without a
        savepoint each: it writes them in one statement before the commit
        (writePendingSearchDocuments) and drops them with a rollback. The word indexes
        then write one segment a transaction instead of one a project. */
    struct PendingSearchDocuments
    {
        bool collecting = false;
        std::vector<juce::int64> projectIds;
    };
    PendingSearchDocuments pendingSearchDocuments;

    /** Bytes available to the user on the volume of a folder; 0 when unknown. */
    std::function<juce::int64 (const juce::File&)> freeSpaceProvider;
    sqlite3* connection = nullptr;
    juce::File databaseFile;
    juce::String lastErrorText;
    int upgradeStepsApplied = 0;
    juce::int64 upgradeSpaceNeeded = 0;
    bool lastFailureBusy = false;
    std::atomic<int> openStatements { 0 };

private:
    class KeptStatements;
    std::unique_ptr<KeptStatements> kept;
    void finaliseKept();

    JUCE_DECLARE_NON_COPYABLE (SarnikDatabase)
};

/** The schema version this program writes and the readers expect. */
constexpr int currentSchemaVersion = 33;

} // namespace sarnik
