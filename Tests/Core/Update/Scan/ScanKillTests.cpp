// A library update killed with SIGKILL: a child process reads a folder of real
// projects into a library and is killed after some stores, inside a store or
// at a store's commit. The library must then open, pass both integrity checks
// and hold only whole projects, each row for row as a clean read of the same
// files stores it, among them every project the child saw committed; a second
// read then completes it to the clean library.

#include "Core/Database/SarnikDatabase.h"
#include "Support/FixtureFiles.h"
#include "Support/LibraryRows.h"
#include "Support/StoredProjects.h"
#include "Core/Update/Scan/UpdateFixtures.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using sarnik::SarnikDatabase;

extern char** environ;

using sarnik::test::LibraryRows;
using sarnik::test::readLibraryRows;
using sarnik::test::rowDifference;
using sarnik::test::TempFolder;

namespace
{
/** How a child run ends: by itself, killed once it reported this many stores, or
    killed while its writer holds the n-th store open. */
struct KillPoint
{
    const char* name;
    int afterStores = 0;
    const char* holdOption = nullptr;
    int holdStore = 0;
    /** The writer's page cache in pages; 0 keeps the program's. */
    int cachePages = 0;
};

struct ChildRun
{
    /** The folder-relative names of the stores the child reported committed. */
    juce::StringArray stored;
    int holding = 0;
    bool finished = false;
    bool killedBySignal = false;
    int exitCode = -1;
    juce::String stdoutText;
    juce::String stderrText;
    juce::String problem;

