// The schema upgrade: every old version ends with the schema of a new file,
// one backup copy before the first step, whole steps only.

#include "Core/Database/LibraryFiles.h"
#include "Core/Database/Queries/DnaLibraryReads.h"
#include "Core/Database/Queries/TempoChangeReads.h"
#include "Core/Database/SchemaImage.h"
#include "Core/Database/SchemaTestFile.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using sarnik::SarnikDatabase;
using sarnik::currentSchemaVersion;
using sarnik::upgradeBackupFolder;
using sarnik::makeUpgradeBackupName;
using sarnik::writeUpgradeBackup;
using sarnik::pruneUpgradeBackups;

using namespace sarnik::test;

namespace
{
/** The schema of a file the writer created new. */
const std::string& freshSchema()
{
    // The text is built on first use and shared by the tests of this run, so a new library is made
    // once and the returned reference stays valid. If the open fails, the text starts with "fresh
    // file not opened", and a test that compares against it would show that message instead of a
    // schema. The writer is declared after its folder, so it is destroyed before the folder is.
    static const std::string schema = []
    {
        TempFolder temp;
        SarnikDatabase writer;
        if (! writer.open (temp.file ("sarnik.db"), 0))
            return "fresh file not opened: " + writer.lastError().toStdString();
        return schemaSnapshot (writer);
    }();
    return schema;
}

// Lists plain files directly inside the backup folder, whatever their names. A stray file there
// would therefore raise the count that the tests compare with 1.
juce::Array<juce::File> backupsOf (const juce::File& file)
{
    return upgradeBackupFolder (file).findChildFiles (juce::File::findFiles, false);
}

// Changes just the stored version number and runs no step, so a file can claim to be older than
// its objects are. A failed ASSERT leaves this helper but not the calling test, which goes on with
// the file as it is.
void setVersion (const juce::File& file, int version)
{
    DirectConnection direct (file);
    ASSERT_TRUE (direct.ok()) << direct.error;
    ASSERT_TRUE (direct.db.exec (("PRAGMA user_version = " + juce::String (version)).toRawUTF8()));
}

/** Everything a file holds but its page layout: each schema object with its text, every
    row of every table (the word indexes' own tables and the statistics included) in
    sorted order, and the settings kept in the file. */
std::string libraryContents (SarnikDatabase& db)
{
    // Two libraries can be compared by comparing these texts. The page size is among the settings
    // listed first, so both files need the same one to come out equal.
    std::string out;
    for (const auto* pragma : { "user_version", "application_id", "page_size", "auto_vacuum", "encoding", "journal_mode" })
        out += std::string (pragma) + "=" + queryText (db, "PRAGMA " + juce::String (pragma)).toStdString() + "\n";

    std::vector<std::string> tables;
    {
        // Table names are gathered here and read in the next loop, after the block has ended the
        // life of this statement. The fixed ORDER BY keeps the order in which steps created the
        // objects out of the comparison.
        SarnikDatabase::Statement objects (db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
        while (objects.stmt != nullptr && sqlite3_step (objects.stmt) == SQLITE_ROW)
        {
            for (int i = 0; i < 4; ++i)
            {
                // sqlite_master holds NULL as the text of an automatic key index. It is written as
                // an empty field, because building a std::string from a null pointer is not
                // allowed.
                const auto* text = sqlite3_column_text (objects.stmt, i);
                out += (i > 0 ? " | " : "") + std::string (text != nullptr ? reinterpret_cast<const char*> (text) : "");
            }
            out += "\n";
            const auto* sql = sqlite3_column_text (objects.stmt, 3);
            // A virtual table is not read through its own name. The ordinary tables in which it
            // stores its data have entries of their own in sqlite_master, so their rows are still
            // collected.
            const bool isVirtual = sql != nullptr && std::string (reinterpret_cast<const char*> (sql)).find ("VIRTUAL") != std::string::npos;
            if (std::string (reinterpret_cast<const char*> (sqlite3_column_text (objects.stmt, 0))) == "table" && ! isVirtual)
                tables.push_back (reinterpret_cast<const char*> (sqlite3_column_text (objects.stmt, 1)));
        }
    }

    for (const auto& table : tables)
    {
        // The rows are held back in a vector because a SELECT without ORDER BY promises no order,
        // and two files with equal rows may return them differently.
        std::vector<std::string> rows;
        SarnikDatabase::Statement select (db, ("SELECT * FROM \"" + table + "\"").c_str());
        // A table that cannot be read replaces the entire result with this message. Callers that
        // compare two results should therefore also check for a known table line, or two equal
        // failures would look like equal libraries.
        if (select.stmt == nullptr)
            return "not read: " + table + ": " + db.lastError().toStdString();
        while (sqlite3_step (select.stmt) == SQLITE_ROW)
        {
            std::string row;
            for (int i = 0; i < sqlite3_column_count (select.stmt); ++i)
            {
                row += i > 0 ? "," : "";
                // The type is asked before the value is fetched, since sqlite3_column_text may
                // convert the value and the type is not dependable after that. Blobs are written
                // as hex because they may contain zero bytes, at which a C string would end; a
                // blob of the bytes 0 and 255 becomes x00ff.
                if (sqlite3_column_type (select.stmt, i) == SQLITE_NULL)
                    row += "NULL";
                else if (sqlite3_column_type (select.stmt, i) == SQLITE_BLOB)
                    row += "x" + juce::String::toHexString (sqlite3_column_blob (select.stmt, i),
                                                            sqlite3_column_bytes (select.stmt, i), 0).toStdString();
                else
                    row += reinterpret_cast<const char*> (sqlite3_column_text (select.stmt, i));
            }
            rows.push_back (row);
        }
        // Sorting makes the result depend on which rows exist and how often, not on their place in
        // the table. Duplicate rows stay in the list and so still count.
        std::sort (rows.begin(), rows.end());
        out += "rows of " + table + ":";
        for (const auto& row : rows)
            out += " (" + row + ")";
        out += "\n";
    }
    return out;
}

// Runs SQL past the upgrade code, for putting a file into a state the steps alone would not
// produce. The connection ends with the helper, so the file is free again before a test opens the
// library.
void runOn (const juce::File& file, const juce::String& sql)
{
    DirectConnection direct (file);
    ASSERT_TRUE (direct.ok()) << direct.error;
    ASSERT_TRUE (direct.db.exec (sql.toRawUTF8())) << direct.db.lastError();
}
} // namespace

// Builds a file at each earlier version, puts a project and a search entry in it and lets one open
// raise it to the current version. The result is measured against a library created new, so a step
// that forgets an index, trigger or column shows up under the version it started from.
TEST (SchemaUpgrade, everyOlderVersionUpgradesAfterOneCopyToTheSchemaOfANewFile)
{
    // rfind with position 0 is a prefix test: npos means the text does not begin with "fresh", the
    // start of the failure message. Without this check, a failed new file would show up later as a
    // schema difference for each version.
    ASSERT_EQ (freshSchema().rfind ("fresh", 0), std::string::npos) << freshSchema();

    // Version 0 is left out, because a file at 0 with nothing in it counts as new and is covered
    // by the tests of new and empty files.
    for (int version = 1; version < currentSchemaVersion; ++version)
    {
        SCOPED_TRACE ("from version " + std::to_string (version));
        TempFolder temp;
        const auto file = temp.file ("Sarnik/sarnik.db");
        // buildLibraryFile reports an error as text, so the empty string stands for success.
        ASSERT_EQ (buildLibraryFile (file, version), juce::String());
        {
            // Rows of the oldest tables, to be carried through every step.
            DirectConnection direct (file);
            ASSERT_EQ (insertProject (direct.db, "uid-1", "/musik/alt.dawproject"), 1);
            ASSERT_TRUE (direct.db.exec ("INSERT INTO search_documents (project_id, kind, ref_id, name)"
                                         " VALUES (1, 'project', 1, 'Alte Wiese')"))
                << direct.db.lastError();
        }

        // The capture begins after the old file has been built and filled, so the lines counted
        // below come from the open alone.
        LogCapture log;
        SarnikDatabase writer;
        ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
        // Each step raises the version by one, so the number of steps is the distance between the
        // versions: a file at the current version minus 3 takes three.
        EXPECT_EQ (writer.upgradeStepsApplied, currentSchemaVersion - version);
        EXPECT_TRUE (log.all().contains ("Database | schema " + juce::String (version) + " -> " + juce::String (currentSchemaVersion)));
        // One copy serves the entire run of steps. A copy for each step would give as many lines
        // as there are steps.
        EXPECT_EQ (log.countStartingWith ("Database | backup written | "), 1);

        const auto backups = backupsOf (file);
        ASSERT_EQ (backups.size(), 1);
        // The name carries the first version about to be written, not the one in the copy: a copy
        // of a file at 17 is named with 18. The stored version, checked next, is still the old
        // one, which shows that the copy was taken before any step.
        EXPECT_TRUE (backups[0].getFileName().startsWith ("sarnik-vor-fassung-" + juce::String (version + 1) + "-"));
        EXPECT_EQ (fileUserVersion (backups[0]), version);
        EXPECT_EQ (DirectConnection (backups[0]).queryInt ("PRAGMA page_size"), 4096);

        EXPECT_EQ (schemaSnapshot (writer), freshSchema());
        // An existing library keeps the pages it was made with.
        EXPECT_EQ (queryInt (writer, "PRAGMA page_size"), 4096);
        EXPECT_EQ (queryText (writer, "SELECT path FROM projects WHERE uid = 'uid-1'"),
                   juce::String ("/musik/alt.dawproject"));
        // The trigram index, added later, holds the names stored before it.
        EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM search_fts_inner WHERE search_fts_inner MATCH 'wiese'"), 1);
    }
}

// A new library is made by copying a prepared image, while an old one runs the steps. This test
// builds one file each way and compares everything in them, so the two ways cannot drift apart
// unnoticed.
TEST (SchemaUpgrade, newFileHoldsExactlyWhatEveryStepMakesOfAnEmptyOne)
{
    TempFolder temp;
    const auto replayed = temp.file ("replayed/sarnik.db");
    replayed.getParentDirectory().createDirectory();
    runOn (replayed, "PRAGMA page_size=" + juce::String (sarnik::schema::libraryPageSize) + "; VACUUM");
    ASSERT_EQ (buildLibraryFile (replayed, currentSchemaVersion), juce::String());
    // The stepped file is opened in the same way as the new one, so that whatever an open changes
    // in a file is changed in both before they are compared.
    SarnikDatabase stepped;
    ASSERT_TRUE (stepped.open (replayed, 0)) << stepped.lastError();

    const auto file = temp.file ("new/sarnik.db");
    LogCapture log;
    SarnikDatabase writer;
    ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
    // The log names version 0 as the start even though the schema arrives as a copy, so a new
    // library reads in the log like one that took the steps.
    EXPECT_TRUE (log.all().contains ("Database | schema 0 -> " + juce::String (currentSchemaVersion)));

    const auto contents = libraryContents (writer);
    // Guards the comparison below: if libraryContents had returned its "not read" message for both
    // files, the two texts could be equal without saying anything about the rows. The table named
    // here is one of those in which the word index stores its data.
    ASSERT_NE (contents.find ("rows of search_fts_inner_data"), std::string::npos) << contents;
    EXPECT_EQ (contents, libraryContents (stepped))
        << "A new library copies the pages sarnik-schema-image makes by running every step's SQL texts on an "
           "empty file (Source/Core/Database/SchemaImageTool.cpp). A step whose other work changes an empty "
           "file needs that work in the tool too.";

    // The copy is a library like any other: stored, read and opened by a reader.
    EXPECT_EQ (insertProject (writer, "uid-1", "/musik/neu.dawproject"), 1);
    // The writer is closed first, so the reader has to find the project in what was stored rather
    // than beside a connection that is still open.
    writer.close();
    SarnikDatabase reader;
    ASSERT_TRUE (reader.open (file, 1)) << reader.lastError();
    EXPECT_EQ (queryText (reader, "SELECT path FROM projects"), juce::String ("/musik/neu.dawproject"));
    EXPECT_EQ (queryText (reader, "PRAGMA journal_mode"), juce::String ("wal"));
}

TEST (SchemaUpgrade, emptyFileWrittenAtOtherPagesGetsTheStepsAndKeepsItsPages)
{
    // A WAL file whose header another program wrote, nothing in it: the schema's pages
    // cannot be copied into it, the steps can run on it.
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    // Switching to WAL writes the file's header, and SQLite does not change the page size of a
    // file in WAL mode. The file is thus no longer zero bytes long but still holds no table, which
    // puts it between a new file and an old library.
    runOn (file, "PRAGMA page_size=4096; PRAGMA journal_mode=WAL");

    SarnikDatabase writer;
    ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
    // The full count shows that the steps start at version 0. The page size of 4096 and the schema
    // checked next show that the file kept its own pages and still ended with the same objects as
    // a new one.
    EXPECT_EQ (writer.upgradeStepsApplied, currentSchemaVersion);
    EXPECT_EQ (queryInt (writer, "PRAGMA page_size"), 4096);
    EXPECT_EQ (schemaSnapshot (writer), freshSchema());
    EXPECT_EQ (insertProject (writer, "uid-1", "/musik/neu.dawproject"), 1);
}

// Version 0 alone does not make a file new. This one already holds a table, so it must not be
// replaced by the prepared schema; the steps run on it and stop at the name that is taken.
TEST (SchemaUpgrade, fileAtVersionZeroThatHoldsObjectsRunsTheStepsOnIt)
{
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    // The table has the name of one that the first step creates, so the clash comes at once and
    // the version stays 0.
    runOn (file, "CREATE TABLE projects (id INTEGER PRIMARY KEY)");

    SarnikDatabase writer;
    EXPECT_FALSE (writer.open (file, 0));
    EXPECT_TRUE (writer.lastError().contains ("projects already exists")) << writer.lastError();
    EXPECT_EQ (fileUserVersion (file), 0);
}

// Opening a library that needs no step should cost nothing extra: no copy, no integrity check, no
// line about the schema and no backup folder.
TEST (SchemaUpgrade, fileAtTheCurrentVersionIsLeftAlone)
{
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    {
        // Creates the library at the current version. The block closes it before the log capture
        // starts, so the lines of its creation are not counted below.
        SarnikDatabase first;
        ASSERT_TRUE (first.open (file, 0)) << first.lastError();
    }

    LogCapture log;
    SarnikDatabase writer;
    // Reports a disk with no room left. The open must still succeed, because a file at the current
    // version needs no space for a copy.
    writer.freeSpaceProvider = [] (const juce::File&) { return (juce::int64) 0; };
    ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
    EXPECT_EQ (writer.upgradeStepsApplied, 0);
    EXPECT_EQ (log.countStartingWith ("Database | schema"), 0);
    EXPECT_EQ (log.countStartingWith ("Database | integrity_check"), 0);
    EXPECT_EQ (log.countStartingWith ("Database | backup"), 0);
    EXPECT_FALSE (upgradeBackupFolder (file).exists());
}

// The two functions work out paths from their arguments, so the database named here need not
// exist. The version passed is the one the file has: 17 gives 18 in the name, and 15:30:12 becomes
// 153012.
TEST (SchemaUpgrade, backupNameCarriesTheFirstVersionWrittenAndTheLocalTime)
{
    const juce::File database ("/daten/Sarnik/sarnik.db");
    const juce::Time time (2026, 9, 2, 15, 30, 12, 0, true); // 2 October, local time
    EXPECT_EQ (upgradeBackupFolder (database), juce::File ("/daten/Sarnik/backup"));
    EXPECT_EQ (makeUpgradeBackupName (database, 17, time.toMilliseconds()),
               juce::File ("/daten/Sarnik/backup/sarnik-vor-fassung-18-2026-10-02-153012.db"));
}

// Checks the order of events in the log and the exact name of the copy, starting from one fixed
// version.
TEST (SchemaUpgrade, upgradeFromSeventeenWritesItsCopyBeforeTheFirstStep)
{
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 17), juce::String());

    LogCapture log;
    SarnikDatabase writer;
    // The moment at which the open makes the name is not known to the test, so it is fenced in by
    // a time before and a time after.
    const auto started = juce::Time::currentTimeMillis();
    ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
    const auto ended = juce::Time::currentTimeMillis();

    const auto backups = backupsOf (file);
    ASSERT_EQ (backups.size(), 1);
    bool named = false;
    // Names carry whole seconds, so each second touched by the open is tried. With started at 5400
    // and ended at 6100, t takes 5000 and 6000. Without rounding down, t would be 5400 and then
    // 6400, which is past the end, and a copy named for second 6 would be missed.
    for (auto t = started - started % 1000; t <= ended; t += 1000)
        named = named || backups[0] == makeUpgradeBackupName (file, 17, t);
    EXPECT_TRUE (named) << backups[0].getFullPathName();
    EXPECT_EQ (fileUserVersion (backups[0]), 17);

    const auto lines = log.all();
    // indexOf compares entire lines and gives -1 for a missing one. The size is shown in whole
    // megabytes, and the small test library comes out as 0.
    const int backupLine = lines.indexOf ("Database | backup written | " + backups[0].getFullPathName() + " (0 MB)");
    const int schemaLine = lines.indexOf ("Database | schema 17 -> " + juce::String (currentSchemaVersion));
    EXPECT_GE (backupLine, 0) << lines.joinIntoString ("\n");
    // Being greater than a backup line that was found proves two things at once: the schema line
    // exists, and it was written after the copy.
    EXPECT_GT (schemaLine, backupLine);
    EXPECT_EQ (writer.upgradeStepsApplied, currentSchemaVersion - 17);
}

