/*
 * Runs the relocation of stored library paths against a test database and checks which rows
 * change. Most tests write rows straight in SQL, run the job inside one transaction through the
 * fixture, and compare columns that come back as one text with '|' between the rows. A run can end
 * in four ways: paths moved, refused as nested, stopped by conflicts, or an error text, and a
 * nested or conflicting run still returns an empty error. The rewriting of a single sample key is
 * also tested directly, without a database.
 */
#include "Core/Update/Relocation/RelocationUpdates.h"

#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

using sarnik::applyLibraryRelocation;
using sarnik::ProjectRelocate;
using sarnik::relocateSampleKey;
using sarnik::test::StoreLibrary;

namespace
{
/** A library with rows written straight in SQL, and the job run as the writer runs it. */
struct RelocationLibrary : StoreLibrary
{
    // Writes a project together with its calc row and its import log row, so a move can be
    // followed through all three. The uid comes from the id (1 gives 'uid-1'), and tests use that
    // to attach user data to the project. A removed project also gets a user_project_data row
    // here, so a test must not insert a second one for the same uid.
    void project (int id, const juce::String& path, bool removed = false)
    {
        const auto uid = "uid-" + juce::String (id);
        exec ("INSERT INTO projects (id, uid, path, available, source_format, source_checksum, source_modified, "
              "source_size, tempo_automated, time_sig_automated, imported_at, import_findings) VALUES (" +
              juce::String (id) + ", '" + uid + "', '" + path + "', 1, 'ableton', 'sum" + juce::String (id) +
              "', 1, 1, 0, 0, 1, '[]')");
        // The relocation drops this row for a project it moves, so the ids left in project_calcs
        // show which projects stayed.
        exec ("INSERT INTO project_calcs VALUES (" + juce::String (id) + ", 'fingerabdruck', 1, 5)");
        exec ("INSERT INTO import_log (project_path, attempted_at, outcome) VALUES ('" + path + "', 1, 'ok')");
        if (removed)
            exec ("INSERT INTO user_project_data (project_uid, removed_at, updated_at) VALUES ('" + uid + "', 9, 9)");
    }

    // Several rows may carry the same key, as two projects can use one file. The id also makes the
    // row's path unique ('p1', 'p2'), and that path plays no part in the key.
    void sample (int projectId, const juce::String& key, int id)
    {
        exec ("INSERT INTO samples (id, project_id, path, file_name, sample_key) VALUES (" + juce::String (id) + ", " +
              juce::String (projectId) + ", 'p" + juce::String (id) + "', 'f.wav', '" + key + "')");
    }

    // Rating and comment go into the statement as SQL expressions: a caller passes "NULL" for
    // unset, or a text with its own quotes such as "'punchy'". The key and the tags are quoted
    // here, so they must not contain a single quote.
    void sampleData (const juce::String& key, const juce::String& rating, int favourite, const juce::String& comment,
                     int updatedAt, const juce::StringArray& tags)
    {
        exec ("INSERT INTO user_sample_data (sample_key, rating, favourite, comment, updated_at) VALUES ('" + key +
              "', " + rating + ", " + juce::String (favourite) + ", " + comment + ", " + juce::String (updatedAt) +
              ")");
        for (const auto& tag : tags)
        {
            // Two keys may share a tag, so an existing name is left as it is and the link below
            // finds its id by name.
            exec ("INSERT OR IGNORE INTO tags (name) VALUES ('" + tag + "')");
            exec ("INSERT INTO sample_tags SELECT '" + key + "', id FROM tags WHERE name='" + tag + "'");
        }
    }

    // Sorted by name, so the result does not depend on the order in which tags were created. A key
    // without tags gives an empty text.
    std::string tagsOf (const juce::String& key)
    {
        return column ("SELECT t.name FROM sample_tags s JOIN tags t ON t.id = s.tag_id WHERE s.sample_key='" + key +
                       "' ORDER BY t.name");
    }

    // The job expects its caller to hold the transaction, so this opens one and ends it according
    // to the returned error. A nested or conflicting run returns no error and is therefore
    // committed: unchanged rows after such a run mean that the job wrote nothing, not that a
    // rollback hid it.
    juce::String relocate (const juce::String& oldRoot, const juce::String& newRoot, const juce::String& onlyPath,
                           ProjectRelocate::Result& result)
    {
        EXPECT_TRUE (db.exec ("BEGIN IMMEDIATE")) << db.lastError();
        const auto error = applyLibraryRelocation (db, oldRoot, newRoot, onlyPath, result);
        EXPECT_TRUE (db.exec (error.isEmpty() ? "COMMIT" : "ROLLBACK")) << db.lastError();
        return error;
    }

