// The WAL copied on a thread of its own while the writer commits, the writer's
// own checkpoint that keeps the WAL bounded, and SQLite's own given back; the
// thread's connection closed before the writer's.

#include "Core/Database/BackgroundCheckpoint.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace
{
using sarnik::BackgroundCheckpoint;
using sarnik::SarnikDatabase;
using sarnik::test::TempFolder;

constexpr juce::int64 pageBytes = 4096;
constexpr juce::int64 frameBytes = pageBytes + 24;

/** A writer on a fresh WAL file whose SQLite checkpoint is set to `frames`. */
struct CheckpointedFile
{
    explicit CheckpointedFile (int frames)
    {
        writer.databaseFile = temp.file ("writer.db");
        sqlite3_open_v2 (writer.databaseFile.getFullPathName().toRawUTF8(), &writer.connection,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        writer.exec ("PRAGMA journal_mode=WAL");
        writer.exec ("CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB)");
        writer.exec (("PRAGMA wal_autocheckpoint=" + std::to_string (frames)).c_str());
    }
    ~CheckpointedFile() { writer.close(); }

    /** One transaction of `pages` rows of about a page each. */
    void commitPages (int pages)
    {
        ASSERT_TRUE (writer.exec ("BEGIN IMMEDIATE"));
        for (int i = 0; i < pages; ++i)
            ASSERT_TRUE (writer.exec ("INSERT INTO t (v) VALUES (randomblob(3900))")) << writer.lastError();
        ASSERT_TRUE (writer.exec ("COMMIT"));
    }

    int autoCheckpointSetting()
    {
        SarnikDatabase::Statement setting (writer, "PRAGMA wal_autocheckpoint");
        return setting.stmt != nullptr && sqlite3_step (setting.stmt) == SQLITE_ROW
                   ? sqlite3_column_int (setting.stmt, 0)
                   : -1;
    }

    juce::File walFile() const
    {
        return writer.databaseFile.getSiblingFile (writer.databaseFile.getFileName() + "-wal");
    }

    TempFolder temp;
    SarnikDatabase writer;
};

bool waitFor (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 20000;
    while (! condition() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::Thread::sleep (2);
    return condition();
}

TEST (BackgroundCheckpoint, theThreadCopiesFromAQuarterOfTheLimitAndTheWritersOwnAtItKeepsTheWalBounded)
{
    CheckpointedFile file (64);
    auto background = BackgroundCheckpoint::install (file.writer);
    ASSERT_NE (background, nullptr);
    EXPECT_EQ (file.autoCheckpointSetting(), 0) << "SQLite's own checkpoint is replaced";

    // Below a quarter of the limit nothing is copied; past it the thread copies while the writer rests.
    // The commit itself decides whether to wake the thread.
    file.commitPages (10);
    EXPECT_EQ (background->checkpointsAsked(), 0);
    EXPECT_EQ (background->checkpointsRun(), 0);
    const auto sizeBefore = file.writer.databaseFile.getSize();
    file.commitPages (20);
    EXPECT_EQ (background->checkpointsAsked(), 1);
    EXPECT_TRUE (waitFor ([&] { return background->checkpointsRun() >= 1; })) << "the thread's first checkpoint";
    EXPECT_GE (file.writer.databaseFile.getSize(), sizeBefore + 30 * pageBytes);

    // A writer that goes on committing: the thread alone could never start the WAL afresh.
    for (int i = 0; i < 40; ++i)
        file.commitPages (10);
    EXPECT_LE (file.walFile().getSize(), 3 * 64 * frameBytes) << "400 pages would need "
                                                               << 400 * frameBytes;

    background.reset();
    EXPECT_EQ (file.autoCheckpointSetting(), 64) << "SQLite's own checkpoint is given back";
}

TEST (BackgroundCheckpoint, noneWithoutACheckpointToReplace)
{
    for (const int frames : { 0, 1 })
    {
        CheckpointedFile file (frames);
        EXPECT_EQ (BackgroundCheckpoint::install (file.writer), nullptr) << frames;
    }
    SarnikDatabase closed;
    EXPECT_EQ (BackgroundCheckpoint::install (closed), nullptr);
}

#if defined(__linux__)
/** Keeps the calling thread, and the threads it starts, to the one CPU it runs on while it lives. */
struct OneCpu
{
    OneCpu()
    {
        CPU_ZERO (&previous);
        const int cpu = sched_getcpu();
        if (cpu < 0 || sched_getaffinity (0, sizeof (previous), &previous) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (cpu, &one);
        kept = sched_setaffinity (0, sizeof (one), &one) == 0;
    }
    ~OneCpu()
    {
        if (kept)
            sched_setaffinity (0, sizeof (previous), &previous);
    }

    cpu_set_t previous;
    bool kept = false;
};

/** Installs from a thread of the idle class, whose policy the checkpoint thread inherits:
    on a shared CPU that thread runs only while the writer's thread leaves the CPU free.
    Null when the class cannot be had. */
std::unique_ptr<BackgroundCheckpoint> installIdle (SarnikDatabase& writer)
{
    std::unique_ptr<BackgroundCheckpoint> installed;
    std::thread (
        [&]
        {
            const sched_param none {};
            if (pthread_setschedparam (pthread_self(), SCHED_IDLE, &none) == 0)
                installed = BackgroundCheckpoint::install (writer);
        })
        .join();
    return installed;
}

TEST (BackgroundCheckpoint, itsConnectionIsClosedOnceItIsGoneSoTheWritersCloseFoldsTheWalIn)
{
    // Once it signals its end, the idle thread runs again only when the writer's thread
    // leaves the CPU free: a connection it would close by itself is still open when the
    // writer closes. The writer's close must be the last, folding the WAL into the file;
    // a connection closed later did that under whoever had the folder next.
    CheckpointedFile file (64);
    const OneCpu cpu;
    if (! cpu.kept)
        GTEST_SKIP() << "cannot keep the test to one CPU";
    auto background = installIdle (file.writer);
    if (background == nullptr)
        GTEST_SKIP() << "no thread of the idle class";
    file.commitPages (20);
    EXPECT_TRUE (waitFor ([&] { return background->checkpointsRun() >= 1; }));

    background.reset();
    file.writer.close();
    const auto shm = file.writer.databaseFile.getSiblingFile (file.writer.databaseFile.getFileName() + "-shm");
    EXPECT_FALSE (file.walFile().exists()) << "the writer's close was not the last";
    EXPECT_FALSE (shm.exists());

    SarnikDatabase reader;
    reader.databaseFile = file.writer.databaseFile;
    ASSERT_EQ (sqlite3_open_v2 (reader.databaseFile.getFullPathName().toRawUTF8(), &reader.connection,
                                SQLITE_OPEN_READONLY, nullptr),
               SQLITE_OK);
    SarnikDatabase::Statement rows (reader, "SELECT count(*) FROM t");
    ASSERT_NE (rows.stmt, nullptr);
    ASSERT_EQ (sqlite3_step (rows.stmt), SQLITE_ROW);
    EXPECT_EQ (sqlite3_column_int (rows.stmt, 0), 20) << "every commit is in the file";
}
#endif

} // namespace
