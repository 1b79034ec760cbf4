// The writer thread: job order, transactions, the busy retry, checkpoints,
// the statistics refresh and the shutdown of the queue.

#include "Core/Database/WriteQueue.h"

#include "Core/Database/BusyTimeout.h"
#include "Core/Platform/MessageDispatch.h"

#include <vector>

namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}
} // namespace

WriteQueue::WriteQueue (SarnikDatabase& writerConnection, std::function<int()> readerCount)
    : juce::Thread ("Sarnik Schreiber"), writer (writerConnection), readerOpenStatements (std::move (readerCount))
{
}

WriteQueue::~WriteQueue()
{
    stop();

    // The thread is never killed: a kill inside SQLite or the allocator can leave
    // locks and the connection broken. Ask its statements to end and wait.
    while (isThreadRunning() && ! waitForThreadToExit (100))
        writer.interrupt();
}

void WriteQueue::start()
{
    {
        const juce::ScopedLock sl (lock);
        if (stopRequested)
            return;
        accepting = true;
    }
    startThread();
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
        const juce::ScopedLock sl (lock);
        if (accepting)
        {
            jobs.push_back (WriteJob { std::move (work), std::move (done), kind, statisticsRelevant });
            notify();
            return;
        }
    }

    if (done)
        done (false, "abgebrochen");
}

int WriteQueue::pendingCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) jobs.size();
}

bool WriteQueue::isBusy() const
{
    const juce::ScopedLock sl (lock);
    return ! jobs.empty() || activeJobs > 0;
}

bool WriteQueue::threadStillRunning() const
{
    return isThreadRunning();
}

void WriteQueue::stop()
{
    std::vector<WriteJob> userDataJobs;
    std::vector<WriteJob> cancelled;
    {
        const juce::ScopedLock sl (lock);
        accepting = false;
        stopRequested = true;
        for (auto& job : jobs)
            (job.kind == 1 ? userDataJobs : cancelled).push_back (std::move (job));
        jobs.clear();
    }

    // Signal and wait rather than juce::Thread::stopThread, which kills the thread
    // when the time runs out.
    signalThreadShouldExit();
    notify();
    const bool ended = gaveUpWaiting ? ! isThreadRunning() : waitForThreadToExit (stopTimeoutMs);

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
        auto error = runJob (job, busy);
        if (error.isNotEmpty() && busy)
        {
            juce::Thread::sleep (retryDelayMs);
            error = runJob (job, busy);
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

void WriteQueue::run()
{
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
            const bool ok = runJobWithRetry (job);

            // Only a change that landed makes the statistics stale.
            if (ok && (job.kind == 0 || job.statisticsRelevant))
                statisticsDue = true;

            checkpointAfterJob();

            const juce::ScopedLock sl (lock);
            --activeJobs;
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

        if (statisticsDue && now - idleSince >= idleBeforeStatisticsMs)
        {
            statisticsDue = false;
            const double started = juce::Time::getMillisecondCounterHiRes();
            if (writer.analyze())
                log ("Writer | statistics | ms "
                     + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - started)));
            else
                log ("Writer | statistics not gathered | " + writer.lastError());
        }

        wait (idlePollMs);
    }
}

juce::String WriteQueue::runJob (const WriteJob& job, bool& busy)
{
    busy = false;

    if (! writer.exec (job.kind == 1 ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL"))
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

    if (job.kind == 1)
        writer.exec ("PRAGMA synchronous=NORMAL");

    return error;
}

bool WriteQueue::runJobWithRetry (const WriteJob& job)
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

void WriteQueue::waitMillis (int milliseconds)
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
        wait ((int) juce::jmin<juce::int64> (retryStepMs, remaining));
    }
}

void WriteQueue::checkpointAfterJob()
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
