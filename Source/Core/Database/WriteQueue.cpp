// The writer thread: job order, transactions, the busy retry, checkpoints,
// the statistics refresh and the shutdown of the queue.
//
// The thread runs detached and holds the queue's shared part (the writer
// connection, the jobs, the reader count function) for as long as it runs, so
// a queue may be destroyed while a job that will not end still runs: the thread
// then ends on its own, or with the process.

#include "Core/Database/WriteQueue.h"

#include "Core/Database/AnalysisRows.h"
#include "Core/Database/BackgroundCheckpoint.h"
#include "Core/Database/BusyTimeout.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <system_error>
#include <thread>
#include <vector>

namespace sarnik
{

namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}
} // namespace

struct WriteQueue::Shared
{
    Shared (std::shared_ptr<SarnikDatabase> connection, std::function<int()> readerCount)
        : writerConnection (std::move (connection)), writer (*writerConnection),
          readerOpenStatements (std::move (readerCount))
    {
        ended.signal();
    }

    /** A job's report, kept until its transaction's reports are posted together. */
    struct Outcome
    {
        WriteJob::Done done;
        bool ok = false;
        juce::String error;
    };

    void run();
    /** Posts the reports, in their order, to the message thread as one message. */
    static void postOutcomes (std::vector<Outcome> outcomes);
    juce::String runJob (const WriteJob& job, bool& busy);
    bool runJobWithRetry (const WriteJob& job);
    /** The library-data job and those that join it in one transaction; how many succeeded. */
    int runBatch (WriteJob first);
    /** Runs the jobs, each in a savepoint of its own, in the transaction begun for them
        (taking more while the batch may grow when takeMore), commits and reports them. */
    int runGuarded (std::vector<WriteJob>& batch, bool takeMore);
    /** Adds the next joining job while the batch begun at `started` is within its limits. */
    bool growBatch (std::vector<WriteJob>& batch, double started);
    /** Each job in a transaction of its own. */
    int runAlone (const std::vector<WriteJob>& batch);
    juce::String runInSavepoint (const WriteJob& job, bool& busy);
    /** The next queued job when it may join a shared transaction. */
    bool takeJoiningJob (WriteJob& job);
    bool joiningJobWaits();
    void waitMillis (int milliseconds);
    void checkpointAfterJob();
    bool jobsWaiting()
    {
        const juce::ScopedLock sl (lock);
        return ! jobs.empty();
    }

    bool threadShouldExit() const { return exitRequested.load(); }

    const std::shared_ptr<SarnikDatabase> writerConnection;
    SarnikDatabase& writer;
    const std::function<int()> readerOpenStatements;

    juce::CriticalSection lock;
    std::deque<WriteJob> jobs;
    int activeJobs = 0;
    bool accepting = false;
    bool stopRequested = false;
    bool started = false;

    std::atomic<bool> exitRequested { false };
    std::atomic<bool> running { false };
    std::atomic<int> settledRounds { 0 };
    juce::WaitableEvent wake;
    juce::WaitableEvent ended { true };

    // Used by the writer thread alone.
    bool statisticsDue = false;
    double idleSince = 0.0;
    juce::int64 nextTruncateAttempt = 0;
    int passiveIncomplete = 0;
    int guardedBatchesLeft = 0;
};

WriteQueue::WriteQueue (std::shared_ptr<SarnikDatabase> writerConnection, std::function<int()> readerCount)
    : shared (std::make_shared<Shared> (std::move (writerConnection), std::move (readerCount)))
{
}

WriteQueue::~WriteQueue()
{
    stop();

    // The thread is never killed: a kill inside SQLite or the allocator can leave
    // locks and the connection broken. Ask its statement to end and give it a
    // moment; after that it is let go with what it holds.
    const auto until = juce::Time::getMillisecondCounterHiRes() + releaseWaitMs;
    while (isThreadRunning() && juce::Time::getMillisecondCounterHiRes() < until)
    {
        shared->writer.interrupt();
        shared->ended.wait (100);
    }
}

