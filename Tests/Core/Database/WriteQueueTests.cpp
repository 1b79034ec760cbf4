// The writer thread on a plain WAL file: order and transactions, failures,
// the busy retry, stopping, statistics and checkpoints.

#include "Core/Database/WriteQueue.h"

#include "Core/Database/BusyTimeout.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/WorkerPool.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using sarnik::SarnikDatabase;
using sarnik::WriteQueue;
using sarnik::WriteJob;

namespace
{
using sarnik::platform::QueuedMessageDispatcher;
using sarnik::test::LogCapture;
using sarnik::test::TempFolder;

/** A second connection of its own on the same file, as another thread or process has. */
struct RawConnection
{
    // Opens a file that must already exist: there is no CREATE flag, so a test builds its WalFile
    // first. NOMUTEX leaves the connection without a lock of its own, so two threads may use it
    // only one after the other, as when a job reads through it while the test waits.
    explicit RawConnection (const juce::File& file)
    {
        sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        // As the program's own connections: a checkpoint the writer runs as it ends may hold the
        // file for a moment, and a read then waits instead of failing busy.
        sqlite3_busy_timeout (db, 10000);
    }
    ~RawConnection() { sqlite3_close_v2 (db); }

    int exec (const char* sql) { return sqlite3_exec (db, sql, nullptr, nullptr, nullptr); }