// Copy names are unique per second only, so a quick second attempt can meet the copy of the first.
// The earlier copy may be the only good one, so it must not be overwritten, and without a copy of
// its own the open must not run a step.
TEST (SchemaUpgrade, secondAttemptWithinTheSameSecondFindsTheCopyAndRunsNoStep)
{
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 17), juce::String());

    {
        DirectConnection direct (file);
        const auto copy =
            makeUpgradeBackupName (file, 17, juce::Time (2026, 9, 2, 15, 30, 12, 0, true).toMilliseconds());
        EXPECT_EQ (writeUpgradeBackup (direct.db, copy), juce::String());
        EXPECT_EQ (fileUserVersion (copy), 17);
        // The second call with the same target is refused by the function itself. The open further
        // down wraps this same message in its own text.
        EXPECT_EQ (writeUpgradeBackup (direct.db, copy), "Die Kopie gibt es schon: " + copy.getFullPathName());
        ASSERT_TRUE (copy.deleteFile());
    }

    // Copies for this second and the next few stand in for the first attempt's.
    juce::StringArray taken;
    const auto now = juce::Time::currentTimeMillis();
    // The open happens a little after now is read, perhaps in a later second. Taking the names for
    // now and for one, two and three seconds later makes it meet a taken name as long as it starts
    // within that time.
    for (int second = 0; second < 4; ++second)
    {
        const auto copy = makeUpgradeBackupName (file, 17, now + second * 1000);
        ASSERT_TRUE (copy.getParentDirectory().createDirectory());
        ASSERT_TRUE (copy.replaceWithText ("first attempt"));
        taken.add (copy.getFullPathName());
    }

    SarnikDatabase writer;
    EXPECT_FALSE (writer.open (file, 0));
    const juce::String prefix = "Kopie vor dem Treppenschritt nicht moeglich: Die Kopie gibt es schon: ";
    EXPECT_TRUE (writer.lastError().startsWith (prefix)) << writer.lastError();
    // What follows the prefix is the path of the copy that was in the way. It depends on the
    // second in which the open ran, so being any one of the four is enough.
    EXPECT_TRUE (taken.contains (writer.lastError().substring (prefix.length()))) << writer.lastError();
    EXPECT_EQ (writer.upgradeStepsApplied, 0);
    // The version is read from the file itself, so it shows what was stored and not what the
    // failed writer believes.
    EXPECT_EQ (fileUserVersion (file), 17);
    for (const auto& path : taken)
        EXPECT_EQ (juce::File (path).loadFileAsString(), juce::String ("first attempt"));
}

