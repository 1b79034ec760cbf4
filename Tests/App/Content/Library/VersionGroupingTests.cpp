// The version groups of the project list: the table's rows folded with Left and
// Right opening and closing a group, the job over a real library file with its
// log lines and its stop between steps, a newer start that makes an older
// result stale, a job the owner's end stops without waiting for its read, and
// the library tab's table folded once the job has answered.

#include "App/Content/Library/VersionGrouping.h"

#include "App/Content/Library/LibraryFakes.h"
#include "App/Content/Library/LibraryTabController.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "Support/StoredProjects.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The path is built from the key, so row ("a", 1) stands at /music/a.song. Tests can work out the
// path a row must have from its key and so notice fields that were mixed up in a move.
ProjectRow row (const char* key, juce::int64 modified)
{
    ProjectRow r;
    r.key = key;
    r.path = juce::String ("/music/") + key + ".song";
    r.sourceModified = modified;
    return r;
}

/** "key" for a plain row, "key*N" for a head with N others ("+" when open), "  key" for an older version. */
juce::String shown (const std::vector<ProjectRow>& rows)
{
    juce::StringArray out;
    for (const auto& r : rows)
    {
        // Older versions are asked for first because they carry their group's number too. With the
        // tests in the other order they would be printed as heads.
        if (r.isOlderVersion)
            out.add ("  " + r.key);
        else if (r.versionGroup != 0)
            out.add (r.key + "*" + juce::String (r.olderVersions) + (r.versionsShown ? "+" : ""));
        else
            out.add (r.key);
    }
    return out.joinIntoString (" | ");
}

/** Projects with their clip hashes in one library file, as the store writes them. */
struct GroupLibrary : test::StoreLibrary
{
    // With foreign keys off, SQLite takes a project row without checking that the rows it refers
    // to exist.
    GroupLibrary() { exec ("PRAGMA foreign_keys=OFF"); }

    // The uid comes from the id, so project 3 appears in the job's result as "uid-3". The values
    // are joined into the SQL text as they are, so a path or checksum given here must not hold a
    // single quote.
    void project (int id, const juce::String& path, const juce::String& checksum)
    {
        const auto uid = "uid-" + juce::String (id);
        exec ("INSERT INTO projects (id, uid, path, available, source_format, source_checksum, source_modified, "
              "source_size, tempo_automated, time_sig_automated, imported_at, import_findings) VALUES (" +
              juce::String (id) + ", '" + uid + "', '" + path + "', 1, 'studioone', '" + checksum +
              "', 1, 1, 0, 0, 1, '[]')");
    }
};
} // namespace

