#pragma once

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>

/** One change to the library database, run by the writer thread in a
    transaction of its own. */
struct WriteJob
{
    /** Receives the writer connection; returns the empty text on success, else the error.
        Runs inside the job's transaction and never begins or ends one itself. */
    using Work = std::function<juce::String (SarnikDatabase&)>;
    /** Receives (ok, error). */
    using Done = std::function<void (bool, const juce::String&)>;

    Work work;
    Done done;
    /** 1: the user's own data (carried out even at shutdown); 0: library data of the scan. */
    int kind = 0;
    /** Only for kind 1: whether a success makes a statistics refresh due (kind 0 always does). */
    bool statisticsRelevant = false;
};

/** The writer thread: every change to the library database runs here.

    Jobs run one after the other in queue order, each in its own transaction
    ("BEGIN IMMEDIATE"); a job that met a busy database is tried once more after
    1 s. Each outcome is posted to the message thread in job order. After every
    job a PASSIVE checkpoint runs, and a TRUNCATE checkpoint once the WAL file
    has grown to 64 MiB while nothing waits and the message thread's reader holds
    no statement. After 2 s without jobs the query statistics are refreshed when
    a job made them due.

    At stop the queued user-data jobs are still carried out on the stopping
    thread and every other job is cancelled with "abgebrochen". The thread is
    never ended by force: when it does not stop in time the user-data jobs are
    cancelled too and the writer connection is left to the thread, which the
    owner sees through threadStillRunning(). */
class WriteQueue : public juce::Thread
{
public:
    /** The writer is not owned and must outlive the queue. readerOpenStatements gives the
        open-statement count of the message thread's reader; it may be empty. */
    WriteQueue (SarnikDatabase& writer, std::function<int()> readerOpenStatements);

    /** Stops, and when the thread still runs after that, interrupts its statements and
        waits for it to end. */
    ~WriteQueue() override;

    /** Accepts jobs and starts the thread. Does nothing once the queue was stopped. */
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

    /** Refuses further jobs, stops the thread and settles every queued job; may be called
        more than once. */
    void stop();

    /** True when a stop gave up waiting and the thread still runs: the writer connection
        is then still in the thread's hands and must not be closed. */
    bool threadStillRunning() const;

    /** Shortens the time the thread gets to stop (30 s); for tests. */
    void setStopTimeout (int milliseconds) { stopTimeoutMs = milliseconds; }

    void run() override;

    /** One attempt of a job in its own transaction; busy receives whether the failure was
        SQLITE_BUSY or SQLITE_LOCKED. */
    juce::String runJob (const WriteJob& job, bool& busy);

    /** One pass of the loop for a job: attempt, busy retry, failure log and completion
        report. True on success. */
    bool runJobWithRetry (const WriteJob& job);

    /** Waits until the wall clock has advanced the given time or the thread is asked to stop. */
    void waitMillis (int milliseconds);

    /** The PASSIVE checkpoint after each job and, when due, the TRUNCATE checkpoint. */
    void checkpointAfterJob();

    /** Posts done(ok, error) to the message thread; the call carries copies. */
    static void postDone (const WriteJob::Done& done, bool ok, const juce::String& error);

    static constexpr int retryDelayMs = 1000;
    static constexpr int retryStepMs = 50;
    static constexpr double idleBeforeStatisticsMs = 2000.0;
    static constexpr int idlePollMs = 200;
    static constexpr int defaultStopTimeoutMs = 30000;
    static constexpr juce::int64 truncateFromWalBytes = 67108864;
    static constexpr juce::int64 truncatePauseMs = 30000;

private:
    SarnikDatabase& writer;
    std::function<int()> readerOpenStatements;

    juce::CriticalSection lock;
    std::deque<WriteJob> jobs;
    int activeJobs = 0;
    bool accepting = false;
    bool stopRequested = false;

    bool statisticsDue = false;
    double idleSince = 0.0;
    juce::int64 nextTruncateAttempt = 0;
    int passiveIncomplete = 0;

    int stopTimeoutMs = defaultStopTimeoutMs;
    bool gaveUpWaiting = false;

    JUCE_DECLARE_NON_COPYABLE (WriteQueue)
};