    // Returns the first column of the first row. A statement that cannot be prepared, or a step
    // that gives an error or no row, yields -1, which no count(*) can return, so a failed read
    // cannot pass for an empty table.
    juce::int64 integer (const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        juce::int64 value = -1;
        if (sqlite3_prepare_v2 (db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step (stmt) == SQLITE_ROW)
            value = sqlite3_column_int64 (stmt, 0);
        // Runs on the failure path as well, where a null statement is a no-op. Finalizing also
        // ends the implicit read transaction, so outside an explicit BEGIN a finished read does
        // not pin a WAL snapshot and hold back checkpoints.
        sqlite3_finalize (stmt);
        return value;
    }

    sqlite3* db = nullptr;
};

juce::int64 integerOn (SarnikDatabase& db, const char* sql)
{
    SarnikDatabase::Statement statement (db, sql);
    if (statement.stmt == nullptr || sqlite3_step (statement.stmt) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64 (statement.stmt, 0);
}

// Follows the convention of a job's work: an empty string means success, other text is the error
// to report. The value is pasted into the SQL between single quotes, so callers pass words that
// contain none.
juce::String insertRow (SarnikDatabase& db, const juce::String& value)
{
    const auto sql = "INSERT INTO t (v) VALUES ('" + value + "')";
    return db.exec (sql.toRawUTF8()) ? juce::String() : db.lastError();
}

/** A writer connection opened directly on a fresh WAL file with one table; shared, as
    the queue's thread holds it. */
struct WalFile
{
    // Sets up the file on the calling thread before a queue gets the connection. Declare it before
    // the queue in a test: locals are destroyed in reverse order, and the destructor waits until
    // the queue has given up its share of the writer.
    explicit WalFile (const juce::String& name = "writer.db")
    {
        writer.databaseFile = temp.file (name);
        sqlite3_open_v2 (writer.databaseFile.getFullPathName().toRawUTF8(), &writer.connection,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        writer.exec ("PRAGMA journal_mode=WAL");
        // A long wait by default, so that a passing lock does not disturb a test. Tests that want
        // a busy failure lower it to 50 ms before they start the queue.
        writer.exec ("PRAGMA busy_timeout=30000");
        writer.exec ("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    }

    // A queue's thread lets go of the writer a moment after it has ended, and the last owner
    // closes it: that must be this file, before its folder is removed.
    ~WalFile() { EXPECT_TRUE (sarnik::test::eventually ([this] { return shared == nullptr || shared.use_count() == 1; })); }

    // SQLite names the log after the whole database file name, so writer.db has writer.db-wal
    // beside it.
    juce::File walFile() const
    {
        return writer.databaseFile.getSiblingFile (writer.databaseFile.getFileName() + "-wal");
    }

    // Member order matters here. The folder comes first so that it is destroyed last, after the
    // connection's owner below; the reference comes after the pointer it is bound to.
    TempFolder temp;
    std::shared_ptr<SarnikDatabase> shared = std::make_shared<SarnikDatabase>();
    // Bound once to the object behind shared. After a test resets shared, this reference is valid
    // only as long as someone else still owns the database.
    SarnikDatabase& writer = *shared;
};

struct Outcome
{
    juce::String name;
    bool ok = false;
    juce::String error;
};

/** Waits without draining the message queue. */
bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of zero. Leaving the messages queued lets a test assert that completions are still
    // pending while the writer is already idle.
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

class WriteQueueTest : public ::testing::Test
{
protected:
    // Installs the fixture's dispatcher before a test creates its queue, so posted completions
    // collect until the test drains them. The earlier dispatcher is kept and put back in TearDown.
    void SetUp() override { previous = sarnik::platform::setMessageDispatcher (dispatcher); }
    void TearDown() override { sarnik::platform::setMessageDispatcher (previous); }

    // Builds a completion that appends to outcomes, so the vector's order is the order in which
    // jobs were reported. It captures the fixture by pointer and the name by value, so it may be
    // called long after the enqueue but not after the fixture is gone.
    WriteJob::Done record (const juce::String& name)
    {
        return [this, name] (bool ok, const juce::String& error)
        {
            // Completions come from drained messages and also directly from enqueue or stop, on
            // whichever thread makes that call, so the vector is changed under the lock.
            std::lock_guard<std::mutex> guard (outcomeLock);
            outcomes.push_back ({ name, ok, error });
        };
    }

    size_t outcomeCount()
    {
        std::lock_guard<std::mutex> guard (outcomeLock);
        return outcomes.size();
    }

    std::shared_ptr<QueuedMessageDispatcher> dispatcher = std::make_shared<QueuedMessageDispatcher>();
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
    std::mutex outcomeLock;
    std::vector<Outcome> outcomes;
    LogCapture log;
};

/** A job that writes a row and then holds the writer until released. */
struct BlockingJob
{
    // The returned function captures this, so the BlockingJob must outlive its run on the writer
    // thread.
    WriteJob::Work work()
    {
        return [this] (SarnikDatabase& db)
        {
            // The insert comes before the flag: whoever sees started knows that the job is inside
            // its transaction with an uncommitted row.
            const auto error = insertRow (db, "blocker");
            started = true;
            // The limit lets the job end by itself after 20 s if a test returns early without
            // signalling. A signal given before the wait begins is not lost, since the event stays
            // set until a waiter takes it.
            release.wait (20000);
            return error;
        };
    }

    std::atomic<bool> started { false };
    juce::WaitableEvent release;
};

/** Queues the job as user data and waits until it holds the writer: what is queued next waits behind it. */
bool holdTheWriter (WriteQueue& queue, BlockingJob& job, WriteJob::Done done)
{
    // Kind 1 keeps this job out of shared transactions, so library jobs queued behind it form a
    // batch of their own.
    queue.enqueue (job.work(), std::move (done), 1, false);
    return waitFor ([&] { return job.started.load(); });
}

// Trace callback for SQLITE_TRACE_STMT, where the last argument is the SQL text of the statement
// about to run. It runs on the thread that executes the statement, hence the atomic counter.
// Counting BEGIN IMMEDIATE counts attempted transactions, including those that fail to get the
// lock.
int beginImmediateCount (unsigned, void* context, void*, void* sql)
{
    if (juce::String::fromUTF8 (static_cast<const char*> (sql)).startsWith ("BEGIN IMMEDIATE"))
        ++*static_cast<std::atomic<int>*> (context);
    return 0;
}
} // namespace

// Queues library, user and library data in turn. The user-data job in the middle parts the two
// library jobs, so there are three transactions and three posted messages. The jobs record what
// they see while running, and the checks follow once the queue is idle.
TEST_F (WriteQueueTest, jobsRunInQueueOrderEachInItsOwnTransaction)
{
    WalFile file;
    RawConnection other (file.writer.databaseFile);
    WriteQueue queue (file.shared, {});
    queue.start();

    // The starting values of -1 match none of the expected results, so a job that never ran shows
    // up as a failure.
    juce::int64 syncOfLibraryJob = -1, syncOfUserJob = -1, firstRowSeenBySecond = -1;
    bool firstInTransaction = false;
    int postedBeforeSecond = -1;

    queue.enqueue (
        [&] (SarnikDatabase& db)
        {
            // SQLite reports autocommit as 0 between BEGIN and the end of the transaction, so this
            // proves that the queue opened one before calling the work.
            firstInTransaction = sqlite3_get_autocommit (db.connection) == 0;
            syncOfLibraryJob = integerOn (db, "PRAGMA synchronous");
            return insertRow (db, "a");
        },
        record ("a"), 0, false);
    queue.enqueue (
        [&] (SarnikDatabase& db)
        {
            // The first job is committed and reported before this one starts.
            firstRowSeenBySecond = other.integer ("SELECT count(*) FROM t WHERE v='a'");
            // The first completion has been posted but not drained, so exactly one message is
            // pending at this point.
            postedBeforeSecond = dispatcher->pending();
            syncOfUserJob = integerOn (db, "PRAGMA synchronous");
            // The row is written although the job then returns an error. Without the insert, the
            // later count of 0 would say nothing about the rollback.
            insertRow (db, "b");
            return juce::String ("Zeile b passt nicht");
        },
        record ("b"), 1, false);
    queue.enqueue ([] (SarnikDatabase& db) { return insertRow (db, "c"); }, record ("c"), 0, false);

    // Waits without draining, because the next check needs the outcomes still empty after the jobs
    // have finished.
    ASSERT_TRUE (waitFor ([&] { return ! queue.isBusy(); }));
    EXPECT_EQ (outcomeCount(), 0u) << "completions run on the message thread only";
    EXPECT_EQ (dispatcher->drain(), 3);

    ASSERT_EQ (outcomes.size(), 3u);
    EXPECT_EQ (outcomes[0].name, "a");
    EXPECT_TRUE (outcomes[0].ok);
    EXPECT_EQ (outcomes[0].error, "");
    EXPECT_EQ (outcomes[1].name, "b");
    EXPECT_FALSE (outcomes[1].ok);
    EXPECT_EQ (outcomes[1].error, "Zeile b passt nicht");
    EXPECT_EQ (outcomes[2].name, "c");
    EXPECT_TRUE (outcomes[2].ok);

    EXPECT_TRUE (firstInTransaction);
    EXPECT_EQ (firstRowSeenBySecond, 1);
    EXPECT_EQ (postedBeforeSecond, 1);
    EXPECT_EQ (syncOfLibraryJob, 1) << "NORMAL for library data";
    EXPECT_EQ (syncOfUserJob, 2) << "FULL for user data";

    EXPECT_EQ (other.integer ("SELECT count(*) FROM t WHERE v='b'"), 0) << "the failed job is rolled back";
    EXPECT_EQ (other.integer ("SELECT count(*) FROM t WHERE v IN ('a','c')"), 2);
    EXPECT_EQ (log.countStartingWith ("Writer | job failed | "), 1);
    EXPECT_TRUE (log.all().contains ("Writer | job failed | Zeile b passt nicht"));
    queue.stop();
}

TEST_F (WriteQueueTest, busyTwiceFailsWithTheSecondAttemptsErrorLoggedOnce)
{
    WalFile file;
    RawConnection other (file.writer.databaseFile);
    // Takes the write lock of the WAL file and keeps it to the end of the test, so both attempts
    // of the writer fail at BEGIN IMMEDIATE.
    ASSERT_EQ (other.exec ("BEGIN EXCLUSIVE"), SQLITE_OK);
    // Cuts each attempt to about 50 ms; with the 30 s set by WalFile, two failing attempts would
    // take a minute.
    file.writer.exec ("PRAGMA busy_timeout=50");

    std::atomic<int> begins { 0 };
    // Registered before the queue starts, as the connection has no mutex and belongs to the writer
    // thread from then on.
    sqlite3_trace_v2 (file.writer.connection, SQLITE_TRACE_STMT, beginImmediateCount, &begins);

    WriteQueue queue (file.shared, {});
    queue.start();
    int workCalls = 0;
    queue.enqueue (
        [&] (SarnikDatabase& db)
        {
            ++workCalls;
            return insertRow (db, "x");
        },
        record ("x"), 0, false);

    // The completion is posted from the writer thread, so the messages must be drained here while
    // waiting for it.
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return outcomeCount() == 1; }));
    EXPECT_FALSE (outcomes[0].ok);
    EXPECT_EQ (outcomes[0].error, "BEGIN IMMEDIATE: database is locked");
    EXPECT_EQ (begins.load(), 2);
    // The work is not called when the transaction cannot begin, so a busy database costs the job
    // no side effects.
    EXPECT_EQ (workCalls, 0);
    EXPECT_EQ (log.countStartingWith ("Writer | database busy, retrying in 1 s"), 1);
    EXPECT_EQ (log.countStartingWith ("Writer | job failed | "), 1);
    EXPECT_TRUE (log.all().contains ("Writer | job failed | BEGIN IMMEDIATE: database is locked"));
    queue.stop();
    // The connection lives in file and outlasts the counter, which is destroyed earlier. The
    // callback is removed so that no later statement writes to a dead variable, and only after
    // stop has joined the thread.
    sqlite3_trace_v2 (file.writer.connection, 0, nullptr, nullptr);
}

// The lock is let go during the pause between the two attempts, so the second one gets it.
TEST_F (WriteQueueTest, busyOnceSucceedsOnTheRetry)
{
    WalFile file;
    RawConnection other (file.writer.databaseFile);
    ASSERT_EQ (other.exec ("BEGIN EXCLUSIVE"), SQLITE_OK);
    file.writer.exec ("PRAGMA busy_timeout=50");

    WriteQueue queue (file.shared, {});
    queue.start();
    queue.enqueue ([] (SarnikDatabase& db) { return insertRow (db, "x"); }, record ("x"), 1, false);

    // The log line marks the moment after the first failure. Committing before it could let the
    // first attempt succeed, and the retry would not be tested.
    ASSERT_TRUE (waitFor ([&] { return log.contains ("Writer | database busy, retrying in 1 s"); }));
    other.exec ("COMMIT");

    ASSERT_TRUE (dispatcher->drainUntil ([&] { return outcomeCount() == 1; }));
    EXPECT_TRUE (outcomes[0].ok);
    // A busy attempt followed by a successful one is not a failed job, so only the retry line may
    // appear in the log.
    EXPECT_EQ (log.countStartingWith ("Writer | job failed | "), 0);
    EXPECT_EQ (other.integer ("SELECT count(*) FROM t WHERE v='x'"), 1);
    queue.stop();
}

// The lock is never released here, so the only way to an early end is the stop itself. The error
// kept from the first attempt becomes the job's result.
TEST_F (WriteQueueTest, stopDuringTheRetryWaitEndsItAtOnceWithTheFirstError)
{
    WalFile file;
    RawConnection other (file.writer.databaseFile);
    ASSERT_EQ (other.exec ("BEGIN EXCLUSIVE"), SQLITE_OK);
    file.writer.exec ("PRAGMA busy_timeout=50");

    std::atomic<int> begins { 0 };
    sqlite3_trace_v2 (file.writer.connection, SQLITE_TRACE_STMT, beginImmediateCount, &begins);

    WriteQueue queue (file.shared, {});
    queue.start();
    queue.enqueue ([] (SarnikDatabase& db) { return insertRow (db, "x"); }, record ("x"), 0, false);

    ASSERT_TRUE (waitFor ([&] { return log.contains ("Writer | database busy, retrying in 1 s"); }));
    // Taken just after the busy line was seen, within a polling step of it. The limit of 500 ms
    // lies well below the full second and far above one 50 ms step, which leaves room for a slow
    // machine.
    const auto busySeen = juce::Time::getMillisecondCounterHiRes();
    queue.stop();
    // The full wait would last 1,000 ms from the busy line; a stop ends it within one 50 ms step.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - busySeen, 500.0);

    // The job had already been taken by the writer thread, so its report is posted like that of a
    // finished job and needs draining even after stop.
    dispatcher->drain();
    ASSERT_EQ (outcomes.size(), 1u);
    EXPECT_FALSE (outcomes[0].ok);
    EXPECT_EQ (outcomes[0].error, "BEGIN IMMEDIATE: database is locked");
    EXPECT_EQ (begins.load(), 1) << "no second attempt after a stop";
    sqlite3_trace_v2 (file.writer.connection, 0, nullptr, nullptr);
}

// Five calls are refused, three of them with a completion. The queue must call those directly and
// post nothing, so the test never drains.
TEST_F (WriteQueueTest, refusedJobsReportOnTheCallingThreadBeforeEnqueueReturns)
{
    WalFile file;
    WriteQueue queue (file.shared, {});
    bool workRan = false;
    auto work = [&] (SarnikDatabase&)
    {
        workRan = true;
        return juce::String();
    };

    queue.enqueue (work, record ("before start"), 1, false);
    queue.start();
    queue.enqueue ({}, record ("without work"), 1, false);
    // Neither work nor completion: the queue has nobody to tell and must simply drop the job.
    queue.enqueue ({}, {}, 0, false);
    EXPECT_EQ (queue.pendingCount(), 0);
    queue.stop();
    queue.enqueue (work, record ("after stop"), 1, false);
    // A refused job without a completion must not lead to a call on an empty function.
    queue.enqueue (work, {}, 0, false);
    // A repeated stop has to be harmless and must not report a job a second time.
    queue.stop();

    // Shows that the three outcomes came through direct calls and not through the dispatcher.
    EXPECT_EQ (dispatcher->pending(), 0);
    ASSERT_EQ (outcomes.size(), 3u);
    const std::vector<std::pair<juce::String, juce::String>> expected {
        { "before start", "abgebrochen" }, { "without work", "leerer Auftrag" }, { "after stop", "abgebrochen" }
    };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (outcomes[i].name, expected[i].first);
        EXPECT_FALSE (outcomes[i].ok);
        EXPECT_EQ (outcomes[i].error, expected[i].second);
    }
    EXPECT_FALSE (workRan);
    EXPECT_FALSE (queue.isBusy());
}

// With one job running and three queued, stop takes the queued ones, waits for the thread, then
// runs the user data itself and cancels the library job. This keeps the connection with one thread
// at a time.
TEST_F (WriteQueueTest, stopCarriesOutQueuedUserDataOnTheStoppingThreadAndCancelsTheRest)
{
    WalFile file;
    RawConnection other (file.writer.databaseFile);
    WriteQueue queue (file.shared, {});
    queue.start();

    BlockingJob blocker;
    queue.enqueue (blocker.work(), record ("blocker"), 0, false);
    ASSERT_TRUE (waitFor ([&] { return blocker.started.load(); }));

    // Remembered to compare with the thread that runs the settings job, which must be this one and
    // not the writer.
    const auto stoppingThread = juce::Thread::getCurrentThreadId();
    juce::Thread::ThreadID settingsThread = nullptr;
    juce::int64 settingsSync = -1;
    int busyCalls = 0;
    queue.enqueue (
        [&] (SarnikDatabase& db)
        {
            settingsThread = juce::Thread::getCurrentThreadId();
            settingsSync = integerOn (db, "PRAGMA synchronous");
            return insertRow (db, "setting");
        },
        record ("settings"), 1, false);
    queue.enqueue ([] (SarnikDatabase& db) { return insertRow (db, "scan"); }, record ("scan"), 0, false);
    queue.enqueue (
        [&] (SarnikDatabase& db)
        {
            ++busyCalls;
            // This flag marks a failure as caused by a lock, which earns the job its one retry.
            // The job sets it by hand on both runs, so busyCalls ends at 2 and the error stands.
            db.lastFailureBusy = true;
            return juce::String ("belegt");
        },
        record ("busy"), 1, false);
    EXPECT_TRUE (queue.isBusy());

    // The running job may end only once the stop has taken the queued jobs.
    std::thread releaser (
        [&]
        {
            EXPECT_TRUE (waitFor ([&] { return queue.pendingCount() == 0; })) << "the queued job was not taken";
            blocker.release.signal();
        });
    queue.stop();
    releaser.join();

    // Both user-data jobs are reported in queue order before the library job, although scan was
    // queued between them. The blocker's report is still waiting in the dispatcher.
    ASSERT_EQ (outcomes.size(), 3u) << "settled directly, before the posted completion";
    EXPECT_EQ (outcomes[0].name, "settings");
    EXPECT_TRUE (outcomes[0].ok);
    EXPECT_EQ (outcomes[0].error, "");
    EXPECT_EQ (outcomes[1].name, "busy");
    EXPECT_FALSE (outcomes[1].ok);
    EXPECT_EQ (outcomes[1].error, "belegt");
    EXPECT_EQ (outcomes[2].name, "scan");
    EXPECT_FALSE (outcomes[2].ok);
    EXPECT_EQ (outcomes[2].error, "abgebrochen");

    EXPECT_EQ (settingsThread, stoppingThread);
    EXPECT_EQ (settingsSync, 2) << "user data is written with synchronous FULL";
    EXPECT_EQ (busyCalls, 2) << "one retry after a busy failure at shutdown";
    EXPECT_EQ (log.countStartingWith ("Writer | user data job failed at shutdown | "), 1);
    EXPECT_TRUE (log.all().contains ("Writer | user data job failed at shutdown | belegt"));
    EXPECT_EQ (other.integer ("SELECT count(*) FROM t WHERE v IN ('blocker','setting')"), 2);
    EXPECT_EQ (other.integer ("SELECT count(*) FROM t WHERE v='scan'"), 0);

    // Only the blocker ran on the writer thread, so only its completion was posted.
    EXPECT_EQ (dispatcher->drain(), 1);
    ASSERT_EQ (outcomes.size(), 4u);
    EXPECT_EQ (outcomes[3].name, "blocker");
    EXPECT_TRUE (outcomes[3].ok);
    EXPECT_FALSE (queue.isBusy());
}

// The blocker outlasts a stop timeout of 100 ms. As its thread still uses the connection, stop
// must not run the queued user data, and so both queued jobs are cancelled.
TEST_F (WriteQueueTest, aStopThatTimesOutNeverKillsTheThreadAndCancelsUserData)
{
    WalFile file;
    RawConnection other (file.writer.databaseFile);
    // Held by pointer so that the test decides when the destructor runs. The empty function means
    // that no count of reader statements is supplied.
    auto queue = std::make_unique<WriteQueue> (file.shared, std::function<int()>());
    queue->setStopTimeout (100);
    queue->start();

    BlockingJob blocker;
    queue->enqueue (blocker.work(), record ("blocker"), 1, false);
    ASSERT_TRUE (waitFor ([&] { return blocker.started.load(); }));

    bool settingsRan = false;
    queue->enqueue (
        [&] (SarnikDatabase&)
        {
            settingsRan = true;
            return juce::String();
        },
        record ("settings"), 1, false);
    queue->enqueue ([] (SarnikDatabase& db) { return insertRow (db, "scan"); }, record ("scan"), 0, false);

    queue->stop();

    EXPECT_TRUE (queue->isThreadRunning());
    EXPECT_EQ (log.countStartingWith ("Writer | thread did not stop in time, user data jobs dropped"), 1);
    EXPECT_FALSE (settingsRan) << "the stopping thread leaves the writer connection alone";
    ASSERT_EQ (outcomes.size(), 2u);
    // On this path the library job is reported before the user data, the reverse of a stop that
    // succeeds in time.
    EXPECT_EQ (outcomes[0].name, "scan");
    EXPECT_EQ (outcomes[0].error, "abgebrochen");
    EXPECT_EQ (outcomes[1].name, "settings");
    EXPECT_FALSE (outcomes[1].ok);
    EXPECT_EQ (outcomes[1].error, "abgebrochen");

    queue->stop(); // does not wait again
    // Still one line after two calls: the second stop neither waits nor reports again.
    EXPECT_EQ (log.countStartingWith ("Writer | thread did not stop in time"), 1);

    // The thread finishes its job as if nothing had happened.
    blocker.release.signal();
    // The destructor should meet a thread that has already ended, since this test is about stop
    // alone; the next two destroy a queue whose thread is still busy.
    ASSERT_TRUE (waitFor ([&] { return ! queue->isThreadRunning(); }));
    queue.reset();
    // JUCE writes this text when stopThread gives up and kills the thread. A killed thread could
    // leave the transaction open and locks held.
    EXPECT_FALSE (log.contains ("!! killing thread by force !!"));
    EXPECT_EQ (other.integer ("SELECT count(*) FROM t WHERE v='blocker'"), 1);
    dispatcher->drain();
    ASSERT_EQ (outcomes.size(), 3u);
    EXPECT_EQ (outcomes[2].name, "blocker");
    EXPECT_TRUE (outcomes[2].ok);
}

// The statement counts an endless recursive query, so it ends only by an interrupt. The destructor
// first lets the 50 ms stop run out and then breaks the statement off, and the job reports
// SQLite's error as an ordinary failure.
TEST_F (WriteQueueTest, destroyingAQueueWhoseThreadIsStuckInAStatementInterruptsIt)
{
    WalFile file;
    auto queue = std::make_unique<WriteQueue> (file.shared, std::function<int()>());
    queue->setStopTimeout (50);
    queue->start();

    std::atomic<bool> started { false };
    queue->enqueue (
        [&] (SarnikDatabase& db)
        {
            // Set before the statement because exec does not return on its own; set afterwards,
            // the wait below would run out.
            started = true;
            if (db.exec ("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c"))
                return juce::String();
            return db.lastError();
        },
        record ("endless"), 0, false);
    ASSERT_TRUE (waitFor ([&] { return started.load(); }));

    queue.reset();
    EXPECT_EQ (log.countStartingWith ("Writer | thread did not stop in time"), 1);
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return outcomeCount() == 1; }));
    EXPECT_FALSE (outcomes[0].ok);
    // Only the ending is compared: lastError puts a label before SQLite's own message.
    EXPECT_TRUE (outcomes[0].error.endsWith (": interrupted")) << outcomes[0].error;
}

