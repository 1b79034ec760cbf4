/*
 * Checks the functions that list, add, touch and remove rows of import_folders against a real
 * SQLite file in a temporary folder. Each test starts on a library of its own: inJob runs a write
 * inside a transaction, and listed reads the table back through listImportFolders. An empty text
 * means success throughout, and a failure comes back as a message. The last test first makes
 * SQLite interrupt its statements and then closes the connection, so nothing after that point can
 * expect a working database.
 */
#include "Core/Database/ImportFolders.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using sarnik::SarnikDatabase;
using sarnik::ImportFolder;
using sarnik::listImportFolders;
using sarnik::addImportFolder;
using sarnik::removeImportFolder;
using sarnik::touchImportFolder;

namespace
{
class ImportFoldersTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests may take an open
    // connection for granted.
    void SetUp() override { ASSERT_TRUE (db.open (temp.file ("sarnik.db"), 0)) << db.lastError(); }

    /** Runs the operation as a writer job does: in one transaction, rolled back on an error. */
    juce::String inJob (const std::function<juce::String()>& operation)
    {
        // The transaction callback can return only a bool, so the message leaves through this
        // captured variable.
        juce::String error;
        const bool committed = db.transaction ([&] {
            error = operation();
            return error.isEmpty();
        });
        // The operation reported nothing but the transaction still failed, so the message has to
        // come from the connection.
        if (error.isEmpty() && ! committed)
            return "commit: " + db.lastError();
        return error;
    }

    std::vector<ImportFolder> listed()
    {
        std::vector<ImportFolder> folders;
        const auto error = listImportFolders (db, folders);
        // EXPECT rather than ASSERT: the ASSERT macros return without a value and would not
        // compile in a function that returns the list.
        EXPECT_TRUE (error.isEmpty()) << error;
        return folders;
    }

    /** The listed paths in list order, joined with " | " so failures print readably. */
    juce::String listedPaths()
    {
        juce::StringArray paths;
        for (const auto& folder : listed())
            paths.add (folder.path);
        return paths.joinIntoString (" | ");
    }

    // Declared before db because members are destroyed in reverse order: the database object goes
    // before the folder that holds its file.
    sarnik::test::TempFolder temp;
    SarnikDatabase db;
};

// A progress handler that returns non-zero makes SQLite abandon the running statement with
// SQLITE_INTERRUPT, whose message is "interrupted".
int interruptEveryStatement (void*)
{
    return 1;
}
} // namespace

TEST_F (ImportFoldersTest, emptyTableListsNothingAndClearsTheList)
{
    // The stale entry would survive if the function only appended to the caller's list.
    std::vector<ImportFolder> folders { ImportFolder { "/stale", 1, 2 } };
    EXPECT_EQ (listImportFolders (db, folders), juce::String());
    EXPECT_TRUE (folders.empty());
}

TEST_F (ImportFoldersTest, listsInByteOrderOfThePaths)
{
    for (const auto* path : { "/music/a", "/Music", "/music/B" })
        ASSERT_EQ (inJob ([&] { return touchImportFolder (db, path, 5); }), juce::String());

    // Capitals sort before small letters in byte order, so "/music/B" precedes "/music/a"; an
    // order that ignores case would swap the two.
    EXPECT_EQ (listedPaths(), "/Music | /music/B | /music/a");
}

TEST_F (ImportFoldersTest, touchingListsANewFolderAndKeepsTheFirstAddedTime)
{
    ASSERT_EQ (inJob ([&] { return touchImportFolder (db, "/music", 100); }), juce::String());
    auto folders = listed();
    ASSERT_EQ (folders.size(), 1u);
    EXPECT_EQ (folders[0].addedAt, 100);
    EXPECT_EQ (folders[0].lastReadAt, 100);

    ASSERT_EQ (inJob ([&] { return touchImportFolder (db, "/music", 300); }), juce::String());
    folders = listed();
    // Still one row: the second touch updated the existing entry instead of adding another.
    ASSERT_EQ (folders.size(), 1u);
    EXPECT_EQ (folders[0].path, "/music");
    EXPECT_EQ (folders[0].addedAt, 100);
    EXPECT_EQ (folders[0].lastReadAt, 300);
}