TEST (VersionRows, GroupsFoldUnderTheirNewestMemberAndOpenForTheKeptKey)
{
    // In group 1, b was modified last (5 against 3 and 1), so it becomes the head, with c before a
    // below it. d has a group number but no partner.
    const std::vector<ProjectRow> rows = {row ("a", 1), row ("b", 5), row ("c", 3), row ("d", 9), row ("e", 2)};
    const VersionGroupMap groups = {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 4}};
    const struct
    {
        const char* name;
        std::set<juce::int64> open;
        // The key of a row that must stay visible. If it names an older version, its group is
        // shown open although it is not in the open set.
        const char* kept;
        const char* expected;
    } cases[] = {
        {"closed", {}, "", "b*2 | d | e"},
        {"opened by the user", {1}, "", "b*2+ |   c |   a | d | e"},
        {"the kept key is an older version", {}, "a", "b*2+ |   c |   a | d | e"},
        {"the kept key is the head", {}, "b", "b*2 | d | e"},
        {"a group of one row passes", {4}, "", "b*2 | d | e"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (shown (buildVersionRows (rows, groups, c.open, c.kept)), c.expected) << c.name;
    // An open group number and a kept key change nothing when no row has a group: the rows pass in
    // their old order.
    EXPECT_EQ (shown (buildVersionRows (rows, {}, {1}, "a")), "a | b | c | d | e") << "no groups known yet";

    // Group 1 is open here, so the order is b, c, a, d, e. Index 1 is the older version c and
    // index 3 is d, whose group of one comes out as 0.
    const auto folded = buildVersionRows (rows, groups, {1}, "");
    EXPECT_EQ (folded[0].versionGroup, 1);
    EXPECT_EQ (folded[1].versionGroup, 1);
    EXPECT_EQ (folded[3].versionGroup, 0) << "the single row keeps no group";
    EXPECT_EQ (folded[1].path, "/music/c.song") << "the rows keep their fields";
}

TEST (VersionRows, RowsKeepTheirFieldsWhetherTheyCloseUpWhereTheyStandOrMove)
{
    // q's other follows it; t's other stands before it, so an open t moves it.
    const std::vector<ProjectRow> rows = {row ("p", 1), row ("q", 9), row ("r", 4),
                                          row ("s", 2), row ("t", 7), row ("u", 3)};
    // With both groups open, s moves from index 3 to index 4, behind its head t, while r already
    // stands behind q and stays there.
    const VersionGroupMap groups = {{"q", 2}, {"r", 2}, {"s", 5}, {"t", 5}};
    const struct
    {
        std::set<juce::int64> open;
        const char* expected;
    } cases[] = {
        {{}, "p | q*1 | t*1 | u"},
        {{2}, "p | q*1+ |   r | t*1 | u"},
        {{5}, "p | q*1 | t*1+ |   s | u"},
        {{2, 5}, "p | q*1+ |   r | t*1+ |   s | u"},
    };
    for (const auto& c : cases)
    {
        // The table is moved into the call, so each case folds its own copy and leaves the rows
        // whole for the next one.
        auto table = rows;
        // This field does not depend on the key, so it shows that a row is carried over whole. p
        // has no group and stays first in all four cases.
        table[0].previewLabel = "kept";
        const auto folded = buildVersionRows (std::move (table), groups, c.open, "");
        EXPECT_EQ (shown (folded), c.expected);
        for (const auto& r : folded)
            EXPECT_EQ (r.path, "/music/" + r.key + ".song") << c.expected;
        EXPECT_EQ (folded[0].previewLabel, "kept") << c.expected;
        EXPECT_EQ (folded.back().versionGroup, 0) << c.expected;
    }
}

TEST (VersionGrouping, TheJobGroupsAStoredLibraryAndStopsBetweenItsSteps)
{
    GroupLibrary lib;
    // Projects 3 and 7 share a checksum and are expected as one group, numbered 3. Project 9 has a
    // checksum of its own and must not appear in the map.
    lib.project (3, "/music/Song/Song.song", "same");
    lib.project (7, "/music/Song/Song copy.song", "same");
    lib.project (9, "/music/Other/Other.song", "own");
    const auto file = lib.temp.file ("library.db");
    test::LogCapture log;

    const auto result = groupProjectVersionsJob (file, [] { return false; });
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->groups, 1);
    EXPECT_EQ (result->projects, 2);
    EXPECT_EQ (result->groupOf, (VersionGroupMap{{"uid-3", 3}, {"uid-7", 3}}));
    // The times differ from run to run, so the line is matched up to the numbers and not as a
    // whole.
    const auto line = log.all().joinIntoString ("\n");
    EXPECT_TRUE (line.contains ("Versions | groups 1 | projects 2 | ms ")) << line;
    EXPECT_TRUE (line.contains (" | read ms ")) << line;

    // A stop test that is true after the open ends the job with nothing and no failure line.
    log.clear();
    EXPECT_FALSE (groupProjectVersionsJob (file, [] { return true; }).has_value());
    EXPECT_TRUE (log.all().isEmpty()) << log.all().joinIntoString ("\n");

    // The folder "missing" does not exist, so the file can be neither opened nor created. The log
    // was emptied above, so the one line counted comes from this call.
    EXPECT_FALSE (groupProjectVersionsJob (lib.temp.file ("missing/none.db"), [] { return false; }).has_value());
    EXPECT_EQ (log.countStartingWith ("Versions | could not open database | "), 1);
}

