// The library holder: first start, unusable data folders, a newer file, an empty
// library file, opening twice, closing with queued user data and a writer thread
// that outlives its stop; the owner-only modes of the data folder and the library;
// and where the data folder lies.

#include "Core/Database/LibraryStore.h"

#include "Core/Database/AppConfig.h"
#include "Core/Database/SchemaUpgrade.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/SarnikLog.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using sarnik::LibraryStore;
using sarnik::SarnikDatabase;
using sarnik::WriteQueue;
using sarnik::WriteJob;
using sarnik::AppConfig;
using sarnik::DataFolderPlatform;
using sarnik::dataFolderPath;
using sarnik::dataFolderPathFor;
using sarnik::currentSchemaVersion;
using sarnik::upsertAppConfig;

namespace
{
using sarnik::platform::QueuedMessageDispatcher;
using sarnik::test::LogCapture;
using sarnik::test::TempFolder;

// Polls every 2 ms and tests the condition before the clock, so a condition that already holds
// returns at once. A timeout only returns false; callers wrap the call in ASSERT_TRUE or
// EXPECT_TRUE to turn that into a failure.
bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

// Reads the version on a plain read-only handle, apart from the program's own opening code, so the
// check neither upgrades the file nor creates a missing one. The result is -1 when the file cannot
// be opened or read.
int userVersionOf (const juce::File& file)
{
    sqlite3* db = nullptr;
    int version = -1;
    if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2 (db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step (stmt) == SQLITE_ROW)
            version = sqlite3_column_int (stmt, 0);
        // Finalizing a null statement does nothing, so a failed prepare needs no branch of its
        // own.
        sqlite3_finalize (stmt);
    }
    // Runs after a failed open too, because SQLite can hand back a handle even then.
    sqlite3_close_v2 (db);
    return version;
}

/** The permission bits of the file or folder; -1 when it is missing. */
int modeOf (const juce::File& file)
{
    // The mask 07777 keeps the setuid, setgid and sticky bits along with the permissions, so a
    // comparison with 0700 also fails when one of those is set.
    struct stat status {};
    return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 ? (int) (status.st_mode & 07777) : -1;
}

class LibraryStoreTest : public ::testing::Test
{
protected:
    // The dispatcher is global to the process. The call returns the one it replaces, and TearDown
    // puts that back so that later tests do not run on this fixture's.
    void SetUp() override { previous = sarnik::platform::setMessageDispatcher (dispatcher); }
    void TearDown() override { sarnik::platform::setMessageDispatcher (previous); }

    std::shared_ptr<QueuedMessageDispatcher> dispatcher = std::make_shared<QueuedMessageDispatcher>();
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
    TempFolder temp;
    LogCapture log;
};

/** A job that holds the writer thread until released. */
struct Blocker
{
    // The returned job keeps a pointer to this Blocker, so the Blocker must live until the job has
    // run. After the release the job goes on with `then`, or reports success when there is none.
    WriteJob::Work work (WriteJob::Work then = {})
    {
        return [this, then] (SarnikDatabase& db)
        {
            started = true;
            // The limit of 20 seconds frees the writer thread even when a test fails before it
            // signals.
            release.wait (20000);
            return then ? then (db) : juce::String();
        };
    }

    // Set on the writer thread and polled on the test thread, hence atomic.
    std::atomic<bool> started { false };
    juce::WaitableEvent release;
};
} // namespace

