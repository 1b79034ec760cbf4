/*
 * Checks the functions that store a user's own data about projects and tracks in SQLite, from
 * display name and favourite to permanent forgetting. The fixture opens a database file in a
 * temporary folder for each test, and most writes go through a helper that runs them in one
 * transaction and rolls back when they return an error text. An empty text means success. Results
 * are mostly read back with plain SQL, so a wrong write cannot be hidden by a matching mistake in
 * a reading function. Timestamps are passed in as small numbers, which lets a test tell from
 * updated_at which call last wrote a row.
 */
#include "Core/Database/UserProjectData.h"

#include "Core/Database/RowWriter.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using sarnik::SarnikDatabase;
using sarnik::RowWriter;
using sarnik::TrackSettings;
using sarnik::columnOptionalString;
using sarnik::setProjectDisplayName;
using sarnik::markProjectRemoved;
using sarnik::restoreRemovedProject;
using sarnik::setProjectFavorite;
using sarnik::setProjectUserYear;
using sarnik::setProjectDnaExcluded;
using sarnik::setProjectLastOpened;
using sarnik::setProjectMasterPath;
using sarnik::forgetRemovedProject;
using sarnik::forgetAllRemovedProjects;
using sarnik::loadTrackSettings;
using sarnik::saveTrackSettings;
using sarnik::clearTrackInstrumentChoices;

namespace
{
// Three distinct projects. The ids hold nothing but hex digits and hyphens, so the tests can paste
// them between single quotes, or into a LIKE pattern, without escaping.
const juce::String uidA = "0f8e2c1a-4b7d-4e6f-9a2b-3c4d5e6f7a8b";
const juce::String uidB = "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d";
const juce::String uidC = "9c8b7a6f-5e4d-4c3b-a2a1-f0e9d8c7b6a5";

// A progress handler for SQLite: a non-zero result makes the running statement stop with
// SQLITE_INTERRUPT.
int interruptEveryStatement (void*)
{
    return 1;
}

// GoogleTest constructs a new fixture for each test, so no rows carry over from one test to the
// next.
class UserProjectDataTest : public ::testing::Test
{
protected:
    // The tests insert into tables without creating any, so opening the file has to leave the
    // schema in place. A fatal failure here makes GoogleTest skip the test body.
    void SetUp() override { ASSERT_TRUE (db.open (temp.file ("sarnik.db"), 0)) << db.lastError(); }

    /** Runs the operation as a writer job does: in one transaction, rolled back on an error. */
    juce::String inJob (const std::function<juce::String()>& operation)
    {
        // The transaction callback can return no more than a bool, so the text is carried out
        // through this captured variable.
        juce::String error;
        const bool committed = db.transaction ([&] {
            error = operation();
            return error.isEmpty();
        });
        // The operation can succeed and the commit still fail. Without this branch the empty error
        // would then pass for success. When the operation itself reported an error, the rollback
        // is expected and its own text is returned.
        if (error.isEmpty() && ! committed)
            return "commit: " + db.lastError();
        return error;
    }

    // ASSERT_TRUE leaves just this helper: after a failed statement the failure is recorded, but
    // the calling test goes on.
    void sql (const juce::String& text) { ASSERT_TRUE (db.exec (text.toRawUTF8())) << db.lastError(); }

    /** The first column of the first row; none for NULL or no row. */
    std::optional<std::string> value (const juce::String& query)
    {
        SarnikDatabase::Statement statement (db, query.toRawUTF8());
        // ASSERT_NE would not compile here, because it returns without a value. The failure is
        // recorded and the null statement is handled below.
        EXPECT_NE (statement.stmt, nullptr) << db.lastError();
        // A step that fails gives no value too, so an expected nullopt cannot tell NULL from a
        // missing row. Tests that need the difference also check the row count or another column
        // of the same row.
        if (statement.stmt == nullptr || sqlite3_step (statement.stmt) != SQLITE_ROW)
            return std::nullopt;
        // Numbers come back as text, so an integer column holding 10 is compared with "10".
        return columnOptionalString (statement.stmt, 0);
    }