TEST_F (WriteQueueTest, destroyingAQueueWhoseJobBlocksOutsideSqliteReturnsAndTheJobEndsLaterUnharmed)
{
    WalFile file;
    RawConnection other (file.writer.databaseFile);

    // What the thread uses must outlive the queue: watch it through weak pointers.
    auto readerCountOwner = std::make_shared<int> (0);
    const std::weak_ptr<int> readerCountAlive = readerCountOwner;
    auto queue = std::make_unique<WriteQueue> (file.shared, [readerCountOwner] { return *readerCountOwner; });
    readerCountOwner.reset();
    const std::weak_ptr<SarnikDatabase> writerAlive = file.shared;
    // From this line on the test must not touch file.writer, because the object behind it goes
    // away with the thread. The second connection was opened earlier for that reason, and the
    // WalFile destructor accepts an empty pointer.
    file.shared.reset(); // from here on the queue and its thread are the writer's only owners
    queue->setStopTimeout (100);
    queue->start();

    struct Gate
    {
        std::atomic<bool> started { false };
        juce::WaitableEvent release;
    };
    // Shared between test and job, unlike BlockingJob, so that the event stays alive for a job
    // that runs on after its queue.
    auto gate = std::make_shared<Gate>();
    queue->enqueue (
        [gate] (SarnikDatabase& db)
        {
            const auto error = insertRow (db, "late");
            gate->started = true;
            gate->release.wait (15000); // a wait outside SQLite: no interrupt reaches it
            return error;
        },
        record ("late"), 1, false);
    ASSERT_TRUE (waitFor ([&] { return gate->started.load(); }));

    const auto destroying = juce::Time::getMillisecondCounterHiRes();
    queue.reset();
    const auto destroyed = juce::Time::getMillisecondCounterHiRes() - destroying;
    // The limit adds up the stop timeout of 100 ms, the release wait and 3 s of slack for a slow
    // machine.
    EXPECT_LT (destroyed, 100.0 + WriteQueue::releaseWaitMs + 3000.0) << "the destructor waited for the job";
    EXPECT_EQ (log.countStartingWith ("Writer | thread did not stop in time"), 1);
    EXPECT_FALSE (writerAlive.expired()) << "the blocked thread keeps its connection";
    EXPECT_FALSE (readerCountAlive.expired());

    // The job ends long after its queue: it commits on the connection the thread kept,
    // reports, and the thread lets go of everything it held.
    gate->release.signal();
    // Both pointers expire only when the thread has dropped its last references, so this also
    // waits for the commit and the report.
    ASSERT_TRUE (waitFor ([&] { return writerAlive.expired() && readerCountAlive.expired(); }));
    sqlite3_busy_timeout (other.db, 10000); // the last owner may still be closing the writer
    EXPECT_EQ (other.integer ("SELECT count(*) FROM t WHERE v='late'"), 1);
    // The completion still reaches the dispatcher although the queue that accepted the job no
    // longer exists.
    EXPECT_EQ (dispatcher->drain(), 1);
    ASSERT_EQ (outcomes.size(), 1u);
    EXPECT_EQ (outcomes[0].name, "late");
    EXPECT_TRUE (outcomes[0].ok);
}