TEST_F (LibraryStoreTest, firstStartCreatesTheFolderAndTheLibraryAndOpensEverything)
{
    // The parent "roaming" does not exist either, so the open has to create more than one level.
    const auto dataFolder = temp.file ("roaming/Sarnik");
    LibraryStore store (dataFolder);
    // Constructing the holder opens nothing; until open() the file, the queue and the connections
    // are unset.
    EXPECT_EQ (store.databaseFile(), juce::File());
    EXPECT_FALSE (store.isOpen());
    EXPECT_EQ (store.writeQueue(), nullptr);

    EXPECT_EQ (store.open(), "");
    EXPECT_TRUE (store.isOpen());
    EXPECT_TRUE (dataFolder.isDirectory());
    EXPECT_EQ (store.databaseFile(), dataFolder.getChildFile ("sarnik.db"));
    EXPECT_TRUE (store.databaseFile().existsAsFile());
    EXPECT_EQ (store.dataFolder(), dataFolder);
    EXPECT_EQ (store.openError(), "");
    EXPECT_EQ (store.reader().userVersion(), currentSchemaVersion);
    EXPECT_NE (store.writer().connection, nullptr);
    ASSERT_NE (store.writeQueue(), nullptr);
    EXPECT_TRUE (store.writeQueue()->isThreadRunning());
    EXPECT_FALSE (store.reader().exec ("INSERT INTO app_config (key, value) VALUES ('a', 'b')"))
        << "the message thread's connection is read-only";

    store.close();
    EXPECT_FALSE (store.isOpen());
    EXPECT_EQ (store.writeQueue(), nullptr);
    EXPECT_EQ (store.reader().connection, nullptr);
    EXPECT_EQ (store.writer().connection, nullptr);
    // Read on a separate handle after the close, so this is the version that reached the file.
    EXPECT_EQ (userVersionOf (dataFolder.getChildFile ("sarnik.db")), currentSchemaVersion);
}