void WriteQueue::start()
{
    {
        const juce::ScopedLock sl (shared->lock);
        if (shared->stopRequested || shared->started)
            return;
        shared->started = true;
    }

    shared->running = true;
    shared->ended.reset();
    try
    {
        std::thread (
            [state = shared]
            {
                juce::Thread::setCurrentThreadName ("Sarnik Schreiber");
                state->run();
                state->running = false;
                state->ended.signal();
            })
            .detach();
    }
    catch (const std::system_error& error)
    {
        // Without a thread the queue keeps refusing jobs, so nothing waits on them.
        log ("Writer | thread not started | " + juce::String (error.what()));
        shared->running = false;
        shared->ended.signal();
        return;
    }

    const juce::ScopedLock sl (shared->lock);
    shared->accepting = ! shared->stopRequested;
}

void WriteQueue::enqueue (WriteJob::Work work, WriteJob::Done done, int kind, bool statisticsRelevant)
{
    // A job without work would never report; refuse it where the caller can see it.
    if (! work)
    {
        if (done)
            done (false, "leerer Auftrag");
        return;
    }

    {
        const juce::ScopedLock sl (shared->lock);
        if (shared->accepting)
        {
            shared->jobs.push_back (WriteJob { std::move (work), std::move (done), kind, statisticsRelevant });
            shared->wake.signal();
            return;
        }
    }

    if (done)
        done (false, "abgebrochen");
}

int WriteQueue::pendingCount() const
{
    const juce::ScopedLock sl (shared->lock);
    return (int) shared->jobs.size();
}

bool WriteQueue::isBusy() const
{
    const juce::ScopedLock sl (shared->lock);
    return ! shared->jobs.empty() || shared->activeJobs > 0;
}

int WriteQueue::settledRounds() const
{
    return shared->settledRounds.load();
}

bool WriteQueue::isThreadRunning() const
{
    return shared->running.load();
}

void WriteQueue::stop()
{
    std::vector<WriteJob> userDataJobs;
    std::vector<WriteJob> cancelled;
    {
        const juce::ScopedLock sl (shared->lock);
        shared->accepting = false;
        shared->stopRequested = true;
        for (auto& job : shared->jobs)
            (job.kind == WriteJob::userData ? userDataJobs : cancelled).push_back (std::move (job));
        shared->jobs.clear();
    }

    shared->exitRequested = true;
    shared->wake.signal();
    const bool ended = gaveUpWaiting ? ! isThreadRunning() : shared->ended.wait (stopTimeoutMs);

    if (! ended)
    {
        if (! gaveUpWaiting)
            log ("Writer | thread did not stop in time, user data jobs dropped");
        gaveUpWaiting = true;

        // The writer connection still belongs to the running thread.
        for (auto& job : userDataJobs)
            cancelled.push_back (std::move (job));
        userDataJobs.clear();
    }

    for (const auto& job : userDataJobs)
    {
        bool busy = false;
        auto error = shared->runJob (job, busy);
        if (error.isNotEmpty() && busy)
        {
            juce::Thread::sleep (retryDelayMs);
            error = shared->runJob (job, busy);
        }
        if (error.isNotEmpty())
            log ("Writer | user data job failed at shutdown | " + error);
        if (job.done)
            job.done (error.isEmpty(), error);
    }

    for (const auto& job : cancelled)
        if (job.done)
            job.done (false, "abgebrochen");
}

void WriteQueue::checkpointAfterJob()
{
    shared->checkpointAfterJob();
}