    /** Every stored path the relocation may touch, for "nothing changed" checks. */
    std::string snapshot()
    {
        // Each query is sorted so that two snapshots compare equal when the rows are equal, and
        // '#' keeps the columns apart.
        return column ("SELECT path FROM projects ORDER BY id") + "#" +
               column ("SELECT project_path FROM import_log ORDER BY id") + "#" +
               column ("SELECT path FROM import_folders ORDER BY path") + "#" +
               column ("SELECT master_path FROM user_project_data ORDER BY project_uid") + "#" +
               column ("SELECT value FROM app_config WHERE key='last_folder'") + "#" +
               column ("SELECT project_id FROM project_calcs ORDER BY project_id") + "#" +
               column ("SELECT sample_key FROM user_sample_data ORDER BY sample_key");
    }
};
} // namespace

// The old root must match as a folder, not as leading text: "D:/Musicals" starts with "D:/Music"
// but lies outside it. The root itself counts as inside, so the import folder 'D:/Music' becomes
// 'E:/Music'.
TEST (RelocationUpdates, aWholeFolderMoveRewritesEveryPathUnderTheOldRootOnly)
{
    RelocationLibrary lib;
    lib.project (1, "D:/Music/a.als");
    lib.project (2, "D:/Musicals/b.als");
    lib.project (3, "D:/Music/Sub/c.als", true); // removed by the user: moves all the same
    lib.exec ("INSERT INTO import_folders VALUES ('D:/Music', 1, 1), ('D:/Music/Sub', 1, 1), ('D:/Other', 1, 1)");
    lib.exec ("INSERT INTO user_project_data (project_uid, master_path, updated_at) VALUES "
              "('uid-1', 'D:/Music/Bounce/a.wav', 1), ('uid-2', 'D:/Musicals/b.wav', 1)");
    lib.exec ("INSERT INTO app_config VALUES ('last_folder', 'D:/Music/Sub')");

    ProjectRelocate::Result result;
    // A leftover value from an earlier run; the job has to reset the result, so 0 is expected
    // below.
    result.conflicts = 7;
    // The new root is given with a trailing slash, yet the stored paths must get neither a double
    // slash nor a slash at the end of the folder itself.
    EXPECT_EQ (lib.relocate ("D:/Music", "E:/Music/", {}, result), juce::String());

    // Counts moved projects (1 and 3), not the log rows, folders or master paths rewritten along
    // with them.
    EXPECT_EQ (result.moved, 2);
    EXPECT_EQ (result.conflicts, 0);
    EXPECT_FALSE (result.nested);
    EXPECT_EQ (lib.column ("SELECT path FROM projects ORDER BY id"),
               "E:/Music/a.als|D:/Musicals/b.als|E:/Music/Sub/c.als");
    EXPECT_EQ (lib.column ("SELECT project_path FROM import_log ORDER BY id"),
               "E:/Music/a.als|D:/Musicals/b.als|E:/Music/Sub/c.als");
    EXPECT_EQ (lib.column ("SELECT path FROM import_folders ORDER BY path"), "D:/Other|E:/Music|E:/Music/Sub");
    // Project 3 has a user data row from its removal but no master path, so the filter keeps it
    // out of the list.
    EXPECT_EQ (
        lib.column ("SELECT master_path FROM user_project_data WHERE master_path IS NOT NULL ORDER BY project_uid"),
        "E:/Music/Bounce/a.wav|D:/Musicals/b.wav");
    EXPECT_EQ (lib.column ("SELECT value FROM app_config WHERE key='last_folder'"), "E:/Music/Sub");
    // The moved projects are read again at the next library read; the one that stayed is not.
    EXPECT_EQ (lib.column ("SELECT project_id FROM project_calcs"), "2");
}