// Goes through the ways a copy can fail, each with its own message: no connection, a folder that
// cannot be made, and an error from SQLite. An empty string is the sign of success, so the caller
// can tell the cases apart by the text alone.
TEST (SchemaUpgrade, backupThatCannotBeWrittenSaysWhy)
{
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 5), juce::String());
    DirectConnection direct (file);
    ASSERT_TRUE (direct.ok());

    // This database has not been opened. The function has to notice that before it touches the
    // folder or runs any SQL.
    SarnikDatabase closed;
    EXPECT_EQ (writeUpgradeBackup (closed, temp.file ("backup/a.db")), juce::String ("Keine Verbindung"));

    // Not even root may create folders under /proc/1.
    EXPECT_EQ (writeUpgradeBackup (direct.db, juce::File ("/proc/1/sarnik-backup-test/a.db")),
               juce::String ("Ordner nicht anlegbar: /proc/1/sarnik-backup-test"));

    // SQLite refuses VACUUM inside a transaction, which gives a dependable failure of the
    // statement itself. The message then begins with the SQL text and ends with SQLite's reason.
    ASSERT_TRUE (direct.db.exec ("BEGIN"));
    const auto inTransaction = writeUpgradeBackup (direct.db, temp.file ("backup/b.db"));
    EXPECT_TRUE (inTransaction.startsWith ("VACUUM INTO '")) << inTransaction;
    EXPECT_TRUE (inTransaction.contains ("cannot VACUUM from within a transaction")) << inTransaction;
    // A failed copy must leave no file, or the next attempt with that name would be told that the
    // copy exists already.
    EXPECT_FALSE (temp.file ("backup/b.db").exists());
    // The transaction has to end here, because the last case uses the same connection and would
    // otherwise fail for the same reason.
    ASSERT_TRUE (direct.db.exec ("ROLLBACK"));

    // A quote in the path is doubled inside the SQL text.
    const auto quoted = temp.file ("it's mine/backup/c.db");
    EXPECT_EQ (writeUpgradeBackup (direct.db, quoted), juce::String());
    EXPECT_EQ (fileUserVersion (quoted), 5);
}

// The open adds one new copy to six old ones and then thins them out to five, so two must go. Age
// is judged by modification time, and the files are set up so that going by name would pick
// different ones.
TEST (SchemaUpgrade, onlyTheFiveNewestCopiesByModificationTimeRemain)
{
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 17), juce::String());
    const auto folder = upgradeBackupFolder (file);
    ASSERT_TRUE (folder.createDirectory());

    // Six older copies whose names sort differently from their times.
    const auto longAgo = juce::Time::getCurrentTime() - juce::RelativeTime::days (30);
    // Hours added to the same moment 30 days ago, by index. Index 1 with 0 hours is the oldest and
    // index 3 with 1 hour the next, so those two are to go. Sorted by name, the first two would be
    // indexes 0 and 1, and the test would notice.
    const int hoursAfter[] = { 5, 0, 3, 1, 4, 2 };
    juce::Array<juce::File> old;
    for (int i = 0; i < 6; ++i)
    {
        const auto copy = folder.getChildFile ("sarnik-vor-fassung-" + juce::String (i + 1) + "-2020-01-01-000000.db");
        ASSERT_TRUE (copy.replaceWithText ("old"));
        // The time is set after the text is written, since writing would set it to the present
        // again.
        ASSERT_TRUE (copy.setLastModificationTime (longAgo + juce::RelativeTime::hours (hoursAfter[i])));
        old.add (copy);
    }
    // Three things that must not be taken for copies: one with a foreign name, one whose ending
    // goes on after .db, and a folder. They are dated a day before the oldest copy, so they would
    // be the first to be deleted if they were counted.
    const juce::File strangers[] = { folder.getChildFile ("notes.txt"),
                                     folder.getChildFile ("sarnik-vor-fassung-1.db.bak"),
                                     folder.getChildFile ("sarnik-vor-fassung-0-2019.db") };
    for (const auto& stranger : { strangers[0], strangers[1] })
    {
        ASSERT_TRUE (stranger.replaceWithText ("keep"));
        ASSERT_TRUE (stranger.setLastModificationTime (longAgo - juce::RelativeTime::days (1)));
    }
    // A folder whose name matches is no copy.
    ASSERT_TRUE (strangers[2].createDirectory());
    ASSERT_TRUE (strangers[2].setLastModificationTime (longAgo - juce::RelativeTime::days (1)));

    SarnikDatabase writer;
    ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();

    EXPECT_FALSE (old[1].exists()); // the oldest
    EXPECT_FALSE (old[3].exists()); // the second oldest
    for (int i : { 0, 2, 4, 5 })
        EXPECT_TRUE (old[i].existsAsFile()) << i;
    EXPECT_TRUE (strangers[0].existsAsFile());
    EXPECT_TRUE (strangers[1].existsAsFile());
    EXPECT_TRUE (strangers[2].isDirectory());
    // Four old copies and the new one make five. The search takes files only, so the folder with a
    // matching name does not count; the next check finds the new copy by its 18.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "sarnik-vor-fassung-*.db").size(), 5);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "sarnik-vor-fassung-18-*.db").size(), 1);

    // The return value is the number of copies deleted. With five left there is nothing more to
    // do, and a folder that does not exist gives 0 as well rather than an error.
    EXPECT_EQ (pruneUpgradeBackups (folder, 5), 0);
    EXPECT_EQ (pruneUpgradeBackups (temp.file ("no such folder"), 5), 0);
}

