// The settings store over a real library: reads, writes as user-data jobs, the
// two own settings, the failure lines and a round trip through a reopened holder.

#include "Core/Database/AppConfig.h"

#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using sarnik::LibraryStore;
using sarnik::SarnikDatabase;
using sarnik::AppConfig;
using sarnik::upsertAppConfig;

namespace
{
using sarnik::platform::PathStyle;
using sarnik::platform::QueuedMessageDispatcher;
using sarnik::test::LogCapture;
using sarnik::test::TempFolder;

// Gives each test a freshly opened library in a temporary folder, and a dispatcher that holds
// completions back until it is drained. A write therefore passes through two stages, the job on
// the writer and then its completion on the test's own thread, and a test can look at the state
// between them.
class AppConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dispatcher is exchanged before the library opens, so that no completion goes to the
        // earlier one; the log is emptied afterwards, which lets tests demand that it has no lines
        // at all.
        previous = sarnik::platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), "");
        log.clear();
    }

    void TearDown() override
    {
        // Closing still carries out queued jobs, so the test's dispatcher stays in place until the
        // library is closed.
        store.close();
        sarnik::platform::setMessageDispatcher (previous);
    }

    /** Waits until the writer has run every queued job and runs the completions. */
    void settle()
    {
        // The order matters: a drain before the writer is idle would miss the completions posted
        // after it. A missing queue, as after a close, counts as idle.
        EXPECT_TRUE (sarnik::test::eventually ([&] { return store.writeQueue() == nullptr || ! store.writeQueue()->isBusy(); }))
            << "the writer did not run its queued jobs";
        dispatcher->drain();
    }

    /** Runs SQL on a connection of its own, as another program would. */
    void execOnOwnConnection (const char* sql)
    {
        sqlite3* db = nullptr;
        // A failed assertion here leaves only this helper, and the calling test goes on.
        ASSERT_EQ (sqlite3_open (store.databaseFile().getFullPathName().toRawUTF8(), &db), SQLITE_OK);
        EXPECT_EQ (sqlite3_exec (db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg (db);
        sqlite3_close (db);
    }

    // Looks at the committed rows directly, past any answer the settings accessor might give from
    // a queued write. A failure gives -1, which no count can equal.
    juce::int64 countOnReader (const char* sql)
    {
        SarnikDatabase::Statement statement (store.reader(), sql);
        if (statement.stmt == nullptr || sqlite3_step (statement.stmt) != SQLITE_ROW)
            return -1;
        return sqlite3_column_int64 (statement.stmt, 0);
    }

    std::shared_ptr<QueuedMessageDispatcher> dispatcher = std::make_shared<QueuedMessageDispatcher>();
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
    // Members are built in this order and destroyed in reverse: the data folder needs the
    // temporary one, the store needs the data folder, and the store is gone before the temporary
    // folder is.
    TempFolder temp;
    juce::File dataFolder = temp.file ("Sarnik");
    LibraryStore store { dataFolder };
    LogCapture log;
};
} // namespace

TEST_F (AppConfigTest, aKeyNeverWrittenReadsEmptyWithoutALogLine)
{
    AppConfig config (store);
    // A key without a row is an ordinary state, unlike a failed read, and so must leave the log
    // empty.
    EXPECT_EQ (config.read ("never_written"), "");
    EXPECT_EQ (config.lastFolder(), juce::File());
    EXPECT_TRUE (config.sampleFolders().isEmpty());
    EXPECT_TRUE (log.all().isEmpty()) << log.all().joinIntoString ("\n");
}

TEST_F (AppConfigTest, aWriteIsReadBackOnceItsJobCompleted)
{
    AppConfig config (store);
    // The two bytes c3 bc form one letter outside ASCII, which shows that the text survives as
    // UTF-8 in both directions.
    config.write ("theme", juce::String::fromUTF8 ("dunkel \xc3\xbc"));
    settle();
    EXPECT_EQ (config.read ("theme"), juce::String::fromUTF8 ("dunkel \xc3\xbc"));

    config.write ("theme", "hell");
    settle();
    EXPECT_EQ (config.read ("theme"), "hell");
    // The second write must replace the row of the first, so one row is left, not two.
    EXPECT_EQ (countOnReader ("SELECT count(*) FROM app_config WHERE key='theme'"), 1);
    EXPECT_FALSE (log.contains ("Setting | "));
}

TEST_F (AppConfigTest, lastFolderIsGivenOnlyWhileItIsAFolder)
{
    AppConfig config (store);
    const auto folder = temp.file ("Projekte");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    config.setLastFolder (folder);
    settle();
    EXPECT_EQ (config.read ("last_folder"), folder.getFullPathName());
    EXPECT_EQ (config.lastFolder(), folder);

    // The stored path stays as it is; only the answer changes to an empty file, with one log line
    // for the one read.
    ASSERT_TRUE (folder.deleteRecursively());
    EXPECT_EQ (config.lastFolder(), juce::File());
    EXPECT_EQ (log.countStartingWith ("Setting | last_folder is no longer a folder | "), 1);
    EXPECT_TRUE (log.all().contains ("Setting | last_folder is no longer a folder | " + folder.getFullPathName()));

    log.clear();
    // An empty stored value means that no folder was chosen, so it gives the same answer as a
    // vanished folder but without the log line.
    config.write ("last_folder", "");
    settle();
    EXPECT_EQ (config.lastFolder(), juce::File());
    EXPECT_TRUE (log.all().isEmpty()) << log.all().joinIntoString ("\n");
}