TEST_F (WriteQueueTest, onlyALandedLibraryChangeOrRelevantUserChangeMakesStatisticsDue)
{
    // kind and relevant go to enqueue, fails decides what the work returns, and analyzes is the
    // expected result. Of the five cases the first two expect statistics.
    struct Case
    {
        const char* name;
        int kind;
        bool relevant;
        bool fails;
        bool analyzes;
    };
    const Case cases[] = {
        { "library", 0, false, false, true },         { "user relevant", 1, true, false, true },
        { "user plain", 1, false, false, false },     { "user relevant failed", 1, true, true, false },
        { "library failed", 0, false, true, false },
    };

    // ANALYZE creates the table sqlite_stat1 on its first run, so its presence shows that
    // statistics were gathered. A connection opened just for the check does not disturb the
    // writer's.
    auto hasStatistics = [] (const juce::File& db)
    {
        RawConnection reader (db);
        return reader.integer ("SELECT count(*) FROM sqlite_master WHERE name='sqlite_stat1'") == 1;
    };

    // All cases run side by side so that the 2 s idle time passes once.
    std::vector<std::unique_ptr<WalFile>> files;
    // Declared after files so that the queues are destroyed first; the WalFile destructors wait
    // for them to let go of the writers.
    std::vector<std::unique_ptr<WriteQueue>> queues;
    for (const auto& c : cases)
    {
        files.push_back (std::make_unique<WalFile>());
        // Written straight to the connection before the queue exists, so it counts as no job and
        // makes no statistics due.
        files.back()->writer.exec ("INSERT INTO t (v) VALUES ('seed')");
        queues.push_back (std::make_unique<WriteQueue> (files.back()->shared, std::function<int()>()));
        queues.back()->start();
        const bool fails = c.fails;
        auto work = [fails] (SarnikDatabase& db) { return fails ? juce::String ("nein") : insertRow (db, "x"); };
        queues.back()->enqueue (work, {}, c.kind, c.relevant);
        // The same job twice: the statistics are gathered once after both, not once per job.
        queues.back()->enqueue (work, {}, c.kind, c.relevant);
    }

    ASSERT_TRUE (waitFor (
        [&]
        {
            for (size_t i = 0; i < files.size(); ++i)
                if (cases[i].analyzes && ! hasStatistics (files[i]->writer.databaseFile))
                    return false;
            return true;
        }))
        << "the statistics of the cases that analyse";
    // Every queue has passed the idle time once, where due statistics are gathered.
    ASSERT_TRUE (waitFor (
        [&]
        {
            for (const auto& queue : queues)
                if (queue->settledRounds() < 1)
                    return false;
            return true;
        }))
        << "an idle round of every queue after the idle time";

    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ (hasStatistics (files[i]->writer.databaseFile), cases[i].analyzes) << cases[i].name;
    // Two of the five queues analyse, and each writes one line.
    EXPECT_EQ (log.countStartingWith ("Writer | statistics | ms "), 2) << "once per queue for both of its jobs";
    EXPECT_EQ (log.countStartingWith ("Writer | statistics not gathered"), 0);

    for (auto& queue : queues)
        queue->stop();
}