    // The argument follows FROM directly: a table name, optionally with a WHERE clause, as in
    // "import_log WHERE project_path='/music/a.als'".
    juce::int64 count (const juce::String& query)
    {
        const auto text = value ("SELECT count(*) FROM " + query);
        // count(*) yields a row even for an empty table, so -1 means that the query failed. It
        // matches no count the tests expect, not even 0.
        return text.has_value() ? std::stoll (*text) : -1;
    }

    juce::int64 userRows (const juce::String& uid)
    {
        return count ("user_project_data WHERE project_uid='" + uid + "'");
    }

    // The column name is pasted into the text because SQL parameters can stand for values but not
    // for identifiers.
    std::optional<std::string> userColumn (const juce::String& uid, const juce::String& column)
    {
        return value ("SELECT " + column + " FROM user_project_data WHERE project_uid='" + uid + "'");
    }

    /** A minimal valid projects row; returns its row id. */
    juce::int64 addProject (const juce::String& uid, const juce::String& path)
    {
        // Just uid and path vary; the other columns get fixed values. The bindText calls take no
        // index and follow the order of the parameters: uid for ?1, path for ?2.
        RowWriter writer (db, "INSERT INTO projects (uid, path, available, source_format, source_checksum, "
                              "source_modified, source_size, tempo_automated, time_sig_automated, imported_at, "
                              "import_findings) VALUES (?1,?2,1,'dawproject','abc',1,10,0,0,1,'[]')");
        writer.bindText (uid.toRawUTF8()).bindText (path.toRawUTF8());
        EXPECT_TRUE (writer.run()) << writer.firstError;
        // Has to be read before another insert on this connection, which would replace the id.
        return db.lastInsertRowId();
    }

    /** A project with something of every kind the user can attach to it. */
    void addProjectWithUserData (const juce::String& uid, const juce::String& path)
    {
        // The tracks row refers to the project by this numeric row id, while the user tables refer
        // to it by uid. That is why the projects row comes first.
        const auto id = addProject (uid, path);
        sql ("INSERT INTO tracks (project_id, daw_id, position) VALUES (" + juce::String (id) + ", 't1', 0)");
        // Sample data has no project column. It belongs to a project through its key, which starts
        // with "emb:", the uid and a colon.
        sql ("INSERT INTO user_sample_data (sample_key, favourite, updated_at) VALUES ('emb:" + uid
             + ":Samples/kick.wav', 1, 5)");
        // The tag is shared: a second project in the same test finds 'Drums' already there, and
        // the insert is then ignored. For the same reason the statements below look up the tag id
        // by name instead of taking the last inserted row id.
        sql ("INSERT OR IGNORE INTO tags (name) VALUES ('Drums')");
        sql ("INSERT INTO sample_tags (sample_key, tag_id) SELECT 'emb:" + uid
             + ":Samples/kick.wav', id FROM tags WHERE name='Drums'");
        // The clip is identified by project uid, raw key and ordinal together. The clip_tags row
        // below repeats the same three values to attach the tag to it.
        sql ("INSERT INTO user_clip_data (project_uid, use_key_raw, use_ordinal, rating, content_hash, updated_at) "
             "VALUES ('"
             + uid + "', 'key', 1, 4, 'hash', 5)");
        sql ("INSERT INTO clip_tags (project_uid, use_key_raw, use_ordinal, tag_id) SELECT '" + uid
             + "', 'key', 1, id FROM tags WHERE name='Drums'");
        TrackSettings track;
        track.trackDawId = "t1";
        track.volume = 0.5;
        // This call and the favourite below run directly on the connection, not through inJob, as
        // this is preparation and not the behaviour under test.
        EXPECT_EQ (saveTrackSettings (db, uid, track, 5), juce::String());
        sql ("INSERT INTO import_log (project_path, attempted_at, outcome) VALUES ('" + path + "', 5, 'ok')");
        // Creates the user_project_data row. It has no removed_at, so a test must still call
        // markProjectRemoved before the project can be forgotten.
        EXPECT_EQ (setProjectFavorite (db, uid, true, 5), juce::String());
    }

