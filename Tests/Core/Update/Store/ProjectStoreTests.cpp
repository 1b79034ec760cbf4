// Storing a read project: one transaction per project, replacing the row of
// the same path under its uid, carrying the user's data over from an identical
// copy, matching clip data to the new clips, and the import log.

#include "Core/Update/Store/ProjectStore.h"

#include "Core/Database/LibraryStore.h"
#include "Core/Database/Queries/TempoChangeReads.h"
#include "Core/Database/RowWriter.h"
#include "Core/Database/WriteQueue.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// gtest builds a new fixture object for each test, so every test starts with a library of its own
// and may reuse paths and row ids.
struct ProjectStoreTest : ::testing::Test
{
    // The path goes into the SQL text as it stands, so test paths must not contain an apostrophe.
    juce::String uidOf (const std::string& path)
    {
        return library.column ("SELECT uid FROM projects WHERE path = '" + juce::String (path) + "'");
    }

    // Writes a row as if the user had rated a clip. The key is "notes:" and the content id of the
    // clip, and the ordinal tells uses of the same key apart, from 1 on. orphanedAt is placed in
    // the SQL without quotes: the default NULL makes a live row, and a number such as "50" makes
    // one orphaned at that time.
    void addClipData (const juce::String& uid, const std::string& key, int ordinal, int rating,
                      const char* orphanedAt = "NULL", juce::int64 updatedAt = 100)
    {
        library.exec ("INSERT INTO user_clip_data (project_uid, use_key_raw, use_ordinal, rating, content_hash, "
                      "updated_at, orphaned_at) VALUES ('" +
                      uid + "', '" + juce::String (key) + "', " + juce::String (ordinal) + ", " +
                      juce::String (rating) + ", 'h', " + juce::String (updatedAt) + ", " + orphanedAt + ")");
    }

    StoreLibrary library;
};

TEST (ProjectStore, refusesAProjectWithoutPathOrChecksumBeforeAskingTheLibrary)
{
    struct Case
    {
        std::string path;
        std::string checksum;
        const char* error;
    };
    // The second row lacks both values and expects the message about the path, which fixes the
    // order of the two checks.
    const Case cases[] = {
        {"", "sum", "Das Projekt hat keinen Fundort"},
        {"", "", "Das Projekt hat keinen Fundort"},
        {"/music/a.dawproject", "", "Das Projekt hat keine Pruefsumme"},
    };

    // Never opened: any statement would fail with "Anweisung ohne Verbindung".
    SarnikDatabase closed;
    for (const auto& c : cases)
    {
        auto project = smallProject (c.path, c.checksum);
        ProjectWriter::Result result;
        // Leftovers of an earlier use. A refused store must clear them too, or a caller would read
        // the id of another project.
        result.projectId = 7;
        result.clipsWritten = 3;
        EXPECT_EQ (storeScannedProject (closed, project, result), c.error);
        EXPECT_EQ (result.projectId, 0);
        EXPECT_EQ (result.clipsWritten, 0);
    }
}

TEST_F (ProjectStoreTest, aNewProjectGetsAFreshVersion4UidAndIsLoggedAsNew)
{
    const auto result = library.store (smallProject ("/music/a.dawproject"));

    const auto uid = result.uid.toStdString();
    // The text form is 8-4-4-4-12 digits with hyphens between the groups, 36 characters in all.
    // Index 8 is the first hyphen, and index 14 is the first digit of the third group, which holds
    // the version.
    ASSERT_EQ (uid.size(), 36u);
    EXPECT_EQ (uid[14], '4');
    // Lower case matters because uids are compared as plain text, in SQL and when a tie between
    // copies is decided.
    EXPECT_EQ (juce::String (uid).toLowerCase(), result.uid);
    EXPECT_EQ (uid[8], '-');

    EXPECT_EQ (uidOf ("/music/a.dawproject"), result.uid);
    EXPECT_EQ (library.integer ("SELECT id FROM projects"), result.projectId);
    EXPECT_EQ (result.clipsWritten, 2);
    EXPECT_EQ (result.contentsWritten, 2);
    EXPECT_EQ (result.copiedFrom, "");
    // Several rows come back joined by "|", so this one comparison checks the number of log rows,
    // their order and their text.
    EXPECT_EQ (library.column ("SELECT outcome || ':' || message FROM import_log ORDER BY id"), "ok:neu");
    // The log row and the project row carry the same time, so the two can be matched later.
    EXPECT_EQ (library.integer ("SELECT count(*) FROM import_log WHERE attempted_at = "
                                "(SELECT imported_at FROM projects)"),
               1);
}

TEST_F (ProjectStoreTest, storingTheSameFileAgainReplacesItsRowUnderTheSameUid)
{
    const auto first = library.store (smallProject ("/music/a.dawproject"));
    // The data hangs on the project's uid and the use key, not on the id of a clip row. That is
    // why it can outlive the replacement of all clip rows below.
    addClipData (first.uid, "notes:n1", 1, 4);
    addClipData (first.uid, "notes:n2", 1, 2);

    const auto second = library.store (smallProject ("/music/a.dawproject"));

    // Keeping the uid is what keeps the user's data attached; a fresh one would leave both rows
    // without a project.
    EXPECT_EQ (second.uid, first.uid);
    EXPECT_EQ (library.integer ("SELECT count(*) FROM projects"), 1);
    EXPECT_EQ (library.integer ("SELECT count(*) FROM clips"), 2) << "the older rows went with their project";
    EXPECT_EQ (library.integer ("SELECT count(*) FROM tracks"), 2);
    EXPECT_EQ (library.column ("SELECT outcome || ':' || message FROM import_log ORDER BY id"), "ok:neu|ok:ersetzt");
    EXPECT_EQ (library.integer ("SELECT count(*) FROM user_clip_data WHERE orphaned_at IS NULL"), 2);
    EXPECT_EQ (second.activeClipData, 2);
    EXPECT_EQ (second.orphanedClipData, 0);
}

