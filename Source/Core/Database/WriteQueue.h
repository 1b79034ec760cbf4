#pragma once

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace sarnik
{

/** One change to the library database, run by the writer thread in a
    transaction of its own. */
struct WriteJob
{
    /** Receives the writer connection; returns the empty text on success, else the error.
        Runs inside the job's transaction and never begins or ends one itself. It may run
        again after its transaction was undone, and so must leave nothing outside the
        database that a second run would count twice. */
    using Work = std::function<juce::String (SarnikDatabase&)>;
    /** Receives (ok, error). */
    using Done = std::function<void (bool, const juce::String&)>;

    Work work;
    Done done;
    /** The kinds of job: library data of the scan is cancelled when the program
        quits; the user's own data is carried out even then. */
    static constexpr int libraryData = 0;
    static constexpr int userData = 1;

    /** libraryData or userData. */
    int kind = libraryData;
    /** Only for userData: whether a success makes a statistics refresh due (libraryData always does). */
    bool statisticsRelevant = false;
};

/** The writer thread: every change to the library database runs here.

    Jobs run one after the other in queue order, each in its own transaction
    ("BEGIN IMMEDIATE"), except that library-data jobs queued right behind each
    other share one (batchMs, batchJobs): a job's error still undoes only its own
    writes, and a kill leaves each job's writes whole or absent. A shared
    transaction in which a job fails is undone and its jobs run again, each in a
    savepoint of its own, as do the jobs of the next guardedBatchesAfterFailure
    shared transactions. A job that met a busy database is tried once more after 1 s;
    a shared transaction that meets one, or whose commit fails, is undone and
    its jobs run again one by one. Each outcome is posted to the message thread in job order, those of
    one shared transaction together in one message. After every
    user-data job, and after a library-data job that leaves the queue empty, a
    PASSIVE checkpoint runs, and a TRUNCATE checkpoint once the WAL file has
    grown to 64 MiB while nothing waits and the message thread's reader holds no
    statement. While library-data jobs follow each other a BackgroundCheckpoint in
    place of SQLite's own keeps the WAL short. After 2 s without jobs the query
    statistics are refreshed when a job made them due, a table at a time: a stop
    ends the refresh before its next table.

    At stop the queued user-data jobs are still carried out on the stopping
    thread and every other job is cancelled with "abgebrochen".

    The thread is never ended by force, and nothing waits without a limit for a
    thread that will not stop: only the end of the process ends it. What a caller
    may rely on:
    - stop() waits for the thread at most the stop time (30 s, setStopTimeout), then
      settles the queued jobs on the calling thread; later calls do not wait for the
      thread again.
    - When the thread did not end in time, the user-data jobs are cancelled too and
      the thread is let go: it holds the writer connection and everything else it
      uses by shared ownership, finishes its job (commit, report, checkpoints) and
      ends by itself, or with the process. isThreadRunning() stays true until then.
    - The destructor returns within what stop() takes plus at most 1 s
      (releaseWaitMs), in which it asks the thread's SQLite statement to end.
    - A process that ends while the thread still runs should end without running
      static destructors: the thread may still log and post its report.
    - The job the thread still runs keeps what its work and done captured; it must
      not capture anything that dies before its report runs. */
class WriteQueue
{
public:
    /** The writer is shared with the thread, which keeps it open for as long as it runs.
        readerOpenStatements gives the open-statement count of the message thread's
        reader; it may be empty, and the thread may call it until it ends. */
    WriteQueue (std::shared_ptr<SarnikDatabase> writer, std::function<int()> readerOpenStatements);

    /** Stops; when the thread still runs after that, interrupts its statements and waits
        at most releaseWaitMs before letting it go. */
    ~WriteQueue();

    /** Accepts jobs and starts the thread. Does nothing once the queue was started or
        stopped. When no thread can be made the queue refuses jobs. */
    void start();

    /** Queues a job; callable from any thread. A job without work is refused with
        done(false, "leerer Auftrag"), and a job the queue does not accept (before start,
        after stop) with done(false, "abgebrochen"); both calls happen on the calling
        thread before this returns. */
    void enqueue (WriteJob::Work work, WriteJob::Done done, int kind, bool statisticsRelevant);

    /** Jobs queued and not yet started. */
    int pendingCount() const;

    /** True while a job is queued or running. */
    bool isBusy() const;

    /** Idle rounds of the thread that came idleBeforeStatisticsMs or more after its last
        job, counted once any statistics due were gathered; for tests. */
    int settledRounds() const;

    /** Refuses further jobs, stops the thread and settles every queued job; may be called
        more than once. */
    void stop();

    /** True from start() until the thread has ended. After a stop it means that the stop
        gave up waiting: the writer connection is still in the thread's hands and must not
        be closed. */
    bool isThreadRunning() const;

    /** The time stop() waits for the thread (30 s by default). */
    void setStopTimeout (int milliseconds) { stopTimeoutMs = milliseconds; }

    /** The PASSIVE checkpoint and, when due, the TRUNCATE checkpoint; the thread runs
        it after a job (see above). Call it only while the thread does not run. */
    void checkpointAfterJob();

    /** Posts done(ok, error) to the message thread; the call carries copies. */
    static void postDone (const WriteJob::Done& done, bool ok, const juce::String& error);

    static constexpr int retryDelayMs = 1000;
    static constexpr int retryStepMs = 50;
    static constexpr double idleBeforeStatisticsMs = 2000.0;
    static constexpr int idlePollMs = 200;
    static constexpr int defaultStopTimeoutMs = 30000;
    static constexpr int releaseWaitMs = 1000;
    static constexpr juce::int64 truncateFromWalBytes = 67108864;
    static constexpr juce::int64 truncatePauseMs = 30000;
    /** Library-data jobs queued one behind the other share one transaction while
        it is younger than this and holds fewer jobs than batchJobs: a commit per
        small project wrote the same index pages again and again. A first read of
        small projects stored about 15 % more a second with batches of up to 256
        than with 64. */
    static constexpr double batchMs = 250.0;
    static constexpr int batchJobs = 256;
    static constexpr int guardedBatchesAfterFailure = 8;

private:
    // Everything the thread touches; the thread holds it too, so that a thread that
    // outlives the queue never meets freed memory.
    struct Shared;
    std::shared_ptr<Shared> shared;

    int stopTimeoutMs = defaultStopTimeoutMs;
    bool gaveUpWaiting = false;

    JUCE_DECLARE_NON_COPYABLE (WriteQueue)
};

} // namespace sarnik