    // Declared before the database because members are destroyed in reverse order: the database
    // goes first, while the folder holding its file still exists.
    sarnik::test::TempFolder temp;
    SarnikDatabase db;
};
} // namespace

TEST_F (UserProjectDataTest, displayNameIsTrimmedAndABlankNameClearsIt)
{
    // Spaces at both ends and the trailing tab go, while the space inside the name stays.
    ASSERT_EQ (inJob ([&] { return setProjectDisplayName (db, uidA, "  My Song \t", 10); }), juce::String());
    EXPECT_EQ (userColumn (uidA, "display_name"), std::optional<std::string> ("My Song"));
    // The last argument of the call is the time that ends up in updated_at.
    EXPECT_EQ (userColumn (uidA, "updated_at"), std::optional<std::string> ("10"));

    // With nothing else set the row goes; with a favourite it stays without a name.
    ASSERT_EQ (inJob ([&] { return setProjectDisplayName (db, uidA, "   ", 11); }), juce::String());
    EXPECT_EQ (userRows (uidA), 0);

    ASSERT_EQ (inJob ([&] { return setProjectFavorite (db, uidB, true, 12); }), juce::String());
    ASSERT_EQ (inJob ([&] { return setProjectDisplayName (db, uidB, "Name", 13); }), juce::String());
    ASSERT_EQ (inJob ([&] { return setProjectDisplayName (db, uidB, "", 14); }), juce::String());
    // The count comes first: without it, the missing name below could just as well mean that the
    // whole row was deleted.
    EXPECT_EQ (userRows (uidB), 1);
    EXPECT_EQ (userColumn (uidB, "display_name"), std::nullopt);
    EXPECT_EQ (userColumn (uidB, "favorite"), std::optional<std::string> ("1"));
}

TEST_F (UserProjectDataTest, removingCreatesARowAndRestoringItDeletesTheEmptyRow)
{
    // No row exists for this project yet, so marking it removed has to insert one, with the same
    // time in removed_at and updated_at.
    ASSERT_EQ (inJob ([&] { return markProjectRemoved (db, uidA, 20); }), juce::String());
    EXPECT_EQ (userColumn (uidA, "display_name"), std::nullopt);
    EXPECT_EQ (userColumn (uidA, "removed_at"), std::optional<std::string> ("20"));
    EXPECT_EQ (userColumn (uidA, "updated_at"), std::optional<std::string> ("20"));

    ASSERT_EQ (inJob ([&] { return restoreRemovedProject (db, uidA, 21); }), juce::String());
    EXPECT_EQ (userRows (uidA), 0);

    // A row that holds more keeps it, with the new time.
    ASSERT_EQ (inJob ([&] { return setProjectDisplayName (db, uidB, "Keep", 22); }), juce::String());
    ASSERT_EQ (inJob ([&] { return markProjectRemoved (db, uidB, 23); }), juce::String());
    // Marking an existing row must update it in place; replacing it whole would lose the name.
    EXPECT_EQ (userColumn (uidB, "display_name"), std::optional<std::string> ("Keep"));
    ASSERT_EQ (inJob ([&] { return restoreRemovedProject (db, uidB, 24); }), juce::String());
    EXPECT_EQ (userColumn (uidB, "removed_at"), std::nullopt);
    // Also proves that the row is still there, which the empty removed_at above does not show by
    // itself.
    EXPECT_EQ (userColumn (uidB, "updated_at"), std::optional<std::string> ("24"));

    // Restoring a project without a row writes nothing.
    EXPECT_EQ (inJob ([&] { return restoreRemovedProject (db, uidC, 25); }), juce::String());
    EXPECT_EQ (userRows (uidC), 0);
}