// Needs no library, because the path style is handed in; both rules can thus be checked on any
// platform.
TEST (AppConfigSampleFolders, onlyAbsoluteLinesAreKept)
{
    struct Case
    {
        const char* stored;
        PathStyle style;
        juce::StringArray expected;
    };
    // Line feeds, carriage returns and pairs of both all end a line, and blank or relative lines
    // drop out. The fourth text splits into two absolute paths around Samples/Loops, which is
    // dropped, so two remain. A drive or share path is not absolute under the posix rule, nor a
    // path with a leading slash under the windows rule.
    const Case cases[] = {
        { "C:\\Samples\n\nSamples\\Loops", PathStyle::windows, { "C:\\Samples" } },
        { "C:\\Samples\r\n\\\\server\\share\rSamples\\Loops\r\n", PathStyle::windows,
          { "C:\\Samples", "\\\\server\\share" } },
        { "/home/ana/Samples\n/not/windows", PathStyle::windows, {} },
        { "/home/ana/Samples\r\nSamples/Loops\r/mnt/x\n", PathStyle::posix, { "/home/ana/Samples", "/mnt/x" } },
        { "C:\\Samples\n\\\\server\\share", PathStyle::posix, {} },
        { "", PathStyle::posix, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AppConfig::sampleFolderPaths (c.stored, c.style), c.expected) << c.stored;
}

TEST_F (AppConfigTest, storedSampleFoldersAreReadByThisPlatformsRule)
{
    AppConfig config (store);
    // One line is absolute for Windows and one for the other platforms, so exactly one folder is
    // left wherever the test runs.
    config.write ("sample_folders", "C:\\Samples\n\nSamples\\Loops\n/srv/samples");
    settle();

    const auto folders = config.sampleFolders();
    ASSERT_EQ (folders.size(), 1);
#if JUCE_WINDOWS
    EXPECT_EQ (folders[0].getFullPathName(), "C:\\Samples");
#else
    EXPECT_EQ (folders[0].getFullPathName(), "/srv/samples");
#endif
}

TEST_F (AppConfigTest, setSampleFoldersCachesTheListAndStoresOnePathPerLine)
{
    AppConfig config (store);
    // Neither folder is created, yet both are given back: unlike the last folder, this list is not
    // reduced to what exists.
    const juce::Array<juce::File> two { temp.file ("A"), temp.file ("B") };
    config.setSampleFolders (two);
    EXPECT_EQ (config.sampleFolders(), two) << "from the cache, before the job ran";
    settle();
    EXPECT_EQ (config.read ("sample_folders"),
               temp.file ("A").getFullPathName() + "\n" + temp.file ("B").getFullPathName());

    config.setSampleFolders ({});
    EXPECT_TRUE (config.sampleFolders().isEmpty());
    settle();
    // An empty list is stored as a row with an empty value; the row is not deleted.
    EXPECT_EQ (countOnReader ("SELECT count(*) FROM app_config WHERE key='sample_folders' AND value=''"), 1);

    // Another accessor has no cache and reads the stored text.
    AppConfig other (store);
    config.setSampleFolders (two);
    settle();
    EXPECT_EQ (other.sampleFolders(), two);
}

TEST_F (AppConfigTest, writesThatCannotReachTheDatabaseAreLogged)
{
    // A closed library.
    {
        const auto closedFolder = temp.file ("Geschlossen");
        LibraryStore closed (closedFolder);
        AppConfig config (closed);
        // There is no queue to wait for, so the line must be in the log as soon as the write
        // returns, and the read that follows must not answer with the lost value.
        config.write ("theme", "dunkel");
        EXPECT_TRUE (log.all().contains ("Setting | theme not written | database not open"));
        EXPECT_EQ (config.read ("theme"), "");
        EXPECT_FALSE (closedFolder.exists()) << "nothing was opened or created";
    }

    // A job the database refuses is rolled back and logged by its completion.
    execOnOwnConnection ("CREATE TRIGGER refuse_locked BEFORE INSERT ON app_config WHEN NEW.key='locked' "
                         "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    AppConfig config (store);
    config.write ("locked", "x");
    settle();
    // The trigger's message is the job's error and appears twice, once from the writer and once
    // from the completion, which knows the key.
    EXPECT_TRUE (log.all().contains ("Setting | locked not written | gesperrt")) << log.all().joinIntoString ("\n");
    EXPECT_TRUE (log.all().contains ("Writer | job failed | gesperrt"));
    EXPECT_EQ (countOnReader ("SELECT count(*) FROM app_config WHERE key='locked'"), 0);
    execOnOwnConnection ("DROP TRIGGER refuse_locked");

    // A writer that stopped refuses the job.
    store.writeQueue()->stop();
    config.write ("late", "x");
    // No settling comes before this check, since a refused job must be reported without the
    // writer's help.
    EXPECT_TRUE (log.all().contains ("Setting | late not written | abgebrochen"));
}

TEST_F (AppConfigTest, aFailedReadGivesTheEmptyTextAndOneLine)
{
    execOnOwnConnection ("DROP TABLE app_config");
    AppConfig config (store);
    EXPECT_EQ (config.read ("theme"), "");
    // The reader's cached schema still has the table, so the step is what fails.
    const auto lines = log.all();
    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    // Only the start and the end of the line are pinned; what stands between them is left open.
    EXPECT_TRUE (lines[0].startsWith ("Setting | theme not readable | "));
    EXPECT_TRUE (lines[0].endsWith ("no such table: app_config")) << lines[0];
}

TEST (AppConfigUpsert, reportsAMissingTableWithTheWritersError)
{
    TempFolder temp;
    SarnikDatabase writer;
    // Opened by hand, the new file has none of the library's tables, so the very first statement
    // on the settings has to fail.
    ASSERT_EQ (sqlite3_open_v2 (temp.file ("plain.db").getFullPathName().toRawUTF8(), &writer.connection,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
               SQLITE_OK);
    const auto error = upsertAppConfig ("theme", "dunkel", writer);
    // The writer's last error is compared straight after the call, because another statement on
    // the connection would replace it.
    EXPECT_EQ (error, writer.lastError());
    EXPECT_TRUE (error.endsWith (": no such table: app_config")) << error;
}

TEST_F (AppConfigTest, settingsSurviveClosingAndReopeningTheHolder)
{
    {
        AppConfig config (store);
        const auto folder = temp.file ("Projekte");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        config.setLastFolder (folder);
        config.setSampleFolders ({ temp.file ("S1") });
        config.write ("theme", "dunkel");
        // No wait: the queued user-data jobs are carried out by the close.
        store.close();
    }

    ASSERT_EQ (store.open(), "");
    // A new accessor has no cached list, so these answers come from the reopened database.
    AppConfig config (store);
    EXPECT_EQ (config.lastFolder(), temp.file ("Projekte"));
    EXPECT_EQ (config.sampleFolders(), juce::Array<juce::File> { temp.file ("S1") });
    EXPECT_EQ (config.read ("theme"), "dunkel");
    EXPECT_FALSE (log.contains ("Setting | "));
}

TEST_F (AppConfigTest, readsAnswerFromQueuedWritesUntilTheirJobsHaveEnded)
{
    AppConfig config (store);
    AppConfig other (store);
    config.write ("tooltips", "1");
    settle();

    // Two quick flips: every accessor of the holder reads the last one at once, and it is the one stored.
    config.write ("tooltips", "0");
    EXPECT_EQ (config.read ("tooltips"), "0");
    config.write ("tooltips", "1");
    // The second accessor wrote nothing itself, so the queued value must be shared through the
    // store.
    EXPECT_EQ (other.read ("tooltips"), "1");
    settle();
    EXPECT_EQ (countOnReader ("SELECT count(*) FROM app_config WHERE key='tooltips' AND value='1'"), 1);
    EXPECT_EQ (config.read ("tooltips"), "1");

    // The first write's outcome arrives while a later write of the key waits behind a held job.
    juce::WaitableEvent release;
    config.write ("tooltips", "0");
    // This job blocks the writer until the event is signalled, for at most ten seconds, so the
    // write behind it stays queued. It holds the event by reference and must end before the test
    // does.
    store.writeQueue()->enqueue ([&release] (SarnikDatabase&) { release.wait (10000); return juce::String(); }, {}, 1,
                                 false);
    config.write ("tooltips", "1");
    ASSERT_TRUE (sarnik::test::eventually ([&]
                                           { return dispatcher->pending() >= 1 && store.writeQueue()->pendingCount() <= 1; }))
        << "the first write's outcome posted and the held job taken";
    dispatcher->drain();
    // The database now has 0 while the read below gives 1: the outcome of the first write may end
    // only that write's answer, not the one of its successor.
    EXPECT_EQ (countOnReader ("SELECT count(*) FROM app_config WHERE key='tooltips' AND value='0'"), 1);
    EXPECT_EQ (config.read ("tooltips"), "1") << "the later write still answers";
    // The signal has to come before the settling, which would otherwise wait on the blocked
    // writer.
    release.signal();
    settle();
    EXPECT_EQ (config.read ("tooltips"), "1");

    // A job the database refuses leaves the stored value to be read once its outcome is in.
    execOnOwnConnection ("CREATE TRIGGER refuse_locked BEFORE UPDATE ON app_config WHEN NEW.key='tooltips' "
                         "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    // The key has a row by now, so the write takes the update path, which is the one this trigger
    // watches.
    config.write ("tooltips", "0");
    EXPECT_EQ (config.read ("tooltips"), "0") << "answered from the queued write";
    settle();
    EXPECT_EQ (config.read ("tooltips"), "1") << "the refused value is gone";
    EXPECT_TRUE (log.all().contains ("Setting | tooltips not written | gesperrt"));
    execOnOwnConnection ("DROP TRIGGER refuse_locked");
}