// A whole-folder move is refused when one root equals or contains the other, after trailing
// slashes and separator style are evened out. The refusal shows in result.nested and not as an
// error, and no row may change.
TEST (RelocationUpdates, nestedRootsAreRefusedForWholeFoldersOnly)
{
    struct Case
    {
        const char* oldRoot;
        const char* newRoot;
    };
    const Case cases[] = {
        {"/music", "/music/sub"},  // into its own subfolder
        {"/music", "/music"},      // onto itself
        {"/music/", "/music"},     // onto itself, written with a trailing slash
        {"/music/sub", "/music"},  // onto its parent
        {"/music", "\\music\\sub"} // the other separator style
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.oldRoot) + " -> " + c.newRoot);
        RelocationLibrary lib;
        // This path lies under both "/music" and "/music/sub", so it would be rewritten in each
        // case if the refusal did not come first.
        lib.project (1, "/music/sub/a.als");
        lib.exec ("INSERT INTO import_folders VALUES ('/music', 1, 1)");
        const auto before = lib.snapshot();
        ProjectRelocate::Result result;
        EXPECT_EQ (lib.relocate (c.oldRoot, c.newRoot, {}, result), juce::String());
        EXPECT_TRUE (result.nested);
        EXPECT_EQ (result.moved, 0);
        EXPECT_EQ (lib.snapshot(), before);
    }

    // One project may move into a subfolder of its own folder.
    RelocationLibrary lib;
    lib.project (1, "/music/a.als");
    ProjectRelocate::Result result;
    // With a project path given, the nesting check does not apply: the root part "/music" is
    // replaced and a.als lands in "/music/sub".
    EXPECT_EQ (lib.relocate ("/music", "/music/sub", "/music/a.als", result), juce::String());
    EXPECT_FALSE (result.nested);
    EXPECT_EQ (result.moved, 1);
    EXPECT_EQ (lib.column ("SELECT path FROM projects"), "/music/sub/a.als");
}

// A move is all or nothing: one occupied target stops the rows whose targets are free as well.
TEST (RelocationUpdates, aMoveOntoPathsTheLibraryHoldsChangesNothing)
{
    {
        SCOPED_TRACE ("a project already at the new path");
        RelocationLibrary lib;
        lib.project (1, "/old/a.als");
        // Its target "/new/b.als" is free, but it has to stay because "/new/a.als" is taken by
        // project 3.
        lib.project (2, "/old/b.als");
        lib.project (3, "/new/a.als");
        const auto before = lib.snapshot();
        ProjectRelocate::Result result;
        EXPECT_EQ (lib.relocate ("/old", "/new", {}, result), juce::String());
        EXPECT_EQ (result.conflicts, 1);
        EXPECT_EQ (result.moved, 0);
        EXPECT_EQ (lib.snapshot(), before);
    }
    {
        SCOPED_TRACE ("an import folder already at the new path");
        RelocationLibrary lib;
        lib.project (1, "/old/a.als");
        // Only '/old/x' collides. '/old/y' and the project could move, and the unchanged snapshot
        // shows that they did not.
        lib.exec ("INSERT INTO import_folders VALUES ('/old/x', 1, 1), ('/new/x', 1, 1), ('/old/y', 1, 1)");
        const auto before = lib.snapshot();
        ProjectRelocate::Result result;
        EXPECT_EQ (lib.relocate ("/old", "/new", {}, result), juce::String());
        EXPECT_EQ (result.conflicts, 1);
        EXPECT_EQ (lib.snapshot(), before);
    }
}

// The third path picks the one project, while the old root still says which leading part is
// replaced: "/music/song/a.als" becomes "/moved/a.als". Its master path follows because it belongs
// to the same uid; b.wav lies in the same folder but belongs to uid-2 and stays.
TEST (RelocationUpdates, oneProjectMovesAloneWithItsOwnMasterPath)
{
    RelocationLibrary lib;
    lib.project (1, "/music/song/a.als");
    lib.project (2, "/music/song/b.als");
    lib.project (3, "/music/song/c.als");
    lib.exec ("INSERT INTO import_folders VALUES ('/music/song', 1, 1)");
    lib.exec ("INSERT INTO user_project_data (project_uid, master_path, updated_at) VALUES "
              "('uid-1', '/music/song/a.wav', 1), ('uid-2', '/music/song/b.wav', 1)");
    lib.exec ("INSERT INTO app_config VALUES ('last_folder', '/music/song')");

    ProjectRelocate::Result result;
    EXPECT_EQ (lib.relocate ("/music/song", "/moved", "/music/song/a.als", result), juce::String());
    EXPECT_EQ (result.moved, 1);
    EXPECT_EQ (lib.column ("SELECT path FROM projects ORDER BY id"),
               "/moved/a.als|/music/song/b.als|/music/song/c.als");
    EXPECT_EQ (lib.column ("SELECT master_path FROM user_project_data ORDER BY project_uid"),
               "/moved/a.wav|/music/song/b.wav");
    // Folders and the last folder belong to whole-folder moves.
    EXPECT_EQ (lib.column ("SELECT path FROM import_folders"), "/music/song");
    EXPECT_EQ (lib.column ("SELECT value FROM app_config WHERE key = 'last_folder'"), "/music/song");
    EXPECT_EQ (lib.column ("SELECT project_id FROM project_calcs ORDER BY project_id"), "2|3");
}