void WriteQueue::Shared::run()
{
    // While this thread writes, another copies the WAL into the file, so that a long
    // read does not wait for the checkpoint and its syncs.
    const auto background = BackgroundCheckpoint::install (writer);

    while (! threadShouldExit())
    {
        WriteJob job;
        bool taken = false;
        {
            const juce::ScopedLock sl (lock);
            if (! jobs.empty())
            {
                job = std::move (jobs.front());
                jobs.pop_front();
                taken = true;
                if (job.work)
                    ++activeJobs;
            }
        }

        if (taken && job.work)
        {
            idleSince = 0.0;
            const auto kind = job.kind;
            const bool statisticsRelevant = job.statisticsRelevant;
            const int jobsRun = kind == WriteJob::libraryData ? runBatch (std::move (job))
                                                              : (runJobWithRetry (job) ? 1 : 0);

            // Only a change that landed makes the statistics stale.
            if (jobsRun > 0 && (kind == WriteJob::libraryData || statisticsRelevant))
                statisticsDue = true;

            // A library-data job with more jobs waiting behind it leaves the checkpoint
            // to the job that empties the queue; meanwhile SQLite checkpoints a long WAL
            // on its own. Syncing both files after every project of a large read was
            // most of the read's time. User data is checkpointed at once, as always.
            if (kind == WriteJob::userData || ! jobsWaiting())
                checkpointAfterJob();

            const juce::ScopedLock sl (lock);
            activeJobs = 0;
            continue;
        }

        if (taken)
        {
            // enqueue refuses jobs without work; should one get here, it still reports.
            postDone (job.done, false, "leerer Auftrag");
            continue;
        }

        const double now = juce::Time::getMillisecondCounterHiRes();
        if (idleSince == 0.0)
            idleSince = now;

        const bool settled = now - idleSince >= idleBeforeStatisticsMs;
        if (statisticsDue && settled)
        {
            statisticsDue = false;
            const double started = juce::Time::getMillisecondCounterHiRes();
            // A table at a time, so that a stop waits for one table's statistics and
            // not for the whole library's; the tables not reached keep their old ones.
            bool stopped = false;
            if (! writer.analyzeTables ([this] { return threadShouldExit(); }, stopped))
                log ("Writer | statistics not gathered | " + writer.lastError());
            else if (stopped)
                log ("Writer | statistics stopped");
            else
                log ("Writer | statistics | ms "
                     + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - started)));
        }
        if (settled)
            ++settledRounds;

        wake.wait (idlePollMs);
    }
}