namespace
{
/** Grows the WAL past 64 MiB with one blob; the WAL file keeps its size after a checkpoint. */
void growWal (WalFile& file)
{
    // 67108864 bytes are 64 times 1024 times 1024. The log stores whole pages with a header for
    // each, so the file ends up above the size of the blob. The assertion leaves only this helper
    // when it fails, and the calling test goes on.
    ASSERT_TRUE (file.writer.exec ("INSERT INTO t (v) VALUES (zeroblob(67108864))")) << file.writer.lastError();
    ASSERT_GE (file.walFile().getSize(), WriteQueue::truncateFromWalBytes);
}
} // namespace

// One open reader statement is enough to put the truncate off, and the next checkpoint after it
// closes does the work. The count comes from the function given to the queue, so no real reader is
// needed.
TEST_F (WriteQueueTest, truncateWaitsUntilTheReaderHoldsNoStatement)
{
    WalFile file;
    std::atomic<int> readerStatements { 1 };
    WriteQueue queue (file.shared, [&] { return readerStatements.load(); });
    growWal (file);

    // The checkpoints run on the calling thread here; the writer thread is not started.
    queue.checkpointAfterJob();
    EXPECT_FALSE (log.contains ("Writer | wal_checkpoint(TRUNCATE)"));
    // The size stays above the threshold, so it is the reader count and not a small file that held
    // the truncate back.
    EXPECT_GE (file.walFile().getSize(), WriteQueue::truncateFromWalBytes);

    readerStatements = 0;
    queue.checkpointAfterJob();
    EXPECT_EQ (log.countStartingWith ("Writer | wal_checkpoint(TRUNCATE) cleared the WAL"), 1);
    EXPECT_EQ (file.walFile().getSize(), 0);
    // The connection must come out of the truncate with the program's own busy timeout, since the
    // jobs that follow depend on it.
    EXPECT_EQ (integerOn (file.writer, "PRAGMA busy_timeout"), sarnik::busyTimeoutMilliseconds());
}