TEST_F (ProjectStoreTest, aChangedFileKeepsTheDataOfClipsThatRemainAndOrphansTheRest)
{
    const auto first = library.store (smallProject ("/music/a.dawproject"));
    addClipData (first.uid, "notes:n1", 1, 5);
    addClipData (first.uid, "notes:n2", 1, 3);

    // n1 is edited (same content id), n2 is deleted, n3 is new.
    auto changed = smallProject ("/music/a.dawproject", "sum-2");
    // More notes under the same content id keep the use key notes:n1, so the rating of 5 must stay
    // live although the clip's content differs.
    changed.clips[0].contents[0].notes.push_back (note ("2", "67"));
    // Takes the place of n2, so no clip with the key notes:n2 is left, and its data has nothing to
    // attach to.
    changed.clips[1] = notesClip ("t2", "n3", "4", {note ("0", "40")});
    const auto second = library.store (changed);

    EXPECT_EQ (second.uid, first.uid);
    EXPECT_EQ (library.column ("SELECT rating FROM user_clip_data WHERE use_key_raw = 'notes:n1' "
                               "AND orphaned_at IS NULL"),
               "5");
    // Orphaning marks the row with the time of the import instead of deleting it, so the rating is
    // still there if the clip returns.
    EXPECT_EQ (library.integer ("SELECT count(*) FROM user_clip_data WHERE use_key_raw = 'notes:n2' "
                                "AND orphaned_at = (SELECT imported_at FROM projects)"),
               1);
    EXPECT_EQ (second.activeClipData, 1);
    EXPECT_EQ (second.orphanedClipData, 1);

    // The clip comes back: its data is live again, with the rating the user gave.
    const auto third = library.store (smallProject ("/music/a.dawproject"));
    // Storing the first version again clears the mark: both rows are live, and n2 has its rating
    // of 3 back.
    EXPECT_EQ (third.activeClipData, 2);
    EXPECT_EQ (library.column ("SELECT rating FROM user_clip_data WHERE use_key_raw = 'notes:n2' "
                               "AND orphaned_at IS NULL"),
               "3");
}

TEST_F (ProjectStoreTest, anIdenticalCopyElsewhereCarriesTheUserDataOver)
{
    // The third argument of audioClip separates the two kinds of sample. With "false" the key is
    // "emb:", the project's uid and the path inside the project, so a copy needs a row under its
    // own uid. With "true" the key is "ext:" and the path, without a uid, so it is the same for
    // both projects.
    const auto withSamples = [] (const std::string& path)
    {
        auto project = smallProject (path, "same-bytes");
        project.clips.push_back (audioClip ("t2", "audio/loop.wav", std::string ("false"), "8"));
        project.clips.push_back (audioClip ("t2", "/samples/kick.wav", std::string ("true"), "12"));
        // The analyses run parallel to the clips by index, so the list must grow with the two
        // clips added above.
        project.clipAnalyses.resize (project.clips.size());
        return project;
    };

    const auto source = library.store (withSamples ("/music/a.dawproject"));
    const auto src = source.uid;
    addClipData (src, "notes:n1", 1, 5);
    // Orphaned at 50, so neither this row nor its tag may reach the copy.
    addClipData (src, "notes:n2", 1, 1, "50");
    library.exec ("INSERT INTO tags (id, name) VALUES (1, 'warm'), (2, 'old')");
    // Tag 1 belongs to the live clip n1 and tag 2 to the orphaned n2, so the tag found at the copy
    // tells which clip row was followed.
    library.exec ("INSERT INTO clip_tags VALUES ('" + src + "', 'notes:n1', 1, 1), ('" + src + "', 'notes:n2', 1, 2)");
    library.exec ("INSERT INTO user_track_settings (project_uid, track_daw_id, volume, updated_at) VALUES ('" + src +
                  "', 't1', 0.5, 120)");
    library.exec ("INSERT INTO user_sample_data (sample_key, rating, updated_at) VALUES ('emb:" + src +
                  ":audio/loop.wav', 4, 130)");
    library.exec ("INSERT INTO sample_tags VALUES ('emb:" + src + ":audio/loop.wav', 1)");

    // The path is new but the checksum is the same, and these two facts together make the store
    // look for a source.
    const auto copy = library.store (withSamples ("/backup/a.dawproject"));
    const auto dst = copy.uid;

    EXPECT_NE (dst, src);
    EXPECT_EQ (copy.copiedFrom, src);
    // One of the source's two clip rows is live and is carried. It also finds its clip in the new
    // project, so it counts as active as well.
    EXPECT_EQ (copy.carriedClipData, 1);
    EXPECT_EQ (copy.activeClipData, 1);
    EXPECT_EQ (
        library.column ("SELECT use_key_raw || '=' || rating FROM user_clip_data WHERE project_uid = '" + dst + "'"),
        "notes:n1=5")
        << "orphaned rows of the source stay behind";
    // A "1|2" here would mean that the tag of the orphaned clip came along.
    EXPECT_EQ (library.column ("SELECT tag_id FROM clip_tags WHERE project_uid = '" + dst + "'"), "1");
    EXPECT_EQ (library.column ("SELECT volume FROM user_track_settings WHERE project_uid = '" + dst + "'"), "0.5");
    EXPECT_EQ (
        library.column ("SELECT rating FROM user_sample_data WHERE sample_key = 'emb:" + dst + ":audio/loop.wav'"),
        "4");
    // Tags on embedded samples hang on a key with the uid in it, so they have to be rewritten to
    // the copy's key like the rating.
    EXPECT_EQ (library.column ("SELECT tag_id FROM sample_tags WHERE sample_key = 'emb:" + dst + ":audio/loop.wav'"),
               "1");
    // The copy writes two log rows, the origin of the data first and the store itself after it.
    EXPECT_EQ (library.column ("SELECT outcome || ':' || message FROM import_log WHERE project_path = "
                               "'/backup/a.dawproject' ORDER BY id"),
               "copied_from:eigene Angaben uebernommen von " + src.toStdString() + "|ok:neu");

    // The source keeps everything; nothing was moved.
    EXPECT_EQ (library.integer ("SELECT count(*) FROM user_clip_data WHERE project_uid = '" + src + "'"), 2);
    EXPECT_EQ (library.integer ("SELECT count(*) FROM clip_tags WHERE project_uid = '" + src + "'"), 2);
    // One row for the source and one for the copy, each under its own embedded key.
    EXPECT_EQ (library.integer ("SELECT count(*) FROM user_sample_data"), 2);
}