// Ratings, comments and tags hang on the sample key, which contains the file path, so they have to
// be carried to the new key. If a project that stays still names the old key, the data is copied
// and both keys keep it, as with shared.wav; otherwise the old row goes, as with kick.wav. In an
// archive key the length is rewritten too: "/old/kit.zip" has 12 bytes, "/brand-new/kit.zip" has
// 18.
TEST (RelocationUpdates, sampleUserDataFollowsItsFileToTheNewKey)
{
    RelocationLibrary lib;
    lib.project (1, "/old/a.als");
    lib.project (2, "/elsewhere/b.als");
    lib.sample (1, "ext:/old/kick.wav", 1);
    lib.sample (1, "ext:/old/shared.wav", 2);
    lib.sample (2, "ext:/old/shared.wav", 3); // a project that stays still names it
    lib.sample (1, "arc:12:/old/kit.zip/snare.wav", 4);
    lib.sample (1, "ext:/other/hat.wav", 5);
    lib.sampleData ("ext:/old/kick.wav", "4", 1, "'punchy'", 10, {"drums"});
    lib.sampleData ("ext:/old/shared.wav", "2", 0, "NULL", 10, {});
    lib.sampleData ("arc:12:/old/kit.zip/snare.wav", "5", 0, "NULL", 10, {"kit"});
    lib.sampleData ("ext:/other/hat.wav", "1", 0, "NULL", 10, {});

    ProjectRelocate::Result result;
    EXPECT_EQ (lib.relocate ("/old", "/brand-new", {}, result), juce::String());

    EXPECT_EQ (lib.column ("SELECT sample_key || '=' || rating || '/' || favourite || '/' || ifnull(comment, '-') "
                           "FROM user_sample_data ORDER BY sample_key"),
               "arc:18:/brand-new/kit.zip/snare.wav=5/0/-|ext:/brand-new/kick.wav=4/1/punchy|"
               "ext:/brand-new/shared.wav=2/0/-|ext:/old/shared.wav=2/0/-|ext:/other/hat.wav=1/0/-");
    EXPECT_EQ (lib.tagsOf ("ext:/brand-new/kick.wav"), "drums");
    EXPECT_EQ (lib.tagsOf ("arc:18:/brand-new/kit.zip/snare.wav"), "kit");
    // No project names the old key any more, so its tag links must be gone as well.
    EXPECT_EQ (lib.tagsOf ("ext:/old/kick.wav"), "");
}