TEST_F (WriteQueueTest, anIncompleteTruncatePausesFurtherAttempts)
{
    WalFile file;
    RawConnection other (file.writer.databaseFile);
    // A read transaction on the snapshot before the blob keeps the WAL in use.
    ASSERT_EQ (other.exec ("BEGIN"), SQLITE_OK);
    // A plain BEGIN takes no snapshot; the first read does. Without this SELECT the transaction
    // would not hold the log at all. The expected 0 confirms that the snapshot is older than the
    // blob.
    ASSERT_EQ (other.integer ("SELECT count(*) FROM t"), 0);
    WriteQueue queue (file.shared, {});
    growWal (file);

    queue.checkpointAfterJob();
    // The first call tries the truncate and fails on the reader. The second comes within the 30 s
    // pause and leaves it out, so one TRUNCATE line stands for two calls.
    queue.checkpointAfterJob();

    const auto lines = log.all();
    EXPECT_EQ (log.countStartingWith ("Writer | wal_checkpoint(TRUNCATE)"), 1);
    EXPECT_TRUE (lines.contains ("Writer | wal_checkpoint(TRUNCATE) incomplete, next attempt in 30 s | "
                                 "wal_checkpoint(TRUNCATE): database is locked"))
        << lines.joinIntoString ("\n");
    // The passive checkpoint stays incomplete for the same reason, and its repeats stay silent.
    EXPECT_EQ (log.countStartingWith ("Writer | wal_checkpoint(PASSIVE) incomplete, repeats not logged"), 1);
    other.exec ("COMMIT");
}

TEST_F (WriteQueueTest, threeIncompletePassiveCheckpointsLogOneLineAndTheRecoveryOneMore)
{
    WalFile file;
    RawConnection other (file.writer.databaseFile);
    ASSERT_EQ (other.exec ("BEGIN"), SQLITE_OK);
    // This read fixes the snapshot at the empty table, so none of the three jobs' rows can be
    // fully checkpointed while it is open.
    ASSERT_EQ (other.integer ("SELECT count(*) FROM t"), 0);

    WriteQueue queue (file.shared, {});
    queue.start();
    // One after the other, so that each job empties the queue and checkpoints.
    for (int i = 0; i < 3; ++i)
    {
        queue.enqueue ([] (SarnikDatabase& db) { return insertRow (db, "x"); }, record ("x"), 0, false);
        // The completion is posted before the job's checkpoints; the queue is idle only after them.
        ASSERT_TRUE (waitFor ([&] { return ! queue.isBusy(); }));
    }
    EXPECT_EQ (dispatcher->drain(), 3);

    // Frees the snapshot, so the checkpoint after the next job can finish and log the recovery
    // with the number of incomplete ones before it.
    other.exec ("COMMIT");
    queue.enqueue ([] (SarnikDatabase& db) { return insertRow (db, "y"); }, record ("y"), 0, false);
    ASSERT_TRUE (waitFor ([&] { return ! queue.isBusy(); }));

    EXPECT_EQ (log.countStartingWith ("Writer | wal_checkpoint(PASSIVE) incomplete, repeats not logged"), 1);
    EXPECT_EQ (log.countStartingWith ("Writer | wal_checkpoint(PASSIVE) complete again after "), 1);
    EXPECT_TRUE (log.all().contains ("Writer | wal_checkpoint(PASSIVE) complete again after 3 incomplete"));
    queue.stop();
}

// While the blocker holds the writer, a, b and c gather into one batch. The failure of b rolls the
// first attempt back, and the batch runs again so that only b's row is undone. What c sees from
// inside and outside shows the one transaction.
TEST_F (WriteQueueTest, libraryJobsQueuedTogetherShareOneTransactionAndAFailedOneUndoesOnlyItsOwnRows)
{
    WalFile file;
    RawConnection other (file.writer.databaseFile);
    std::atomic<int> begins { 0 };
    sqlite3_trace_v2 (file.writer.connection, SQLITE_TRACE_STMT, beginImmediateCount, &begins);
    WriteQueue queue (file.shared, {});
    queue.start();

    // Held by a user-data job, so that the library jobs queue up behind it.
    BlockingJob blocker;
    queue.enqueue (blocker.work(), record ("blocker"), 1, false);
    ASSERT_TRUE (waitFor ([&] { return blocker.started.load(); }));

    juce::int64 seenByC = -1, seenElsewhereByC = -1;
    queue.enqueue ([] (SarnikDatabase& db) { return insertRow (db, "a"); }, record ("a"), 0, false);
    queue.enqueue (
        [] (SarnikDatabase& db)
        {
            // Leaves a row behind on purpose before failing, so that c can tell whether it was
            // undone.
            insertRow (db, "b");
            return juce::String ("Zeile b passt nicht");
        },
        record ("b"), 0, false);
    queue.enqueue (
        [&] (SarnikDatabase& db)
        {
            seenByC = integerOn (db, "SELECT count(*) FROM t WHERE v IN ('a','b')");
            // A WAL reader is not blocked by the open write transaction and sees the last
            // committed state, so a row visible here would mean that a had been committed on its
            // own.
            seenElsewhereByC = other.integer ("SELECT count(*) FROM t WHERE v='a'");
            return insertRow (db, "c");
        },
        record ("c"), 0, false);
    blocker.release.signal();

    ASSERT_TRUE (waitFor ([&] { return ! queue.isBusy(); }));
    EXPECT_EQ (dispatcher->drain(), 2) << "the blocker's report, then one message for the shared transaction";
    ASSERT_EQ (outcomes.size(), 4u);
    const char* names[] = { "blocker", "a", "b", "c" };
    for (std::size_t i = 0; i < 4; ++i)
    {
        // The order of the reports is that of the queue, with the failed job in its place.
        EXPECT_EQ (outcomes[i].name, names[i]);
        EXPECT_EQ (outcomes[i].ok, i != 2) << names[i];
    }
    EXPECT_EQ (outcomes[2].error, "Zeile b passt nicht");
    EXPECT_EQ (log.countStartingWith ("Writer | job failed | Zeile b passt nicht"), 1);

    EXPECT_EQ (begins.load(), 3) << "the blocker's transaction, the one undone when b failed, and one for a, b and c";
    EXPECT_EQ (seenByC, 1) << "a's row in the shared transaction, b's undone";
    EXPECT_EQ (seenElsewhereByC, 0) << "nothing committed before the last job of the transaction";
    EXPECT_EQ (other.integer ("SELECT count(*) FROM t WHERE v='b'"), 0);
    EXPECT_EQ (other.integer ("SELECT count(*) FROM t WHERE v IN ('a','c')"), 2);
    queue.stop();
    sqlite3_trace_v2 (file.writer.connection, 0, nullptr, nullptr);
}