TEST_F (UserProjectDataTest, settingAFieldBackToItsDefaultPrunesTheRow)
{
    // One field with a call that sets it, a call that puts it back to its default, and the text
    // expected in the column in between.
    struct Case
    {
        const char* name;
        std::function<juce::String()> set;
        std::function<juce::String()> reset;
        const char* column;
        const char* stored;
    };
    // The stored values show two limits. 2100 is still accepted as a year, while 2101 is rejected
    // in a later test. The master path keeps its leading space, unlike the display name, since a
    // space can be part of a file name.
    const Case cases[] = {
        { "favourite", [&] { return setProjectFavorite (db, uidA, true, 30); },
          [&] { return setProjectFavorite (db, uidA, false, 31); }, "favorite", "1" },
        { "year", [&] { return setProjectUserYear (db, uidA, 2100, 30); },
          [&] { return setProjectUserYear (db, uidA, std::nullopt, 31); }, "user_year", "2100" },
        { "music dna", [&] { return setProjectDnaExcluded (db, uidA, true, 30); },
          [&] { return setProjectDnaExcluded (db, uidA, false, 31); }, "dna_excluded", "1" },
        { "master path", [&] { return setProjectMasterPath (db, uidA, " /mix/Song Master.wav", 30); },
          [&] { return setProjectMasterPath (db, uidA, "", 31); }, "master_path", " /mix/Song Master.wav" },
    };

    for (const auto& c : cases)
    {
        // Adds the name of the case to a failure message; the line number is the same for all of
        // them.
        SCOPED_TRACE (c.name);
        ASSERT_EQ (inJob (c.set), juce::String());
        EXPECT_EQ (userColumn (uidA, c.column), std::optional<std::string> (c.stored));
        EXPECT_EQ (userColumn (uidA, "updated_at"), std::optional<std::string> ("30"));
        ASSERT_EQ (inJob (c.reset), juce::String());
        // Besides being the check itself, the missing row is what lets the next case start from
        // nothing with the same project and the same times.
        EXPECT_EQ (userRows (uidA), 0);
    }
}

TEST_F (UserProjectDataTest, upsertsKeepTheOtherFieldsAndLastOpenedNeverPrunes)
{
    ASSERT_EQ (inJob ([&] { return setProjectFavorite (db, uidA, true, 1); }), juce::String());
    ASSERT_EQ (inJob ([&] { return setProjectLastOpened (db, uidA, 2); }), juce::String());
    // Clearing the favourite would delete the row if nothing else were set. The opening time 2
    // keeps it, and updated_at moves on to 3.
    ASSERT_EQ (inJob ([&] { return setProjectFavorite (db, uidA, false, 3); }), juce::String());
    EXPECT_EQ (userColumn (uidA, "last_opened_at"), std::optional<std::string> ("2"));
    EXPECT_EQ (userColumn (uidA, "updated_at"), std::optional<std::string> ("3"));

    // The empty path stores NULL: with the last opening kept the row stays to show it.
    ASSERT_EQ (inJob ([&] { return setProjectMasterPath (db, uidA, "/mix.wav", 4); }), juce::String());
    ASSERT_EQ (inJob ([&] { return setProjectMasterPath (db, uidA, "", 5); }), juce::String());
    EXPECT_EQ (userRows (uidA), 1);
    EXPECT_EQ (userColumn (uidA, "master_path"), std::nullopt);

    // Here the opening time creates the row. The two flags then read 0 and not NULL, although the
    // call did not mention them.
    ASSERT_EQ (inJob ([&] { return setProjectLastOpened (db, uidB, 6); }), juce::String());
    EXPECT_EQ (userColumn (uidB, "last_opened_at"), std::optional<std::string> ("6"));
    EXPECT_EQ (userColumn (uidB, "favorite"), std::optional<std::string> ("0"));
    EXPECT_EQ (userColumn (uidB, "dna_excluded"), std::optional<std::string> ("0"));
}