// When both keys have data, the merge goes field by field. A set value beats an unset one whatever
// the times are; if both are set, the row with the later updated_at wins, and on a tie the row
// already under the new key. A favourite on either side is kept, and the later time is stored. In
// "each side set something" the rating 4 comes from the older row and the note from the newer one,
// giving 4/1/new note/20.
TEST (RelocationUpdates, dataAlreadyUnderTheNewKeyIsMergedNotLost)
{
    struct Case
    {
        const char* name;
        const char* oldRating;
        int oldFavourite;
        const char* oldComment;
        int oldTime;
        const char* newRating;
        int newFavourite;
        const char* newComment;
        int newTime;
        const char* expected; // rating/favourite/comment/updated_at
    };
    const Case cases[] = {
        {"the new key has nothing set", "4", 1, "'old note'", 10, "NULL", 0, "NULL", 20, "4/1/old note/20"},
        {"each side set something", "4", 0, "NULL", 10, "NULL", 1, "'new note'", 20, "4/1/new note/20"},
        {"both set, the old row is newer", "4", 0, "'old note'", 30, "2", 0, "'new note'", 20, "4/0/old note/30"},
        {"both set, the new row is newer", "4", 0, "'old note'", 10, "2", 0, "'new note'", 20, "2/0/new note/20"},
        {"both set at the same time", "4", 0, "'old note'", 20, "2", 0, "'new note'", 20, "2/0/new note/20"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RelocationLibrary lib;
        lib.project (1, "/old/a.als");
        lib.sample (1, "ext:/old/kick.wav", 1);
        // Both keys carry "loud", so the merged tags must hold it once: drums, loud, ok.
        lib.sampleData ("ext:/old/kick.wav", c.oldRating, c.oldFavourite, c.oldComment, c.oldTime, {"drums", "loud"});
        lib.sampleData ("ext:/new/kick.wav", c.newRating, c.newFavourite, c.newComment, c.newTime, {"loud", "ok"});

        ProjectRelocate::Result result;
        EXPECT_EQ (lib.relocate ("/old", "/new", {}, result), juce::String());
        // Read without a WHERE, so a row left behind under the old key would show up as a second
        // value.
        EXPECT_EQ (lib.column ("SELECT ifnull(rating, '-') || '/' || favourite || '/' || ifnull(comment, '-') || '/' "
                               "|| updated_at FROM user_sample_data"),
                   c.expected);
        EXPECT_EQ (lib.tagsOf ("ext:/new/kick.wav"), "drums|loud|ok");
    }
}

TEST (RelocationUpdates, sampleKeysMoveWithTheirPathOrArchive)
{
    struct Case
    {
        const char* key;
        const char* expected; // nullptr: the key does not move
    };
    // An archive key is "arc:", the byte length of the archive path, ":" and then that path,
    // followed by the entry if there is one. "/old/küche.zip" has 14 characters but 15 bytes, as
    // the ü takes two, and under "/new/place" it grows to 21. The c after the ü is written as \x63
    // because a plain c would be read as another digit of the hex escape before it. A length that
    // is missing, not a number, too large or longer than the rest leaves the key unmoved.
    const Case cases[] = {
        {"ext:/old/kick.wav", "ext:/new/place/kick.wav"},
        {"ext:C:\\old\\kick.wav", nullptr}, // another drive
        {"ext:/Old/kick.wav", nullptr},     // letter case counts
        {"ext:/older/kick.wav", nullptr},
        {"arc:12:/old/kit.zip/snare.wav", "arc:18:/new/place/kit.zip/snare.wav"},
        {"arc:12:/old/kit.zip", "arc:18:/new/place/kit.zip"},
        {"arc:15:/old/k\xc3\xbc\x63he.zip/x.wav",
         "arc:21:/new/place/k\xc3\xbc\x63he.zip/x.wav"}, // bytes, not characters
        {"arc:40:/old/kit.zip/snare.wav", nullptr},      // shorter than its length says
        {"arc:x2:/old/kit.zip/snare.wav", nullptr},
        {"arc::/old/kit.zip", nullptr},
        {"arc:/old/kit.zip", nullptr},
        {"arc:99999999999999999999:/old", nullptr},
        {"emb:uid-1:/old/kick.wav", nullptr},
        {"/old/kick.wav", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases)
    {
        const auto moved = relocateSampleKey (c.key, "/old", "/new/place/");
        // Text streamed into an assertion is evaluated only when the assertion fails, so *moved is
        // read only when there is a value.
        if (c.expected == nullptr)
            EXPECT_FALSE (moved.has_value()) << c.key << " -> " << *moved;
        else
            EXPECT_EQ (moved.value_or ("(nothing)"), c.expected) << c.key;
    }
}

// Dropping a table makes a late step fail, after earlier ones have already written. The job
// returns the database's error text, and the rollback in the fixture's relocate brings back the
// project path, the log path and the calc row.
TEST (RelocationUpdates, aFailingStatementReturnsItsErrorAndTheJobRollsBack)
{
    RelocationLibrary lib;
    lib.project (1, "/old/a.als");
    // The last-folder step comes after the project paths have been rewritten.
    lib.exec ("DROP TABLE app_config");

    ProjectRelocate::Result result;
    const auto error = lib.relocate ("/old", "/new", {}, result);
    EXPECT_TRUE (error.contains ("app_config")) << error;
    EXPECT_EQ (lib.column ("SELECT path FROM projects"), "/old/a.als");
    EXPECT_EQ (lib.column ("SELECT project_path FROM import_log"), "/old/a.als");
    EXPECT_EQ (lib.column ("SELECT project_id FROM project_calcs"), "1");

    // app_config is still missing here, so this message also shows that an empty new root is
    // refused before that step is reached.
    EXPECT_EQ (lib.relocate ("/old", "", {}, result), juce::String ("Verschieben ohne neuen Ort"));

    // The id list becomes part of the SQL text and must hold ids only.
    EXPECT_EQ (sarnik::relocateSampleKeys (lib.db, "/old", "/new", "1) OR (1=1"),
               juce::String ("Id-Liste ungueltig: 1) OR (1=1"));
    // An empty list is refused too, and the message ends after the colon because the list is
    // appended as given.
    EXPECT_EQ (sarnik::relocateSampleKeys (lib.db, "/old", "/new", ""), juce::String ("Id-Liste ungueltig: "));
}