TEST (VersionGrouping, OnlyTheNewestStartIsDeliveredAndAForgetDropsARunningResult)
{
    GroupLibrary lib;
    lib.project (1, "/music/A/a.song", "x");
    lib.project (2, "/music/A/b.song", "x");
    const auto file = lib.temp.file ("library.db");

    // Posted messages wait in this dispatcher until the test drains it, so the test decides when a
    // result can be delivered.
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    {
        int results = 0;
        VersionGrouping grouping ([&] { ++results; });
        grouping.start (file);
        grouping.start (file);
        // Both conditions are needed: the result has come and no job runs any more. The drain
        // after it lets a late answer from the first start through, which would raise the count to
        // 2.
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return results > 0 && !grouping.isRunning(); }, 10000));
        dispatcher->drain();
        EXPECT_EQ (results, 1) << "the first start's round was over before it answered";
        EXPECT_EQ (grouping.groups().size(), 2u);

        grouping.start (file);
        // Nothing has been drained since the start, so even an answer that is already queued
        // arrives after the forget and must be dropped.
        grouping.forget();
        EXPECT_TRUE (grouping.groups().empty());
        // The loop sleeps and does not drain, so no message is delivered while the job is still
        // ending. It gives up after ten seconds.
        const auto end = juce::Time::getMillisecondCounterHiRes() + 10000;
        while (grouping.isRunning() && juce::Time::getMillisecondCounterHiRes() < end)
            juce::Thread::sleep (2);
        EXPECT_FALSE (grouping.isRunning()) << "the grouping did not end";
        dispatcher->drain();
        EXPECT_EQ (results, 1) << "a result after a list load started is dropped";
        EXPECT_TRUE (grouping.groups().empty());

        // The open set is kept apart from the groups: it takes 1 and 5 although the groups were
        // just forgotten.
        grouping.setOpen (1, true);
        grouping.setOpen (5, true);
        grouping.setOpen (1, false);
        EXPECT_EQ (grouping.openGroups(), (std::set<juce::int64>{5}));

        // The owner goes while a job may run: it is stopped, never killed, and delivers nothing.
        grouping.start (file);
    }
    // The grouping and the counter its callback changes are both gone here. A result delivered by
    // this drain would run into the ended scope.
    dispatcher->drain();
    platform::setMessageDispatcher (previous);
}

TEST (VersionGrouping, TheLibraryTabFoldsItsTableOnceTheJobAnswersAndLeftAndRightOpenAndClose)
{
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    {
        test::StoredLibrary stored;
        for (int id = 1; id <= 3; ++id)
        {
            test::StoredProject p{id, "/m/song " + juce::String (id) + ".als"};
            p.title = "Song " + juce::String (id);
            // The time grows with the id (1000, 2000, 3000), which makes project 2 newer than
            // project 1 and so the head of their group.
            p.sourceModified = id * 1000;
            stored.add (p);
        }
        // Projects 1 and 2 get the same checksum after they are stored, and project 3 keeps what
        // it was stored with.
        stored.sql ("UPDATE projects SET source_checksum='same' WHERE id IN (1, 2)");
        test::FakeLibrary library;
        library.stored = &stored;
        library.dbFile = stored.folder.file ("sarnik.db");
        RecordingPlatformShell shell;
        test::FakeScans scans;
        test::RecordingViews views;
        // The controller is declared last and so destroyed first, before the library, the shell,
        // the scans and the views it works with.
        LibraryTabController controller{library, shell, [] { return 0.0; }, scans.factory()};
        controller.setViews (&views);

        ASSERT_TRUE (controller.loadProjectList());
        EXPECT_EQ (shown (views.tableRows), "uid-1 | uid-2 | uid-3") << "flat until the job answers";
        // The fold is seen in the row count: three rows become two once the answer has been
        // drained.
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return views.tableRows.size() == 2; }, 10000));
        EXPECT_EQ (shown (views.tableRows), "uid-2*1 | uid-3") << "the newest stands for its group";

        const auto group = views.tableRows[0].versionGroup;
        controller.toggleVersionGroup (group, true);
        EXPECT_EQ (shown (views.tableRows), "uid-2*1+ |   uid-1 | uid-3");
        // Selects the row that closing the group is about to hide.
        views.selectedKey = "uid-1";
        controller.toggleVersionGroup (group, false);
        EXPECT_EQ (shown (views.tableRows), "uid-2*1 | uid-3");
        EXPECT_EQ (views.selectedKey, "uid-2") << "closing the group moves the selection to its head";

        // An older version chosen elsewhere shows its group open without opening it for good.
        controller.refreshVersionGroups ("uid-1");
        EXPECT_EQ (shown (views.tableRows), "uid-2*1+ |   uid-1 | uid-3");
        views.selectedKey = "uid-3";
        // No key is named and uid-3 is selected, so nothing holds the group open. It closes again,
        // which shows that the call before left the open set as it was.
        controller.refreshVersionGroups();
        EXPECT_EQ (shown (views.tableRows), "uid-2*1 | uid-3");

        // A new list load shows the rows flat again until its own job answers.
        ASSERT_TRUE (controller.loadProjectList());
        EXPECT_EQ (views.tableRows.size(), 3u);
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return views.tableRows.size() == 2; }, 10000));
    }
    // Runs what is still queued after the controller has ended, while the test's dispatcher is
    // still in place.
    dispatcher->drain();
    platform::setMessageDispatcher (previous);
}
} // namespace sarnik