TEST_F (UserProjectDataTest, valuesOutsideTheirRangeAreRejectedAndNothingIsWritten)
{
    // One above the highest accepted year. The limit is enforced by a CHECK constraint of the
    // table, and SQLite's message follows the German prefix. Just the beginning is compared,
    // because SQLite adds details of the constraint after it.
    const auto yearError = inJob ([&] { return setProjectUserYear (db, uidA, 2101, 1); });
    EXPECT_TRUE (yearError.startsWith ("Zeile nicht geschrieben: CHECK constraint failed")) << yearError;
    EXPECT_EQ (userRows (uidA), 0);

    TrackSettings track;
    track.trackDawId = "t1";
    // One above 127, the highest program that another test stores and reads back.
    track.instrumentProgram = 128;
    const auto programError = inJob ([&] { return saveTrackSettings (db, uidA, track, 1); });
    EXPECT_TRUE (programError.startsWith ("Zeile nicht geschrieben: CHECK constraint failed")) << programError;
    EXPECT_EQ (count ("user_track_settings"), 0);

    // From here on neither value nor count can be used, so the checks on a closed connection come
    // last. Both a write and a read must report the missing connection as an error text that
    // includes the start of the statement.
    db.close();
    EXPECT_TRUE (setProjectFavorite (db, uidA, true, 1).startsWith ("Anweisung ohne Verbindung: INSERT INTO"));
    // The reading function hands its rows over through this argument, because its return value is
    // the error text.
    std::vector<TrackSettings> loaded;
    EXPECT_TRUE (loadTrackSettings (db, uidA, loaded).startsWith ("Anweisung ohne Verbindung: SELECT"));
}

TEST_F (UserProjectDataTest, forgettingDeletesExactlyTheProjectsOwnData)
{
    // Two projects with the same kinds of data: a delete that misses its WHERE condition would
    // take B's rows too and show up in the totals.
    addProjectWithUserData (uidA, "/music/a.als");
    addProjectWithUserData (uidB, "/music/b.als");
    // This key holds a path and no project uid, so the sample belongs to no single project and
    // must outlive the forgetting.
    sql ("INSERT INTO user_sample_data (sample_key, favourite, updated_at) VALUES ('ext:/samples/kick.wav', 1, 5)");
    // Forgetting is refused unless the project is marked as removed, so this has to come first.
    ASSERT_EQ (inJob ([&] { return markProjectRemoved (db, uidA, 50); }), juce::String());

    ASSERT_EQ (inJob ([&] { return forgetRemovedProject (db, uidA); }), juce::String());

    EXPECT_EQ (count ("projects WHERE uid='" + uidA + "'"), 0);
    EXPECT_EQ (count ("tracks"), 1); // only B's: A's went with its projects row
    EXPECT_EQ (count ("user_project_data"), 1);
    EXPECT_EQ (userRows (uidB), 1);
    EXPECT_EQ (count ("user_clip_data WHERE project_uid='" + uidA + "'"), 0);
    EXPECT_EQ (count ("clip_tags WHERE project_uid='" + uidA + "'"), 0);
    // The pairs of counts complement each other: none left for A and one left in total means that
    // the remaining row is B's.
    EXPECT_EQ (count ("user_clip_data"), 1);
    EXPECT_EQ (count ("clip_tags"), 1);
    EXPECT_EQ (count ("user_track_settings WHERE project_uid='" + uidA + "'"), 0);
    EXPECT_EQ (count ("user_track_settings"), 1);
    EXPECT_EQ (count ("import_log WHERE project_path='/music/a.als'"), 0);
    EXPECT_EQ (count ("import_log"), 1);
    // The trailing % covers any sample path, so no key with A's prefix may remain, whatever the
    // file is called.
    EXPECT_EQ (count ("user_sample_data WHERE sample_key LIKE 'emb:" + uidA + ":%'"), 0);
    EXPECT_EQ (count ("user_sample_data WHERE sample_key='emb:" + uidB + ":Samples/kick.wav'"), 1);
    EXPECT_EQ (count ("user_sample_data WHERE sample_key='ext:/samples/kick.wav'"), 1);
    // Each project had tagged its own sample once. One of the two links is left after A's sample
    // data is gone.
    EXPECT_EQ (count ("sample_tags"), 1);
}