    juce::String describe() const
    {
        return "child: " + problem + "\n--- stdout\n" + stdoutText + "--- stderr (end)\n"
               + stderrText.substring (juce::jmax (0, stderrText.length() - 3000));
    }
};

// Only a child that hangs trips this; the checks never depend on timing.
constexpr double hangGuardMs = 180000.0;

/** Runs the child on the folders and kills it with SIGKILL at the point. */
ChildRun runChild (const juce::File& dataFolder, const juce::File& music, const KillPoint& point,
                   const juce::File& stderrFile)
{
    ChildRun run;
    std::vector<std::string> args { SARNIK_SCAN_CHILD, dataFolder.getFullPathName().toStdString(),
                                    music.getFullPathName().toStdString() };
    if (point.holdOption != nullptr)
    {
        args.emplace_back (point.holdOption);
        args.push_back (std::to_string (point.holdStore));
    }
    if (point.cachePages > 0)
    {
        args.emplace_back ("--cache-pages");
        args.push_back (std::to_string (point.cachePages));
    }
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back (arg.data());
    argv.push_back (nullptr);

    int fds[2];
    if (::pipe2 (fds, O_CLOEXEC) != 0)
    {
        run.problem = "no pipe";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    const auto stderrPath = stderrFile.getFullPathName().toStdString();
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const auto spawned = ::posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (fds[1]);
    if (spawned != 0)
    {
        ::close (fds[0]);
        run.problem = "not started: " + juce::String (argv[0]);
        return run;
    }

    bool killSent = false;
    const auto killChild = [&]
    {
        if (! killSent)
            ::kill (pid, SIGKILL);
        killSent = true;
    };

    std::string pending;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + hangGuardMs;
    for (;;)
    {
        if (! killSent && juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            run.problem = "hung; killed";
            killChild();
        }
        pollfd watch { fds[0], POLLIN, 0 };
        if (::poll (&watch, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const auto n = ::read (fds[0], buffer, sizeof (buffer));
        if (n <= 0)
            break;
        pending.append (buffer, (size_t) n);
        for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
        {
            const auto line = juce::String::fromUTF8 (pending.data(), (int) end);
            pending.erase (0, end + 1);
            run.stdoutText << line << "\n";
            if (line.startsWith ("stored "))
            {
                run.stored.add (line.fromFirstOccurrenceOf ("stored ", false, false));
                if (point.afterStores > 0 && run.stored.size() >= point.afterStores)
                    killChild();
            }
            else if (line.startsWith ("holding "))
            {
                run.holding = line.fromFirstOccurrenceOf ("holding ", false, false).getIntValue();
                killChild();
            }
            else if (line.startsWith ("done "))
            {
                run.finished = true;
            }
        }
    }
    ::close (fds[0]);

    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    run.killedBySignal = WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL;
    if (WIFEXITED (status))
        run.exitCode = WEXITSTATUS (status);
    run.stderrText = stderrFile.loadFileAsString();
    return run;
}

/** The frames of the write-ahead log's current round after its last commit: the pages an
    open transaction has already written. -1 when the log is not readable. */
int framesAfterLastCommit (const juce::File& wal)
{
    juce::MemoryBlock bytes;
    if (! wal.loadFileAsData (bytes) || bytes.getSize() < 32)
        return -1;
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto word = [data] (size_t at) { return juce::ByteOrder::bigEndianInt (data + at); };
    const size_t pageSize = word (8);
    const auto salt1 = word (16);
    const auto salt2 = word (20);
    if (pageSize < 512)
        return -1;
    int sinceCommit = 0;
    // Frames of an earlier round carry other salts.
    for (size_t at = 32; at + 24 + pageSize <= bytes.getSize(); at += 24 + pageSize)
    {
        if (word (at + 8) != salt1 || word (at + 12) != salt2)
            break;
        sinceCommit = word (at + 4) != 0 ? 0 : sinceCommit + 1;
    }
    return sinceCommit;
}

/** A library opened as the program opens it and checked; its rows in comparable form. */
struct CheckedLibrary
{
    bool opened = false;
    juce::StringArray problems;
    LibraryRows rows;
};

juce::StringArray queryTexts (sqlite3* connection, const char* sql)
{
    juce::StringArray texts;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2 (connection, sql, -1, &statement, nullptr) != SQLITE_OK)
        return { "not prepared: " + juce::String (sql) + ": " + juce::String::fromUTF8 (sqlite3_errmsg (connection)) };
    while (sqlite3_step (statement) == SQLITE_ROW)
    {
        juce::StringArray columns;
        for (int i = 0; i < sqlite3_column_count (statement); ++i)
        {
            const auto* text = sqlite3_column_text (statement, i);
            columns.add (text != nullptr ? juce::String::fromUTF8 ((const char*) text) : juce::String ("NULL"));
        }
        texts.add (columns.joinIntoString ("|"));
    }
    sqlite3_finalize (statement);
    return texts;
}

CheckedLibrary checkLibrary (const juce::File& databaseFile)
{
    CheckedLibrary checked;
    SarnikDatabase db;
    if (! db.open (databaseFile, 0))
    {
        checked.problems.add ("not opened: " + db.lastError());
        return checked;
    }
    checked.opened = true;
    if (! db.integrityCheck())
        checked.problems.add (db.lastError());
    if (! db.ftsIntegrityCheck())
        checked.problems.add ("fts: " + db.lastError());
    // Every full-text index, the search index above among them.
    for (const auto& name :
         queryTexts (db.connection, "SELECT name FROM sqlite_master WHERE sql LIKE 'CREATE VIRTUAL TABLE%fts5%'"))
    {
        const auto sql = "INSERT INTO \"" + name + "\" (\"" + name + "\", rank) VALUES ('integrity-check', 1)";
        if (! db.exec (sql.toRawUTF8()))
            checked.problems.add (name + ": " + db.lastError());
    }
    for (const auto& dangling : queryTexts (db.connection, "PRAGMA foreign_key_check"))
        checked.problems.add ("foreign_key_check: " + dangling);
    checked.rows = readLibraryRows (db.connection);
    if (checked.rows.error.isNotEmpty())
        checked.problems.add ("rows: " + checked.rows.error);
    db.close();
    return checked;
}

/** Copies of the readable real projects under new names, in a few folders; the count, -1 on failure. */
int copyFixtures (const juce::File& music)
{
    const auto fixtures = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton");
    const char* const smallSets[] = { "automation.als", "example-120.als", "L12-automation.als",
                                      "automation-pathological.als", "markers-malformed-no-master-ae.als" };
    int copies = 0;
    for (int round = 0; round < 4; ++round)
    {
        for (const auto* name : smallSets)
        {
            const auto source = fixtures.getChildFile (name);
            const auto target = music.getChildFile ("Set " + juce::String (round))
                                    .getChildFile (juce::String (copies) + " " + source.getFileName());
            target.getParentDirectory().createDirectory();
            if (! source.copyFileTo (target))
                return -1;
            ++copies;
        }
    }
    // One set with many rows, for a store that is long under way when it is killed.
    const auto large = music.getChildFile ("Large/Patch.als");
    large.getParentDirectory().createDirectory();
    if (! fixtures.getChildFile ("live8-patch-markers-auto.als").copyFileTo (large))
        return -1;
    ++copies;
    // No real archive of the open format is at hand; these are written as the other update tests write theirs.
    for (int i = 0; i < 4; ++i)
    {
        if (! sarnik::test::writeDawproject (music.getChildFile ("Open/Song " + juce::String (i) + ".dawproject"),
                                             "Song " + std::to_string (i), 3 + i))
            return -1;
        ++copies;
    }
    return copies;
}

bool fixturesMissing()
{
    return sarnik::test::fixtureMissing (sarnik::test::fixtureFile ("ableton", "live8-patch-markers-auto.als"));
}

class ScanKillTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        music = std::make_unique<TempFolder>();
        clean = std::make_unique<TempFolder>();
        if (fixturesMissing())
            return;
        projectCount = copyFixtures (music->folder);
        if (projectCount <= 0)
            return;
        const auto run = runChild (clean->folder, music->folder, { "clean" }, clean->file ("stderr.txt"));
        cleanRunProblem = run.finished && run.exitCode == 0 ? juce::String() : run.describe();
        cleanLibrary = std::make_unique<CheckedLibrary> (checkLibrary (clean->file ("sarnik.db")));
    }

    static void TearDownTestSuite()
    {
        cleanLibrary.reset();
        clean.reset();
        music.reset();
    }

    void SetUp() override
    {
        if (projectCount == 0)
            GTEST_SKIP() << "fixtures missing";
        ASSERT_GT (projectCount, 0) << "fixtures not copied";
        ASSERT_EQ (cleanRunProblem, juce::String());
        ASSERT_TRUE (cleanLibrary->opened);
        ASSERT_EQ (cleanLibrary->problems.joinIntoString ("\n"), juce::String());
    }

    static juce::String pathOf (const juce::String& name) { return music->folder.getChildFile (name).getFullPathName(); }

    static inline std::unique_ptr<TempFolder> music;
    static inline std::unique_ptr<TempFolder> clean;
    static inline std::unique_ptr<CheckedLibrary> cleanLibrary;
    static inline int projectCount = 0;
    static inline juce::String cleanRunProblem;
};
} // namespace