// Runs the same six jobs twice on one queue, first with none failing and then with one. Both ways
// through the batch must end in a single message that holds the reports in queue order.
TEST_F (WriteQueueTest, aSharedTransactionReportsItsJobsInOrderInOneMessage)
{
    WalFile file;
    WriteQueue queue (file.shared, {});
    queue.start();

    // A failing job sends the batch through savepoints: those reports come together too.
    struct Case
    {
        const char* name;
        const char* failing;
    };
    // The empty string matches no job name, so the first case has no failure; in the second, the
    // third job queued returns an error.
    const Case cases[] = { { "all stored", "" }, { "one refused", "job 2" } };
    for (const auto& c : cases)
    {
        outcomes.clear();
        // A new one for each case, since started stays true once it is set and the wait would not
        // notice the second blocker.
        BlockingJob blocker;
        ASSERT_TRUE (holdTheWriter (queue, blocker, record ("blocker"))) << c.name;
        constexpr int jobs = 6;
        for (int i = 0; i < jobs; ++i)
        {
            const auto name = "job " + juce::String (i);
            queue.enqueue (
                [name, failing = juce::String (c.failing)] (SarnikDatabase& db)
                { return name == failing ? juce::String ("Zeile passt nicht") : insertRow (db, name); },
                record (name), 0, false);
        }
        blocker.release.signal();
        ASSERT_TRUE (waitFor ([&] { return ! queue.isBusy(); })) << c.name;

        // The blocker's own report, then one for all six.
        EXPECT_EQ (dispatcher->pending(), 2) << c.name;
        dispatcher->drain();
        ASSERT_EQ (outcomes.size(), (std::size_t) jobs + 1) << c.name;
        for (int i = 0; i < jobs; ++i)
        {
            // Entry 0 is the blocker, so job 0 is at 1 and job 5 at 6, which makes seven outcomes
            // in all.
            const auto& outcome = outcomes[(std::size_t) i + 1];
            EXPECT_EQ (outcome.name, "job " + juce::String (i)) << c.name;
            EXPECT_EQ (outcome.ok, outcome.name != c.failing) << c.name << ": " << outcome.name;
        }
    }
    queue.stop();
}

// Each work function holds the last reference to an object that notes the thread it is destroyed
// on. After the batch has committed, none of those ids may be the writer's, so that freeing large
// data does not delay the next job.
TEST_F (WriteQueueTest, aCommittedBatchFreesWhatItsJobsHoldOffTheWriterThread)
{
    if (sarnik::WorkerPool::helperCount() == 0)
        GTEST_SKIP() << "without helpers everything is freed where it is let go";

    // What a job's work holds, as a stored project's model; records where it is freed.
    struct Held
    {
        Held (std::mutex& l, std::vector<std::thread::id>& f) : lock (l), freedOn (f) {}
        std::mutex& lock;
        std::vector<std::thread::id>& freedOn;
        ~Held()
        {
            std::lock_guard<std::mutex> guard (lock);
            freedOn.push_back (std::this_thread::get_id());
        }
    };

    WalFile file;
    WriteQueue queue (file.shared, {});
    queue.start();
    BlockingJob blocker;
    queue.enqueue (blocker.work(), record ("blocker"), 1, false);
    ASSERT_TRUE (waitFor ([&] { return blocker.started.load(); }));

    std::mutex lock;
    std::vector<std::thread::id> freedOn;
    std::thread::id writerThread;
    constexpr int jobs = 5;
    for (int i = 0; i < jobs; ++i)
    {
        // The local pointer goes out of scope at the end of the iteration. From then on the queued
        // job is the only owner, and destroying its work frees the object.
        auto held = std::make_shared<Held> (lock, freedOn);
        queue.enqueue (
            [held, i, &writerThread] (SarnikDatabase& db)
            {
                writerThread = std::this_thread::get_id();
                return insertRow (db, "row " + juce::String (i));
            },
            record ("job " + juce::String (i)), 0, false);
    }
    blocker.release.signal();

    ASSERT_TRUE (waitFor ([&] { return ! queue.isBusy(); }));
    sarnik::WorkerPool::waitForDiscarded();
    // Held refers to lock and freedOn, so the test must not end before all five objects are gone.
    // The idle queue alone does not tell that, as the freeing goes on elsewhere.
    ASSERT_TRUE (waitFor (
        [&]
        {
            std::lock_guard<std::mutex> guard (lock);
            return freedOn.size() == (std::size_t) jobs;
        }));
    EXPECT_EQ (dispatcher->drain(), 2) << "the blocker's report, then one message for the shared transaction";
    EXPECT_EQ (outcomes.size(), (std::size_t) jobs + 1);
    for (const auto& outcome : outcomes)
        EXPECT_TRUE (outcome.ok) << outcome.name;
    EXPECT_EQ (integerOn (file.writer, "SELECT count(*) FROM t WHERE v LIKE 'row %'"), jobs);
    for (const auto& thread : freedOn)
        EXPECT_NE (thread, writerThread) << "a job's model freed on the writer thread";
    queue.stop();
}