TEST_F (UserProjectDataTest, onlyARemovedProjectWithAProjectsRowCanBeForgotten)
{
    // Three different ways to miss the condition: a user row that is not marked as removed, no
    // user row at all, and a removed mark without a projects row.
    addProjectWithUserData (uidA, "/music/a.als"); // has a row, but no removed_at
    addProject (uidB, "/music/b.als");               // has no user row at all
    ASSERT_EQ (inJob ([&] { return markProjectRemoved (db, uidC, 1); }), juce::String()); // no projects row

    // All three must give the same error, and the counts after the loop show that no attempt
    // deleted anything on the way.
    for (const auto& uid : { uidA, uidB, uidC })
        EXPECT_EQ (inJob ([&] { return forgetRemovedProject (db, uid); }), juce::String ("Project is not removed"))
            << uid;

    EXPECT_EQ (count ("projects"), 2);
    // A's row with the favourite and C's row with the removed mark.
    EXPECT_EQ (count ("user_project_data"), 2);
    EXPECT_EQ (count ("user_clip_data"), 1);
    EXPECT_EQ (count ("user_track_settings"), 1);
    EXPECT_EQ (count ("import_log"), 1);
    EXPECT_EQ (count ("user_sample_data"), 1);

    // Forgetting all leaves the removed row without a project alone as well.
    EXPECT_EQ (inJob ([&] { return forgetAllRemovedProjects (db); }), juce::String());
    // Unlike forgetting a single project, finding no match is not an error when forgetting all.
    EXPECT_EQ (count ("projects"), 2);
    EXPECT_EQ (userRows (uidC), 1);
}

TEST_F (UserProjectDataTest, forgettingAllDeletesEveryRemovedProject)
{
    addProjectWithUserData (uidA, "/music/a.als");
    addProjectWithUserData (uidB, "/music/b.als");
    // Stays unmarked and serves as the control: its rows must be the ones that are left.
    addProjectWithUserData (uidC, "/music/c.als");
    ASSERT_EQ (inJob ([&] { return markProjectRemoved (db, uidA, 60); }), juce::String());
    ASSERT_EQ (inJob ([&] { return markProjectRemoved (db, uidB, 61); }), juce::String());

    ASSERT_EQ (inJob ([&] { return forgetAllRemovedProjects (db); }), juce::String());
    // group_concat joins the values of all rows with commas. Equality with one uid therefore
    // proves both that a single row is left and whose it is.
    EXPECT_EQ (value ("SELECT group_concat(uid) FROM projects"), std::optional<std::string> (uidC.toStdString()));
    EXPECT_EQ (value ("SELECT group_concat(project_uid) FROM user_project_data"),
               std::optional<std::string> (uidC.toStdString()));
    EXPECT_EQ (value ("SELECT group_concat(project_uid) FROM user_clip_data"),
               std::optional<std::string> (uidC.toStdString()));
    EXPECT_EQ (value ("SELECT group_concat(project_uid) FROM user_track_settings"),
               std::optional<std::string> (uidC.toStdString()));
    EXPECT_EQ (value ("SELECT group_concat(project_path) FROM import_log"),
               std::optional<std::string> ("/music/c.als"));
    EXPECT_EQ (count ("user_sample_data"), 1);

    // With none removed there is nothing to do.
    EXPECT_EQ (inJob ([&] { return forgetAllRemovedProjects (db); }), juce::String());
    // The second run must not touch the project that was not removed.
    EXPECT_EQ (count ("projects"), 1);
}

TEST_F (UserProjectDataTest, aFailureWhileForgettingAllUndoesTheWholeJob)
{
    addProjectWithUserData (uidA, "/music/a.als");
    addProjectWithUserData (uidB, "/music/b.als");
    ASSERT_EQ (inJob ([&] { return markProjectRemoved (db, uidA, 60); }), juce::String());
    ASSERT_EQ (inJob ([&] { return markProjectRemoved (db, uidB, 61); }), juce::String());
    // Makes deleting B's projects row fail with the message 'blocked'. RAISE(ABORT) undoes just
    // the failing statement and leaves the transaction open, so anything already deleted for A
    // comes back solely through the rollback in inJob. A temporary trigger belongs to this
    // connection, the one the operation uses.
    sql ("CREATE TEMP TRIGGER block_b BEFORE DELETE ON projects WHEN old.uid='" + uidB
         + "' BEGIN SELECT RAISE(ABORT, 'blocked'); END");

    EXPECT_EQ (inJob ([&] { return forgetAllRemovedProjects (db); }),
               juce::String ("Zeile nicht geschrieben: blocked"));
    // Both projects are complete again, whichever of them was handled first.
    EXPECT_EQ (count ("projects"), 2);
    EXPECT_EQ (count ("user_project_data"), 2);
    EXPECT_EQ (count ("user_clip_data"), 2);
    EXPECT_EQ (count ("user_sample_data"), 2);
}