TEST (SchemaUpgrade, stepsWhoseObjectsAllExistAreSkipped)
{
    // Files that carry a step's objects but not its version: without the
    // skip, each step would fail on a duplicate column or table.
    for (int step = 20; step <= 23; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        TempFolder temp;
        const auto file = temp.file ("sarnik.db");
        // Builds the file one version further and then sets the number back. For step 20 the file
        // has everything of version 21 but says 20, so the upgrade begins with a step whose work
        // is already done.
        ASSERT_EQ (buildLibraryFile (file, step + 1), juce::String());
        setVersion (file, step);

        SarnikDatabase writer;
        ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
        // A skipped step is still counted and still raises the version, so the number is the full
        // distance from the step to the current version.
        EXPECT_EQ (writer.upgradeStepsApplied, currentSchemaVersion - step);
        EXPECT_EQ (schemaSnapshot (writer), freshSchema());
    }
}

// Moving rows into a rebuilt table can lose, reorder or mix them up. The rows here are stored out
// of order, hold NULLs and belong to two projects, and are read back both through the program's
// reader and directly.
TEST (SchemaUpgrade, tempoChangesAndCalculationsOfALibraryWithRowIdTablesAreKeptWhole)
{
    // Version 26 kept both tables with a row id and their key in an index of its own.
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 26), juce::String());
    {
        DirectConnection direct (file);
        ASSERT_EQ (insertProject (direct.db, "uid-1", "/musik/takt.rpp"), 1);
        ASSERT_EQ (insertProject (direct.db, "uid-2", "/musik/andere.rpp"), 2);
        // Stored out of position order and between another project's rows.
        ASSERT_TRUE (direct.db.exec (
            "INSERT INTO project_tempo_changes (project_id, position, time, kind, tempo, form, numerator, denominator,"
            " origin) VALUES (1, 2, '8.5', 'tempo', '96.25', 'ramp', 0, 0, 'reaper'),"
            " (2, 0, '0', 'tempo', '140', 'jump', 0, 0, 'ableton'),"
            " (1, 0, '0', 'tempo', '120', 'jump', 0, 0, 'reaper'),"
            " (1, 1, '0', 'signature', NULL, NULL, 7, 8, 'reaper');"
            "INSERT INTO project_calcs (project_id, calc_name, calc_version, computed_at)"
            " VALUES (1, 'tempo-verlauf', 3, 1700000000000), (1, 'fingerabdruck', 1, 1700000000001),"
            " (2, 'tempo-verlauf', 2, 1700000000002);"))
            << direct.db.lastError();
    }

    SarnikDatabase writer;
    ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
    EXPECT_EQ (schemaSnapshot (writer), freshSchema());
    // SQLite lists the automatic index of a key in sqlite_master too, so a count of 0 means that
    // neither name has a separate index left, not even for its key.
    EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"
                                 " AND tbl_name IN ('project_calcs', 'project_tempo_changes')"),
               0);

    std::vector<sarnik::TempoChangeRow> rows;
    // The rows were stored with positions 2, 0 and 1 and must come back as 0, 1 and 2, which gives
    // the times 0, 0 and 8.5. The row of project 2 with tempo 140 lies between them in the file
    // and must not appear.
    ASSERT_EQ (sarnik::readTempoChanges (writer, 1, rows), juce::String());
    ASSERT_EQ (rows.size(), 3u);
    const char* const times[] = {"0", "0", "8.5"};
    const char* const kinds[] = {"tempo", "signature", "tempo"};
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].time, std::optional<std::string> (times[i])) << i;
        EXPECT_EQ (rows[i].kind, std::optional<std::string> (kinds[i])) << i;
        EXPECT_EQ (rows[i].origin, "reaper") << i;
    }
    EXPECT_EQ (rows[0].tempo, std::optional<std::string> ("120"));
    EXPECT_EQ (rows[0].form, std::optional<std::string> ("jump"));
    // A signature change has no tempo. The stored NULL must come back as no value, not as an empty
    // text or a zero.
    EXPECT_EQ (rows[1].tempo, std::nullopt);
    EXPECT_EQ (rows[1].numerator, 7);
    EXPECT_EQ (rows[1].denominator, 8);
    EXPECT_EQ (rows[2].tempo, std::optional<std::string> ("96.25"));
    EXPECT_EQ (rows[2].form, std::optional<std::string> ("ramp"));
    // The subquery sorts before group_concat joins the rows, so the expected text can be written
    // down in a fixed order.
    EXPECT_EQ (queryText (writer, "SELECT group_concat(project_id || ':' || calc_name || ':' || calc_version || ':'"
                                  " || computed_at, ' ') FROM (SELECT * FROM project_calcs ORDER BY project_id, calc_name)"),
               juce::String ("1:fingerabdruck:1:1700000000001 1:tempo-verlauf:3:1700000000000"
                             " 2:tempo-verlauf:2:1700000000002"));

    // The rebuilt tables still follow their project and refuse updates.
    EXPECT_FALSE (writer.exec ("UPDATE project_tempo_changes SET tempo = '1' WHERE project_id = 1"));
    EXPECT_TRUE (writer.lastError().contains ("project_tempo_changes is insert-and-delete only")) << writer.lastError();
    ASSERT_TRUE (writer.exec ("DELETE FROM projects WHERE id = 1")) << writer.lastError();
    EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM project_tempo_changes"), 1);
    EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM project_calcs"), 1);
}

TEST (SchemaUpgrade, tracksAndClipsOfALibraryWithRepeatedIndexesAreKeptAndReadByProject)
{
    // Version 27 kept tracks (project_id, position) and clips (project_id) in
    // indexes of their own beside the unique keys that begin with the same columns.
    using namespace sarnik::test::rows;
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 27), juce::String());
    {
        DirectConnection direct (file);
        ASSERT_TRUE (direct.ok()) << direct.error;
        // Track 1 stands at position 1 and track 2 at position 0, so reading by position gives the
        // reverse of the ids. Clip 3 is an inner clip of clip 1, and project 2 has track 3 and
        // clip 2 to show that the projects stay apart.
        const auto sql = project (1) + project (2) + track (1, 1, 1) + track (2, 1, 0) + track (3, 2, 0)
                         + arrangementClip (1, 1, 1, 0, "notes:a") + arrangementClip (2, 2, 3, 0, "notes:b")
                         + innerClip (3, 1, 1, 1) + arrangementClip (4, 1, 2, 0, "notes:c");
        ASSERT_TRUE (direct.db.exec (sql.c_str())) << direct.db.lastError();
    }

    SarnikDatabase writer;
    ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
    EXPECT_EQ (schemaSnapshot (writer), freshSchema());

    std::vector<std::pair<std::int64_t, std::int64_t>> clips;
    ASSERT_EQ (sarnik::queryDnaClipProjects (writer, [&] (std::int64_t clip, std::int64_t projectId)
                                             { clips.emplace_back (clip, projectId); }),
               juce::String());
    // The order in which the reader reports clips is not part of this check, so the pairs are
    // sorted before they are compared. The inner clip 3 must be reported with project 1 like the
    // outer ones.
    std::sort (clips.begin(), clips.end());
    EXPECT_EQ (clips, (std::vector<std::pair<std::int64_t, std::int64_t>> { { 1, 1 }, { 2, 2 }, { 3, 1 }, { 4, 1 } }));
    EXPECT_EQ (queryText (writer, "SELECT group_concat(name, ',') FROM (SELECT name FROM tracks WHERE project_id = 1"
                                  " ORDER BY position)"),
               juce::String ("Track 2,Track 1"));

    // A project still takes its tracks and clips with it.
    ASSERT_TRUE (writer.exec ("DELETE FROM projects WHERE id = 1")) << writer.lastError();
    // Project 1 owned tracks 1 and 2 and clips 1, 3 and 4, so track 3 and clip 2 are what is left.
    EXPECT_EQ (queryText (writer, "SELECT group_concat(id, ',') FROM tracks"), juce::String ("3"));
    EXPECT_EQ (queryText (writer, "SELECT group_concat(id, ',') FROM clips"), juce::String ("2"));
}

