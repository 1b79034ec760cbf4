// The writer's WAL written in runs of frames: what a commit returns with is in
// the files, for another connection and for a copy of the files read anew, and
// a write that fails fails the commit.

#include "Core/Database/WalWriteBatching.h"

#include "Core/Database/SarnikDatabase.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{
using sarnik::test::TempFolder;

/** A connection of its own on a file, through the batching layer or SQLite's own. */
struct Connection
{
    Connection (const juce::File& file, const char* layer)
    {
        sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, layer);
    }
    ~Connection() { sqlite3_close_v2 (db); }

    bool exec (const std::string& sql)
    {
        return sqlite3_exec (db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    std::string text (const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        std::string result = "(no row)";
        if (sqlite3_prepare_v2 (db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step (statement) == SQLITE_ROW)
        {
            const auto* value = sqlite3_column_text (statement, 0);
            result = value != nullptr ? reinterpret_cast<const char*> (value) : "NULL";
        }
        sqlite3_finalize (statement);
        return result;
    }

    std::string error() const { return sqlite3_errmsg (db); }

    sqlite3* db = nullptr;
};

/** What the table holds: its row count, its bytes and eight of each row's bytes. */
constexpr const char* contentSql = "SELECT count(*) || ' ' || total(length(v)) || ' ' "
                                   "|| group_concat(hex(substr(v, 1 + id * 37 % 6000, 8)), '') FROM t";

/** A library-like writer: WAL, 8 KiB pages, through the layer. */
struct WalFiles
{
    WalFiles()
    {
        EXPECT_NE (writer.db, nullptr);
        EXPECT_TRUE (writer.exec ("PRAGMA page_size=8192") && writer.exec ("PRAGMA journal_mode=WAL") &&
                     writer.exec ("PRAGMA wal_autocheckpoint=0") &&
                     writer.exec ("CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB)"))
            << writer.error();
    }

    /** The table as a copy of the database and its WAL, taken now and opened afresh, reads it. */
    std::string contentOfCopy (const juce::String& name)
    {
        const auto copy = temp.file (name + ".db");
        if (!database.copyFileTo (copy) ||
            !juce::File (database.getFullPathName() + "-wal").copyFileTo (juce::File (copy.getFullPathName() + "-wal")))
            return "(not copied)";
        Connection reopened (copy, nullptr);
        const auto check = reopened.text ("PRAGMA integrity_check");
        return check == "ok" ? reopened.text (contentSql) : check;
    }

    TempFolder temp;
    juce::File database = temp.file ("library.db");
    Connection writer{database, sarnik::walWriteBatchingLayer()};
};

/** `rows` rows of `bytes` random bytes each, in one statement. */
std::string insertRows (int rows, int bytes)
{
    return "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string (rows) +
           ") INSERT INTO t (v) SELECT randomblob (" + std::to_string (bytes) + ") FROM n";
}
} // namespace

TEST (WalWriteBatching, theLibrarysWriterWritesThroughIt)
{
    ASSERT_NE (sarnik::walWriteBatchingLayer(), nullptr);
    TempFolder temp;
    sarnik::SarnikDatabase writer;
    ASSERT_TRUE (writer.open (temp.file ("sarnik.db"), sarnik::SarnikDatabase::writerConnection)) << writer.lastError();
    sqlite3_vfs* layer = nullptr;
    ASSERT_EQ (sqlite3_file_control (writer.connection, "main", SQLITE_FCNTL_VFS_POINTER, &layer), SQLITE_OK);
    ASSERT_NE (layer, nullptr);
    EXPECT_STREQ (layer->zName, sarnik::walWriteBatchingLayer());
    writer.close();
}

TEST (WalWriteBatching, everyCommittedTransactionIsInTheFilesWhenItsCommitReturns)
{
    struct Case
    {
        const char* name;
        int rows;
        int bytes;
        const char* synchronous;
        int cachePages;
    };
    // One frame; a commit of many more frames than one write takes; pages spilled
    // into the WAL before the commit by a cache too small for the transaction; the
    // user's own jobs' full sync.
    const Case cases[] = {
        {"one small row", 1, 10, "NORMAL", 2000},
        {"hundreds of pages", 300, 7000, "NORMAL", 2000},
        {"spilled before the commit", 300, 7000, "NORMAL", 10},
        {"full sync", 40, 7000, "FULL", 2000},
    };

    WalFiles files;
    Connection reader (files.database, nullptr);
    int copies = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (files.writer.exec (std::string ("PRAGMA synchronous=") + c.synchronous) &&
                     files.writer.exec ("PRAGMA cache_size=" + std::to_string (c.cachePages)));
        // Twice: the second commit appends to the WAL the first left.
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE (files.writer.exec ("BEGIN IMMEDIATE") && files.writer.exec (insertRows (c.rows, c.bytes)) &&
                         files.writer.exec ("COMMIT"))
                << files.writer.error();
            const auto written = files.writer.text (contentSql);
            EXPECT_EQ (reader.text (contentSql), written) << "another connection reads the commit";
            EXPECT_EQ (files.contentOfCopy ("copy" + juce::String (++copies)), written) << "the files hold the commit";
        }
    }

    // After a checkpoint the WAL starts again from its beginning.
    ASSERT_TRUE (files.writer.exec ("PRAGMA wal_checkpoint(TRUNCATE)"));
    ASSERT_TRUE (files.writer.exec (insertRows (50, 7000))) << files.writer.error();
    const auto written = files.writer.text (contentSql);
    EXPECT_EQ (reader.text (contentSql), written);
    EXPECT_EQ (files.contentOfCopy ("after-checkpoint"), written);
}