TEST_F (ProjectStoreTest, theLatestTouchedCopyIsTheSourceAndATieGoesToTheSmallerUid)
{
    const auto a = library.store (smallProject ("/a.dawproject", "x")).uid;
    const auto b = library.store (smallProject ("/b.dawproject", "x")).uid;
    // The same time for both projects makes the tie. Neither had any user data while the other was
    // stored, so nothing was carried between them before.
    for (const auto& uid : {a, b})
        library.exec ("INSERT INTO user_track_settings (project_uid, track_daw_id, updated_at) VALUES ('" + uid +
                      "', 't1', 1000)");

    // Uids are made anew in each run, so the test works out which of the two is the smaller
    // instead of assuming the first.
    EXPECT_EQ (library.store (smallProject ("/c.dawproject", "x")).copiedFrom, a < b ? a : b);

    const auto larger = a < b ? b : a;
    // The later time now goes to the project that lost the tie, so the next store can pick it only
    // by the time.
    library.exec ("UPDATE user_track_settings SET updated_at = 2000 WHERE project_uid = '" + larger + "'");
    EXPECT_EQ (library.store (smallProject ("/d.dawproject", "x")).copiedFrom, larger);

    // Touched projects are there, but none with these bytes, so user data does not come into it.
    EXPECT_EQ (library.store (smallProject ("/e.dawproject", "other bytes")).copiedFrom, "");
}

// A few copies are looked at one by one, many are found from the user's rows: both
// ways must pick the same copy.
TEST (ProjectStore, theCopySourceIsTheSameAmongAFewCopiesAndAmongMany)
{
    struct Touch
    {
        int copy; // which stored copy; -1 for a project of other bytes
        const char* table;
        // The source is the copy with the highest time over all three tables. A time of 0 or below
        // counts as untouched.
        juce::int64 updatedAt;
    };
    struct Case
    {
        const char* what;
        std::vector<Touch> touches;
        int expected; // the copy that is the source; -1 for none, -2 for the smaller uid of copies 0 and 1
    };
    // In the row of three tables, copy 0 has the times 100 and 300 and copy 1 has 200, so copy 0
    // wins by its sample row. In the row of other bytes, 900 belongs to a project with another
    // checksum, and copy 0 wins with 100. In the last row, the key at 900 holds a uid that lacks
    // its last letter, so it must not be counted for copy 1.
    const Case cases[] = {
        {"nothing touched", {}, -1},
        {"clip data", {{1, "clip", 100}}, 1},
        {"the latest of three tables", {{0, "clip", 100}, {1, "track", 200}, {0, "sample", 300}}, 0},
        {"a tie goes to the smaller uid", {{0, "track", 500}, {1, "clip", 500}}, -2},
        {"rows at 0 or before touch nothing", {{0, "clip", 0}, {1, "track", -5}, {1, "sample", 0}}, -1},
        {"a later row of other bytes counts not", {{0, "clip", 100}, {-1, "clip", 900}, {-1, "sample", 900}}, 0},
        {"a sample key of another uid's prefix", {{1, "sample-prefix", 900}, {0, "clip", 100}}, 0},
    };

    // 2 is for the pick that looks at each copy, and 70 for the one that starts from the user's
    // rows. The test of the failing source query below sees the second one at work with 64 copies.
    for (const int copyCount : {2, 70})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + ", " + std::to_string (copyCount) + " copies");
            // A new library for each case, or the touches of one case would decide the next.
            StoreLibrary library;
            std::vector<juce::String> copies;
            // The copies are stored before any row is touched, so none of them finds a source and
            // all start without user data.
            for (int i = 0; i < copyCount; ++i)
                copies.push_back (library.store (smallProject ("/copies/" + std::to_string (i) + ".dawproject", "same")).uid);
            const auto other = library.store (smallProject ("/other.dawproject", "other bytes")).uid;

            for (const auto& touch : c.touches)
            {
                // A copy of -1 must not be used as an index; it stands for the project with other
                // bytes.
                const auto uid = touch.copy >= 0 ? copies[(std::size_t) touch.copy] : other;
                const auto at = juce::String (touch.updatedAt);
                const std::string table = touch.table;
                if (table == "clip")
                    library.exec ("INSERT INTO user_clip_data (project_uid, use_key_raw, use_ordinal, content_hash, "
                                  "updated_at) VALUES ('" + uid + "', 'notes:n1', 1, 'h', " + at + ")");
                else if (table == "track")
                    library.exec ("INSERT INTO user_track_settings (project_uid, track_daw_id, updated_at) VALUES ('" +
                                  uid + "', 't1', " + at + ")");
                else if (table == "sample")
                    library.exec ("INSERT INTO user_sample_data (sample_key, updated_at) VALUES ('emb:" + uid +
                                  ":audio/loop.wav', " + at + ")");
                else // the uid without its last letter: the key names no stored project
                    library.exec ("INSERT INTO user_sample_data (sample_key, updated_at) VALUES ('emb:" +
                                  uid.dropLastCharacters (1) + ":x.wav', " + at + ")");
            }

            // Stays empty for -1, which is also what copiedFrom holds when no source was found.
            juce::String expected;
            if (c.expected >= 0)
                expected = copies[(std::size_t) c.expected];
            else if (c.expected == -2)
                expected = copies[0] < copies[1] ? copies[0] : copies[1];

            const auto copy = library.store (smallProject ("/new/copy.dawproject", "same"));
            EXPECT_EQ (copy.copiedFrom, expected);
        }
}

TEST_F (ProjectStoreTest, aSourceWithOnlyOrphanedClipDataWinsButCarriesNoClipRow)
{
    const auto a = library.store (smallProject ("/a.dawproject", "x")).uid;
    // The row is orphaned at 50 but was last changed at 60. The change still marks the project as
    // touched by the user, while the orphaned row itself stays behind.
    addClipData (a, "notes:gone", 1, 5, "50", 60);

    const auto copy = library.store (smallProject ("/b.dawproject", "x"));
    EXPECT_EQ (copy.copiedFrom, a);
    // The source is named although nothing came over, so copiedFrom alone does not tell that clip
    // data was carried.
    EXPECT_EQ (copy.carriedClipData, 0);
    EXPECT_EQ (library.integer ("SELECT count(*) FROM user_clip_data WHERE project_uid = '" + copy.uid + "'"), 0);
}