TEST_F (UserProjectDataTest, aFailedStepIsNeverTakenForNothingToForget)
{
    addProjectWithUserData (uidA, "/music/a.als");
    ASSERT_EQ (inJob ([&] { return markProjectRemoved (db, uidA, 60); }), juce::String());

    // With an interval of 1 the handler is called as often as SQLite allows, so even a short query
    // is interrupted.
    sqlite3_progress_handler (db.connection, 1, interruptEveryStatement, nullptr);
    // Called without inJob, so that no transaction statement of the helper runs under the handler.
    // The project is removed and could be forgotten; the text must be SQLite's "interrupted" and
    // not "Project is not removed", which would mistake a failed lookup for an empty one.
    EXPECT_EQ (forgetRemovedProject (db, uidA), juce::String ("interrupted"));
    EXPECT_EQ (forgetAllRemovedProjects (db), juce::String ("interrupted"));
    std::vector<TrackSettings> loaded;
    EXPECT_EQ (loadTrackSettings (db, uidA, loaded), juce::String ("interrupted"));
    // The handler has to be taken off before the count, whose query would otherwise be interrupted
    // as well and give -1.
    sqlite3_progress_handler (db.connection, 0, nullptr, nullptr);

    EXPECT_EQ (count ("projects"), 1);
}

TEST_F (UserProjectDataTest, trackSettingsReadBackAsWrittenAndAreReplacedWhole)
{
    // Every field is set, with solo explicitly false: it must read back as false and not as unset.
    TrackSettings full;
    full.trackDawId = "track-1";
    full.volume = 0.75;
    full.muted = true;
    full.solo = false;
    full.instrumentKind = juce::String ("gm");
    full.instrumentProgram = 127;
    // Just the id is set, so the unset fields have to survive the trip through the database as
    // unset, not as 0 or false.
    TrackSettings empty;
    empty.trackDawId = "track-2";
    ASSERT_EQ (inJob ([&] { return saveTrackSettings (db, uidA, full, 70); }), juce::String());
    ASSERT_EQ (inJob ([&] { return saveTrackSettings (db, uidA, empty, 70); }), juce::String());

    // The settings are read on a read-only connection of their own.
    SarnikDatabase reader;
    // The same file through a second connection, so the rows are visible here because both jobs
    // above have committed.
    ASSERT_TRUE (reader.open (temp.file ("sarnik.db"), 1)) << reader.lastError();
    // Starts with one entry to show that loading appends: 1 kept plus 2 loaded makes 3.
    std::vector<TrackSettings> loaded (1);
    loaded[0].trackDawId = "kept";
    ASSERT_EQ (loadTrackSettings (reader, uidA, loaded), juce::String());
    ASSERT_EQ (loaded.size(), 3u);
    EXPECT_EQ (loaded[0].trackDawId, "kept");
    for (size_t i = 1; i < loaded.size(); ++i)
    {
        // The order of the loaded rows is not relied on, so the id picks the expected settings. An
        // unknown id falls to the empty settings and then fails the comparison of ids.
        const auto& expected = loaded[i].trackDawId == full.trackDawId ? full : empty;
        EXPECT_EQ (loaded[i].trackDawId, expected.trackDawId);
        EXPECT_EQ (loaded[i].volume, expected.volume);
        EXPECT_EQ (loaded[i].muted, expected.muted);
        EXPECT_EQ (loaded[i].solo, expected.solo);
        EXPECT_EQ (loaded[i].instrumentKind, expected.instrumentKind);
        EXPECT_EQ (loaded[i].instrumentProgram, expected.instrumentProgram);
    }

    // Saving again replaces the row whole: what the new one leaves out is gone.
    TrackSettings volumeOnly;
    volumeOnly.trackDawId = "track-1";
    volumeOnly.volume = 0.25;
    ASSERT_EQ (inJob ([&] { return saveTrackSettings (db, uidA, volumeOnly, 71); }), juce::String());
    EXPECT_EQ (value ("SELECT instrument_kind FROM user_track_settings WHERE track_daw_id='track-1'"), std::nullopt);
    EXPECT_EQ (value ("SELECT muted FROM user_track_settings WHERE track_daw_id='track-1'"), std::nullopt);
    // The new time shows that the row exists, so the two missing values above are really NULL.
    EXPECT_EQ (value ("SELECT updated_at FROM user_track_settings WHERE track_daw_id='track-1'"),
               std::optional<std::string> ("71"));

    // A project without rows appends nothing.
    loaded.clear();
    EXPECT_EQ (loadTrackSettings (reader, uidB, loaded), juce::String());
    EXPECT_TRUE (loaded.empty());
}