TEST (WalWriteBatching, aTransactionRolledBackAfterItsPagesSpilledLeavesOnlyWhatWasCommitted)
{
    WalFiles files;
    ASSERT_TRUE (files.writer.exec ("PRAGMA cache_size=10") && files.writer.exec (insertRows (20, 7000)));
    const auto committed = files.writer.text (contentSql);

    // The writer reads back the pages it spilled, the last ones first.
    ASSERT_TRUE (
        files.writer.exec ("BEGIN IMMEDIATE") &&
        files.writer.exec ("WITH RECURSIVE n (i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1300) "
                           "INSERT INTO t (id, v) SELECT i, zeroblob (7000) || i FROM n"));
    EXPECT_EQ (files.writer.text ("SELECT count(*) FROM (SELECT id, v FROM t WHERE id >= 1000 ORDER BY id DESC) "
                                  "WHERE v = zeroblob (7000) || id"),
               "301");
    ASSERT_TRUE (files.writer.exec ("ROLLBACK"));
    EXPECT_EQ (files.writer.text (contentSql), committed);
    EXPECT_EQ (files.contentOfCopy ("rolled-back"), committed);

    // The next transaction writes its frames where the rolled-back ones were.
    ASSERT_TRUE (files.writer.exec (insertRows (30, 7000))) << files.writer.error();
    const auto written = files.writer.text (contentSql);
    Connection reader (files.database, nullptr);
    EXPECT_EQ (reader.text (contentSql), written);
    EXPECT_EQ (files.contentOfCopy ("after-rollback"), written);
}