// A project read again after a kill takes new ids in each table, so its search
// documents, whose ids are coded from the rows they name, sort otherwise among
// themselves: the comparison goes by what they name, and still sees an id that
// is not its row's code.
TEST (ScanKillRows, searchDocumentsCompareByWhatTheyNameNotByTheirIdOrder)
{
    const auto library = [] (std::int64_t projectId, std::int64_t firstTrackId, std::int64_t wrongTrackDocument = 0)
    {
        sarnik::test::StoredLibrary stored;
        sarnik::test::StoredProject project (projectId, "/music/a.als");
        project.title = "Song";
        stored.add (project);
        const auto p = juce::String (projectId);
        for (int i = 0; i < 2; ++i)
        {
            const auto track = juce::String (firstTrackId + i);
            stored.sql ("INSERT INTO tracks (id, project_id, daw_id, position, name) VALUES (" + track + ", " + p
                        + ", 't" + juce::String (i) + "', " + juce::String (i) + ", 'Track " + juce::String (i) + "')");
            const auto document = i == 0 && wrongTrackDocument != 0 ? juce::String (wrongTrackDocument)
                                                                    : juce::String ((firstTrackId + i) * 4 + 1);
            stored.sql ("INSERT INTO search_documents (id, project_id, kind, ref_id, name) VALUES (" + document + ", "
                        + p + ", 'track', " + track + ", 'Track " + juce::String (i) + "')");
        }
        stored.sql ("INSERT INTO search_documents (id, project_id, kind, ref_id, name) VALUES (" + juce::String (projectId * 4)
                    + ", " + p + ", 'project', " + p + ", 'Song')");
        return readLibraryRows (stored.db.connection).rowsOf ("/music/a.als", "search_documents");
    };
    // The project's document first in one library, last in the other.
    const auto first = library (1, 3);
    ASSERT_EQ (first.size(), 3u);
    EXPECT_EQ (rowDifference (first, library (9, 1)), juce::String());
    EXPECT_NE (rowDifference (first, library (1, 3, 1000)), juce::String());
}