// SQLite counts wal_autocheckpoint in pages, so one size in bytes needs a different number for
// each page size: 64 MiB is 8192 pages of 8192 bytes, but 16384 pages of 4096 bytes.
TEST_F (LibraryStoreTest, theWriterCheckpointsAt64MiBOfWalWhateverTheLibrarysPageSize)
{
    const struct
    {
        const char* folder;
        const char* before; // run on the file before the holder opens it
        int pageSize;
    } cases[] = {
        { "new", nullptr, 8192 },
        { "made-at-4-kib", "PRAGMA page_size=4096; PRAGMA journal_mode=WAL", 4096 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.folder);
        const auto dataFolder = temp.file (c.folder);
        if (c.before != nullptr)
        {
            ASSERT_TRUE (dataFolder.createDirectory());
            sqlite3* db = nullptr;
            ASSERT_EQ (sqlite3_open (dataFolder.getChildFile ("sarnik.db").getFullPathName().toRawUTF8(), &db), SQLITE_OK);
            // The page size must be set before the first page is written. The switch to WAL then
            // writes that page and fixes the size at 4096, so the holder finds a library whose
            // pages differ from those of a new one.
            EXPECT_EQ (sqlite3_exec (db, c.before, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close (db);
        }
        LibraryStore store (dataFolder);
        ASSERT_EQ (store.open(), "");
        // While the writer thread runs its checkpoints hide the setting; its end gives it back.
        store.writeQueue()->stop();
        // The test is about to use the writer's connection on its own thread, so the writer thread
        // must have ended first.
        ASSERT_TRUE (waitFor ([&] { return ! store.writeQueue()->isThreadRunning(); }));
        // Asks the writer's connection itself, because wal_autocheckpoint belongs to a connection
        // and is not stored in the file.
        const auto intOf = [&store] (const char* sql)
        {
            sqlite3_stmt* stmt = nullptr;
            int value = -1;
            if (sqlite3_prepare_v2 (store.writer().connection, sql, -1, &stmt, nullptr) == SQLITE_OK
                && sqlite3_step (stmt) == SQLITE_ROW)
                value = sqlite3_column_int (stmt, 0);
            sqlite3_finalize (stmt);
            return value;
        };
        const int pageSize = intOf ("PRAGMA page_size");
        EXPECT_EQ (pageSize, c.pageSize);
        EXPECT_EQ ((juce::int64) intOf ("PRAGMA wal_autocheckpoint") * pageSize, 64 * 1024 * 1024);
    }
}

TEST_F (LibraryStoreTest, aDataFolderThatCannotBeCreatedIsRefusedWithTheFrameworksMessage)
{
    const auto regularFile = temp.file ("plain-file");
    ASSERT_TRUE (regularFile.replaceWithText ("x"));

    // Under a regular file, and under /proc/1 where not even root creates a folder.
    for (const auto& path : { regularFile.getChildFile ("Sarnik").getFullPathName(), juce::String ("/proc/1/Sarnik") })
    {
        const juce::File dataFolder (path);
        LibraryStore store (dataFolder);
        const auto result = store.open();

        // Repeats the failing call to obtain the expected message, so the comparison does not
        // depend on the platform's wording. An empty message would mean that the folder could be
        // created after all, and the case would prove nothing.
        const auto frameworkMessage = juce::File (path).createDirectory().getErrorMessage();
        ASSERT_TRUE (frameworkMessage.isNotEmpty()) << path;
        EXPECT_EQ (result, "Datenordner nicht nutzbar: " + path + " | " + frameworkMessage);
        // The returned text carries the prefix and the path, while openError() holds the
        // framework's part alone.
        EXPECT_EQ (store.openError(), frameworkMessage);
        EXPECT_FALSE (store.isOpen());
        EXPECT_EQ (store.writer().connection, nullptr);
        EXPECT_FALSE (dataFolder.getChildFile ("sarnik.db").exists());
    }
    EXPECT_EQ (juce::File (regularFile.getChildFile ("Sarnik")).createDirectory().getErrorMessage(), "File exists");
}

TEST_F (LibraryStoreTest, aDataFolderWithoutWriteAccessIsRefused)
{
    // Root may write anywhere, so the open runs in a child process that has dropped to
    // the unprivileged user "nobody"; the folder belongs to root and is read-only.
    const auto dataFolder = temp.file ("readonly/Sarnik");
    ASSERT_TRUE (dataFolder.createDirectory().wasOk());
    // Set only after the folder exists; the open then fails on write access and not on creating
    // the folder.
    ASSERT_TRUE (dataFolder.setReadOnly (true));

    // "fast" forks at this point, so the child shares this folder and the parent removes it.
    const auto style = GTEST_FLAG_GET (death_test_style);
    GTEST_FLAG_SET (death_test_style, "fast");
    // The group is dropped before the user, since a process that has given up root may no longer
    // change its group. A run that is not root skips both calls. The child ends through _Exit,
    // which runs no destructors, so it does not delete the temporary folder it shares with the
    // parent. Exit code 2 means the rights could not be dropped, 1 an unexpected result and 0
    // success; the empty pattern accepts whatever the child prints.
    EXPECT_EXIT (
        {
            if (geteuid() == 0 && (setgid (65534) != 0 || setuid (65534) != 0))
                std::_Exit (2);
            LibraryStore store (dataFolder);
            const auto result = store.open();
            const bool asExpected
                = result == "Datenordner nicht nutzbar: " + dataFolder.getFullPathName() + " | No write access"
                  && store.openError() == "No write access" && ! store.isOpen()
                  && ! dataFolder.getChildFile ("sarnik.db").exists();
            if (! asExpected)
                fprintf (stderr, "%s\n", result.toRawUTF8());
            std::_Exit (asExpected ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
    // The style is a flag of the whole process, so it is put back for the tests that follow.
    GTEST_FLAG_SET (death_test_style, style);
    EXPECT_FALSE (dataFolder.getChildFile ("sarnik.db").exists());
}

TEST_F (LibraryStoreTest, aLibraryFromANewerVersionIsRefusedAndNothingStaysOpen)
{
    const auto dataFolder = temp.file ("Sarnik");
    ASSERT_TRUE (dataFolder.createDirectory().wasOk());
    const auto file = dataFolder.getChildFile ("sarnik.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ (sqlite3_open (file.getFullPathName().toRawUTF8(), &db), SQLITE_OK);
        // One version above the current schema is the smallest step that counts as newer.
        const auto sql = "CREATE TABLE future (x); PRAGMA user_version=" + std::to_string (currentSchemaVersion + 1);
        sqlite3_exec (db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close (db);
    }

    // Opening the file directly gives the refusal text to compare with, so the test shows that the
    // holder passes it on unchanged without repeating its wording.
    SarnikDatabase direct;
    ASSERT_FALSE (direct.open (file, 0));
    const auto refusal = direct.lastError();
    direct.close();

    LibraryStore store (dataFolder);
    const auto result = store.open();
    EXPECT_EQ (result, refusal);
    EXPECT_TRUE (result.isNotEmpty());
    EXPECT_FALSE (store.isOpen());
    EXPECT_EQ (store.writeQueue(), nullptr);
    EXPECT_EQ (store.reader().connection, nullptr);
    EXPECT_EQ (store.writer().connection, nullptr);
    // Stays empty because the data folder itself was usable; the refusal concerns the library and
    // is found only in the returned text.
    EXPECT_EQ (store.openError(), "");
    // The refused file keeps its higher version: the attempt did not rewrite it.
    EXPECT_EQ (userVersionOf (file), currentSchemaVersion + 1);
}

TEST_F (LibraryStoreTest, anEmptyLibraryFileIsKeptAsideAndTheOpenSaysSo)
{
    const auto dataFolder = temp.file ("Sarnik");
    ASSERT_TRUE (dataFolder.createDirectory().wasOk());
    const auto database = dataFolder.getChildFile ("sarnik.db");
    ASSERT_TRUE (database.create().wasOk());
    const juce::File wal (database.getFullPathName() + "-wal");
    // The content is no real log; it only has to be recognisable after the move.
    ASSERT_TRUE (wal.replaceWithText ("pages of the log"));

    LibraryStore store (dataFolder);
    const auto result = store.open();
    // The name is chosen during the open, so the test asks the holder for it and checks only the
    // folder and the start of the name.
    const auto aside = store.emptyLibraryKeptAs();
    EXPECT_EQ (result, "Bibliotheksdatei war leer: " + database.getFullPathName() + " | beiseitegelegt als "
                           + aside.getFullPathName());
    // The open that sets the file aside does not go on to create a new library; that is left to
    // the next open.
    EXPECT_FALSE (store.isOpen());
    EXPECT_EQ (store.writer().connection, nullptr);
    EXPECT_EQ (aside.getParentDirectory(), dataFolder);
    EXPECT_TRUE (aside.getFileName().startsWith ("sarnik-leer-")) << aside.getFileName();
    EXPECT_TRUE (aside.existsAsFile());
    EXPECT_EQ (aside.getSize(), 0);
    // Its log goes with it: left beside a new library it would be replayed into it.
    EXPECT_EQ (juce::File (aside.getFullPathName() + "-wal").loadFileAsString(), "pages of the log");
    EXPECT_FALSE (database.exists());
    EXPECT_FALSE (wal.exists());

    // The next start begins a new library and leaves what was kept aside.
    LibraryStore next (dataFolder);
    EXPECT_EQ (next.open(), "");
    EXPECT_EQ (next.emptyLibraryKeptAs(), juce::File());
    EXPECT_EQ (next.reader().userVersion(), currentSchemaVersion);
    EXPECT_TRUE (aside.existsAsFile());
}

TEST_F (LibraryStoreTest, theDataFolderAndTheLibraryFilesAreTheOwnersAlone)
{
    // As at the program's start: the log makes the folder first, then the holder opens.
    const auto parent = temp.file ("home/share");
    // Neither "home" nor "share" exists yet, so the mode is checked on each folder made on the way
    // and not just on the last one.
    const auto dataFolder = parent.getChildFile ("Sarnik");
    {
        SarnikLog logFile (dataFolder);
        LibraryStore store (dataFolder);
        ASSERT_EQ (store.open(), "");
        const auto database = store.databaseFile();
        for (const auto& folder : { temp.file ("home"), parent, dataFolder, dataFolder.getChildFile ("logs") })
            EXPECT_EQ (modeOf (folder), 0700) << folder.getFullPathName();
        // Checked while the holder is open, because SQLite removes the -wal and -shm files when
        // the last connection closes. A missing file gives -1 and fails the comparison.
        for (const auto* suffix : { "", "-wal", "-shm" })
            EXPECT_EQ (modeOf (juce::File (database.getFullPathName() + suffix)), 0600) << suffix;
    }

    // A copy made before an upgrade step holds what the library holds.
    SarnikDatabase other;
    ASSERT_TRUE (other.open (temp.file ("other/sarnik.db"), SarnikDatabase::writerConnection)) << other.lastError();
    EXPECT_EQ (modeOf (temp.file ("other")), 0700);
    const auto copy = sarnik::makeUpgradeBackupName (temp.file ("other/sarnik.db"), 3, 0);
    ASSERT_EQ (sarnik::writeUpgradeBackup (other, copy), "");
    EXPECT_EQ (modeOf (copy.getParentDirectory()), 0700);
    EXPECT_EQ (modeOf (copy), 0600);

    // A library that an older run left readable by others, its log and shared memory
    // still beside it, is closed to them at the next open.
    const auto database = dataFolder.getChildFile ("sarnik.db");
    // Opened up before the older connection starts: SQLite gives new -wal and -shm files the mode
    // of the database file, so these come out as 0644 too.
    ASSERT_EQ (::chmod (database.getFullPathName().toRawUTF8(), 0644), 0);
    sqlite3* older = nullptr;
    ASSERT_EQ (sqlite3_open (database.getFullPathName().toRawUTF8(), &older), SQLITE_OK);
    // The write makes sure that the log and the shared memory exist before their modes are read.
    ASSERT_EQ (sqlite3_exec (older, "INSERT INTO app_config (key, value) VALUES ('a', 'b')", nullptr, nullptr, nullptr),
               SQLITE_OK);
    // Confirms the starting point; without it the later check could pass on files that were never
    // readable by others.
    for (const auto* suffix : { "", "-wal", "-shm" })
        ASSERT_EQ (modeOf (juce::File (database.getFullPathName() + suffix)), 0644) << suffix;
    LibraryStore again (dataFolder);
    ASSERT_EQ (again.open(), "");
    for (const auto* suffix : { "", "-wal", "-shm" })
        EXPECT_EQ (modeOf (juce::File (database.getFullPathName() + suffix)), 0600) << suffix;
    again.close();
    // Closed last, so that the older connection's -wal and -shm stay in place while the holder
    // opens and the modes are compared.
    sqlite3_close (older);
}

TEST_F (LibraryStoreTest, openingAnOpenHolderKeepsItsQueueAndConnections)
{
    const auto dataFolder = temp.file ("Sarnik");
    LibraryStore store (dataFolder);
    ASSERT_EQ (store.open(), "");
    auto* queue = store.writeQueue();
    auto* readerHandle = store.reader().connection;

    // A second open() reports success and replaces nothing: the same queue and the same reader
    // handle are still there, and the writer thread goes on running.
    EXPECT_EQ (store.open(), "");
    EXPECT_EQ (store.writeQueue(), queue);
    EXPECT_EQ (store.reader().connection, readerHandle);
    EXPECT_TRUE (queue->isThreadRunning());
}

TEST_F (LibraryStoreTest, destroyingTheHolderCommitsAQueuedUserDataJob)
{
    const auto dataFolder = temp.file ("Sarnik");
    auto store = std::make_unique<LibraryStore> (dataFolder);
    ASSERT_EQ (store->open(), "");

    Blocker blocker;
    store->writeQueue()->enqueue (blocker.work(), {}, 0, false);
    // Only once the blocker occupies the writer thread is it certain that the next job has to wait
    // in the queue.
    ASSERT_TRUE (waitFor ([&] { return blocker.started.load(); }));

    bool committed = false;
    store->writeQueue()->enqueue ([] (SarnikDatabase& db) { return upsertAppConfig ("theme", "dunkel", db); },
                                  [&] (bool ok, const juce::String&) { committed = ok; }, 1, false);

    // Fetched before the reset, since the releaser thread must not go through `store` while the
    // test thread is resetting it.
    auto* queue = store->writeQueue();
    // The reset blocks the test thread until the writer is done, so another thread has to release
    // the blocker. The writer is held and cannot fetch the job itself, so a pending count of zero
    // shows that the closing has begun and has taken the job over; only then is the signal given.
    std::thread releaser (
        [&]
        {
            EXPECT_TRUE (waitFor ([&] { return queue->pendingCount() == 0; })) << "the user-data job was not taken";
            blocker.release.signal();
        });
    store.reset();
    // Joined before the result is read and before the blocker that the thread refers to goes out
    // of scope.
    releaser.join();
    // The callback has already run by now, although the test delivers no messages itself.
    EXPECT_TRUE (committed);

    // A second holder reads the value from the file, which shows that the job was really
    // committed.
    LibraryStore again (dataFolder);
    ASSERT_EQ (again.open(), "");
    EXPECT_EQ (AppConfig (again).read ("theme"), "dunkel");
}

TEST_F (LibraryStoreTest, aWriterThreadThatOutlivesTheStopKeepsItsConnection)
{
    const auto dataFolder = temp.file ("Sarnik");
    LibraryStore store (dataFolder);
    ASSERT_EQ (store.open(), "");
    // Set to 100 ms so that the stop gives up quickly while the blocker still holds the thread.
    store.writeQueue()->setStopTimeout (100);

    Blocker blocker;
    store.writeQueue()->enqueue (
        blocker.work ([] (SarnikDatabase& db) { return upsertAppConfig ("late", "geschrieben", db); }), {}, 1, false);
    // The job has to be running, not merely queued, when the holder closes: queued user data jobs
    // are dropped when the stop times out.
    ASSERT_TRUE (waitFor ([&] { return blocker.started.load(); }));

    store.close();
    EXPECT_TRUE (log.contains ("Writer | thread did not stop in time, user data jobs dropped"));
    EXPECT_FALSE (store.isOpen());
    EXPECT_EQ (store.writeQueue(), nullptr);
    EXPECT_EQ (store.reader().connection, nullptr);
    EXPECT_NE (store.writer().connection, nullptr) << "the running thread still uses the writer";
    // The refusal says that the last session's writer is still running. Opening now would replace
    // a connection that the thread is using.
    EXPECT_EQ (store.open(), "Der Schreiber der letzten Sitzung laeuft noch");
    EXPECT_NE (store.writer().connection, nullptr);

    // Once the thread has finished its job, the holder opens afresh.
    blocker.release.signal();
    // The open is itself the condition: it is refused while the old thread lives, and the first
    // attempt that succeeds leaves the holder open for the checks below.
    ASSERT_TRUE (waitFor ([&] { return store.open().isEmpty(); }));
    EXPECT_TRUE (store.isOpen());
    EXPECT_EQ (AppConfig (store).read ("late"), "geschrieben");
    // JUCE logs this line when it kills a thread that did not stop; its absence shows that the
    // writer was left to finish.
    EXPECT_FALSE (log.contains ("!! killing thread by force !!"));
}

TEST_F (LibraryStoreTest, destroyingTheHolderDoesNotWaitForAWriterThatWillNotStop)
{
    const auto dataFolder = temp.file ("Sarnik");
    auto store = std::make_unique<LibraryStore> (dataFolder);
    ASSERT_EQ (store->open(), "");
    store->writeQueue()->setStopTimeout (100);

    // The job holds a token: it is released once the thread is done with the job.
    Blocker blocker;
    auto token = std::make_shared<int> (0);
    // The holder and its queue will be gone, so the test cannot ask them whether the thread has
    // finished. The weak pointer expires when the last copy of the job is destroyed, which answers
    // that without keeping the job alive.
    const std::weak_ptr<int> jobAlive = token;
    store->writeQueue()->enqueue (blocker.work ([token] (SarnikDatabase& db)
                                                { return upsertAppConfig ("late", "geschrieben", db); }),
                                  {}, 1, false);
    // The test's own reference must go, or the weak pointer would never expire.
    token.reset();
    ASSERT_TRUE (waitFor ([&] { return blocker.started.load(); }));

    const auto destroying = juce::Time::getMillisecondCounterHiRes();
    store.reset();
    // The bound adds up the stop timeout of 100 ms, the queue's release wait and 3 seconds of
    // slack for a slow machine.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - destroying, 100.0 + WriteQueue::releaseWaitMs + 3000.0);
    EXPECT_TRUE (log.contains ("Writer | thread did not stop in time, user data jobs dropped"));

    // The thread outlives its holder and still lands its job on the connection it kept.
    blocker.release.signal();
    // Waiting here also keeps the blocker alive until the job no longer refers to it.
    ASSERT_TRUE (waitFor ([&] { return jobAlive.expired(); }));
    LibraryStore again (dataFolder);
    ASSERT_EQ (again.open(), "");
    EXPECT_EQ (AppConfig (again).read ("late"), "geschrieben");
}

// Paths are compared as plain texts, so the rows of both platforms run on any machine.
// SARNIK_DATA_DIR wins over the other variables and is taken as it stands, while the other bases
// get "Sarnik" appended: "D:\Profile\" becomes "D:\Profile\Sarnik" without a doubled separator. A
// relative XDG_DATA_HOME is ignored in favour of the folder under the home.
TEST (DataFolderPath, followsThePlatformRuleAndTheOverride)
{
    struct Case
    {
        DataFolderPlatform platform;
        std::map<juce::String, juce::String> environment;
        const char* home;
        const char* expected;
    };
    const auto windows = DataFolderPlatform::windows;
    const auto xdg = DataFolderPlatform::xdg;
    const Case cases[] = {
        { windows, { { "APPDATA", "C:\\Users\\Ana\\AppData\\Roaming" } }, "C:\\Users\\Ana",
          "C:\\Users\\Ana\\AppData\\Roaming\\Sarnik" },
        { windows, { { "APPDATA", "D:\\Profile\\" } }, "C:\\Users\\Ana", "D:\\Profile\\Sarnik" },
        { windows, {}, "C:\\Users\\Ana", "C:\\Users\\Ana\\AppData\\Roaming\\Sarnik" },
        { windows, { { "SARNIK_DATA_DIR", "E:\\Bench" }, { "APPDATA", "C:\\R" } }, "C:\\Users\\Ana", "E:\\Bench" },
        { xdg, {}, "/home/ana", "/home/ana/.local/share/Sarnik" },
        { xdg, {}, "/home/ana/", "/home/ana/.local/share/Sarnik" },
        { xdg, { { "XDG_DATA_HOME", "/data/ana" } }, "/home/ana", "/data/ana/Sarnik" },
        { xdg, { { "XDG_DATA_HOME", "/data/ana/" } }, "/home/ana", "/data/ana/Sarnik" },
        { xdg, { { "XDG_DATA_HOME", "" } }, "/home/ana", "/home/ana/.local/share/Sarnik" },
        { xdg, { { "XDG_DATA_HOME", "relative/data" } }, "/home/ana", "/home/ana/.local/share/Sarnik" },
        { xdg, { { "SARNIK_DATA_DIR", "/tmp/bench" }, { "XDG_DATA_HOME", "/data/ana" } }, "/home/ana", "/tmp/bench" },
        { xdg, { { "SARNIK_DATA_DIR", "" } }, "/home/ana", "/home/ana/.local/share/Sarnik" },
    };

    for (const auto& c : cases)
    {
        // A missing variable comes back as an empty text, so unset and empty look the same to the
        // rule, and the rows with "" expect the default.
        const auto lookup = [&c] (const juce::String& name)
        {
            const auto found = c.environment.find (name);
            return found != c.environment.end() ? found->second : juce::String();
        };
        EXPECT_EQ (dataFolderPathFor (lookup, c.home, c.platform), c.expected) << c.expected;
    }
}

#if ! JUCE_WINDOWS
// Left out on Windows because setenv and unsetenv are POSIX functions. The test changes the
// environment of the whole process, so both variables are saved first and restored on every way
// out of the test.
TEST (DataFolderPath, thisMachineUsesTheEnvironment)
{
    struct SavedVariable
    {
        explicit SavedVariable (const char* variableName) : name (variableName)
        {
            // The value is copied, since the pointer from getenv may become invalid with the next
            // setenv. An unset variable leaves `saved` empty, which keeps it apart from one set to
            // an empty text.
            if (const char* value = std::getenv (name))
                saved = std::string (value);
        }
        ~SavedVariable()
        {
            if (saved.has_value())
                setenv (name, saved->c_str(), 1);
            else
                unsetenv (name);
        }
        // Only the pointer is kept, so the name must outlive the object; the string literals
        // passed below do.
        const char* name;
        std::optional<std::string> saved;
    };
    SavedVariable chosen ("SARNIK_DATA_DIR");
    SavedVariable dataHome ("XDG_DATA_HOME");

    setenv ("SARNIK_DATA_DIR", "/srv/sarnik-test", 1);
    EXPECT_EQ (dataFolderPath().getFullPathName(), "/srv/sarnik-test");

    // A relative override is resolved against the working directory, unlike a relative
    // XDG_DATA_HOME, which is passed over.
    setenv ("SARNIK_DATA_DIR", "relative-data", 1);
    EXPECT_EQ (dataFolderPath(), juce::File::getCurrentWorkingDirectory().getChildFile ("relative-data"));

    // The override has to be removed first, or XDG_DATA_HOME would have no effect.
    unsetenv ("SARNIK_DATA_DIR");
    setenv ("XDG_DATA_HOME", "/srv/xdg", 1);
    EXPECT_EQ (dataFolderPath().getFullPathName(), "/srv/xdg/Sarnik");

    unsetenv ("XDG_DATA_HOME");
    EXPECT_EQ (dataFolderPath(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Sarnik"));
}
#endif
