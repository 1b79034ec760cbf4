/*
 * Checks how the database wrapper shortens SQL text, keeps prepared statements for reuse and
 * gathers index statistics table by table. The statement tests compare raw sqlite3_stmt pointers
 * and two counters, one for statements that wait and one for those in use, while Statement objects
 * come and go. A Statement takes a waiting one of the same text or prepares a new one, and its end
 * hands it back. The statistics test counts how often the stop question is asked and reads
 * sqlite_stat1 to see which tables were done.
 */
#include "Core/Database/SarnikDatabase.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using sarnik::SarnikDatabase;

TEST (SarnikDatabase, sqlPrefixCutsByCodePoints)
{
    // The letter takes two bytes in UTF-8, so 70 of them are 140 bytes; a cut at 60 bytes would
    // leave only 30 letters.
    const juce::String umlauts = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 70);
    EXPECT_EQ (SarnikDatabase::sqlPrefix (umlauts.toRawUTF8()).length(), 60);
    EXPECT_EQ (SarnikDatabase::sqlPrefix ("SELECT 1"), juce::String ("SELECT 1"));
}

namespace
{
/** A connection on a database in memory, as SarnikDatabase holds one. */
struct MemoryDatabase
{
    // Opened with SQLite directly, so it holds no tables until a test makes them. NOMUTEX leaves
    // out SQLite's own locking, so one thread at a time may use the connection.
    MemoryDatabase() { sqlite3_open_v2 (":memory:", &db.connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr); }

    // The returned pointer outlives the Statement that held it. It can be passed to SQLite only
    // while the database keeps the statement; with keeping switched off it is finalised by then. A
    // NULL result or no row reads as -1.
    sqlite3_stmt* selectBound (const char* sql, juce::int64 value, juce::int64& read)
    {
        SarnikDatabase::Statement statement (db, sql);
        sqlite3_bind_int64 (statement.stmt, 1, value);
        read = sqlite3_step (statement.stmt) == SQLITE_ROW && sqlite3_column_type (statement.stmt, 0) != SQLITE_NULL
                   ? sqlite3_column_int64 (statement.stmt, 0)
                   : -1;
        return statement.stmt;
    }

    SarnikDatabase db;
};
} // namespace

