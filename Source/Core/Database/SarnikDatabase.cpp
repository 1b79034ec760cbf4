/*
 * Runs SQL on one SQLite connection and lets finished statements be used again. A Statement first
 * asks KeptStatements for its text and prepares only when none waits; its destructor gives the
 * statement back or finalises it. KeptStatements pairs a list in order of use with an index whose
 * keys view the texts held in that list, so the two must change together. An error text stays in
 * lastErrorText after later successes and is worth reading only after a failure.
 */
#include "Core/Database/SarnikDatabase.h"

#include "Core/Platform/FreeSpace.h"

#include <sqlite3.h>

#include <list>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sarnik
{

// Finished statements by their text, the most recently given back first.
class SarnikDatabase::KeptStatements
{
public:
    explicit KeptStatements (int count) : capacity ((std::size_t) juce::jmax (0, count)) {}
    ~KeptStatements() { finaliseAll(); }

    /** The kept statement of the text, its text moved into `text`; null when none waits. */
    sqlite3_stmt* take (std::string_view sql, std::string& text)
    {
        // Several statements of one text can wait, because two may have been in use at once; any
        // of them will do.
        const auto found = index.find (sql);
        if (found == index.end())
            return nullptr;
        const auto entry = found->second;
        // The nodes wait for the next give: a statement run per row should not cost
        // the allocator three blocks and a copy of its text at each use.
        spareIndexNodes.push_back (index.extract (found));
        auto* stmt = entry->stmt;
        // Moved only after the node has left the index, because the node's key views this text.
        // The key is not used again until give points it at another.
        text = std::move (entry->text);
        spareEntries.splice (spareEntries.begin(), order, entry);
        return stmt;
    }

    void give (std::string text, sqlite3_stmt* stmt)
    {
        if (spareEntries.empty())
            order.push_front ({ std::move (text), stmt });
        else
        {
            // Splicing moves a spare list node to the front without allocating; its old text and
            // statement pointer are overwritten.
            order.splice (order.begin(), spareEntries, spareEntries.begin());
            order.front().text = std::move (text);
            order.front().stmt = stmt;
        }
        // The key must view the text in its final place in the list: a short string is stored
        // inside the object itself, so a view of the parameter would not survive the move.
        if (spareIndexNodes.empty())
            index.emplace (std::string_view (order.front().text), order.begin());
        else
        {
            auto node = std::move (spareIndexNodes.back());
            spareIndexNodes.pop_back();
            node.key() = std::string_view (order.front().text);
            node.mapped() = order.begin();
            index.insert (std::move (node));
        }
        // With a capacity of 2 and B, A waiting, giving C makes C, B, A and finalises A. With a
        // capacity of 0 the statement just given is finalised at once.
        while (order.size() > capacity)
        {
            auto last = std::prev (order.end());
            // Entries can share a text, so the one to drop is found by its list position; erasing
            // by key would lose the others. The index goes first, since its key views the text
            // that the list erase frees.
            const auto [first, end] = index.equal_range (std::string_view (last->text));
            for (auto it = first; it != end; ++it)
                if (it->second == last)
                {
                    index.erase (it);
                    break;
                }
            sqlite3_finalize (last->stmt);
            order.erase (last);
        }
    }

    void finaliseAll()
    {
        for (auto& entry : order)
            sqlite3_finalize (entry.stmt);
        order.clear();
        index.clear();
    }

    // Finalises nothing itself: keepStatements empties the list beforehand when it holds too many,
    // and give trims to the new limit.
    void resize (int count)
    {
        capacity = (std::size_t) juce::jmax (0, count);
    }

    int size() const { return (int) order.size(); }
    std::size_t limit() const { return capacity; }

private:
    struct Entry
    {
        std::string text;
        sqlite3_stmt* stmt = nullptr;
    };
    using Index = std::unordered_multimap<std::string_view, std::list<Entry>::iterator>;

    std::size_t capacity;
    // A list, because splicing and erasing other entries leave iterators and text addresses valid,
    // and the index holds both.
    std::list<Entry> order;
    Index index;
    /** Nodes of taken statements, as many as are out, for their return. */
    std::list<Entry> spareEntries;
    std::vector<Index::node_type> spareIndexNodes;
};

namespace
{
bool isBusyCode (int rc)
{
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}
} // namespace

juce::String SarnikDatabase::sqlPrefix (const char* sql)
{
    return juce::String::fromUTF8 (sql != nullptr ? sql : "").substring (0, 60);
}

SarnikDatabase::Statement::Statement (SarnikDatabase& database, const char* sql)
    : db (&database)
{
    if (database.connection == nullptr)
    {
        database.lastErrorText = "Anweisung ohne Verbindung: " + sqlPrefix (sql);
        return;
    }

    if (database.kept != nullptr && database.kept->limit() > 0 && sql != nullptr)
    {
        // A reused statement was reset and unbound when it was given back, so it starts like a
        // fresh one.
        if ((stmt = database.kept->take (sql, keptText)) != nullptr)
        {
            ++database.openStatements;
            return;
        }
        // Stays empty while nothing is kept, which tells the destructor to finalise instead of
        // giving back.
        keptText = sql;
    }

    const int rc = sqlite3_prepare_v2 (database.connection, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
    {
        database.lastErrorText = sqlPrefix (sql) + ": " + juce::String::fromUTF8 (sqlite3_errmsg (database.connection));
        database.lastFailureBusy = isBusyCode (rc);
        stmt = nullptr;
        return;
    }

    // SQLite reports success with no statement for a text that is blank or only a comment.
    if (stmt == nullptr)
    {
        database.lastErrorText = "Leere Anweisung: " + sqlPrefix (sql);
        return;
    }

    ++database.openStatements;
}

SarnikDatabase::Statement::~Statement()
{
    if (stmt == nullptr)
        return;
    --db->openStatements;
    // A closed connection also ends here: sqlite3_close_v2 leaves unfinished statements valid
    // until they are finalised.
    if (keptText.empty() || db->kept == nullptr || db->connection == nullptr)
    {
        sqlite3_finalize (stmt);
        return;
    }
    // The reset ends any read the statement still holds; clearing drops the last values, so no
    // binding points at a caller's bytes while it waits.
    sqlite3_reset (stmt);
    sqlite3_clear_bindings (stmt);
    db->kept->give (std::move (keptText), stmt);
}

void SarnikDatabase::Statement::reset()
{
    if (stmt == nullptr)
        return;
    sqlite3_reset (stmt);
    sqlite3_clear_bindings (stmt);
}

SarnikDatabase::SarnikDatabase()
    : freeSpaceProvider ([] (const juce::File& folder) { return sarnik::platform::bytesFreeOnVolume (folder); })
{
}

SarnikDatabase::~SarnikDatabase()
{
    close();
}

void SarnikDatabase::keepStatements (int count)
{
    if (kept == nullptr)
        kept = std::make_unique<KeptStatements> (count);
    // All go, not just the surplus: with 5 waiting and a count of 3, the list starts empty again.
    if (count < kept->size())
        kept->finaliseAll();
    kept->resize (count);
}

int SarnikDatabase::keptStatements() const
{
    return kept != nullptr ? kept->size() : 0;
}

void SarnikDatabase::finaliseKept()
{
    if (kept != nullptr)
        kept->finaliseAll();
}

void SarnikDatabase::close()
{
    if (connection == nullptr)
        return;

    // Before the close, or the kept statements would hold the connection open behind it.
    finaliseKept();
    // Counted separately because sqlite3_close_v2 succeeds even with statements open and only
    // postpones the real close.
    const int stillOpen = openStatements.load();
    const int rc = sqlite3_close_v2 (connection);
    if (rc != SQLITE_OK || stillOpen != 0)
        juce::Logger::writeToLog ("Database | close_v2 returned " + juce::String (rc) + ", " + juce::String (stillOpen)
                                  + " statement(s) still open");
    connection = nullptr;
}

bool SarnikDatabase::exec (const char* sql)
{
    if (connection == nullptr)
    {
        lastErrorText = "Keine Verbindung";
        return false;
    }

    char* message = nullptr;
    const int rc = sqlite3_exec (connection, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
    {
        lastFailureBusy = false;
        return true;
    }

    lastErrorText = sqlPrefix (sql) + ": " + (message != nullptr ? juce::String::fromUTF8 (message) : juce::String ("?"));
    lastFailureBusy = isBusyCode (rc);
    // SQLite allocated the message, so SQLite must free it; null is allowed.
    sqlite3_free (message);
    return false;
}

// Must not be nested: SQLite refuses a BEGIN inside an open transaction, and the body then never
// runs.
bool SarnikDatabase::transaction (const std::function<bool()>& body)
{
    if (! exec ("BEGIN"))
        return false;

    if (body())
        return exec ("COMMIT");

    // A rollback that succeeds leaves lastErrorText as the body set it, so the caller still sees
    // the cause.
    exec ("ROLLBACK");
    return false;
}

bool SarnikDatabase::checkpoint (const juce::String& mode)
{
    if (connection == nullptr)
    {
        lastErrorText = "Keine Verbindung";
        return false;
    }

    int checkpointMode = SQLITE_CHECKPOINT_PASSIVE;
    if (mode == "TRUNCATE")
        checkpointMode = SQLITE_CHECKPOINT_TRUNCATE;
    else if (mode == "RESTART")
        checkpointMode = SQLITE_CHECKPOINT_RESTART;

    int framesInLog = 0;
    int framesCheckpointed = 0;
    const int rc = sqlite3_wal_checkpoint_v2 (connection, "main", checkpointMode, &framesInLog, &framesCheckpointed);
    if (rc != SQLITE_OK)
    {
        lastErrorText = "wal_checkpoint(" + mode + "): " + juce::String::fromUTF8 (sqlite3_errmsg (connection));
        return false;
    }
    // SQLite can return OK with part of the log left, as when a reader holds a passive checkpoint
    // back: 100 frames in the log and 60 copied gives false, with no new error text.
    return framesInLog == framesCheckpointed;
}

bool SarnikDatabase::analyze()
{
    if (connection == nullptr)
    {
        lastErrorText = "Keine Verbindung";
        return false;
    }
    return exec ("ANALYZE");
}

bool SarnikDatabase::analyzeTables (const std::function<bool()>& stopNow, bool& stopped)
{
    stopped = false;
    if (connection == nullptr)
    {
        lastErrorText = "Keine Verbindung";
        return false;
    }
    // The names first: ANALYZE writes sqlite_stat1, which the listing would read.
    std::vector<std::string> tables;
    {
        // The escape makes the underscore literal; unescaped it would match any character and also
        // leave out a table named sqliteX.
        Statement list (*this, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                               "ORDER BY name");
        if (list.stmt == nullptr)
            return false;
        while (sqlite3_step (list.stmt) == SQLITE_ROW)
            if (const auto* name = sqlite3_column_text (list.stmt, 0))
                tables.emplace_back (reinterpret_cast<const char*> (name));
    }
    // Each table commits by itself unless a transaction is already open, so stopping or failing
    // keeps the statistics finished so far.
    for (const auto& table : tables)
    {
        if (stopNow && stopNow())
        {
            stopped = true;
            return true;
        }
        // Quoted as an identifier with inner quotes doubled: a"b becomes "a""b".
        std::string sql = "ANALYZE \"";
        for (const char c : table)
            sql += c == '"' ? std::string ("\"\"") : std::string (1, c);
        sql += "\"";
        if (! exec (sql.c_str()))
            return false;
    }
    return true;
}

void SarnikDatabase::interrupt()
{
    // The caller must keep the connection from being closed while this runs, since SQLite needs it
    // valid throughout the call.
    if (connection != nullptr)
        sqlite3_interrupt (connection);
}

juce::int64 SarnikDatabase::lastInsertRowId() const
{
    return connection != nullptr ? (juce::int64) sqlite3_last_insert_rowid (connection) : 0;
}

int SarnikDatabase::changes() const
{
    return connection != nullptr ? sqlite3_changes (connection) : 0;
}

namespace
{
// Returns the first column of the first row; -1 stands for a failed prepare as well as for no row.
int pragmaInt (SarnikDatabase& db, const char* sql)
{
    SarnikDatabase::Statement statement (db, sql);
    if (statement.stmt == nullptr)
        return -1;
    if (sqlite3_step (statement.stmt) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int (statement.stmt, 0);
}
} // namespace

int SarnikDatabase::userVersion()
{
    return pragmaInt (*this, "PRAGMA user_version");
}

int SarnikDatabase::pageSize()
{
    return pragmaInt (*this, "PRAGMA page_size");
}

int SarnikDatabase::pageCount()
{
    return pragmaInt (*this, "PRAGMA page_count");
}

} // namespace sarnik