TEST_F (ProjectStoreTest, aReplacedProjectNeverLooksForACopySource)
{
    const auto a = library.store (smallProject ("/a.dawproject", "x")).uid;
    const auto b = library.store (smallProject ("/b.dawproject", "x")).uid;
    // Added after b was stored, so b has no user data yet. A new path with these bytes would now
    // take it from a.
    addClipData (a, "notes:n1", 1, 5);

    const auto again = library.store (smallProject ("/b.dawproject", "x"));
    EXPECT_EQ (again.uid, b);
    // The path is known, so the row is replaced under its uid and the search for a source is left
    // out. Otherwise each new import could bring back data that the user removed.
    EXPECT_EQ (again.copiedFrom, "");
    EXPECT_EQ (library.integer ("SELECT count(*) FROM user_clip_data WHERE project_uid = '" + b + "'"), 0);
}

TEST_F (ProjectStoreTest, twoDifferentClipsUnderOneUseKeyAreLoggedAndOrphanItsData)
{
    auto project = smallProject ("/a.dawproject");
    // The first clip of smallProject is n1 too, so two clips with different notes now share the
    // key notes:n1.
    project.clips[1] = notesClip ("t2", "n1", "0", {note ("0", "30")});
    const auto first = library.store (project);
    EXPECT_EQ (first.ambiguousUseKeys, 1);
    // One row for each ordinal. The ordinals follow from the order of the clips, which is no help
    // when clips of different content share the key.
    addClipData (first.uid, "notes:n1", 1, 5);
    addClipData (first.uid, "notes:n1", 2, 4);

    auto again = smallProject ("/a.dawproject");
    again.clips[1] = notesClip ("t2", "n1", "0", {note ("0", "30")});
    const auto second = library.store (again);

    EXPECT_EQ (second.ambiguousUseKeys, 1);
    EXPECT_EQ (second.activeClipData, 0);
    // It cannot be told which clip a rating was meant for, so both rows are orphaned rather than
    // given to one of the clips.
    EXPECT_EQ (second.orphanedClipData, 2);
    // Each of the two stores logs the key once, not once for every clip under it.
    EXPECT_EQ (library.column ("SELECT message FROM import_log WHERE outcome = 'ambiguous_key' ORDER BY id"),
               "zwei verschiedene Clips unter der Kennung notes:n1|zwei verschiedene Clips unter der Kennung notes:n1");
}

TEST_F (ProjectStoreTest, aFailedStoreLeavesTheLibraryAsItWas)
{
    const auto first = library.store (smallProject ("/music/a.dawproject"));

    // The model fails late: the projects row, its tracks and a clip are written by then.
    auto broken = smallProject ("/music/a.dawproject", "sum-2");
    // No track has the id "nope". The clip is the last in the list, so the clips before it are
    // written when the store finds out.
    broken.clips.push_back (notesClip ("nope", "n9", "8", {}));
    broken.clipAnalyses.resize (broken.clips.size());
    ProjectWriter::Result result;
    EXPECT_EQ (library.store (broken, result), "Clip verweist auf eine unbekannte Spur: nope");
    // Shows that rows had been written before the failure, so the unchanged library below comes
    // from the rollback and not from a check made in advance. It also means that the numbers in a
    // result say nothing about the library after an error.
    EXPECT_GT (result.clipsWritten, 0);

    // The old row id is back as well: replacing gives the project a new row, so another id here
    // would mean that part of the store had stayed.
    EXPECT_EQ (library.integer ("SELECT id FROM projects"), first.projectId);
    EXPECT_EQ (uidOf ("/music/a.dawproject"), first.uid);
    EXPECT_EQ (library.column ("SELECT source_checksum FROM projects"), "sum-1");
    EXPECT_EQ (library.integer ("SELECT count(*) FROM clips"), 2);
    // The log row is part of the same transaction, so a failed store leaves no entry of its own.
    EXPECT_EQ (library.integer ("SELECT count(*) FROM import_log"), 1);
}

TEST_F (ProjectStoreTest, theImportTimeOfAScannedStoreIsTheMomentItsReadBegan)
{
    const auto before = juce::Time::currentTimeMillis();
    ProjectWriter::Result result;
    // storeScannedProject does not open or end a transaction itself; that is up to its caller.
    // Here the test does it, and both stores share one.
    ASSERT_TRUE (library.exec ("BEGIN IMMEDIATE"));
    // The last argument is the time at which the read began. It must reach both the project row
    // and the log row.
    ASSERT_EQ (storeScannedProject (library.db, smallProject ("/a.dawproject"), result, 1600000000123), "");
    ASSERT_EQ (storeScannedProject (library.db, smallProject ("/b.dawproject"), result), "");
    ASSERT_TRUE (library.exec ("COMMIT"));

    EXPECT_EQ (library.column ("SELECT imported_at FROM projects WHERE path = '/a.dawproject'"), "1600000000123");
    EXPECT_EQ (library.column ("SELECT attempted_at FROM import_log WHERE project_path = '/a.dawproject'"),
               "1600000000123");
    // The store takes its own time between the two statements, so it cannot lie before the moment
    // noted at the start.
    EXPECT_GE (library.integer ("SELECT imported_at FROM projects WHERE path = '/b.dawproject'"), before)
        << "without a read time the store's own";
}

TEST_F (ProjectStoreTest, aRetriedJobStartsFromAnEmptyResult)
{
    auto project = smallProject ("/a.dawproject");
    project.clips.push_back (audioClip ("t1", "/s/kick.wav", std::string ("true"), "4"));
    project.clipAnalyses.resize (project.clips.size());

    ProjectWriter::Result result;
    ASSERT_TRUE (library.exec ("BEGIN IMMEDIATE"));
    ASSERT_EQ (storeScannedProject (library.db, project, result), "");
    // Undoes the rows but not the result object, which still holds the numbers of the first run,
    // as it would when a writer job is run a second time.
    ASSERT_TRUE (library.exec ("ROLLBACK"));

    ASSERT_EQ (library.store (project, result), "");
    // 3 and not 6: the second run has to reset the counters instead of adding to them.
    EXPECT_EQ (result.clipsWritten, 3);
    EXPECT_EQ (result.contentsWritten, 3);
    // The sample is new again after the rollback. A list that was not cleared would name it twice,
    // and whoever works through it would do so as well.
    ASSERT_EQ (result.newSamples.size(), 1u);
    EXPECT_EQ (result.newSamples[0].sampleKey, "ext:/s/kick.wav");
    EXPECT_EQ (library.integer ("SELECT count(*) FROM projects"), 1);
}