TEST (WalWriteBatching, aWriteThatFailsFailsTheCommitAndLeavesTheCommittedRows)
{
    WalFiles files;
    ASSERT_TRUE (files.writer.exec (insertRows (5, 7000)));
    const auto committed = files.writer.text (contentSql);

    // The process may not grow a file past a few pages more than the WAL holds:
    // the write fails (the signal the kernel sends with it is ignored meanwhile).
    const auto walBytes = juce::File (files.database.getFullPathName() + "-wal").getSize();
    rlimit before{};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = (rlim_t)walBytes + 4 * 8192;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    const bool committedBig = files.writer.exec ("BEGIN IMMEDIATE") && files.writer.exec (insertRows (40, 7000)) &&
                              files.writer.exec ("COMMIT");
    const auto failure = files.writer.error();

    setrlimit (RLIMIT_FSIZE, &before);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (committedBig) << "a commit whose frames could not be written reports it: " << failure;
    files.writer.exec ("ROLLBACK");
    Connection reader (files.database, nullptr);
    EXPECT_EQ (reader.text (contentSql), committed);
    EXPECT_EQ (files.contentOfCopy ("after-failure"), committed);

    // With room again the writer goes on.
    ASSERT_TRUE (files.writer.exec (insertRows (3, 7000))) << files.writer.error();
    EXPECT_EQ (reader.text (contentSql), files.writer.text (contentSql));
}

TEST (WalWriteBatching, theWalsOwnReadsSizeAndTruncationSeeWhatWasWrittenBeforeThem)
{
    auto* layer = sqlite3_vfs_find (sarnik::walWriteBatchingLayer());
    ASSERT_NE (layer, nullptr);
    TempFolder temp;
    // The platform's layer gives the WAL the mode of its database.
    ASSERT_TRUE (temp.file ("library.db").create());
    const auto path = temp.file ("library.db-wal").getFullPathName().toStdString();

    std::vector<char> storage ((std::size_t)layer->szOsFile);
    auto* file = reinterpret_cast<sqlite3_file*> (storage.data());
    int outFlags = 0;
    ASSERT_EQ (layer->xOpen (layer, path.c_str(), file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_WAL,
                             &outFlags),
               SQLITE_OK);
    const auto* io = file->pMethods;

    // A frame that is not a commit's: its header, then its page, both held back.
    std::vector<char> header (24, 0);
    std::vector<char> page (8192, 'p');
    ASSERT_EQ (io->xWrite (file, header.data(), 24, 32), SQLITE_OK);
    ASSERT_EQ (io->xWrite (file, page.data(), 8192, 56), SQLITE_OK);

    std::vector<char> read (8192, 0);
    ASSERT_EQ (io->xRead (file, read.data(), 8192, 56), SQLITE_OK);
    EXPECT_EQ (std::memcmp (read.data(), page.data(), 8192), 0) << "a read sees the page written before it";

    ASSERT_EQ (io->xWrite (file, page.data(), 100, 56 + 8192), SQLITE_OK);
    sqlite3_int64 size = 0;
    ASSERT_EQ (io->xFileSize (file, &size), SQLITE_OK);
    EXPECT_EQ (size, 56 + 8192 + 100);

    ASSERT_EQ (io->xWrite (file, page.data(), 100, 56 + 8192 + 100), SQLITE_OK);
    ASSERT_EQ (io->xTruncate (file, 56 + 8192), SQLITE_OK);
    ASSERT_EQ (io->xFileSize (file, &size), SQLITE_OK);
    EXPECT_EQ (size, 56 + 8192) << "a truncation cuts what was written before it";

    // A write elsewhere than at the end of what is held back writes that first.
    ASSERT_EQ (io->xWrite (file, page.data(), 16, 8), SQLITE_OK);
    ASSERT_EQ (io->xWrite (file, header.data(), 24, 56 + 8192), SQLITE_OK);
    ASSERT_EQ (io->xWrite (file, page.data(), 16, 4), SQLITE_OK);
    ASSERT_EQ (io->xRead (file, read.data(), 28, 0), SQLITE_OK);
    EXPECT_EQ (std::string (read.data() + 4, 20), std::string (20, 'p'));
    ASSERT_EQ (io->xWrite (file, header.data(), 24, 56 + 8192 + 24), SQLITE_OK);
    ASSERT_EQ (io->xClose (file), SQLITE_OK);
    EXPECT_EQ (temp.file ("library.db-wal").getSize(), 56 + 8192 + 48) << "the close writes what was held back";
}