juce::String WriteQueue::Shared::runJob (const WriteJob& job, bool& busy)
{
    busy = false;

    if (! writer.exec (job.kind == WriteJob::userData ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL"))
    {
        busy = writer.lastFailureBusy;
        return writer.lastError();
    }

    if (! writer.exec ("BEGIN IMMEDIATE"))
    {
        const auto result = writer.lastError();
        busy = writer.lastFailureBusy;
        writer.exec ("PRAGMA synchronous=NORMAL");
        return result;
    }

    juce::String error = job.work ? job.work (writer) : juce::String ("leerer Auftrag");

    if (error.isNotEmpty())
    {
        busy = writer.lastFailureBusy;
        writer.exec ("ROLLBACK");
    }
    else if (! writer.exec ("COMMIT"))
    {
        error = writer.lastError();
        busy = writer.lastFailureBusy;
        writer.exec ("ROLLBACK");
    }

    if (job.kind == WriteJob::userData)
        writer.exec ("PRAGMA synchronous=NORMAL");

    return error;
}

bool WriteQueue::Shared::takeJoiningJob (WriteJob& job)
{
    const juce::ScopedLock sl (lock);
    if (jobs.empty() || jobs.front().kind != WriteJob::libraryData || ! jobs.front().work || threadShouldExit())
        return false;
    job = std::move (jobs.front());
    jobs.pop_front();
    ++activeJobs;
    return true;
}

juce::String WriteQueue::Shared::runInSavepoint (const WriteJob& job, bool& busy)
{
    busy = false;
    if (! writer.exec ("SAVEPOINT job"))
    {
        busy = writer.lastFailureBusy;
        return writer.lastError();
    }
    auto error = job.work (writer);
    if (error.isNotEmpty())
    {
        busy = writer.lastFailureBusy;
        writer.exec ("ROLLBACK TO job");
    }
    writer.exec ("RELEASE job");
    return error;
}

bool WriteQueue::Shared::joiningJobWaits()
{
    const juce::ScopedLock sl (lock);
    return ! jobs.empty() && jobs.front().kind == WriteJob::libraryData && jobs.front().work;
}

int WriteQueue::Shared::runBatch (WriteJob first)
{
    // A job alone, or one whose shared transaction cannot begin, runs as any job does.
    if (! joiningJobWaits() || ! writer.exec ("PRAGMA synchronous=NORMAL") || ! writer.exec ("BEGIN IMMEDIATE"))
        return runJobWithRetry (first) ? 1 : 0;

    std::vector<WriteJob> batch;
    batch.push_back (std::move (first));
    if (guardedBatchesLeft > 0)
    {
        --guardedBatchesLeft;
        return runGuarded (batch, true);
    }

    // No savepoint per job while none fails: a savepoint copies every page its job
    // changes, a fifth of the writer's time in a first read of small projects. The
    // search documents wait for the end, so that the word indexes write one segment
    // for all of them (see SarnikDatabase).
    bool failed = false, busy = false;
    const double started = juce::Time::getMillisecondCounterHiRes();
    auto& pendingSearch = writer.pendingSearchDocuments;
    pendingSearch.collecting = true;
    for (;;)
    {
        if (batch.back().work (writer).isNotEmpty())
        {
            failed = true;
            busy = writer.lastFailureBusy;
            break;
        }
        if (! growBatch (batch, started))
            break;
    }
    pendingSearch.collecting = false;
    // Should they fail, the jobs run again in savepoints, each writing its own.
    if (! failed)
        failed = writePendingSearchDocuments (writer).isNotEmpty();
    pendingSearch.projectIds.clear();
    if (! failed && writer.exec ("COMMIT"))
    {
        std::vector<WriteJob::Work> works;
        std::vector<Outcome> outcomes;
        works.reserve (batch.size());
        outcomes.reserve (batch.size());
        for (auto& job : batch)
        {
            outcomes.push_back ({ std::move (job.done), true, {} });
            works.push_back (std::move (job.work));
        }
        postOutcomes (std::move (outcomes));
        // The works hold the models they stored: freed on a helper, they no longer
        // hold up the next batch.
        WorkerPool::discard (std::move (works));
        return (int) batch.size();
    }
    writer.exec ("ROLLBACK");
    if (! failed || busy || ! writer.exec ("BEGIN IMMEDIATE"))
        return runAlone (batch);

    // A job failed with the others' writes around it: all of them again, each in a
    // savepoint of its own, and so the next batches for a while.
    guardedBatchesLeft = guardedBatchesAfterFailure;
    return runGuarded (batch, true);
}

int WriteQueue::Shared::runGuarded (std::vector<WriteJob>& batch, bool takeMore)
{
    std::vector<juce::String> errors;
    bool alone = false;
    const double started = juce::Time::getMillisecondCounterHiRes();
    for (std::size_t i = 0;; ++i)
    {
        bool busy = false;
        errors.push_back (runInSavepoint (batch[i], busy));
        if (busy)
        {
            alone = true;
            break;
        }
        if (i + 1 < batch.size())
            continue;
        if (! takeMore || ! growBatch (batch, started))
            break;
    }
    if (! alone && ! writer.exec ("COMMIT"))
        alone = true;
    if (alone)
    {
        writer.exec ("ROLLBACK");
        return runAlone (batch);
    }

    int succeeded = 0;
    std::vector<Outcome> outcomes;
    outcomes.reserve (batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i)
    {
        const auto& error = errors[i];
        if (error.isNotEmpty())
            log ("Writer | job failed | " + error);
        else
            ++succeeded;
        outcomes.push_back ({ std::move (batch[i].done), error.isEmpty(), error });
    }
    postOutcomes (std::move (outcomes));
    return succeeded;
}

bool WriteQueue::Shared::growBatch (std::vector<WriteJob>& batch, double started)
{
    WriteJob next;
    if ((int) batch.size() >= batchJobs || juce::Time::getMillisecondCounterHiRes() - started >= batchMs
        || ! takeJoiningJob (next))
        return false;
    batch.push_back (std::move (next));
    return true;
}

int WriteQueue::Shared::runAlone (const std::vector<WriteJob>& batch)
{
    // Nothing of the shared transaction stayed: each job runs again on its own.
    int succeeded = 0;
    for (const auto& job : batch)
        succeeded += runJobWithRetry (job) ? 1 : 0;
    return succeeded;
}

bool WriteQueue::Shared::runJobWithRetry (const WriteJob& job)
{
    bool busy = false;
    auto error = runJob (job, busy);

    if (error.isNotEmpty() && busy)
    {
        log ("Writer | database busy, retrying in 1 s");
        waitMillis (retryDelayMs);
        if (! threadShouldExit())
            error = runJob (job, busy);
    }

    if (error.isNotEmpty())
        log ("Writer | job failed | " + error);

    postDone (job.done, error.isEmpty(), error);
    return error.isEmpty();
}

void WriteQueue::Shared::waitMillis (int milliseconds)
{
    auto start = juce::Time::currentTimeMillis();
    while (! threadShouldExit())
    {
        const auto now = juce::Time::currentTimeMillis();
        if (now < start)
            start = now; // the clock went back; count from here

        const auto remaining = (juce::int64) milliseconds - (now - start);
        if (remaining <= 0)
            return;
        wake.wait ((int) juce::jmin<juce::int64> (retryStepMs, remaining));
    }
}

void WriteQueue::Shared::checkpointAfterJob()
{
    if (writer.checkpoint ("PASSIVE"))
    {
        if (passiveIncomplete > 0)
        {
            log ("Writer | wal_checkpoint(PASSIVE) complete again after " + juce::String (passiveIncomplete)
                 + " incomplete");
            passiveIncomplete = 0;
        }
    }
    else
    {
        if (passiveIncomplete == 0)
            log ("Writer | wal_checkpoint(PASSIVE) incomplete, repeats not logged");
        ++passiveIncomplete;
    }

    const auto& databaseFile = writer.databaseFile;
    const auto walFile = databaseFile.getSiblingFile (databaseFile.getFileName() + "-wal");
    const auto now = juce::Time::currentTimeMillis();

    if (walFile.getSize() < truncateFromWalBytes || now < nextTruncateAttempt)
        return;

    {
        const juce::ScopedLock sl (lock);
        if (! jobs.empty())
            return;
    }

    if (readerOpenStatements && readerOpenStatements() > 0)
        return;

    // Without waiting: any other connection still in the WAL makes it give up at once.
    const juce::String restoreTimeout = "PRAGMA busy_timeout=" + juce::String (sarnik::busyTimeoutMilliseconds());
    writer.exec ("PRAGMA busy_timeout=0");
    const bool complete = writer.checkpoint ("TRUNCATE");
    writer.exec (restoreTimeout.toRawUTF8());

    if (complete)
    {
        log ("Writer | wal_checkpoint(TRUNCATE) cleared the WAL");
        nextTruncateAttempt = 0;
    }
    else
    {
        log ("Writer | wal_checkpoint(TRUNCATE) incomplete, next attempt in 30 s | " + writer.lastError());
        nextTruncateAttempt = now + truncatePauseMs;
    }
}

void WriteQueue::postDone (const WriteJob::Done& done, bool ok, const juce::String& error)
{
    if (! done)
        return;
    sarnik::platform::postToMessageThread ([done, ok, error] { done (ok, error); });
}

void WriteQueue::Shared::postOutcomes (std::vector<Outcome> outcomes)
{
    // One message for a shared transaction's jobs: a message each woke the message
    // thread once per project, and each wake-up took the writer's core for a moment.
    outcomes.erase (std::remove_if (outcomes.begin(), outcomes.end(), [] (const Outcome& o) { return ! o.done; }),
                    outcomes.end());
    if (outcomes.empty())
        return;
    auto held = std::make_shared<std::vector<Outcome>> (std::move (outcomes));
    sarnik::platform::postToMessageThread (
        [held]
        {
            for (const auto& outcome : *held)
                outcome.done (outcome.ok, outcome.error);
        });
}

} // namespace sarnik