TEST_F (ImportFoldersTest, addingAFileListsItsFolderUnlessAListedOneHoldsIt)
{
    struct Case
    {
        const char* name;
        juce::StringArray before;
        const char* file;
        const char* after;
    };
    // Containment ignores case, so "/Music" holds a file under "/music". A listed inner folder
    // such as "/music/live" does not hold "/music/song.als", so "/music" is added and the inner
    // row stays.
    const Case cases[] = {
        { "deep inside a listed folder", { "/music" }, "/music/live/song/song.als", "/music" },
        { "listed folder differs only in case", { "/Music" }, "/music/live/song.als", "/Music" },
        { "nothing listed", {}, "/music/song.als", "/music" },
        { "inner folder listed first", { "/music/live" }, "/music/song.als", "/music | /music/live" },
        { "a longer name is not a parent", { "/musicold" }, "/music/song.als", "/music | /musicold" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one database, so rows of the previous case have to go first.
        ASSERT_TRUE (db.exec ("DELETE FROM import_folders")) << db.lastError();
        for (const auto& path : c.before)
            ASSERT_EQ (inJob ([&] { return touchImportFolder (db, path, 100); }), juce::String());

        EXPECT_EQ (inJob ([&] { return addImportFolder (db, juce::File (c.file), 200); }), juce::String());
        EXPECT_EQ (listedPaths(), c.after);

        // Rows listed before keep their times; a new row is added now and never read.
        for (const auto& folder : listed())
        {
            const bool isNew = ! c.before.contains (folder.path);
            EXPECT_EQ (folder.addedAt, isNew ? 200 : 100) << folder.path;
            EXPECT_EQ (folder.lastReadAt, isNew ? 0 : 100) << folder.path;
        }
    }
}

TEST_F (ImportFoldersTest, removingDeletesOnlyThatRowAndAnUnlistedPathIsNoError)
{
    for (const auto* path : { "/music", "/samples" })
        ASSERT_EQ (inJob ([&] { return touchImportFolder (db, path, 5); }), juce::String());

    EXPECT_EQ (inJob ([&] { return removeImportFolder (db, "/music"); }), juce::String());
    EXPECT_EQ (listedPaths(), "/samples");

    // A DELETE that matches no row still succeeds in SQLite, so the text stays empty.
    EXPECT_EQ (inJob ([&] { return removeImportFolder (db, "/not/listed"); }), juce::String());
    EXPECT_EQ (listedPaths(), "/samples");
}

TEST_F (ImportFoldersTest, failuresComeBackAsErrorTexts)
{
    ASSERT_EQ (inJob ([&] { return touchImportFolder (db, "/music", 5); }), juce::String());

    // A step that fails keeps the rows read before it and reports SQLite's message;
    // adding stops at that failure and writes nothing.
    sqlite3_progress_handler (db.connection, 1, interruptEveryStatement, nullptr);
    std::vector<ImportFolder> folders;
    EXPECT_EQ (listImportFolders (db, folders), juce::String ("interrupted"));
    EXPECT_TRUE (folders.empty());
    // Called without inJob, since the handler acts on the whole connection and could interrupt the
    // transaction's own statements too.
    EXPECT_EQ (addImportFolder (db, juce::File ("/other/song.als"), 7), juce::String ("interrupted"));
    // Without taking the handler off, the following read would be interrupted as well.
    sqlite3_progress_handler (db.connection, 0, nullptr, nullptr);
    EXPECT_EQ (listedPaths(), "/music");

    db.close();
    // The German text says "statement without a connection" and goes on with the SQL, which shows
    // the statement each function reaches first; adding begins with a SELECT, before it writes.
    EXPECT_TRUE (listImportFolders (db, folders).startsWith ("Anweisung ohne Verbindung: SELECT path"));
    EXPECT_TRUE (touchImportFolder (db, "/music", 9).startsWith ("Anweisung ohne Verbindung: INSERT INTO import"));
    EXPECT_TRUE (addImportFolder (db, juce::File ("/music/a.als"), 9).startsWith ("Anweisung ohne Verbindung: SELECT"));
    EXPECT_TRUE (removeImportFolder (db, "/music").startsWith ("Anweisung ohne Verbindung: DELETE FROM import"));
}