/** Interrupts, once, the first running statement whose SQL begins with the prefix. */
struct StatementInterrupt
{
    // Keeps the bare pointer to the prefix, so the text must outlive this object, as a string
    // literal does.
    StatementInterrupt (sqlite3* connection, const char* sqlPrefix) : db (connection), prefix (sqlPrefix)
    {
        // With a step of 1, SQLite calls check about every instruction of a running statement, so
        // even a very short query is caught. A connection has one progress handler, and setting
        // this one replaces any other.
        sqlite3_progress_handler (db, 1, &StatementInterrupt::check, this);
    }
    // The handler holds a pointer to this object, so it must be gone before the object is.
    ~StatementInterrupt() { sqlite3_progress_handler (db, 0, nullptr, nullptr); }

    static int check (void* self)
    {
        auto& interrupt = *static_cast<StatementInterrupt*> (self);
        // After the first hit everything runs on. The rollback that follows the error, and the
        // queries of the test, must not be stopped.
        if (interrupt.fired)
            return 0;
        // The handler is not told which statement is running, so it goes through all prepared
        // statements of the connection. Cached ones are in that list as well, and the busy test
        // keeps those that have been started and are not yet finished or reset.
        for (auto* stmt = sqlite3_next_stmt (interrupt.db, nullptr); stmt != nullptr;
             stmt = sqlite3_next_stmt (interrupt.db, stmt))
            if (sqlite3_stmt_busy (stmt) && juce::String (sqlite3_sql (stmt)).startsWith (interrupt.prefix))
                interrupt.fired = true;
        // A value other than 0 makes SQLite end the statement with the error "interrupted", the
        // text the tests look for.
        return interrupt.fired ? 1 : 0;
    }

    sqlite3* db;
    const char* prefix;
    bool fired = false;
};

TEST_F (ProjectStoreTest, aFailingLookupOfTheOlderRowIsTheStoresErrorNotANewProject)
{
    const auto first = library.store (smallProject ("/music/a.dawproject"));

    ProjectWriter::Result result;
    juce::String error;
    {
        // The prefix has to match the text of the store's own statement. If that is reworded,
        // nothing is interrupted, and the check of fired below reports it.
        StatementInterrupt interrupt (library.db.connection, "SELECT id, uid FROM projects WHERE path");
        error = library.store (smallProject ("/music/a.dawproject"), result);
        EXPECT_TRUE (interrupt.fired);
    }

    EXPECT_EQ (error, "interrupted");
    // The store ends before it has settled on a uid. Had it taken the failed lookup for "no such
    // row", there would be a fresh one here.
    EXPECT_EQ (result.uid, "");
    EXPECT_EQ (library.integer ("SELECT count(*) FROM projects"), 1);
    // The project is still found under its old uid, so the user's data keeps its owner.
    EXPECT_EQ (uidOf ("/music/a.dawproject"), first.uid);
    EXPECT_EQ (library.integer ("SELECT count(*) FROM import_log"), 1);
}

TEST_F (ProjectStoreTest, aFailingCopySourceQueryEndsTheStore)
{
    // Projects of the same bytes are there, so the count and a pick run: with few copies
    // the pick that looks at each, with many the one that starts from the user's rows.
    const struct
    {
        const char* statement;
        // How many projects of the same bytes must be stored before the statement runs: one is
        // enough for the count and the first pick, while the pick from the user's rows needs many.
        int copies;
    } cases[] = { { "SELECT count(*) FROM (SELECT 1 FROM projects WHERE source_checksum", 1 },
                  { "WITH candidates AS", 1 },
                  { "WITH touches", 64 } };
    // Carried over from case to case, since all share one library: 1 project for the first, still
    // 1 for the second, then 63 more to reach 64.
    int stored = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.statement);
        for (; stored < c.copies; ++stored)
            library.store (smallProject ("/music/" + std::to_string (stored) + ".dawproject", "same"));
        ProjectWriter::Result result;
        // Set up after the copies are stored, because those stores may run the same statement and
        // would use up the one interrupt.
        StatementInterrupt interrupt (library.db.connection, c.statement);
        EXPECT_EQ (library.store (smallProject ("/music/b.dawproject", "same"), result), "Kopierquelle: interrupted");
        EXPECT_TRUE (interrupt.fired);
        // b is not among them. The interrupt is still in place here, but it has fired already, so
        // this query runs through.
        EXPECT_EQ (library.integer ("SELECT count(*) FROM projects"), stored);
    }
}

struct ProjectStoreQueueTest : ::testing::Test
{
    // Has to happen before a test opens its LibraryStore, so that the answers of its jobs are
    // queued here until the test drains them.
    void SetUp() override { previous = platform::setMessageDispatcher (dispatcher); }
    void TearDown() override { platform::setMessageDispatcher (previous); }