TEST_F (ScanKillTest, twoCleanReadsGiveTheSameRowsAndARemovedRowIsSeen)
{
    const auto& expected = cleanLibrary->rows;
    EXPECT_EQ (expected.projectPaths().size(), projectCount);

    // A second clean library compares equal row for row: ids, uids and times do
    // not count as differences in the kill test below.
    TempFolder data;
    const auto run = runChild (data.folder, music->folder, { "clean again" }, data.file ("stderr.txt"));
    ASSERT_TRUE (run.finished && run.exitCode == 0) << run.describe();
    EXPECT_EQ (run.stored.size(), projectCount);
    const auto again = checkLibrary (data.file ("sarnik.db"));
    ASSERT_EQ (again.problems.joinIntoString ("\n"), juce::String());
    for (const auto& [owner, texts] : expected.byOwner)
        EXPECT_EQ (rowDifference (texts, again.rows.rowsOf (owner)), juce::String()) << "owner " << owner;
    EXPECT_EQ (again.rows.byOwner.size(), expected.byOwner.size());

    // One marker less in one project is a difference of that project alone.
    const auto large = pathOf ("Large/Patch.als");
    {
        SarnikDatabase db;
        ASSERT_TRUE (db.open (data.file ("sarnik.db"), 0)) << db.lastError();
        const auto sql = "DELETE FROM markers WHERE id = (SELECT min (m.id) FROM markers m JOIN projects p ON p.id = "
                         "m.project_id WHERE p.path = '"
                         + large.replace ("'", "''") + "')";
        ASSERT_TRUE (db.exec (sql.toRawUTF8())) << db.lastError();
        ASSERT_EQ (db.changes(), 1);
    }
    const auto damaged = checkLibrary (data.file ("sarnik.db"));
    EXPECT_NE (rowDifference (expected.rowsOf (large), damaged.rows.rowsOf (large)), juce::String());
    const auto other = pathOf ("Open/Song 1.dawproject");
    EXPECT_EQ (rowDifference (expected.rowsOf (other), damaged.rows.rowsOf (other)), juce::String());
}