TEST (SchemaUpgrade, tempoCoursesStoredAsRowsBeforePackedCoursesReadAsTheyWere)
{
    // Version 27 kept every course as rows, a dense one too; they stay rows and read alike.
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 27), juce::String());
    // Joins the columns of a change into one text, the same form that is built from the reader's
    // rows further down. coalesce is needed because joining with NULL gives NULL in SQLite, and
    // group_concat would then leave out the entire row.
    const char* const fields = "time || '|' || kind || '|' || coalesce(tempo, '-') || '|' || coalesce(form, '-') || '|'"
                               " || numerator || '|' || denominator || '|' || origin";
    // Indexed by project id, so entry 0 stays empty.
    juce::String before[3];
    {
        DirectConnection direct (file);
        ASSERT_EQ (insertProject (direct.db, "uid-1", "/musik/dicht.als"), 1);
        ASSERT_EQ (insertProject (direct.db, "uid-2", "/musik/takt.rpp"), 2);
        // The recursive part counts i from 0 to 2999, giving project 1 a course of 3000 rows. i /
        // 2 is an integer division, so rows 0 and 1 share time 0 and rows 2 and 3 the next one,
        // which tests that changes at one time keep their order. Tempos run from 60.25 to 180.25
        // and start again, and ramp and jump alternate. Project 2 has a short course with a
        // signature change.
        ASSERT_TRUE (direct.db.exec (
            "WITH RECURSIVE n (i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)"
            " INSERT INTO project_tempo_changes (project_id, position, time, kind, tempo, form, numerator, denominator,"
            " origin) SELECT 1, i, printf('%.17g', (i / 2) * 0.0700661317848817883), 'tempo', (60 + i % 121) || '.25',"
            " CASE i % 2 WHEN 0 THEN 'ramp' ELSE 'jump' END, 0, 0, 'ableton' FROM n;"
            "INSERT INTO project_tempo_changes (project_id, position, time, kind, tempo, form, numerator, denominator,"
            " origin) VALUES (2, 0, '0', 'tempo', '120', 'jump', 0, 0, 'reaper'),"
            " (2, 1, '0', 'signature', NULL, NULL, 7, 8, 'reaper');"))
            << direct.db.lastError();
        for (int project = 1; project <= 2; ++project)
            before[project] = queryText (direct.db, juce::String ("SELECT group_concat(") + fields + ", ' ') FROM (SELECT *"
                                                    " FROM project_tempo_changes WHERE project_id = " + juce::String (project)
                                                    + " ORDER BY position)");
        // Checks the text itself before it serves as the measure: i = 0 gives time 0, tempo 60.25
        // and ramp. An empty text here would make the later comparison worthless.
        ASSERT_EQ (before[1].upToFirstOccurrenceOf (" ", false, false), juce::String ("0|tempo|60.25|ramp|0|0|ableton"));
    }

    SarnikDatabase writer;
    ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
    EXPECT_EQ (writer.upgradeStepsApplied, currentSchemaVersion - 27);
    EXPECT_EQ (schemaSnapshot (writer), freshSchema());
    // The upgrade adds the table for packed courses but moves nothing into it, so old courses have
    // to be read from their rows.
    EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM project_tempo_packs"), 0);
    for (int project = 1; project <= 2; ++project)
    {
        std::vector<sarnik::TempoChangeRow> rows;
        ASSERT_EQ (sarnik::readTempoChanges (writer, project, rows), juce::String());
        juce::StringArray texts;
        // Uses the same order, separators and dash for a missing value as the SQL text above; a
        // change to one of the two needs the same change in the other.
        for (const auto& row : rows)
            texts.add (juce::String (row.time.value_or ("")) + "|" + row.kind.value_or ("") + "|" + row.tempo.value_or ("-")
                       + "|" + row.form.value_or ("-") + "|" + juce::String (row.numerator) + "|"
                       + juce::String (row.denominator) + "|" + row.origin);
        EXPECT_EQ (texts.joinIntoString (" "), before[project]) << project;
        EXPECT_EQ (rows.size(), project == 1 ? 3000u : 2u);
    }

    // The packed course follows its project and refuses updates like the rows.
    ASSERT_TRUE (writer.exec ("INSERT INTO project_tempo_packs (project_id, change_count, changes_pack)"
                              " VALUES (2, 1, x'00')"))
        << writer.lastError();
    EXPECT_FALSE (writer.exec ("UPDATE project_tempo_packs SET change_count = 2"));
    EXPECT_TRUE (writer.lastError().contains ("project_tempo_packs is insert-and-delete only")) << writer.lastError();
    ASSERT_TRUE (writer.exec ("DELETE FROM projects WHERE id = 2")) << writer.lastError();
    EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM project_tempo_packs"), 0);
}

// Each step has its own transaction together with its version number. When the second of two steps
// fails, the first one must stay and the failed one must leave no trace.
TEST (SchemaUpgrade, failingStepIsRolledBackWholeAndEarlierStepsStay)
{
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 19), juce::String());
    // pan without volume: step 20 adds volume, then fails on pan.
    runOn (file, "ALTER TABLE tracks ADD COLUMN pan REAL");

    SarnikDatabase writer;
    // Since volume is missing, the step is not taken for one whose objects all exist, so it runs
    // and meets the pan column.
    EXPECT_FALSE (writer.open (file, 0));
    EXPECT_TRUE (writer.lastError().contains ("duplicate column name: pan")) << writer.lastError();
    // Step 19 is the one that counts. The version stored below is therefore 20, the point from
    // which the next open will try again.
    EXPECT_EQ (writer.upgradeStepsApplied, 1);

    DirectConnection direct (file);
    EXPECT_EQ (direct.queryInt ("PRAGMA user_version"), 20);
    // The column was added before the failure inside the same transaction, so its absence shows
    // the rollback.
    EXPECT_FALSE (direct.db.hasColumn ("tracks", "volume"));
    EXPECT_TRUE (direct.db.hasSchemaObject ("table", "project_tempo_changes")); // step 19 stayed
    // The copy of this open stays beside the file.
    ASSERT_EQ (backupsOf (file).size(), 1);
    // The copy holds version 19, the state before this open, and not the 20 that the file has
    // reached.
    EXPECT_EQ (fileUserVersion (backupsOf (file)[0]), 19);
}

TEST (SchemaUpgrade, stepFailingInItsThirdTextLeavesNothingOfTheFirstTwo)
{
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 4), juce::String());
    // The third text of step 4 creates clip_curves without a guard.
    runOn (file, "CREATE TABLE clip_curves (id INTEGER PRIMARY KEY)");

    SarnikDatabase writer;
    EXPECT_FALSE (writer.open (file, 0));
    EXPECT_TRUE (writer.lastError().contains ("table clip_curves already exists")) << writer.lastError();
    EXPECT_EQ (writer.upgradeStepsApplied, 0);

    DirectConnection direct (file);
    // The number stays with the objects: had version 5 been stored, the next open would skip work
    // that was rolled back. The checks below look for one object of each text that ran before the
    // failure.
    EXPECT_EQ (direct.queryInt ("PRAGMA user_version"), 4);
    EXPECT_FALSE (direct.db.hasSchemaObject ("table", "import_folders"));       // first text
    EXPECT_FALSE (direct.db.hasSchemaObject ("table", "clip_labels"));          // second text
    EXPECT_FALSE (direct.db.hasColumn ("contents", "expressions_pack"));        // third text, before the failure
    EXPECT_FALSE (direct.db.hasColumn ("user_project_data", "favorite"));
}