TEST (SarnikDatabase, aKeptStatementComesBackResetAndUnboundAndIsNotCountedOpenWhileItWaits)
{
    MemoryDatabase memory;
    auto& db = memory.db;
    db.keepStatements (4);

    juce::int64 read = 0;
    auto* first = memory.selectBound ("SELECT ?1", 7, read);
    EXPECT_EQ (read, 7);
    EXPECT_EQ (db.keptStatements(), 1);
    EXPECT_EQ (db.openStatements.load(), 0) << "a waiting statement holds no read";

    {
        SarnikDatabase::Statement again (db, "SELECT ?1");
        EXPECT_EQ (again.stmt, first) << "the same text takes the kept statement";
        EXPECT_EQ (db.openStatements.load(), 1);
        EXPECT_EQ (db.keptStatements(), 0);
        ASSERT_EQ (sqlite3_step (again.stmt), SQLITE_ROW);
        EXPECT_EQ (sqlite3_column_type (again.stmt, 0), SQLITE_NULL) << "its old binding is cleared";

        SarnikDatabase::Statement twin (db, "SELECT ?1");
        EXPECT_NE (twin.stmt, again.stmt) << "a text in use is prepared anew";
        EXPECT_EQ (db.openStatements.load(), 2);
    }
    // Two statements of one text now wait side by side: the limit counts statements, not texts.
    EXPECT_EQ (db.keptStatements(), 2);
    EXPECT_EQ (db.openStatements.load(), 0);

    // A stepped statement that was not run to its end waits reset: it keeps no read open.
    {
        SarnikDatabase::Statement rows (db, "SELECT 1 UNION ALL SELECT 2");
        ASSERT_EQ (sqlite3_step (rows.stmt), SQLITE_ROW);
    }
    EXPECT_EQ (sqlite3_stmt_busy (sqlite3_next_stmt (db.connection, nullptr)), 0);
    for (auto* stmt = sqlite3_next_stmt (db.connection, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt (db.connection, stmt))
        EXPECT_EQ (sqlite3_stmt_busy (stmt), 0) << sqlite3_sql (stmt);

    // Capturing starts before the close, so that a message about the close would be counted.
    sarnik::test::LogCapture log;
    db.close();
    EXPECT_EQ (db.keptStatements(), 0);
    EXPECT_EQ (log.countStartingWith ("Database | close_v2"), 0) << "kept statements are finalised before the close";
}

TEST (SarnikDatabase, theLeastRecentlyUsedKeptStatementGoesFirstAndWithoutKeepingEveryOneIsFinalised)
{
    MemoryDatabase memory;
    auto& db = memory.db;
    juce::int64 read = 0;

    memory.selectBound ("SELECT ?1 + 0", 1, read);
    EXPECT_EQ (db.keptStatements(), 0) << "nothing is kept unless asked";

    db.keepStatements (2);
    for (const auto* sql : { "SELECT ?1 + 1", "SELECT ?1 + 2", "SELECT ?1 + 3" })
        memory.selectBound (sql, 1, read);
    EXPECT_EQ (read, 4);
    EXPECT_EQ (db.keptStatements(), 2);

    // "+ 1" went first: taking it prepares it anew and leaves the two others waiting.
    {
        SarnikDatabase::Statement evicted (db, "SELECT ?1 + 1");
        EXPECT_EQ (db.keptStatements(), 2);
        SarnikDatabase::Statement kept (db, "SELECT ?1 + 3");
        EXPECT_EQ (db.keptStatements(), 1);
    }

    db.keepStatements (0);
    EXPECT_EQ (db.keptStatements(), 0);
    memory.selectBound ("SELECT ?1 + 2", 1, read);
    EXPECT_EQ (db.keptStatements(), 0);
}

TEST (SarnikDatabase, keptStatementsTakenAndGivenBackInAnyOrderStayWithTheirOwnTexts)
{
    // Statements come back in another order than they went out, fresh ones among them.
    MemoryDatabase memory;
    auto& db = memory.db;
    db.keepStatements (3);
    const char* texts[] = { "SELECT ?1 + 1", "SELECT ?1 + 2", "SELECT ?1 + 3", "SELECT ?1 + 4" };
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        auto first = std::make_unique<SarnikDatabase::Statement> (db, texts[round % 4]);
        auto second = std::make_unique<SarnikDatabase::Statement> (db, texts[(round + 1) % 4]);
        // Asks for the text that first still holds, so it cannot share that statement and needs
        // one of its own.
        auto twin = std::make_unique<SarnikDatabase::Statement> (db, texts[round % 4]);
        ((round % 2) == 0 ? second : first).reset();
        twin.reset();
        // One of these two was already reset above, and resetting an empty pointer does nothing.
        first.reset();
        second.reset();
        EXPECT_LE (db.keptStatements(), 3);
        for (const auto* text : texts)
        {
            juce::int64 read = 0;
            const auto* stmt = memory.selectBound (text, 10, read);
            EXPECT_EQ (juce::String (sqlite3_sql (const_cast<sqlite3_stmt*> (stmt))), juce::String (text));
            // Character 12 is the digit after the plus sign: "SELECT ?1 + 3" with 10 bound must
            // give 13. A statement filed under another text would give another sum.
            EXPECT_EQ (read, 10 + (text[12] - '0'));
        }
    }
    EXPECT_EQ (db.openStatements.load(), 0);
}

namespace
{
// -1 means that the query could not be prepared or gave no row. A query on sqlite_stat1 ends so as
// long as no ANALYZE has created that table.
juce::int64 countOf (SarnikDatabase& db, const std::string& sql)
{
    SarnikDatabase::Statement statement (db, sql.c_str());
    return statement.stmt != nullptr && sqlite3_step (statement.stmt) == SQLITE_ROW ? sqlite3_column_int64 (statement.stmt, 0) : -1;
}
} // namespace