// Follows three batches, g and h, then a and b, then d, e and f. The number of runs per job shows
// which way each batch took, and the stored rows show that a failure costs only the failing job
// its row.
TEST_F (WriteQueueTest, sharedJobsRunOnceUntilOneFailsThenItsBatchAndTheNextRunInSavepoints)
{
    WalFile file;
    RawConnection other (file.writer.databaseFile);
    WriteQueue queue (file.shared, {});
    queue.start();
    BlockingJob blocker;
    queue.enqueue (blocker.work(), record ("blocker"), 1, false);
    ASSERT_TRUE (waitFor ([&] { return blocker.started.load(); }));

    // Shared transactions, parted by user-data jobs, which never join one.
    struct Job
    {
        const char* name;
        bool fails;
        int runs;
        std::atomic<int> ran { 0 };
    };
    // The third field is the expected number of runs. g and h pass at the first try. b fails, so a
    // and b run twice. The next batch begins with savepoints at once, so d, e and f run once
    // although e fails. The entries with an empty name stand for the user-data jobs in between.
    Job jobs[] = { { "g", false, 1 }, { "h", false, 1 }, { "", false, 0 },
                   { "a", false, 2 }, { "b", true, 2 },  { "", false, 0 },
                   { "d", false, 1 }, { "e", true, 1 },  { "f", false, 1 } };
    int parting = 0;
    for (auto& job : jobs)
    {
        if (*job.name == 0)
        {
            const auto name = "user " + juce::String (++parting);
            queue.enqueue ([] (SarnikDatabase&) { return juce::String(); }, record (name), 1, false);
            continue;
        }
        queue.enqueue (
            [&job] (SarnikDatabase& db)
            {
                ++job.ran;
                // Inserted by the failing jobs too, so that a stored count of 0 proves that the
                // row was undone.
                const auto error = insertRow (db, job.name);
                return job.fails ? juce::String ("Zeile ") + job.name + " passt nicht" : error;
            },
            record (job.name), 0, false);
    }
    blocker.release.signal();

    ASSERT_TRUE (waitFor ([&] { return ! queue.isBusy(); }));
    // The six messages are the blocker, g with h, user 1, a with b, user 2, and d with e and f.
    // They carry 1 + 2 + 1 + 2 + 1 + 3 = 10 outcomes.
    EXPECT_EQ (dispatcher->drain(), 6) << "one message for each shared transaction and each user-data job";
    ASSERT_EQ (outcomes.size(), 10u);
    const char* order[] = { "blocker", "g", "h", "user 1", "a", "b", "user 2", "d", "e", "f" };
    for (std::size_t i = 0; i < outcomes.size(); ++i)
    {
        EXPECT_EQ (outcomes[i].name, order[i]);
        EXPECT_EQ (outcomes[i].ok, outcomes[i].name != "b" && outcomes[i].name != "e") << order[i];
    }
    for (const auto& job : jobs)
    {
        if (*job.name == 0)
            continue;
        // a and b ran without savepoints first, undone when b failed; d, e and f came after a failure.
        EXPECT_EQ (job.ran.load(), job.runs) << job.name;
        const auto stored = other.integer (("SELECT count(*) FROM t WHERE v='" + std::string (job.name) + "'").c_str());
        EXPECT_EQ (stored, job.fails ? 0 : 1) << job.name;
    }
    queue.stop();
}

// A busy failure is handled unlike an ordinary one: the batch is given up and each job gets its
// own transaction, where b succeeds. So no job is reported as failed.
TEST_F (WriteQueueTest, aBusyJobInASharedTransactionUndoesItAndEveryJobRunsAgainAlone)
{
    WalFile file;
    RawConnection other (file.writer.databaseFile);
    WriteQueue queue (file.shared, {});
    queue.start();
    BlockingJob blocker;
    queue.enqueue (blocker.work(), record ("blocker"), 1, false);
    ASSERT_TRUE (waitFor ([&] { return blocker.started.load(); }));

    std::atomic<int> aRuns { 0 }, bRuns { 0 }, cRuns { 0 };
    queue.enqueue (
        [&] (SarnikDatabase& db)
        {
            ++aRuns;
            return insertRow (db, "a");
        },
        record ("a"), 0, false);
    queue.enqueue (
        [&] (SarnikDatabase& db)
        {
            // Busy the first time only, as a connection that lost a lock race.
            if (bRuns++ == 0)
            {
                db.lastFailureBusy = true;
                return juce::String ("besetzt");
            }
            return insertRow (db, "b");
        },
        record ("b"), 0, false);
    queue.enqueue (
        [&] (SarnikDatabase& db)
        {
            ++cRuns;
            return insertRow (db, "c");
        },
        record ("c"), 0, false);
    blocker.release.signal();

    ASSERT_TRUE (waitFor ([&] { return ! queue.isBusy(); }));
    // One message for the blocker and one for each of the three jobs, since they ended up in
    // separate transactions.
    EXPECT_EQ (dispatcher->drain(), 4);
    ASSERT_EQ (outcomes.size(), 4u);
    for (const auto& outcome : outcomes)
        EXPECT_TRUE (outcome.ok) << outcome.name << ": " << outcome.error;
    EXPECT_EQ (aRuns.load(), 2) << "once shared, once alone";
    EXPECT_EQ (bRuns.load(), 2);
    // b stopped the shared attempt before c had its turn, so c ran only in its own transaction.
    EXPECT_EQ (cRuns.load(), 1) << "never reached the shared transaction";
    // A count of exactly 1 also shows that the row a wrote in the shared attempt was rolled back
    // before its second run.
    for (const auto* value : { "a", "b", "c" })
        EXPECT_EQ (other.integer (("SELECT count(*) FROM t WHERE v='" + std::string (value) + "'").c_str()), 1)
            << value;
    EXPECT_EQ (log.countStartingWith ("Writer | job failed | "), 0);
    queue.stop();
}

// Incomplete passive checkpoints are logged only once, so they cannot be counted from their own
// lines. The test keeps them incomplete with an open reader, then lets one complete and reads the
// number from the recovery line.
TEST_F (WriteQueueTest, aPassiveCheckpointFollowsUserDataAndTheLibraryJobThatEmptiesTheQueue)
{
    struct Case
    {
        const char* name;
        int kind;
        /** The blocker's checkpoint and those of the three jobs queued behind it. */
        int incomplete;
    };
    // The blocker is user data and gives one checkpoint in both cases. Three library jobs add one,
    // when the queue runs empty, which makes 2; three user-data jobs add one each, which makes 4.
    const Case cases[] = { { "library data", 0, 2 }, { "user data", 1, 4 } };
    for (const auto& c : cases)
    {
        // The fixture's log is shared by both cases, so the first case's recovery line must not
        // satisfy the check of the second.
        log.clear();
        WalFile file;
        RawConnection other (file.writer.databaseFile);
        // A read on the snapshot before the jobs keeps every checkpoint incomplete.
        ASSERT_EQ (other.exec ("BEGIN"), SQLITE_OK);
        ASSERT_EQ (other.integer ("SELECT count(*) FROM t"), 0);

        WriteQueue queue (file.shared, {});
        queue.start();
        BlockingJob blocker;
        queue.enqueue (blocker.work(), record ("blocker"), 1, false);
        ASSERT_TRUE (waitFor ([&] { return blocker.started.load(); }));
        for (int i = 0; i < 3; ++i)
            queue.enqueue ([] (SarnikDatabase& db) { return insertRow (db, "x"); }, record ("x"), c.kind, false);
        blocker.release.signal();
        ASSERT_TRUE (waitFor ([&] { return ! queue.isBusy(); }));

        // The reader has to let go before y is queued, otherwise y's own checkpoint would be
        // incomplete too and no recovery line would appear.
        other.exec ("COMMIT");
        queue.enqueue ([] (SarnikDatabase& db) { return insertRow (db, "y"); }, record ("y"), 0, false);
        ASSERT_TRUE (waitFor ([&] { return ! queue.isBusy(); }));
        EXPECT_TRUE (log.all().contains ("Writer | wal_checkpoint(PASSIVE) complete again after "
                                         + juce::String (c.incomplete) + " incomplete"))
            << c.name << "\n" << log.all().joinIntoString ("\n");
        queue.stop();
        // Empties the dispatcher so that the next case starts without completions left over from
        // this one.
        dispatcher->drain();
    }
}