TEST (SchemaUpgrade, lastFolderBecomesAnImportFolderOnlyWithAStoredProjectInside)
{
    TempFolder temp;
    const auto root = temp.file ("lib").getFullPathName();
    const auto music = root + "/Music";

    // Each case gives the value of the last_folder setting as SQL, the stored project paths and
    // the number of import folders expected. Being inside is a matter of whole folder names:
    // /Music2/a.dawproject begins with the text /Music but does not lie in that folder. The last
    // case has one project directly inside and one two levels down, and still gives a single row.
    const struct
    {
        const char* what;
        juce::String setting; // "NULL" stores NULL, empty stores no row
        juce::StringArray projects;
        int rows;
    } cases[] = {
        { "no setting", {}, { music + "/a.dawproject" }, 0 },
        { "setting without value", "NULL", { music + "/a.dawproject" }, 0 },
        { "no project inside", sqlQuoted (music), { root + "/Other/a.dawproject" }, 0 },
        { "only a folder sharing the prefix", sqlQuoted (music), { root + "/Music2/a.dawproject" }, 0 },
        { "relative folder text", sqlQuoted ("Music"), { music + "/a.dawproject" }, 0 },
        { "two projects inside", sqlQuoted (music), { music + "/a.dawproject", music + "/Set/Deep/b.dawproject" }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets its own library, while the paths under root are shared. Those project
        // files are not created here, as the paths are just stored as text.
        TempFolder caseFolder;
        const auto file = caseFolder.file ("sarnik.db");
        ASSERT_EQ (buildLibraryFile (file, 4), juce::String());
        {
            DirectConnection direct (file);
            for (int i = 0; i < c.projects.size(); ++i)
                ASSERT_GT (insertProject (direct.db, "uid-" + juce::String (i), c.projects[i]), 0);
            if (c.setting.isNotEmpty())
            {
                // The setting is put into the statement as it stands, so the word NULL becomes a
                // real NULL. Folder names must have passed through sqlQuoted before.
                ASSERT_TRUE (direct.db.exec (
                    ("INSERT INTO app_config (key, value) VALUES ('last_folder', " + c.setting + ")").toRawUTF8()));
            }
        }

        const auto before = juce::Time::currentTimeMillis();
        SarnikDatabase writer;
        ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
        const auto after = juce::Time::currentTimeMillis();

        ASSERT_EQ (queryInt (writer, "SELECT count(*) FROM import_folders"), c.rows);
        if (c.rows == 1)
        {
            EXPECT_EQ (queryText (writer, "SELECT path FROM import_folders"), music);
            // Times are milliseconds since 1970, too large for 32 bits, hence the large integer.
            // The value must lie between the readings taken before and after the open.
            const auto added = queryText (writer, "SELECT added_at FROM import_folders").getLargeIntValue();
            EXPECT_GE (added, before);
            EXPECT_LE (added, after);
            // A folder taken over by the upgrade counts as read at the moment it was added, so
            // both times are equal.
            EXPECT_EQ (queryText (writer, "SELECT last_read_at FROM import_folders").getLargeIntValue(), added);
        }
        // The setting is read, not used up: its row is still there afterwards, also where its
        // value is NULL or no folder came of it.
        EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM app_config WHERE key = 'last_folder'"),
                   c.setting.isNotEmpty() ? 1 : 0);
    }
}

TEST (SchemaUpgrade, dataMoveInsertsOnlyAMissingFolderAndFailsTheStepWhenItCannot)
{
    TempFolder temp;
    const auto music = temp.file ("Music").getFullPathName();
    const auto other = temp.file ("Other").getFullPathName();
    // The closing bracket is left open on purpose, so that a case can either close the table at
    // once or add a CHECK first.
    const juce::String table = "CREATE TABLE import_folders (path TEXT PRIMARY KEY,"
                               " added_at INTEGER NOT NULL, last_read_at INTEGER NOT NULL";

    // Files that hold import_folders already: the step's guarded CREATE keeps the table and its rows.
    const struct
    {
        const char* what;
        juce::String tableAndRows;
        bool opens;
        const char* rowsAfter; // path, added_at and last_read_at of every row, by path
    } cases[] = {
        { "folder listed already", table + "); INSERT INTO import_folders VALUES (" + sqlQuoted (music) + ", 1, 2)",
          true, "Music 1 2" },
        { "another folder listed", table + "); INSERT INTO import_folders VALUES (" + sqlQuoted (other) + ", 3, 4)",
          true, "Music new; Other 3 4" },
        { "insert refused", table + ", CHECK (path <> " + sqlQuoted (music) + "))", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder caseFolder;
        const auto file = caseFolder.file ("sarnik.db");
        ASSERT_EQ (buildLibraryFile (file, 4), juce::String());
        {
            DirectConnection direct (file);
            ASSERT_GT (insertProject (direct.db, "uid-1", music + "/a.dawproject"), 0);
            ASSERT_TRUE (direct.db.exec (("INSERT INTO app_config (key, value) VALUES ('last_folder', "
                                          + sqlQuoted (music) + ");" + c.tableAndRows)
                                             .toRawUTF8()))
                << direct.db.lastError();
        }

        const auto before = juce::Time::currentTimeMillis();
        SarnikDatabase writer;
        ASSERT_EQ (writer.open (file, 0), c.opens) << writer.lastError();
        if (! c.opens)
        {
            // The general text, and the file stays at the step's start to be tried again.
            EXPECT_EQ (writer.lastError(), juce::String ("Treppenschritt 4 nach 5 fehlgeschlagen"));
            EXPECT_EQ (fileUserVersion (file), 4);
            continue;
        }

        juce::StringArray rows;
        SarnikDatabase::Statement statement (writer, "SELECT path, added_at, last_read_at FROM import_folders ORDER BY path");
        while (sqlite3_step (statement.stmt) == SQLITE_ROW)
        {
            const auto added = sqlite3_column_int64 (statement.stmt, 1);
            const auto read = sqlite3_column_int64 (statement.stmt, 2);
            // Tells a row written by the upgrade from one put there by the test. The upgrade's row
            // has a present time in both columns, while 1 2 and 3 4 lie far in the past and differ
            // from each other, so those are shown with their numbers.
            const bool inserted = added >= before && read == added;
            // The full path changes with the temporary folder, so the last part stands for it. The
            // second case thus reads "Music new; Other 3 4".
            rows.add (juce::File (juce::String::fromUTF8 ((const char*) sqlite3_column_text (statement.stmt, 0)))
                          .getFileName()
                      + (inserted ? juce::String (" new") : " " + juce::String (added) + " " + juce::String (read)));
        }
        EXPECT_EQ (rows.joinIntoString ("; "), juce::String (c.rowsAfter));
        EXPECT_EQ (writer.userVersion(), currentSchemaVersion);
    }
}

TEST (SchemaUpgrade, stepNumbersOutsideTheTableAreRefused)
{
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 1), juce::String());
    DirectConnection direct (file);
    // A step is named by the version it starts from, so valid numbers run from 0 to the current
    // version minus one. The current version itself is the nearest number that is too high, since
    // no step leads on from it.
    for (const int step : { -1, currentSchemaVersion, currentSchemaVersion + 1 })
    {
        EXPECT_FALSE (direct.db.runUpgradeStep (step));
        EXPECT_EQ (direct.db.lastError(), "Kein Treppenschritt von Fassung " + juce::String (step));
    }
}