TEST (SarnikDatabase, statisticsAskedToStopEndBeforeTheNextTableAndLeaveEachTableWholeOrUntouched)
{
    // Four tables of two indexes each; the pass takes them in name order.
    const std::vector<std::string> tables { "a_clips", "b_notes", "c_samples", "d_tracks" };
    auto makeLibrary = [&] (MemoryDatabase& memory)
    {
        for (const auto& t : tables)
        {
            ASSERT_TRUE (memory.db.exec (("CREATE TABLE " + t + " (id INTEGER PRIMARY KEY, p INTEGER, q TEXT);"
                                          "CREATE INDEX " + t + "_p ON " + t + " (p);"
                                          "CREATE INDEX " + t + "_q ON " + t + " (q, p);"
                                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                          "INSERT INTO " + t + " (p, q) SELECT i % 7, 'x' || (i % 13) FROM n;")
                                             .c_str()))
                << memory.db.lastError();
        }
    };
    auto statRows = [] (SarnikDatabase& db, const std::string& table)
    { return countOf (db, "SELECT count(*) FROM sqlite_stat1 WHERE tbl = '" + table + "'"); };

    MemoryDatabase plain;
    makeLibrary (plain);
    ASSERT_TRUE (plain.db.analyze());

    struct Case
    {
        int stopWhenAsked; // the question (1-based) that answers "stop"; 0 never
        int tablesDone;
    };
    for (const Case c : { Case { 1, 0 }, Case { 2, 1 }, Case { 4, 3 }, Case { 0, 4 } })
    {
        MemoryDatabase memory;
        makeLibrary (memory);
        int asked = 0;
        bool stopped = false;
        // The question comes before each table. With stopWhenAsked 2 the first answer lets a_clips
        // through and the second ends the pass before b_notes, so one table is done. With 0 the
        // count never matches, and the four tables bring four questions.
        ASSERT_TRUE (memory.db.analyzeTables ([&] { return ++asked == c.stopWhenAsked; }, stopped))
            << memory.db.lastError();
        EXPECT_EQ (stopped, c.stopWhenAsked != 0) << c.stopWhenAsked;
        EXPECT_EQ (asked, c.stopWhenAsked != 0 ? c.stopWhenAsked : (int) tables.size()) << "nothing runs after the stop";
        for (int i = 0; i < (int) tables.size(); ++i)
        {
            const auto& t = tables[(size_t) i];
            if (i < c.tablesDone)
            {
                // ANALYZE writes one row per index here, and each table has two.
                EXPECT_EQ (statRows (memory.db, t), 2) << t << " is whole";
            }
            else
            {
                // At most 0 covers both outcomes: -1 while sqlite_stat1 does not exist, and 0 when
                // it holds rows of other tables only.
                EXPECT_LE (statRows (memory.db, t), 0) << t << " is left as it was";
            }
        }
    }

    // A full pass gathers what a single ANALYZE does.
    MemoryDatabase full;
    makeLibrary (full);
    // Starts as true, so the check below shows that the call itself writes false.
    bool stopped = true;
    ASSERT_TRUE (full.db.analyzeTables ({}, stopped));
    EXPECT_FALSE (stopped);
    for (const auto& t : tables)
        for (const auto* idx : { "_p", "_q" })
        {
            const auto stat = [&] (SarnikDatabase& db)
            {
                SarnikDatabase::Statement s (db, ("SELECT stat FROM sqlite_stat1 WHERE idx = '" + t + idx + "'").c_str());
                return s.stmt != nullptr && sqlite3_step (s.stmt) == SQLITE_ROW
                           ? std::string (reinterpret_cast<const char*> (sqlite3_column_text (s.stmt, 0)))
                           : std::string();
            };
            EXPECT_FALSE (stat (plain.db).empty());
            EXPECT_EQ (stat (full.db), stat (plain.db)) << t << idx;
        }
}