TEST_F (UserProjectDataTest, clearingInstrumentChoicesKeepsVolumeMuteAndSolo)
{
    TrackSettings withInstrument;
    withInstrument.trackDawId = "t1";
    withInstrument.volume = 0.5;
    // Explicitly false, which differs from unset: clearing the instrument must not turn it into no
    // value.
    withInstrument.muted = false;
    withInstrument.solo = true;
    withInstrument.instrumentKind = juce::String ("gm");
    withInstrument.instrumentProgram = 5;
    TrackSettings volumeOnly;
    volumeOnly.trackDawId = "t2";
    volumeOnly.volume = 0.9;
    ASSERT_EQ (inJob ([&] { return saveTrackSettings (db, uidA, withInstrument, 80); }), juce::String());
    ASSERT_EQ (inJob ([&] { return saveTrackSettings (db, uidA, volumeOnly, 80); }), juce::String());
    // The same track id under another project, to catch a clearing that matches the track and
    // ignores the project.
    ASSERT_EQ (inJob ([&] { return saveTrackSettings (db, uidB, withInstrument, 80); }), juce::String());

    ASSERT_EQ (inJob ([&] { return clearTrackInstrumentChoices (db, uidA, 81); }), juce::String());

    std::vector<TrackSettings> loaded;
    ASSERT_EQ (loadTrackSettings (db, uidA, loaded), juce::String());
    ASSERT_EQ (loaded.size(), 2u);
    for (const auto& track : loaded)
    {
        EXPECT_EQ (track.instrumentKind, std::nullopt) << track.trackDawId;
        EXPECT_EQ (track.instrumentProgram, std::nullopt) << track.trackDawId;
    }
    // Picks the track by id, as the order is not relied on. The size check above guarantees that
    // the second entry exists.
    const auto& t1 = loaded[0].trackDawId == "t1" ? loaded[0] : loaded[1];
    EXPECT_EQ (t1.volume, std::optional<double> (0.5));
    EXPECT_EQ (t1.muted, std::optional<bool> (false));
    EXPECT_EQ (t1.solo, std::optional<bool> (true));

    const auto updatedAt = [&] (const char* track)
    {
        return value ("SELECT updated_at FROM user_track_settings WHERE project_uid='" + uidA + "' AND track_daw_id='"
                      + track + "'");
    };
    EXPECT_EQ (updatedAt ("t1"), std::optional<std::string> ("81"));
    // Track t2 had no instrument to clear, so its row keeps time 80; just rows that really change
    // get the new one.
    EXPECT_EQ (updatedAt ("t2"), std::optional<std::string> ("80"));
    // Project B has a single track row, so the query needs no track id. Its instrument must still
    // be there.
    EXPECT_EQ (value ("SELECT instrument_kind FROM user_track_settings WHERE project_uid='" + uidB + "'"),
               std::optional<std::string> ("gm"));
}
