// The WAL copied on a thread of its own while the writer commits, the writer's
// own checkpoint that keeps the WAL bounded, and SQLite's own given back.

#include "Core/Database/BackgroundCheckpoint.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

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

} // namespace