TEST_F (ScanKillTest, aKilledReadLeavesWholeProjectsAndTheNextReadCompletesTheLibrary)
{
    const auto& expected = cleanLibrary->rows;
    const auto cleanPaths = expected.projectPaths();
    // The read goes in path order: "Large" first, then "Open", then the "Set" folders.
    const KillPoint points[] = {
        { "after the first store", 1 },
        { "after a third of the stores", projectCount / 3 },
        { "after two thirds of the stores", 2 * projectCount / 3 },
        { "inside the large store", 0, "--hold-in-store", 1 },
        { "inside the large store, part of it in the log", 0, "--hold-in-store", 1, 16 },
        { "inside a store", 0, "--hold-in-store", projectCount / 2 },
        { "at a store's commit", 0, "--hold-at-commit", projectCount / 2 + 1 },
    };

    for (const auto& point : points)
    {
        SCOPED_TRACE (point.name);
        TempFolder data;
        const auto killed = runChild (data.folder, music->folder, point, data.file ("stderr.txt"));
        ASSERT_TRUE (killed.killedBySignal && ! killed.finished) << killed.describe();
        if (point.holdOption != nullptr)
        {
            ASSERT_EQ (killed.holding, point.holdStore) << killed.describe();
        }
        // With the small cache the open store has spilled pages into the log,
        // which opening the library must leave out.
        if (point.cachePages > 0)
        {
            EXPECT_GT (framesAfterLastCommit (data.file ("sarnik.db-wal")), 0);
        }

        const auto library = checkLibrary (data.file ("sarnik.db"));
        ASSERT_TRUE (library.opened) << library.problems.joinIntoString ("\n");
        EXPECT_EQ (library.problems.joinIntoString ("\n"), juce::String());

        // Every store the child saw committed is there, and nothing a clean read does not store.
        const auto paths = library.rows.projectPaths();
        for (const auto& name : killed.stored)
            EXPECT_TRUE (paths.contains (pathOf (name))) << "lost: " << name;
        for (const auto& path : paths)
            EXPECT_TRUE (cleanPaths.contains (path)) << "unexpected: " << path;
        // Stores queued together commit together: the held store is missing, and
        // those that shared its transaction with it.
        if (point.holdOption != nullptr)
            EXPECT_LE (paths.size(), point.holdStore - 1) << "the held store is missing";
        else
            EXPECT_LE (paths.size(), projectCount);

        // Each project is whole. Only its sound calculations, a job of their own
        // after the store, may still be missing; the next read reads it again.
        for (const auto& path : paths)
        {
            EXPECT_EQ (rowDifference (expected.rowsOf (path, "project_calcs", true),
                                      library.rows.rowsOf (path, "project_calcs", true)),
                       juce::String())
                << "project " << path;
            EXPECT_TRUE (sarnik::test::rowsIncluded (library.rows.rowsOf (path, "project_calcs"),
                                                     expected.rowsOf (path, "project_calcs")))
                << "project " << path;
        }
        // No rows of a project that is not there.
        for (const auto& [owner, texts] : library.rows.byOwner)
            EXPECT_TRUE (owner.isEmpty() || paths.contains (owner))
                << "rows of " << owner << ": " << texts.front().substring (0, 300);

        const auto second = runChild (data.folder, music->folder, { "second read" }, data.file ("stderr.txt"));
        ASSERT_TRUE (second.finished && second.exitCode == 0) << second.describe();
        const auto completed = checkLibrary (data.file ("sarnik.db"));
        EXPECT_EQ (completed.problems.joinIntoString ("\n"), juce::String());
        EXPECT_EQ (completed.rows.projectPaths(), cleanPaths);
        EXPECT_EQ (completed.rows.byOwner.size(), expected.byOwner.size());
        for (const auto& [owner, texts] : expected.byOwner)
        {
            EXPECT_EQ (rowDifference (expected.rowsOf (owner, "import_log", true),
                                      completed.rows.rowsOf (owner, "import_log", true)),
                       juce::String())
                << "owner " << owner;
            // The log keeps the history: a project read again (its sound
            // calculations were still missing) is logged again as replaced.
            const auto log = completed.rows.rowsOf (owner, "import_log");
            const auto cleanLog = expected.rowsOf (owner, "import_log");
            EXPECT_TRUE (sarnik::test::rowsIncluded (cleanLog, log)) << "owner " << owner;
            std::vector<juce::String> added;
            std::set_difference (log.begin(), log.end(), cleanLog.begin(), cleanLog.end(), std::back_inserter (added));
            for (const auto& row : added)
                EXPECT_TRUE (row.endsWith ("outcome='ok', message='ersetzt')")) << row;
        }
    }
}