TEST (SchemaUpgrade, calculationsKeptInSharedSetsReadAndWriteAsTheirRowsDid)
{
    // Version 30 kept a row per project and calculation. Project 1 went through one
    // calculation later than the rest; project 2 through the same set as project 1
    // at first; project 3's name holds the key's own separators.
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 30), juce::String());
    const juce::String allCalcs = "SELECT group_concat(project_id || ':' || calc_name || ':' || calc_version || ':'"
                                  " || computed_at, ' ') FROM (SELECT * FROM project_calcs ORDER BY project_id, calc_name)";
    juce::String before;
    {
        DirectConnection direct (file);
        for (int i = 1; i <= 3; ++i)
            ASSERT_EQ (insertProject (direct.db, "uid-" + juce::String (i), "/musik/" + juce::String (i) + ".als"), i);
        // Projects 1 and 2 have the same four calculations in the same versions, but at times 100
        // and 200. Project 1 has a fifth one at 150. The name a@1,1:b contains characters that
        // could make one entry look like two if names were joined without care.
        ASSERT_TRUE (direct.db.exec (
            "INSERT INTO project_calcs (project_id, calc_name, calc_version, computed_at) VALUES"
            " (1, 'fingerabdruck', 1, 100), (1, 'tempo-verlauf', 3, 100), (1, 'a', 1, 100), (1, 'b', 2, 100),"
            " (1, 'klang-merkmale', 1, 150),"
            " (2, 'fingerabdruck', 1, 200), (2, 'tempo-verlauf', 3, 200), (2, 'a', 1, 200), (2, 'b', 2, 200),"
            " (3, 'fingerabdruck', 2, 300), (3, 'a@1,1:b', 2, 300);"))
            << direct.db.lastError();
        before = queryText (direct.db, allCalcs);
    }

    SarnikDatabase writer;
    ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
    EXPECT_EQ (schemaSnapshot (writer), freshSchema());
    EXPECT_EQ (queryText (writer, allCalcs), before);
    // One row for each project and time: project 1 has 100 and 150, project 2 has 200 and project
    // 3 has 300, which makes four.
    EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM project_calc_sets"), 4);
    // Sets are shared by content, not by time. The four calculations of projects 1 and 2 are one
    // set, klang-merkmale alone is the second and the pair of project 3 the third.
    EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM calc_sets"), 3);

    // Written through the old table's name, with its errors; a change to one project's
    // set leaves the project that shares it as it was.
    struct Case
    {
        const char* sql;
        const char* error;
    };
    // An empty error means that the statement must succeed. The statements build on one another,
    // so their order matters: the last rename is refused because project 1 still holds
    // tempo-verlauf, though in version 2 by then.
    const Case cases[] = {
        {"INSERT INTO project_calcs VALUES (2, 'a', 5, 1)",
         "UNIQUE constraint failed: project_calcs.project_id, project_calcs.calc_name"},
        {"INSERT INTO project_calcs VALUES (9, 'a', 1, 1)", "FOREIGN KEY constraint failed"},
        {"INSERT INTO project_calcs VALUES (2, NULL, 1, 1)", "NOT NULL constraint failed: project_calcs.calc_name"},
        {"UPDATE project_calcs SET calc_version = calc_version - 1 WHERE calc_name = 'tempo-verlauf' AND project_id = 1", ""},
        {"DELETE FROM project_calcs WHERE project_id = 1 AND calc_name = 'a'", ""},
        {"INSERT INTO project_calcs VALUES (1, 'tonart-c', 2, 400)", ""},
        {"UPDATE project_calcs SET calc_name = 'b' WHERE project_id = 3 AND calc_name = 'fingerabdruck'", ""},
        {"UPDATE project_calcs SET calc_name = 'tempo-verlauf' WHERE project_id = 1 AND calc_name = 'b'",
         "UNIQUE constraint failed: project_calcs.project_id, project_calcs.calc_name"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sql);
        EXPECT_EQ (writer.exec (c.sql), *c.error == 0);
        if (*c.error != 0)
        {
            EXPECT_TRUE (writer.lastError().contains (c.error)) << writer.lastError();
        }
    }
    // Project 1 now has tempo-verlauf in version 2, no a, and tonart-c from time 400. Project 2,
    // which shared its set, still has a and tempo-verlauf in version 3. In project 3,
    // fingerabdruck has become b with its version and time kept, and the refused statements have
    // left nothing behind.
    EXPECT_EQ (queryText (writer, allCalcs),
               juce::String ("1:b:2:100 1:fingerabdruck:1:100 1:klang-merkmale:1:150 1:tempo-verlauf:2:100"
                             " 1:tonart-c:2:400 2:a:1:200 2:b:2:200 2:fingerabdruck:1:200 2:tempo-verlauf:3:200"
                             " 3:a@1,1:b:2:300 3:b:2:300"));
    ASSERT_TRUE (writer.exec ("DELETE FROM projects WHERE id = 2")) << writer.lastError();
    EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM project_calc_sets WHERE project_id = 2"), 0);
}

TEST (SchemaUpgrade, clipLabelsKeptInSharedSetsReadAndWriteAsTheirRowsDid)
{
    // Version 31 kept a row per clip, label and source. Clips 1 and 4 hold the same
    // labels, clip 2 a label with the key's own separators, clip 5 none.
    using namespace sarnik::test::rows;
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 31), juce::String());
    const juce::String allLabels = "SELECT group_concat(clip_id || ':' || label || ':' || source, ' ') FROM "
                                   "(SELECT * FROM clip_labels ORDER BY clip_id, label, source)";
    juce::String before;
    {
        DirectConnection direct (file);
        ASSERT_TRUE (direct.ok()) << direct.error;
        // Clips 1 and 4 lie in different projects and get their labels in a different order, so
        // finding them to be the same set must not depend on the order of insertion. Label bass
        // occurs twice on a clip with two sources, which makes two entries.
        const auto sql = project (1) + project (2) + track (1, 1, 0) + track (2, 2, 0)
                         + arrangementClip (1, 1, 1, 0, "notes:a") + arrangementClip (2, 1, 1, 1, "notes:b")
                         + innerClip (3, 1, 1, 1) + arrangementClip (4, 2, 2, 0, "notes:c")
                         + arrangementClip (5, 2, 2, 1, "notes:d")
                         + "INSERT INTO clip_labels (clip_id, label, source) VALUES (1, 'bass', 'track_name'),"
                           " (1, 'bass', 'clip_name'), (1, 'synth', 'folder_name'), (2, 'a@1,1:b', 'notes'),"
                           " (2, 'drums', 'key_layout'), (4, 'synth', 'folder_name'), (4, 'bass', 'clip_name'),"
                           " (4, 'bass', 'track_name');";
        ASSERT_TRUE (direct.db.exec (sql.c_str())) << direct.db.lastError();
        before = queryText (direct.db, allLabels);
    }

    SarnikDatabase writer;
    ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
    EXPECT_EQ (schemaSnapshot (writer), freshSchema());
    EXPECT_EQ (queryText (writer, allLabels), before);
    // Clips 1, 2 and 4 have labels and get a row each. Clips 3 and 5 have none and get no row,
    // rather than one that points to an empty set.
    EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM clip_label_sets"), 3);
    // Clips 1 and 4 share a set of three entries, and clip 2 has its own with two.
    EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM label_sets"), 2);

    // Written through the old table's name, with its errors; a change to one clip's set
    // leaves the clip that shares it as it was. A label the clip holds already meets a
    // key of its own, so INSERT OR IGNORE still skips it.
    struct Case
    {
        const char* sql;
        const char* error;
    };
    // Run in order on the same library. Clip 3 is an inner clip, clip 9 does not exist and guess
    // is no known source, so each is refused for a reason of its own. In the INSERT OR IGNORE, the
    // label already held is passed over and keys is still stored.
    const Case cases[] = {
        {"INSERT INTO clip_labels VALUES (1, 'bass', 'clip_name')", "UNIQUE constraint failed"},
        {"INSERT OR IGNORE INTO clip_labels VALUES (1, 'bass', 'clip_name'), (1, 'keys', 'notes')", ""},
        {"INSERT INTO clip_labels VALUES (3, 'bass', 'notes')", "labels only on outer clips"},
        {"INSERT INTO clip_labels VALUES (9, 'bass', 'notes')", "FOREIGN KEY constraint failed"},
        {"INSERT INTO clip_labels VALUES (5, 'bass', 'guess')", "CHECK constraint failed: source IN"},
        {"INSERT INTO clip_labels VALUES (5, NULL, 'notes')", "NOT NULL constraint failed: clip_labels.label"},
        {"UPDATE clip_labels SET label = 'pad' WHERE clip_id = 1", "clip_labels is insert-and-delete only"},
        {"DELETE FROM clip_labels WHERE clip_id = 1 AND label = 'bass' AND source = 'track_name'", ""},
        {"INSERT INTO clip_labels VALUES (5, 'pad', 'clip_name'), (5, 'bass', 'notes')", ""},
        {"DELETE FROM clip_labels WHERE clip_id = 2", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sql);
        EXPECT_EQ (writer.exec (c.sql), *c.error == 0);
        if (*c.error != 0)
        {
            EXPECT_TRUE (writer.lastError().contains (c.error)) << writer.lastError();
        }
    }
    // Clip 1 has lost bass from track_name and gained keys, while clip 4 still has the three
    // labels they shared. Clip 2 is gone from the list after its delete, and clip 5 has the two it
    // was given.
    EXPECT_EQ (queryText (writer, allLabels),
               juce::String ("1:bass:clip_name 1:keys:notes 1:synth:folder_name 4:bass:clip_name 4:bass:track_name"
                             " 4:synth:folder_name 5:bass:notes 5:pad:clip_name"));
    ASSERT_TRUE (writer.exec ("DELETE FROM projects WHERE id = 2")) << writer.lastError();
    // Project 2 owns clips 4 and 5, so their links to sets must go with it. Clip 1 belongs to
    // project 1 and keeps its labels.
    EXPECT_EQ (queryInt (writer, "SELECT count(*) FROM clip_label_sets WHERE clip_id IN (4, 5)"), 0);
    EXPECT_EQ (queryText (writer, allLabels), juce::String ("1:bass:clip_name 1:keys:notes 1:synth:folder_name"));
}