    /** Queues the store as the library update does and waits for its answer. */
    std::pair<bool, juce::String> storeAsJob (LibraryStore& store, std::shared_ptr<const Project> project,
                                              std::shared_ptr<ProjectWriter::Result> result)
    {
        // Shared with the answer's callback, which may still run after this function has given up
        // waiting and returned.
        auto answer = std::make_shared<std::pair<bool, juce::String>>();
        auto done = std::make_shared<bool> (false);
        store.writeQueue()->enqueue ([project, result] (SarnikDatabase& db)
                                     { return storeScannedProject (db, *project, *result); },
                                     [answer, done] (bool ok, const juce::String& error)
                                     {
                                         *answer = {ok, error};
                                         *done = true;
                                     },
                                     0, false);
        // The writer works on its own thread and posts the answer. The callback runs inside this
        // call, on the test's thread, so the flag needs no lock.
        EXPECT_TRUE (dispatcher->drainUntil ([done] { return *done; }));
        return *answer;
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher =
        std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    TempFolder temp;
};

TEST_F (ProjectStoreQueueTest, eachProjectIsOneWriterJobThatCommitsOrLeavesNothing)
{
    const auto dataFolder = temp.file ("Sarnik");
    LibraryStore store (dataFolder);
    ASSERT_EQ (store.open(), "");

    auto result = std::make_shared<ProjectWriter::Result>();
    auto project = std::make_shared<Project>();
    project->assign (smallProject ("/music/a.dawproject"));
    EXPECT_EQ (storeAsJob (store, project, result), std::make_pair (true, juce::String()));

    {
        // Read through the store's reader, so what is seen here has been committed by the writer.
        SarnikDatabase::Statement count (store.reader(), "SELECT count(*), min(uid) FROM projects");
        ASSERT_EQ (sqlite3_step (count.stmt), SQLITE_ROW);
        EXPECT_EQ (sqlite3_column_int (count.stmt, 0), 1);
        EXPECT_EQ (columnText (count.stmt, 1), result->uid);
    }

    auto broken = std::make_shared<Project>();
    broken->assign (smallProject ("/music/a.dawproject"));
    // A parent track must be written before its children. No track has the id "later", so the
    // store fails at the second track, after the project row and the first track.
    broken->tracks[1].parentId = "later";
    auto failed = std::make_shared<ProjectWriter::Result>();
    EXPECT_EQ (storeAsJob (store, broken, failed),
               std::make_pair (false, juce::String ("Elternspur noch nicht geschrieben: later")));

    {
        SarnikDatabase::Statement rows (store.reader(),
                                        "SELECT (SELECT count(*) FROM projects), (SELECT count(*) FROM tracks), "
                                        "(SELECT uid FROM projects), (SELECT count(*) FROM import_log)");
        ASSERT_EQ (sqlite3_step (rows.stmt), SQLITE_ROW);
        EXPECT_EQ (sqlite3_column_int (rows.stmt, 0), 1);
        // The two tracks of the first store. The replacement had begun by the time of the error,
        // so the removal of the old rows was undone as well.
        EXPECT_EQ (sqlite3_column_int (rows.stmt, 1), 2);
        EXPECT_EQ (columnText (rows.stmt, 2), result->uid);
        EXPECT_EQ (sqlite3_column_int (rows.stmt, 3), 1);
    }
    store.close();
}

/** Holds the writer with a user-data job until released, so that the stores queued
    meanwhile share one transaction. The word indexes merge no segments from then on,
    so that each segment written stays countable. */
struct WriterHold
{
    explicit WriterHold (WriteQueue& queue)
    {
        queue.enqueue (
            [held = held] (SarnikDatabase& db)
            {
                // FTS5 takes commands as an INSERT into the column named after the table. Setting
                // automerge to 0 leaves each written segment on its own, so counting segments
                // tells how often the index was written.
                const bool unmerged = db.exec ("INSERT INTO search_fts (search_fts, rank) VALUES ('automerge', 0)")
                                      && db.exec ("INSERT INTO search_fts_inner (search_fts_inner, rank) "
                                                  "VALUES ('automerge', 0)");
                // Set after the two commands, so a test that sees it knows that they have been
                // run.
                held->holding = true;
                // Ends after 20 seconds by itself, so a test that stops before the release does
                // not block the writer for good.
                held->release.wait (20000);
                return unmerged ? juce::String() : db.lastError();
            },
            {}, WriteJob::userData, false);
        // Polls for up to 10 seconds, 5000 times 2 ms. Jobs queued before the writer is held might
        // run by themselves and not share a transaction.
        for (int i = 0; i < 5000 && ! held->holding.load(); ++i)
            juce::Thread::sleep (2);
        EXPECT_TRUE (held->holding.load());
    }

    void release() { held->release.signal(); }