TEST (SchemaUpgrade, storedRowsKeepEveryRowWithListChecksWithoutATableOfTheirOwnAndClipIndexesOfOnlyTheClipsInThem)
{
    // Version 32 checked these columns with IN lists of three values or more and kept an
    // entry for every clip in the scene and outer clip indexes.
    using namespace sarnik::test::rows;
    TempFolder temp;
    const auto file = temp.file ("sarnik.db");
    ASSERT_EQ (buildLibraryFile (file, 32), juce::String());
    // Keeps just the row lines of the full contents. The settings and the object texts are dropped
    // because the upgrade is meant to change them: the version number rises and the tables get new
    // checks.
    const auto rowsOnly = [] (SarnikDatabase& db)
    {
        juce::StringArray lines;
        lines.addLines (juce::String (libraryContents (db)));
        juce::StringArray rows;
        for (const auto& line : lines)
            // The statistics are SQLite's own, made again for what changed.
            if (line.startsWith ("rows of ") && ! line.startsWith ("rows of sqlite_stat"))
                rows.add (line);
        return rows.joinIntoString ("\n");
    };
    juce::String before;
    {
        DirectConnection direct (file);
        ASSERT_TRUE (direct.ok()) << direct.error;
        // Adds to the two projects a second scene with clip 6, and rows whose values come from the
        // checked lists. Each rebuilt table thus holds something that the new checks must accept
        // when the rows are moved over.
        const auto sql = twoProjects() + R"(
INSERT INTO scenes (id, project_id, daw_id, position) VALUES (2, 2, 's2', 0);
INSERT INTO clips (id, project_id, track_id, scene_id, placement, slot_daw_id, use_key_raw, use_ordinal, content_hash)
    VALUES (6, 2, 2, 2, 'scene', 'slot6', 'k6', 1, 'hash6');
INSERT INTO samples (id, project_id, path, file_name, sample_key, sample_folder, folder_match)
    VALUES (3, 2, '/a/snare.wav', 'snare.wav', 'ext:/a/snare.wav', '/a', 'name_groesse');
INSERT INTO sample_refs (project_id, sample_id, state, resolved_path, evidence, project_root)
    VALUES (1, 1, 'gefunden_weicht_ab', '/a/kick.wav', 'name', '/songs'), (2, NULL, 'dauer_nicht_schreibbar', '', '', '/songs');
INSERT INTO project_devices (project_id, track_id, position, format, role, name, name_key)
    VALUES (1, 1, 0, 'clap', 'noteFX', 'Arp', 'arp'), (2, NULL, 0, 'builtin', NULL, 'Bus', 'bus');
INSERT INTO import_log (project_path, attempted_at, outcome) VALUES ('/songs/song1.dawproject', 1, 'copied_from');
)";
        ASSERT_TRUE (direct.db.exec (sql.c_str())) << direct.db.lastError();
        before = rowsOnly (direct.db);
    }

    SarnikDatabase writer;
    ASSERT_TRUE (writer.open (file, 0)) << writer.lastError();
    EXPECT_EQ (schemaSnapshot (writer), freshSchema());
    EXPECT_EQ (rowsOnly (writer), before);
    EXPECT_TRUE (writer.integrityCheck()) << writer.lastError();
    // The scene and outer clip indexes hold the clips that have one: two in scenes, one inner.
    ASSERT_TRUE (writer.exec ("ANALYZE clips")) << writer.lastError();
    EXPECT_EQ (queryText (writer, "SELECT group_concat(idx || ' ' || stat, ', ') FROM (SELECT idx, stat FROM sqlite_stat1 "
                                  "WHERE idx IN ('idx_clips_parent', 'idx_clips_scene') ORDER BY idx)"),
               juce::String ("idx_clips_parent 1 1, idx_clips_scene 2 1"));

    struct Case
    {
        const char* table;
        const char* accepted;
        const char* refused;
    };
    // Each pair has one statement that the list allows and one with a value outside it; 'Inner'
    // shows that case matters. The refused rows are otherwise complete and use positions not
    // taken, so that the CHECK is what stops them.
    const Case cases[] = {
        {"clips",
         "INSERT INTO clips (project_id, track_id, parent_clip_id, placement) VALUES (1, 1, 1, 'inner')",
         "INSERT INTO clips (project_id, track_id, parent_clip_id, placement) VALUES (1, 1, 1, 'Inner')"},
        {"project_devices",
         "INSERT INTO project_devices (project_id, position, format, role, name, name_key) VALUES (1, 5, 'unknown', 'audioFX', 'X', 'x')",
         "INSERT INTO project_devices (project_id, position, format, role, name, name_key) VALUES (1, 6, 'lv2', NULL, 'X', 'x')"},
        {"project_devices",
         "INSERT INTO project_devices (project_id, position, format, role, name, name_key) VALUES (1, 7, 'vst2', NULL, 'X', 'x')",
         "INSERT INTO project_devices (project_id, position, format, role, name, name_key) VALUES (1, 8, 'vst2', 'midiFX', 'X', 'x')"},
        {"import_log", "INSERT INTO import_log (project_path, attempted_at, outcome) VALUES ('/a', 2, 'ambiguous_key')",
         "INSERT INTO import_log (project_path, attempted_at, outcome) VALUES ('/a', 2, 'skipped')"},
        {"samples",
         "INSERT INTO samples (project_id, path, file_name, sample_key, sample_folder, folder_match) VALUES (1, '/b', 'b', 'ext:/b', '/', 'pfadende')",
         "INSERT INTO samples (project_id, path, file_name, sample_key, sample_folder, folder_match) VALUES (1, '/c', 'c', 'ext:/c', '/', 'groesse')"},
        {"sample_refs",
         "INSERT INTO sample_refs (project_id, state, resolved_path, evidence, project_root) VALUES (1, 'kandidat', '', '', '/')",
         "INSERT INTO sample_refs (project_id, state, resolved_path, evidence, project_root) VALUES (1, 'verloren', '', '', '/')"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.refused);
        EXPECT_TRUE (writer.exec (c.accepted)) << writer.lastError();
        EXPECT_FALSE (writer.exec (c.refused));
        EXPECT_TRUE (writer.lastError().contains ("CHECK constraint failed")) << writer.lastError();
        // A list checked through a table of its own costs every insert that table's making.
        SarnikDatabase::Statement plan (writer, ("EXPLAIN INSERT INTO " + std::string (c.table) + " DEFAULT VALUES").c_str());
        // EXPLAIN compiles the INSERT without running it, so the missing values of DEFAULT VALUES
        // do not matter here. The program it lists still contains the code for the table's checks.
        ASSERT_NE (plan.stmt, nullptr) << writer.lastError();
        int tablesMade = 0;
        // Each row is one instruction, with its name in column 1. OpenEphemeral is the one that
        // makes a temporary table; the comparison adds 1 for each.
        while (sqlite3_step (plan.stmt) == SQLITE_ROW)
            tablesMade += juce::String::fromUTF8 ((const char*) sqlite3_column_text (plan.stmt, 1)) == "OpenEphemeral";
        EXPECT_EQ (tablesMade, 0);
    }

    // A project still takes its scene clips and inner clips with it.
    ASSERT_TRUE (writer.exec ("DELETE FROM scenes WHERE id = 2")) << writer.lastError();
    ASSERT_TRUE (writer.exec ("DELETE FROM clips WHERE id = 1")) << writer.lastError();
    EXPECT_EQ (queryText (writer, "SELECT group_concat(id, ',') FROM (SELECT id FROM clips ORDER BY id)"),
               juce::String ("3,4"));
}