    // Shared with the job, which may still wait on it when the hold is gone.
    struct Held
    {
        // Written on the writer's thread and read on the test's, hence atomic.
        std::atomic<bool> holding { false };
        juce::WaitableEvent release;
    };
    std::shared_ptr<Held> held = std::make_shared<Held>();
};

// One line for each row, ordered by id and with the ids in it. Two libraries are equal here only
// if their rows were also numbered alike.
std::string searchDocuments (SarnikDatabase& db)
{
    std::string out;
    SarnikDatabase::Statement rows (db, "SELECT id, project_id, kind, ref_id, name FROM search_documents ORDER BY id");
    while (rows.stmt != nullptr && sqlite3_step (rows.stmt) == SQLITE_ROW)
    {
        for (int c = 0; c < 5; ++c)
            out += columnText (rows.stmt, c).toStdString() + (c < 4 ? "," : "\n");
    }
    return out;
}

// -1 stands for a statement that failed or gave no row, so it cannot be mistaken for a count of 0.
juce::int64 integerOf (SarnikDatabase& db, const char* sql)
{
    SarnikDatabase::Statement query (db, sql);
    return query.stmt != nullptr && sqlite3_step (query.stmt) == SQLITE_ROW ? sqlite3_column_int64 (query.stmt, 0)
                                                                            : -1;
}

using Answer = std::pair<bool, juce::String>;

/** Queues the jobs while the writer is held, so that they share one transaction, and waits
    for their answers, in the jobs' order. */
std::vector<Answer> answersOfOneBatch (WriteQueue& queue, platform::QueuedMessageDispatcher& dispatcher,
                                       const std::vector<std::function<juce::String (SarnikDatabase&)>>& jobs)
{
    // Sized in advance, so that each answer goes to the place of its job, whatever order the
    // answers arrive in.
    auto answers = std::make_shared<std::vector<Answer>> (jobs.size());
    auto answered = std::make_shared<std::size_t> (0);
    {
        // While this is in scope the writer waits, and the jobs below pile up behind it. The
        // release comes after the last of them, or the first ones could start a transaction
        // without the rest.
        WriterHold hold (queue);
        for (std::size_t i = 0; i < jobs.size(); ++i)
            queue.enqueue (jobs[i],
                           [answers, answered, i] (bool ok, const juce::String& error)
                           {
                               (*answers)[i] = { ok, error };
                               ++*answered;
                           },
                           WriteJob::libraryData, false);
        hold.release();
    }
    // Counts the answers instead of looking at their content, since a failed job answers too.
    EXPECT_TRUE (dispatcher.drainUntil ([&] { return *answered == jobs.size(); }));
    return *answers;
}

/** The job that stores the project as the library update does. */
std::function<juce::String (SarnikDatabase&)> storeJob (std::shared_ptr<const Project> model)
{
    // The result is made inside the job, so a job that is run again after a failure in its batch
    // starts with a new one. The model is const and the same in both runs.
    return [model] (SarnikDatabase& db)
    {
        ProjectWriter::Result result;
        return storeScannedProject (db, *model, result);
    };
}

TEST_F (ProjectStoreQueueTest, storesSharingATransactionIndexTheirNamesAsStoresAloneDoInOneSegment)
{
    const auto dataFolder = temp.file ("Sarnik");
    LibraryStore store (dataFolder);
    ASSERT_EQ (store.open(), "");
    // The yardstick: it stores the same projects one at a time, each in its own transaction.
    StoreLibrary alone;
    auto& queue = *store.writeQueue();

    const auto project = [] (const std::string& name, const std::string& title, bool broken = false)
    {
        auto model = std::make_shared<Project>();
        // The name makes the path and the title makes the checksum. "a" with Dawn and later with
        // Gale is therefore one project whose file has changed, and the second store replaces the
        // first within the batch.
        model->assign (smallProject ("/music/" + name + ".dawproject", "sum-" + title));
        model->title = title;
        // Gives each project one track with the word "lead", so the matches below count projects.
        model->tracks[0].name = title + " lead";
        if (broken)
            model->tracks[1].parentId = "later";
        return std::shared_ptr<const Project> (model);
    };
    // A project stored again within the batch, and, in the second, a store that fails.
    const std::vector<std::vector<std::shared_ptr<const Project>>> batches {
        { project ("a", "Dawn"), project ("b", "Ember"), project ("c", "Frost"), project ("a", "Gale") },
        { project ("d", "Haze"), project ("x", "Ivy", true), project ("e", "Jade") }
    };

    for (std::size_t b = 0; b < batches.size(); ++b)
    {
        std::vector<std::function<juce::String (SarnikDatabase&)>> jobs;
        for (const auto& model : batches[b])
            jobs.push_back (storeJob (model));
        const auto answers = answersOfOneBatch (queue, *dispatcher, jobs);
        ASSERT_EQ (answers.size(), batches[b].size());

        for (std::size_t i = 0; i < batches[b].size(); ++i)
        {
            ProjectWriter::Result result;
            // In these models a parent is set only on the broken one, so it serves as the mark for
            // the expected failure.
            const bool broken = batches[b][i]->tracks[1].parentId.has_value();
            // The lone library must refuse the same project, otherwise the two could not be
            // compared afterwards.
            EXPECT_EQ (alone.store (*batches[b][i], result).isEmpty(), ! broken);
            EXPECT_EQ (answers[i].first, ! broken) << batches[b][i]->path << ": " << answers[i].second;
        }
        // The ids are compared too, so the failed project must not leave a gap in the numbering,
        // and Dawn's rows must be gone after Gale has replaced them.
        EXPECT_EQ (searchDocuments (store.reader()), searchDocuments (alone.db)) << "batch " << b;
        // After the first batch the word stands for a, b and c, and a counts once although it was
        // stored twice. The second adds d and e, which makes 5. "ead" has to be found inside
        // "lead", which is the task of the inner index.
        for (const auto* match : { "SELECT count(*) FROM search_fts WHERE search_fts MATCH 'lead'",
                                   "SELECT count(*) FROM search_fts_inner WHERE search_fts_inner MATCH 'ead'" })
            EXPECT_EQ (integerOf (store.reader(), match), b == 0 ? 3 : 5) << match;
    }

    // The first batch wrote one segment into each word index; the second, redone job by job
    // after its failure, one a project.
    EXPECT_EQ (integerOf (store.reader(), "SELECT count(DISTINCT segid) FROM search_fts_idx"), 3);
    // 1 for the first batch and 2 for d and e. The failed project x leaves no segment behind.
    EXPECT_EQ (integerOf (store.reader(), "SELECT count(DISTINCT segid) FROM search_fts_inner_idx"), 3);

    auto checked = std::make_shared<std::pair<bool, juce::String>>();
    auto done = std::make_shared<bool> (false);
    // The check is an INSERT in form, so it goes through the writer like any other change.
    queue.enqueue ([] (SarnikDatabase& db)
                   {
                       // FTS5 reports an error if the index contradicts itself. With rank 1 it
                       // also compares the index of an external content table with that content,
                       // so words left over from Dawn would show up.
                       const bool sound = db.exec ("INSERT INTO search_fts (search_fts, rank) VALUES ('integrity-check', 1)")
                                          && db.exec ("INSERT INTO search_fts_inner (search_fts_inner, rank) "
                                                      "VALUES ('integrity-check', 1)");
                       return sound ? juce::String() : db.lastError();
                   },
                   [checked, done] (bool ok, const juce::String& error)
                   {
                       *checked = { ok, error };
                       *done = true;
                   },
                   WriteJob::userData, false);
    ASSERT_TRUE (dispatcher->drainUntil ([done] { return *done; }));
    EXPECT_TRUE (checked->first) << checked->second;
    store.close();
}

TEST_F (ProjectStoreQueueTest, rowIdsTooLargeForTheSearchInASharedTransactionFailOnlyTheStoresThatHaveThem)
{
    const auto dataFolder = temp.file ("Sarnik");
    LibraryStore store (dataFolder);
    ASSERT_EQ (store.open(), "");
    auto& queue = *store.writeQueue();

    const auto project = [] (const std::string& name)
    {
        auto model = std::make_shared<Project>();
        model->assign (smallProject ("/music/" + name + ".dawproject", "sum-" + name));
        // Each title holds the project's letter and the word "title", which the matches at the end
        // look for.
        model->title = name + " title";
        return std::shared_ptr<const Project> (model);
    };
    // The third job gives the tracks table a huge id, so every later store's tracks follow it.
    const auto answers = answersOfOneBatch (
        queue, *dispatcher,
        { storeJob (project ("a")), storeJob (project ("b")),
          [] (SarnikDatabase& db)
          {
              // The id is 2 to the power of 60. SQLite numbers the next row one above the highest
              // id in the table, so the next track gets 1152921504606846977, the number in the
              // error text.
              return db.exec ("INSERT INTO tracks (id, project_id, daw_id, position) SELECT 1152921504606846976, id, "
                              "'x', 99 FROM projects WHERE path = '/music/a.dawproject'")
                         ? juce::String()
                         : db.lastError();
          },
          storeJob (project ("c")), storeJob (project ("d")) });
    const Answer stored { true, {} }, tooLarge { false, "Zeilennummer zu gross fuer die Suche: 1152921504606846977" };
    // c and d name the same id: c is undone completely, so d starts again from the same highest
    // track. The job that set the id is itself a success, and a and b are not drawn into the
    // failure.
    EXPECT_EQ (answers, (std::vector<Answer> { stored, stored, stored, tooLarge, tooLarge }));

    auto& reader = store.reader();
    EXPECT_EQ (integerOf (reader, "SELECT count(*) FROM projects"), 2);
    // Neither c nor d may leave search rows behind, not even those written before the large id was
    // met.
    EXPECT_EQ (integerOf (reader, "SELECT count(*) FROM search_documents WHERE project_id NOT IN (SELECT id FROM "
                                  "projects WHERE path IN ('/music/a.dawproject', '/music/b.dawproject'))"),
               0);
    // One title each from a and b. More would mean that words of a failed store had stayed in the
    // index.
    EXPECT_EQ (integerOf (reader, "SELECT count(*) FROM search_fts_inner WHERE search_fts_inner MATCH '\"title\"'"), 2);
    EXPECT_EQ (integerOf (reader, "SELECT count(*) FROM search_fts WHERE search_fts MATCH '\"b\"'"), 1);
    store.close();
}

TEST_F (ProjectStoreQueueTest, aJobFailingAfterItsStoreInASharedTransactionLeavesNoneOfItsKeyedRows)
{
    const auto dataFolder = temp.file ("Sarnik");
    LibraryStore store (dataFolder);
    ASSERT_EQ (store.open(), "");
    auto& queue = *store.writeQueue();

    const auto project = [] (const std::string& name, const char* tempo)
    {
        auto model = std::make_shared<Project>();
        model->assign (smallProject ("/music/" + name + ".dawproject", "sum-" + name));
        // The signature row has no tempo and no form, and the tempo rows have 0 for both parts of
        // the signature, so reading back also checks that a missing text stays missing.
        model->tempoChanges = { { "0", "tempo", tempo, "jump", 0, 0, "dawproject" },
                                { "0", "signature", std::nullopt, std::nullopt, 3, 4, "dawproject" },
                                { "16", "tempo", "90.5", "ramp", 0, 0, "dawproject" } };
        model->tempoMapComplete = true;
        model->calcs = { { "fingerabdruck", 1 }, { "tonart", 2 } };
        return std::shared_ptr<const Project> (model);
    };
    // The middle job stores its whole project, tempo changes and calculation records included, then fails.
    const std::vector<std::shared_ptr<const Project>> models { project ("a", "120"), project ("x", "100"),
                                                               project ("b", "140") };
    auto answers = std::make_shared<std::vector<bool>> (models.size());
    auto answered = std::make_shared<std::size_t> (0);
    {
        WriterHold hold (queue);
        for (std::size_t i = 0; i < models.size(); ++i)
            queue.enqueue ([model = models[i], fails = i == 1] (SarnikDatabase& db)
                           {
                               ProjectWriter::Result result;
                               const auto error = storeScannedProject (db, *model, result);
                               // An error of the store itself goes first. The made-up one is
                               // returned when the store has succeeded, with all its rows written
                               // and no error yet.
                               return error.isEmpty() && fails ? juce::String ("danach gescheitert") : error;
                           },
                           [answers, answered, i] (bool ok, const juce::String&)
                           {
                               (*answers)[i] = ok;
                               ++*answered;
                           },
                           WriteJob::libraryData, false);
        hold.release();
    }
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return *answered == models.size(); }));
    // The neighbours in the same transaction must succeed even though the job between them fails.
    EXPECT_EQ (*answers, (std::vector<bool> { true, false, true }));

    auto& reader = store.reader();
    EXPECT_EQ (integerOf (reader, "SELECT count(*) FROM projects WHERE path = '/music/x.dawproject'"), 0);
    // Two projects with three changes each. Rows left over from x would make it 9.
    EXPECT_EQ (integerOf (reader, "SELECT count(*) FROM project_tempo_changes"), 6);
    EXPECT_EQ (integerOf (reader, "SELECT count(*) FROM project_calcs"), 6);
    // Checks the owners as well as the number, because records of x under an id that no longer
    // exists could hide in a correct total.
    EXPECT_EQ (integerOf (reader, "SELECT count(*) FROM project_calcs WHERE project_id NOT IN (SELECT id FROM projects)"),
               0);
    for (const auto* name : { "a", "b" })
    {
        SCOPED_TRACE (name);
        // Index 1 is the project that failed, so b is found at 2.
        const auto& model = *models[name[0] == 'a' ? 0 : 2];
        const auto id = integerOf (reader, ("SELECT id FROM projects WHERE path = '" + model.path + "'").c_str());
        std::vector<TempoChangeRow> rows;
        ASSERT_EQ (readTempoChanges (reader, id, rows), juce::String());
        // Ends the test if the sizes differ, since the loop below uses one index for both lists.
        ASSERT_EQ (rows.size(), model.tempoChanges.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ (rows[i].time, model.tempoChanges[i].time) << i;
            EXPECT_EQ (rows[i].kind, model.tempoChanges[i].kind) << i;
            // For the signature row both sides have to be without a value; an empty text would not
            // be equal to that.
            EXPECT_EQ (rows[i].tempo, model.tempoChanges[i].tempo) << i;
            EXPECT_EQ (rows[i].form, model.tempoChanges[i].form) << i;
            EXPECT_EQ (rows[i].numerator, model.tempoChanges[i].numerator) << i;
            EXPECT_EQ (rows[i].denominator, model.tempoChanges[i].denominator) << i;
            EXPECT_EQ (rows[i].origin, model.tempoChanges[i].origin) << i;
        }
    }
    store.close();
}

} // namespace
