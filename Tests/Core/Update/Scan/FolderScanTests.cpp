// A library read from end to end on a real library: a folder tree with real
// projects, copies and links is stored once and left untouched on disk; files
// that fail are reported and do not stop the read; random and truncated files
// are survived, and empty, cut or foreign files with a project extension are
// reported with their reason; removed, missing and unchanged projects follow the rules; and a
// read stopped at quit never hands anything to a queue that is gone.

#include "Core/Update/Scan/FolderScan.h"

#include "Core/Database/LibraryStore.h"
#include "Core/Database/UserProjectData.h"
#include "Core/Platform/MemoryBudget.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/SarnikLog.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Ableton/AbletonAudioTestSets.h"
#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerBytes.h"
#include "Core/Readers/Tracker/TrackerTestModules.h"
#include "Core/Update/Scan/ProjectDiscovery.h"
#include "Core/Update/Scan/UpdateFixtures.h"
#include "Support/MpcFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sarnik;
using sarnik::platform::QueuedMessageDispatcher;
using sarnik::test::LogCapture;
using sarnik::test::TempFolder;
using sarnik::test::writeBytes;
using sarnik::test::writeDawproject;
using State = sarnik::FolderScan::EntryState;

namespace
{
// Polls from the calling thread and delivers no queued messages, so it suits thread state and
// counters. A wait that depends on a store completion goes through dispatcher->drainUntil instead,
// which runs the completions while it waits.
bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        // Looked at only after the condition has failed, so the condition is tested at least once,
        // even with a timeout of 0.
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

/** Bytes and modification time of every file below a folder, links not followed. */
std::map<juce::String, std::pair<juce::MemoryBlock, juce::int64>> snapshot (const juce::File& root)
{
    std::map<juce::String, std::pair<juce::MemoryBlock, juce::int64>> files;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        // FollowSymlinks::no keeps the iterator out of linked folders; this check also drops links
        // that are listed as entries themselves. A link back to the root, as the first test makes,
        // therefore adds nothing to the map.
        if (file.isSymbolicLink())
            continue;
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // Keyed by relative path with bytes and time as the value, so one comparison of two maps
        // shows a file that was added, deleted, rewritten or merely given another time.
        files[file.getRelativePathFrom (root)] = { bytes, file.getLastModificationTime().toMilliseconds() };
    }
    return files;
}

// Gives each test an open library in one temporary folder and an empty music folder to scan. Store
// completions wait in a queued dispatcher until the test drains it, which is what lets a test look
// at the state between a finished write job and the delivery of its completion.
class FolderScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the store opens, so that whatever the store posts from its first moment on
        // lands in the queue that the tests drain.
        previous = sarnik::platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), juce::String());
    }

    void TearDown() override
    {
        // Drained on both sides of close(): first the completions the test left behind, then what
        // closing itself may have posted. The previous dispatcher comes back last, once nothing of
        // this test is left to deliver.
        dispatcher->drain();
        store.close();
        dispatcher->drain();
        sarnik::platform::setMessageDispatcher (previous);
    }

    // Builds a scan on the fixture's library without starting it, so a test can still set a reader
    // or a hook. An empty `paths` scans `root`; the list test passes an empty root and paths
    // instead.
    std::unique_ptr<FolderScan> makeScan (const juce::File& root, bool forceRead = false, bool includeRemoved = false,
                                          juce::StringArray paths = {})
    {
        return std::make_unique<FolderScan> (root, store.databaseFile(), store.writeQueue(), forceRead, includeRemoved,
                                             juce::StringArray(), std::move (paths), std::vector<SampleChoice>());
    }

    /** Runs the read and drains the message queue (the store completions) until it has finished. */
    FolderScan::Progress read (FolderScan& scan)
    {
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. A scan that did not start or finish is reported, and the caller still
        // gets the progress as it stands.
        EXPECT_TRUE (scan.start());
        EXPECT_TRUE (dispatcher->drainUntil ([&] { return scan.progress().finished; }, 30000));
        return scan.progress();
    }

    // The scan lives only for this call; the progress is returned by value and stays usable after
    // it. A test that needs the scan later, for its tally or a second look, calls makeScan and the
    // other overload.
    FolderScan::Progress read (const juce::File& root, bool includeRemoved = false)
    {
        auto scan = makeScan (root, false, includeRemoved);
        return read (*scan);
    }

    // Gives the first column of the first row as text. A statement that did not prepare, a result
    // without rows and a NULL all come back as an empty string.
    juce::String queryText (const juce::String& sql)
    {
        SarnikDatabase::Statement statement (store.reader(), sql.toRawUTF8());
        if (statement.stmt == nullptr || sqlite3_step (statement.stmt) != SQLITE_ROW)
            return {};
        // The pointer belongs to the SQLite statement, so the text is copied into a juce::String
        // before the statement goes out of scope.
        const auto* text = sqlite3_column_text (statement.stmt, 0);
        return text != nullptr ? juce::String::fromUTF8 ((const char*) text) : juce::String();
    }

    // Rests on queryText, so an empty answer of whatever cause counts as 0.
    int queryInt (const juce::String& sql) { return queryText (sql).getIntValue(); }

    /** Runs one job on the writer and waits for its completion. */
    void write (WriteJob::Work work)
    {
        // Captured by reference in the completion, which runs when drainUntil delivers it; waiting
        // for the flag is what keeps this local alive until then.
        std::atomic<bool> done { false };
        store.writeQueue()->enqueue (
            std::move (work), [&] (bool ok, const juce::String& error)
            {
                EXPECT_TRUE (ok) << error;
                done = true;
            },
            1, false);
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return done.load(); }));
    }

    /** Holds the writer in a job of its own until `release` is signalled: the stores queued
        meanwhile wait behind it. */
    void holdWriter (juce::WaitableEvent& release)
    {
        // Waiting for this event before returning makes sure the writer is already inside the job.
        // Without it, stores queued next could not be relied on to wait. The caller's `release`
        // must outlive the job, which refers to it.
        juce::WaitableEvent entered;
        store.writeQueue()->enqueue (
            [&entered, &release] (SarnikDatabase&)
            {
                entered.signal();
                // Capped at 10 s, so a test that fails before it signals does not leave the writer
                // stuck when the library is closed.
                release.wait (10000);
                return juce::String();
            },
            [] (bool, const juce::String&) {}, 0, false);
        // In a helper a fatal assertion leaves only the helper: the test is marked failed but goes
        // on with its next line.
        ASSERT_TRUE (entered.wait (5000));
    }

    // Returns a pointer into the progress passed in, so the caller must keep that progress in a
    // variable for as long as it uses the entry. Null means that no entry has the name. Names are
    // relative to the scanned root, except in a read from a list of paths.
    static const FolderScan::RootEntry* entryNamed (const FolderScan::Progress& progress, const juce::String& name)
    {
        for (const auto& entry : progress.rootEntries)
            if (entry.name == name)
                return &entry;
        return nullptr;
    }

    std::shared_ptr<QueuedMessageDispatcher> dispatcher = std::make_shared<QueuedMessageDispatcher>();
    // The dispatcher in place before the test, kept so that TearDown can put it back.
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
    TempFolder data;
    // Declared after `data` because it is built from data.folder, and members are built in the
    // order of their declaration. They are destroyed in reverse, so the store goes before the
    // folder that holds its database.
    LibraryStore store { data.folder };
    TempFolder music;
};
} // namespace

// Lays out one tree with everything the walk must take, leave out or report, reads it twice and
// compares the folder with a snapshot after both reads. The second read shows how little work an
// unchanged tree causes.
TEST_F (FolderScanTest, aTreeIsStoredOnceWithoutChangingAFileAndAnUnchangedTreeIsNotReadAgain)
{
    const auto root = music.folder;
    // The extension in capitals must be found like the others. The note counts 4, 2 and 3 differ
    // so that the total further down shows that all three projects were counted.
    ASSERT_TRUE (writeDawproject (root.getChildFile ("Three.DAWPROJECT"), "Three", 4));
    ASSERT_TRUE (writeDawproject (root.getChildFile ("Album/One.dawproject"), "One", 2));
    ASSERT_TRUE (writeDawproject (root.getChildFile ("Album/Deep/er/Two.dawproject"), "Two", 3));
    ASSERT_TRUE (writeDawproject (root.getChildFile ("Album/Backup/Old.dawproject"), "Old"));
    ASSERT_TRUE (writeDawproject (root.getChildFile ("Album/Session File Backups/Older.dawproject"), "Older"));
    ASSERT_TRUE (writeDawproject (root.getChildFile ("Pack.logicx/Media/Inner.dawproject"), "Inner"));
    writeBytes (root.getChildFile ("Pack.logicx/Alternatives/000/ProjectData"), "logic data");
    writeBytes (root.getChildFile ("Album/._One.dawproject"), "resource fork");
    writeBytes (root.getChildFile ("Beat.flp"), "fl song");
    // Points back at the root: a walk that followed it would go round in a circle and meet the
    // same projects under ever longer paths.
    sarnik::test::makeLink (root.getChildFile ("Album/loop"), root);
    // The second read may skip a file only when its time lies clearly before the stored read, so
    // freshly written files must not keep the present time here.
    sarnik::test::ageFiles (root);
    const auto before = snapshot (root);

    LogCapture log;
    auto scan = makeScan (root);
    const auto progress = read (*scan);

    EXPECT_EQ (snapshot (root), before);
    EXPECT_FALSE (progress.readFailed);
    EXPECT_FALSE (progress.walking);
    // Five entries: the three projects to be stored, Beat.flp, and Pack.logicx as a single entry
    // for the whole package. The two backup folders, the project inside the package, the "._" file
    // and the link are not counted.
    EXPECT_EQ (progress.found, 5);
    EXPECT_EQ (progress.read, 3);
    EXPECT_EQ (progress.newProjects, 3);
    EXPECT_EQ (progress.failed, 2);
    EXPECT_EQ (progress.notWritten, 0);
    EXPECT_EQ (progress.tracksTotal, 3);
    // 4 + 2 + 3 notes, from Three, One and Two; the projects left out of the walk would have
    // raised the sum.
    EXPECT_EQ (progress.notesTotal, 9);
    // Each file found must end in one of the outcomes; a difference would mean that one was
    // dropped without a result.
    EXPECT_EQ (progress.handled(), progress.found);
    EXPECT_EQ (progress.currentFile, juce::String());
    EXPECT_EQ (progress.fileElapsedMs, 0);

    ASSERT_EQ (progress.rootEntries.size(), 5u);
    // Built with the platform's separator, since entry names are paths relative to the scanned
    // root.
    const auto* one = entryNamed (progress, juce::File::addTrailingSeparator ("Album") + "One.dawproject");
    ASSERT_NE (one, nullptr);
    EXPECT_EQ (one->state, State::read);
    // A project that was read shows the application and version it was saved with; a failed one
    // shows its reason in the same field.
    EXPECT_EQ (one->message, "Test DAW 2.1");
    EXPECT_TRUE (one->elapsedKnown);
    const auto* live = entryNamed (progress, "Beat.flp");
    ASSERT_NE (live, nullptr);
    EXPECT_EQ (live->state, State::failed);
    // The file holds "fl song", seven characters, which is the 7 in the text: the reader's own
    // words reach the entry unchanged.
    EXPECT_EQ (live->message, "FL-Studio-Datei nicht lesbar: zu kurz fuer den Kopf: 7 Byte");
    const auto* pack = entryNamed (progress, "Pack.logicx");
    ASSERT_NE (pack, nullptr);
    EXPECT_EQ (pack->state, State::failed);

    EXPECT_EQ (queryInt ("SELECT count(*) FROM projects"), 3);
    EXPECT_EQ (queryInt ("SELECT count(*) FROM projects WHERE path = '"
                         + root.getChildFile ("Album/Deep/er/Two.dawproject").getFullPathName() + "'"),
               1);
    EXPECT_EQ (log.countStartingWith ("Scan | found 5 | read 3 | skipped 0 | restored 0 | failed 2 | missing 0 | "),
               1);
    EXPECT_EQ (log.countStartingWith ("Scan | walk done | "), 1);

    // The second read finds everything unchanged: no store job, only the clean-up.
    log.clear();
    auto again = makeScan (root);
    const auto second = read (*again);
    EXPECT_EQ (second.unchanged, 3);
    EXPECT_EQ (second.read, 0);
    // Failed files leave nothing in the library to compare with, so they are tried and reported
    // again, while the three stored ones are skipped.
    EXPECT_EQ (second.failed, 2);
    EXPECT_EQ (again->sharedTally()->queuedWrites.load(), 1);
    EXPECT_EQ (queryInt ("SELECT count(*) FROM projects"), 3);
    EXPECT_EQ (log.countStartingWith ("Scan | found 5 | read 0 | skipped 3 | "), 1);
    EXPECT_EQ (snapshot (root), before);
}

// Puts several kinds of unreadable files between two good ones. The names begin with letters in
// order, so "z good" comes after the failures and its being stored shows that the read went on
// past them.
TEST_F (FolderScanTest, aFailingProjectIsCountedAndReportedWithItsTextAndTheReadGoesOn)
{
    const auto root = music.folder;
    writeBytes (root.getChildFile ("a corrupt.dawproject"), "PK\x03\x04 garbage that is no archive");
    // A well-formed archive without project.xml, so it gets past the unpacking that stops the
    // corrupt file and fails one step later, with a reason of its own.
    sarnik::test::ZipWriter().add ("other.xml", "<x/>").writeTo (root.getChildFile ("b without document.dawproject"));
    ASSERT_TRUE (writeDawproject (root.getChildFile ("c good.dawproject"), "Good"));
    writeBytes (root.getChildFile ("d beat.flp"), "fl song");
    // May give an empty File on a system that has no such file. The case is then left out, and the
    // expected number of failures is 3 and not 4.
    const auto closed = sarnik::test::fileRootCannotRead();
    if (closed != juce::File())
        sarnik::test::makeLink (root.getChildFile ("e unreadable.dawproject"), closed);
    ASSERT_TRUE (writeDawproject (root.getChildFile ("z good.dawproject"), "Last"));

    LogCapture log;
    const auto progress = read (root);
    const int failing = closed != juce::File() ? 4 : 3;
    EXPECT_EQ (progress.read, 2);
    EXPECT_EQ (progress.failed, failing);
    EXPECT_EQ (progress.notWritten, 0);
    ASSERT_EQ ((int) progress.failures.size(), failing);
    EXPECT_EQ (log.countStartingWith ("Scan | not readable | "), failing);

    EXPECT_EQ (entryNamed (progress, "z good.dawproject")->state, State::read);
    EXPECT_EQ (entryNamed (progress, "a corrupt.dawproject")->state, State::failed);
    EXPECT_TRUE (entryNamed (progress, "a corrupt.dawproject")->message.isNotEmpty());
    EXPECT_EQ (entryNamed (progress, "b without document.dawproject")->message, "Archiv enthaelt project.xml nicht");
    EXPECT_EQ (entryNamed (progress, "d beat.flp")->message, "FL-Studio-Datei nicht lesbar: zu kurz fuer den Kopf: 7 Byte");
    EXPECT_TRUE (log.contains ("Scan | not readable | " + root.getChildFile ("d beat.flp").getFullPathName()
                               + " | FL-Studio-Datei nicht lesbar: zu kurz fuer den Kopf: 7 Byte"));

    // Joins the categories of each extension into one text. For .flp the exact "reader " also
    // shows that there was one failure and no more; several .dawproject files fail, so there only
    // the presence of a category is checked.
    std::map<juce::String, juce::String> categories;
    for (const auto& failure : progress.failures)
        categories[failure.extension] += failure.category + " ";
    EXPECT_EQ (categories[".flp"], "reader ");
    EXPECT_TRUE (categories[".dawproject"].contains ("unpack"));
    if (closed != juce::File())
    {
        EXPECT_TRUE (entryNamed (progress, "e unreadable.dawproject")->message.startsWith ("Datei nicht lesbar: "));
        EXPECT_TRUE (categories[".dawproject"].contains ("file_read"));
    }
    // The two good projects alone are in the library; a failed file leaves no row behind.
    EXPECT_EQ (queryInt ("SELECT count(*) FROM projects"), 2);
}

// Feeds the readers a valid project cut at several places, copies with changed bytes, and noise
// under ten extensions. Which of the damaged files can still be read is left open; what counts is
// that each one gets a result and the read comes to its end.
TEST_F (FolderScanTest, randomAndTruncatedFilesNeverStopARead)
{
    const auto root = music.folder;
    const auto good = root.getChildFile ("whole.dawproject");
    ASSERT_TRUE (writeDawproject (good, "Whole", 8));
    juce::MemoryBlock whole;
    ASSERT_TRUE (good.loadFileAsData (whole));
    const auto bytes = std::string ((const char*) whole.getData(), whole.getSize());

    // A fixed seed gives the same damage on every run, and the standard lays down the output of
    // mt19937, so a failure can be repeated.
    std::mt19937 random (20240611);
    // Cuts at places that matter in a ZIP: nothing, one byte, the 4-byte signature, the 30 fixed
    // bytes of a local header, the middle, just before the 22-byte end record, and one byte short
    // of the whole.
    for (const size_t length : { (size_t) 0, (size_t) 1, (size_t) 4, (size_t) 30, bytes.size() / 2, bytes.size() - 22,
                                 bytes.size() - 1 })
        writeBytes (root.getChildFile ("cut " + juce::String ((int) length) + ".dawproject"), bytes.substr (0, length));
    for (int i = 0; i < 6; ++i)
    {
        auto damaged = bytes;
        // The XOR value lies between 1 and 255 and is never 0, so each flip really changes its
        // byte. Two flips may still hit the same place.
        for (int flips = 0; flips < 4; ++flips)
            damaged[random() % damaged.size()] ^= (char) (1 + random() % 255);
        writeBytes (root.getChildFile ("damaged " + juce::String (i) + ".dawproject"), damaged);
    }
    for (const auto* extension : { "dawproject", "als", "mdproject", "dp", "sng", "mod", "song", "sid", "luna", "rpp" })
    {
        // Between 0 and 4095 bytes, so an empty file is a possible outcome too.
        std::string noise (random() % 4096, '\0');
        for (auto& c : noise)
            c = (char) random();
        writeBytes (root.getChildFile (juce::String ("noise.") + extension), noise);
    }

    const auto progress = read (root);
    EXPECT_FALSE (progress.readFailed);
    EXPECT_EQ (progress.handled(), progress.found);
    // At least the undamaged file; a damaged copy may happen to be readable as well, so no exact
    // number can be asked for.
    EXPECT_GE (progress.read, 1);
    // Neither skipped nor left in `reading`: on a first read into an empty library, only these two
    // states are a proper end.
    for (const auto& entry : progress.rootEntries)
        EXPECT_TRUE (entry.state == State::read || entry.state == State::failed) << entry.name << " " << (int) entry.state;
}

// Each case is a file that its reader must refuse, paired with the exact text the user gets. The
// count of files found is checked first, so a file the walk drops silently shows up as well as one
// with the wrong reason.
TEST_F (FolderScanTest, everyFileWithAProjectExtensionIsStoredOrReportedWithItsReason)
{
    // Empty and cut files of the formats whose heads the walk once looked at: none
    // may be lost between the walk and the report. The empty set and project are
    // the reference: they were always reported by their readers.
    const auto xm = test::xmFile (4, { std::vector<std::vector<test::XmCell>> (64) }, { 0 }, {});
    auto wideXm = xm;
    // The two bytes at offset 68 of an XM header hold the channel count, low byte first: 255 + 0 *
    // 256 = 255. The rest of the file stays a valid module, so the count alone is the cause of the
    // refusal.
    wideXm[68] = (char) 255;
    wideXm[69] = 0;
    auto renamedIt = test::itFile (4, { std::vector<std::vector<test::ItCell>> (64) }, { 0 }, {}, {}, false);
    // The same length as the real "IMPM", so nothing behind it moves and the file is wrong in its
    // signature alone.
    renamedIt.replace (0, 4, "IMPX");

    // One file to write and the message expected for it; the name serves as file name, as key for
    // entryNamed and as label in a failure.
    struct Case
    {
        const char* name;
        std::string bytes;
        juce::String reason;
    };
    // The literal is split before "ck" because a hex escape takes in every hex digit that follows,
    // and "\xBC" with a "c" behind it would be read as one number.
    const auto notAModule = juce::String::fromUTF8 ("Tracker-Datei nicht lesbar: Kein Tracker-St\xC3\xBC" "ck");
    const std::vector<Case> cases {
        { "empty.mod", "", notAModule },
        { "empty.xm", "", notAModule },
        { "empty.it", "", notAModule },
        { "empty.s3m", "", notAModule },
        { "empty.mtm", "", notAModule },
        { "cut.xm", xm.substr (0, 32), notAModule },
        { "renamed magic.it", renamedIt, notAModule },
        { "255 channels.xm", wideXm, notAModule },
        // ".mod" is also what camcorders write: not a module is its reason.
        { "camcorder.MOD", std::string (4096, '\x47'), notAModule },
        { "empty.tracktionedit", "", "Tracktion file not readable: The Tracktion edit could not be read" },
        { "other program.dp", "not a Digital Performer head",
          "Digital Performer file not readable: Not a Digital Performer project" },
        { "other program.mdproject", "{not json", "MorningDAW file not readable: Not a MorningDAW project" },
        { "empty.rpp", "", "REAPER-Datei nicht lesbar: Zeile 1: REAPER_PROJECT fehlt" },
        { "empty.als", "", "Nicht entpackbar: zu kurz fuer Gzip" },
    };
    for (const auto& c : cases)
        writeBytes (music.folder.getChildFile (c.name), c.bytes);
    sarnik::test::ageFiles (music.folder);

    const auto progress = read (music.folder);
    // Compared with the table's size, so a case added to it is counted without touching the
    // checks.
    EXPECT_EQ (progress.found, (int) cases.size());
    EXPECT_EQ (progress.failed, (int) cases.size());
    ASSERT_EQ (progress.failures.size(), cases.size());
    for (const auto& c : cases)
    {
        const auto* entry = entryNamed (progress, c.name);
        ASSERT_NE (entry, nullptr) << c.name << " was lost";
        EXPECT_EQ (entry->state, State::failed) << c.name;
        EXPECT_EQ (entry->message, c.reason) << c.name;
    }
    // "other" would mean that a failure was not sorted into a kind.
    for (const auto& failure : progress.failures)
        EXPECT_NE (failure.category, "other") << failure.extension;
}

// Follows two projects that drop out in different ways: Kept is removed by the user while its file
// stays, Gone loses its file while its row stays. Three reads show that the two marks are set,
// counted and taken back separately.
TEST_F (FolderScanTest, aRemovedProjectIsSkippedAndPutBackWhileAMissingOneIsMarkedAndComesBack)
{
    const auto root = music.folder;
    const auto kept = root.getChildFile ("Kept.dawproject");
    const auto gone = root.getChildFile ("Gone.dawproject");
    ASSERT_TRUE (writeDawproject (kept, "Kept"));
    ASSERT_TRUE (writeDawproject (gone, "Gone"));
    sarnik::test::ageFiles (root);
    ASSERT_EQ (read (root).read, 2);

    const auto uidOf = [&] (const juce::File& file)
    { return queryText ("SELECT uid FROM projects WHERE path = '" + file.getFullPathName() + "'"); };
    const auto keptUid = uidOf (kept);
    // Done through the write queue, as a user's removal would reach the database, and finished
    // before the next read starts. The uid is captured by value since the job runs on the writer.
    write ([keptUid] (SarnikDatabase& db) { return markProjectRemoved (db, keptUid, 1000); });

    // Bytes and time are kept so that the file can come back exactly as it was; with another time,
    // the third read would take it for changed.
    juce::MemoryBlock goneBytes;
    ASSERT_TRUE (gone.loadFileAsData (goneBytes));
    const auto goneTime = gone.getLastModificationTime();
    ASSERT_TRUE (gone.deleteFile());

    const auto second = read (root);
    EXPECT_EQ (second.removedSkipped, 1);
    EXPECT_EQ (entryNamed (second, "Kept.dawproject")->message, "removed, skipped");
    EXPECT_EQ (second.missing, 1);
    // The missing project is only marked as not available. Its row stays, so uidOf still finds it
    // by its path.
    EXPECT_EQ (queryInt ("SELECT available FROM projects WHERE uid = '" + uidOf (gone) + "'"), 0);
    EXPECT_EQ (queryInt ("SELECT count(*) FROM user_project_data WHERE removed_at IS NOT NULL"), 1);

    // Adding the folder again puts the removed project back without reading it;
    // the missing file, back unchanged, is marked present.
    ASSERT_TRUE (gone.replaceWithData (goneBytes.getData(), goneBytes.getSize()));
    // Writing the bytes gave the file the present time; the old one must be put back for the file
    // to count as unchanged.
    ASSERT_TRUE (gone.setLastModificationTime (goneTime));
    // The flag for removed projects is on this time, as when the user adds the folder again.
    // Without it Kept would be skipped as in the second read.
    const auto third = read (root, true);
    EXPECT_EQ (third.unchanged, 2);
    EXPECT_EQ (third.read, 0);
    // Counts Kept alone. Gone was never removed by the user, so its return shows in `missing` and
    // in the availability, not here.
    EXPECT_EQ (third.restored, 1);
    EXPECT_EQ (third.missing, 0);
    EXPECT_EQ (entryNamed (third, "Kept.dawproject")->message, "put back in library");
    EXPECT_EQ (queryInt ("SELECT count(*) FROM user_project_data WHERE removed_at IS NOT NULL"), 0);
    EXPECT_EQ (queryInt ("SELECT count(*) FROM projects WHERE available = 1"), 2);
}

// Covers a project that is read well but turned down by the store, which is counted apart from a
// file that cannot be read.
TEST_F (FolderScanTest, aProjectTheLibraryRefusesIsCountedFailedAndNotWritten)
{
    ASSERT_TRUE (writeDawproject (music.file ("A.dawproject"), "A"));
    ASSERT_TRUE (writeDawproject (music.file ("B.dawproject"), "B"));
    auto scan = makeScan (music.folder);
    // Wraps the real reader and empties the path of A's result. The reading thus succeeds, and the
    // refusal comes from the library's own check when the project is written.
    scan->setProjectReader (
        [] (const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices, const juce::String& uid,
            ScanContext* context)
        {
            auto result = scanProjectFile (file, index, choices, uid, context);
            if (file.getFileName() == "A.dawproject")
                result.project.path.clear();
            return result;
        });

    LogCapture log;
    const auto progress = read (*scan);
    EXPECT_EQ (progress.failed, 1);
    EXPECT_EQ (progress.notWritten, 1);
    EXPECT_EQ (progress.read, 1);
    // This list holds files that could not be read. A refusal by the store shows in `failed`,
    // `notWritten`, the entry and the log, but not here.
    EXPECT_TRUE (progress.failures.empty());
    EXPECT_EQ (entryNamed (progress, "A.dawproject")->state, State::failed);
    EXPECT_EQ (entryNamed (progress, "A.dawproject")->message, "Das Projekt hat keinen Fundort");
    EXPECT_EQ (entryNamed (progress, "B.dawproject")->state, State::read);
    EXPECT_TRUE (log.contains ("Scan | not written | " + music.file ("A.dawproject").getFullPathName()
                               + " | Das Projekt hat keinen Fundort"));
    EXPECT_EQ (queryInt ("SELECT count(*) FROM projects"), 1);
}

// Entries are labelled by what was asked for: the bare file name for a single file, the full path
// for a list, which has no common root to shorten against.
TEST_F (FolderScanTest, aSingleFileIsLabelledByItsNameAndAListByFullPaths)
{
    const auto song = music.file ("Sub/Song.dawproject");
    const auto other = music.file ("Other.dawproject");
    ASSERT_TRUE (writeDawproject (song, "Song"));
    ASSERT_TRUE (writeDawproject (other, "Other"));

    const auto single = read (song);
    ASSERT_EQ (single.rootEntries.size(), 1u);
    EXPECT_EQ (single.rootEntries[0].name, "Song.dawproject");
    EXPECT_EQ (single.rootEntries[0].state, State::read);

    // Neither path is in alphabetical order, so the check on the first entry shows that the order
    // of the list is kept.
    auto list = makeScan ({}, true, false, { other.getFullPathName(), song.getFullPathName() });
    const auto listed = read (*list);
    ASSERT_EQ (listed.rootEntries.size(), 2u);
    EXPECT_EQ (listed.rootEntries[0].name, other.getFullPathName());
    // Song is already in the library from the single read, so it counts as changed; Other is the
    // new one.
    EXPECT_EQ (listed.changed, 1);
    EXPECT_EQ (listed.newProjects, 1);
    EXPECT_EQ (queryInt ("SELECT count(*) FROM projects"), 2);
}

// Two reads that fail before a single file is looked at, once for the folder and once for the
// database. Both must still reach `finished`, since the helper `read` waits for it, as anyone
// following a read would.
TEST_F (FolderScanTest, aReadThatCannotStartSaysWhyAndStillEndsWithItsSummary)
{
    LogCapture log;
    const auto missing = music.file ("No such folder");
    const auto unreachable = read (missing);
    EXPECT_TRUE (unreachable.readFailed);
    EXPECT_EQ (unreachable.found, 0);
    EXPECT_TRUE (log.contains ("Scan | folder not reachable | " + missing.getFullPathName()));
    EXPECT_EQ (log.countStartingWith ("Scan | found 0 | "), 1);

    log.clear();
    // The database path lies in a folder that does not exist while the write queue is the working
    // one, so only the scan's own reading connection can fail.
    FolderScan noLibrary (music.folder, music.file ("none/sarnik.db"), store.writeQueue(), false, false, {}, {}, {});
    const auto closed = read (noLibrary);
    EXPECT_TRUE (closed.readFailed);
    EXPECT_TRUE (log.contains ("Scan | reader connection not open | " + music.file ("none/sarnik.db").getFullPathName()));
    // Nothing is handed to the working queue, not even the clean-up job that an empty but
    // successful read queues.
    EXPECT_EQ (noLibrary.sharedTally()->queuedWrites.load(), 0);
}

// Looks at the gap between the end of the scan thread and the end of the read. `finished` and the
// summary hang on the delivery of the last completion and not on the thread, so whoever waits must
// keep draining messages.
TEST_F (FolderScanTest, anEmptyReadFinishesOnlyWhenItsCleanUpJobHasCompleted)
{
    LogCapture log;
    auto scan = makeScan (music.folder);
    ASSERT_TRUE (scan->start());
    ASSERT_TRUE (waitFor ([&] { return ! scan->isThreadRunning(); }));
    // No project was found, so the one job is the clean-up.
    EXPECT_EQ (scan->sharedTally()->queuedWrites.load(), 1);

    // The clean-up job's completion waits in the message queue.
    ASSERT_TRUE (waitFor ([&] { return dispatcher->pending() > 0; }));
    // The thread has ended and the job is done, but its completion is still undelivered: the read
    // does not count as finished, and no summary is written yet.
    EXPECT_FALSE (scan->progress().finished);
    EXPECT_EQ (log.countStartingWith ("Scan | found 0 | "), 0);

    dispatcher->drain();
    EXPECT_TRUE (scan->progress().finished);
    EXPECT_EQ (log.countStartingWith ("Scan | found 0 | "), 1);
    // A stop after the end returns at once.
    EXPECT_TRUE (scan->stopForQuit (0));
}

TEST_F (FolderScanTest, aCancelDuringTheStoreEndsTheReadAndTheStoreStillSetsItsEntry)
{
    ASSERT_TRUE (writeDawproject (music.file ("A.dawproject"), "A"));
    ASSERT_TRUE (writeDawproject (music.file ("B.dawproject"), "B"));

    // Hold the writer so that the stores wait behind this job: the read hands
    // both over without waiting for the first.
    juce::WaitableEvent release;
    // Must come before the scan starts; otherwise A could be stored before the cancel and the
    // order under test would not arise.
    holdWriter (release);

    auto scan = makeScan (music.folder);
    ASSERT_TRUE (scan->start());
    // Both stores are queued while the writer is still held. Cancelling earlier could keep B from
    // being handed over at all, which is another case.
    ASSERT_TRUE (waitFor ([&] { return scan->sharedTally()->queuedWrites.load() == 2; }));
    scan->cancel();
    ASSERT_TRUE (waitFor ([&] { return ! scan->isThreadRunning(); }));

    // The current store completes after the thread body ended; the later one,
    // not begun when the cancel came, writes nothing. The last completion writes
    // the summary.
    LogCapture log;
    release.signal();
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return scan->progress().finished; }));
    EXPECT_EQ (log.countStartingWith ("Scan | found 2 | read 1 | "), 1);
    EXPECT_EQ (log.countStartingWith ("Scan | not written"), 0);
    const auto progress = scan->progress();
    EXPECT_TRUE (progress.cancelled);
    EXPECT_EQ (progress.read, 1);
    // A store withdrawn by a cancel is no failure: it is missing from both counts, and its entry
    // simply stays at `reading`.
    EXPECT_EQ (progress.failed, 0);
    ASSERT_EQ (progress.rootEntries.size(), 2u);
    EXPECT_EQ (progress.rootEntries[0].state, State::read);
    EXPECT_EQ (progress.rootEntries[0].message, "Test DAW 2.1");
    EXPECT_EQ (progress.rootEntries[1].state, State::reading) << "read, but not stored";
    EXPECT_EQ (queryInt ("SELECT count(*) FROM projects"), 1);
    // Nothing after the stores: no sample job, no end jobs.
    EXPECT_EQ (scan->sharedTally()->queuedWrites.load(), 2);
}

// Pins down one narrow order of events: the cancel arrives after B was queued but before the scan
// thread can take notice. B must be withdrawn all the same, so the store itself has to see the
// cancel and cannot rely on the scan thread.
TEST_F (FolderScanTest, aStopThatComesAsALaterProjectIsHandedOverWithdrawsItsStoreToo)
{
    for (const auto* name : {"A", "B", "C"})
        ASSERT_TRUE (writeDawproject (music.file (juce::String (name) + ".dawproject"), name));

    juce::WaitableEvent release;
    holdWriter (release);

    // A's store waits behind the held writer. The user's stop lands just as B's store
    // is queued, and the writer gets to B before the scan thread looks again.
    auto scan = makeScan (music.folder);
    int handedOver = 0;
    juce::WaitableEvent writerPassedB;
    // Runs after a store was queued and holds up the scan until it returns, which is how the test
    // keeps the scan from seeing the cancel too early.
    scan->setHandedOverHook (
        [&]
        {
            // The first call is for A, the second for B; any other call lets the scan go on at
            // once.
            if (++handedOver != 2)
                return;
            scan->cancel();
            // A marker behind B in the queue. When it runs, the writer is done with A and B,
            // written or not. It is queued before the writer is released, so that it is in place
            // when the writer goes on.
            store.writeQueue()->enqueue (
                [&] (SarnikDatabase&)
                {
                    writerPassedB.signal();
                    return juce::String();
                },
                [] (bool, const juce::String&) {}, 0, false);
            release.signal();
            EXPECT_TRUE (writerPassedB.wait (10000));
        });
    ASSERT_TRUE (scan->start());
    ASSERT_TRUE (waitFor ([&] { return ! scan->isThreadRunning(); }));
    // Signalled again for a run in which the hook never reached its second call; the writer would
    // otherwise sit in the held job until its timeout.
    release.signal();
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return scan->progress().finished; }));

    const auto progress = scan->progress();
    EXPECT_TRUE (progress.cancelled);
    // A was handed over before the cancel and is still stored; B and C are not.
    EXPECT_EQ (progress.read, 1);
    EXPECT_EQ (queryInt ("SELECT count(*) FROM projects"), 1);
    EXPECT_TRUE (queryText ("SELECT path FROM projects").endsWith ("/A.dawproject"));
}

// Reads may overlap and end in any order, yet entries and rows must follow the order of the files.
// Slowing down the early files makes a result stored in order of completion show up as a wrong
// sequence.
TEST_F (FolderScanTest, projectsAreReadSideBySideAndStillHandledAndStoredInTheOrderOfTheirFiles)
{
    const juce::StringArray names { "A", "B", "C", "D", "E", "F" };
    for (const auto& name : names)
        ASSERT_TRUE (writeDawproject (music.file (name + ".dawproject"), name.toStdString()));

    // The earlier a file, the longer its read: later reads end first when they run side by side.
    std::atomic<int> inFlight { 0 }, mostInFlight { 0 };
    auto scan = makeScan (music.folder);
    scan->setProjectReader (
        [&] (const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices, const juce::String& uid,
            ScanContext* context)
        {
            const int now = ++inFlight;
            // Raises the maximum without a lock. With now = 3 and seen = 2 the exchange stores 3;
            // if another thread stored 4 in the meantime, the failed exchange loads 4 into `seen`
            // and the loop ends.
            for (int seen = mostInFlight.load(); now > seen && ! mostInFlight.compare_exchange_weak (seen, now);)
            {
            }
            // A sleeps 60 ms, B 50, and so on down to 10 ms for F, so side by side F would be done
            // first.
            juce::Thread::sleep (10 * (6 - names.indexOf (file.getFileNameWithoutExtension())));
            auto result = scanProjectFile (file, index, choices, uid, context);
            --inFlight;
            return result;
        });
    const auto progress = read (*scan);

    EXPECT_EQ (progress.read, 6);
    ASSERT_EQ (progress.rootEntries.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (progress.rootEntries[(size_t) i].name, names[i] + ".dawproject");
        EXPECT_EQ (progress.rootEntries[(size_t) i].state, State::read);
    }
    // The stores keep the order of the files: the row ids follow the names.
    juce::String stored;
    // Takes the rows by ascending id, one query each, with offsets 0 to 5. Storing in order of
    // completion would give something like "FEDCBA".
    for (int id = 1; id <= 6; ++id)
        stored << juce::File (queryText ("SELECT path FROM projects ORDER BY id LIMIT 1 OFFSET "
                                         + juce::String (id - 1)))
                      .getFileNameWithoutExtension();
    EXPECT_EQ (stored, "ABCDEF");
    // Without helpers in the pool there is nobody to read side by side, and only the order is
    // checked.
    if (WorkerPool::helperCount() > 0)
    {
        EXPECT_GE (mostInFlight.load(), 2) << "the reads run on the pool's helpers as well";
    }
}

namespace
{
/** A project of few bytes and many notes, as a library may hold many of. */
struct DenseShape
{
    const char* name;
    const char* fileName;
    std::string bytes;
    /** The notes its clips hold, as the library counts them. */
    int notes;
};

// Builds one file for each of four formats whose notes take far more room in memory than the file
// has bytes, so that a budget going by file size alone would be too low. The note totals are
// worked out here, so changing a loop means changing the total in the returned table.
std::vector<DenseShape> denseShapes()
{
    // A module whose every cell of 16 patterns plays a note: its scenes and its arrangement.
    std::vector<std::vector<std::vector<test::XmCell>>> patterns (16);
    for (std::size_t p = 0; p < patterns.size(); ++p)
        for (int row = 0; row < 64; ++row)
        {
            patterns[p].emplace_back();
            // The note is 1 + (pattern + row + channel) % 96, which stays within the XM range of 1
            // to 96 and is never 0, the empty cell. The second value is instrument 1, the one
            // defined below.
            for (int channel = 0; channel < 16; ++channel)
                patterns[p].back().push_back ({ (unsigned) (1 + (p + (std::size_t) row + (std::size_t) channel) % 96), 1 });
        }
    // Plays each of the 16 patterns once, so the arrangement holds exactly as many notes as the
    // patterns do.
    std::vector<unsigned> orders;
    for (unsigned p = 0; p < 16; ++p)
        orders.push_back (p);
    test::XmInstrument lead;
    lead.name = "Lead";
    lead.samples.push_back ({ "Square", std::vector<int> (64, 40) });

    std::string mpcEvents;
    // Notes lie 240 units apart at 960 to a beat: 20000 notes fill 5000 beats or 1250 bars of
    // four, which fits into the 1300 bars of the sequence.
    for (int n = 0; n < 20000; ++n)
        mpcEvents += (n == 0 ? "" : ",") + test::mpc3Note (n * 240, 36 + n % 48, 120, "0.75");
    const auto mpcJson = R"({"data":{"version":28,"masterTempoEnabled":true,"masterTempo":120,"sequences":[)"
                         R"({"key":1,"value":{"name":"Dense","lengthBars":1300,)"
                         R"("timeSignatureTrack":{"timeSignatures":[{"beatsPerBar":4,"beatLength":960,"barStart":0}]},)"
                         R"("trackClipMaps":[[)"
                         + test::mpc3Clip ("Keys", mpcEvents) + R"(]]}}],"tracks":[{"name":"Keys"}],"samples":[]}})";

    std::string notes;
    // Quarter-beat positions written from whole numbers: n = 4 gives "1.0", n = 5 "1.25", n = 6
    // "1.50". The last one is 4999.75, inside the clip's 5001 beats.
    for (int n = 0; n < 20000; ++n)
        notes += "<Note time=\"" + std::to_string (n / 4) + "." + std::to_string (25 * (n % 4)) + "\" duration=\"0.25\" key=\""
                 + std::to_string (36 + n % 48) + "\" vel=\"0.8\"/>";
    const auto dawproject = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"1\"/><Structure>"
                            "<Track id=\"t1\" contentType=\"notes\" name=\"Keys\"/></Structure><Arrangement>"
                            "<Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips><Clip time=\"0\" duration=\"5001\"><Notes>"
                            + notes + "</Notes></Clip></Clips></Lanes></Lanes></Arrangement></Project>";

    // The module counts 16 patterns * 64 rows * 16 channels = 16384 notes twice, once for the
    // scenes and once for the arrangement: 32768.
    return { { "tracker module", "Dense.xm", test::xmFile (16, patterns, orders, { lead }), 2 * 16 * 64 * 16 },
             { "MPC 3 project", "Dense.xpj", test::mpc3ProjectFile (mpcJson), 20000 },
             { "DAWproject file", "Dense.dawproject", test::ZipWriter().add ("project.xml", dawproject).bytes(), 20000 },
             { "Live set", "Dense.als", test::liveSetOfNotes (20000), 20000 } };
}
} // namespace

// Works in two steps for each shape: a lone read measures its peak, then eight copies run under a
// limit derived from it. Nothing about the size of a read is fixed here, so the test follows the
// readers when their need for memory changes.
TEST_F (FolderScanTest, projectsOfFewBytesAndManyNotesAreHeldAgainstTheReadBudgetUntilTheyAreStored)
{
    // What one read of a copy takes at most, as the budget counts it from the file to the stored
    // project; then eight copies into a budget of one read and a half. While the writer is held,
    // the projects read wait for their store and hold their share, and a read waits for them;
    // once it goes on, the reads keep within the budget, and every note of every copy is stored.
    auto& budget = MemoryBudget::reads();
    // The budget is reached through a shared reference and outlives this test, so its limit has to
    // be put back however the test ends. The destructor does so even when a fatal assertion
    // returns early.
    struct RestoreLimit
    {
        MemoryBudget& budget;
        const std::uint64_t limit = budget.limit();
        ~RestoreLimit() { budget.setLimit (limit); }
    } restore { budget };

    for (const auto& shape : denseShapes())
    {
        SCOPED_TRACE (shape.name);
        const auto folder = music.folder.getChildFile (shape.name);
        ASSERT_TRUE (writeBytes (folder.getChildFile ("Alone").getChildFile (shape.fileName), shape.bytes));
        // The shape before this one left its tight limit behind; the lone read must be measured
        // under the normal one.
        budget.setLimit (restore.limit);
        budget.resetPeak();
        EXPECT_EQ (read (folder.getChildFile ("Alone")).read, 1);
        // Comes before the look at the budget, since the check that nothing is held any more would
        // otherwise depend on how quickly discarded results are freed.
        WorkerPool::waitForDiscarded();
        const auto one = budget.peak();
        // Keeps the premise of the second half true: the wait below asks for results that hold at
        // least this much, and a smaller shape might never get there.
        ASSERT_GE (one, MemoryBudget::smallBytes);
        EXPECT_EQ (budget.held(), 0u);

        const auto copies = folder.getChildFile ("Copies");
        for (int copy = 1; copy <= 8; ++copy)
            ASSERT_TRUE (writeBytes (copies.getChildFile ("Copy " + juce::String (copy)).getChildFile (shape.fileName),
                                     shape.bytes));
        // Room for one read but not for two. If a lone read peaked at 40 MB, the limit is 60 MB,
        // and the peak allowed further down is 60 + 40 = 100 MB.
        budget.setLimit (one + one / 2);
        budget.resetPeak();
        juce::WaitableEvent release;
        holdWriter (release);
        auto scan = makeScan (copies);
        ASSERT_TRUE (scan->start());
        // Waits for both signs at once: a finished project that holds its share while the writer
        // is blocked, and a read kept waiting by it. Being an EXPECT, a timeout still goes on to
        // release the writer.
        EXPECT_TRUE (waitFor ([&] { return budget.waiting() >= 1 && budget.heldByResults() >= MemoryBudget::smallBytes; },
                              60000));
        release.signal();
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return scan->progress().finished; }, 60000));
        WorkerPool::waitForDiscarded();

        EXPECT_EQ (scan->progress().read, 8);
        // Past the limit at most by what the oldest read, which goes on when every read that
        // holds waits, takes beyond the claims it made before it first held.
        EXPECT_LE (budget.peak(), budget.limit() + one);
        EXPECT_EQ (budget.held(), 0u);
        // Counts what arrived in the library across the lone file and its eight copies, hence nine
        // times the notes: 180000 for the shapes of 20000. The folder named after the shape keeps
        // the others out of the sum.
        EXPECT_EQ (queryInt ("SELECT sum(a.note_count) FROM clip_analysis a JOIN clips c ON c.id = a.clip_id "
                             "JOIN projects p ON p.id = c.project_id WHERE p.path LIKE '%/"
                             + juce::String (shape.name) + "/%'"),
                   9 * shape.notes);
    }
}

// Stops the program's read while the only file is still inside its reader. The result that comes
// out afterwards must be thrown away, and the read must still be marked finished.
TEST_F (FolderScanTest, quittingWhileAFileIsReadStoresNothingOfIt)
{
    ASSERT_TRUE (writeDawproject (music.file ("A.dawproject"), "A"));
    juce::WaitableEvent reading, release;
    auto scan = makeScan (music.folder);
    // Blocks in the reader before any real work, so the quit is certain to come in the middle of a
    // read.
    scan->setProjectReader (
        [&] (const juce::File& file, SampleFolderIndex* index, const SampleChoiceTable* choices, const juce::String& uid,
            ScanContext* context)
        {
            reading.signal();
            release.wait (10000);
            return scanProjectFile (file, index, choices, uid, context);
        });
    ASSERT_TRUE (scan->start());
    ASSERT_TRUE (reading.wait (5000));

    // False, because the thread is still blocked when the 20 ms are over. The request itself
    // stands, and the thread acts on it once the reader returns.
    EXPECT_FALSE (scan->stopForQuit (20));
    release.signal();
    ASSERT_TRUE (waitFor ([&] { return ! scan->isThreadRunning(); }));
    dispatcher->drain();

    const auto progress = scan->progress();
    EXPECT_TRUE (progress.finished);
    EXPECT_EQ (scan->sharedTally()->queuedWrites.load(), 0);
    ASSERT_EQ (progress.rootEntries.size(), 1u);
    EXPECT_EQ (progress.rootEntries[0].state, State::reading);
    EXPECT_EQ (queryInt ("SELECT count(*) FROM projects"), 0);
}

// Covers a shorter gap than the test before: the project is already read and on its way to the
// queue when the queue goes away. The scan must look again at the moment of handing over and not
// trust an earlier look.
TEST_F (FolderScanTest, aReadStoppedAtQuitNeverTouchesTheQueueAfterTheLibraryClosed)
{
    ASSERT_TRUE (writeDawproject (music.file ("A.dawproject"), "A"));
    ASSERT_TRUE (writeDawproject (music.file ("B.dawproject"), "B"));

    // The thread has read the first project and looked at the quitting flag; it
    // is held on its way to the queue while the program quits and the library
    // closes, taking the queue with it.
    juce::WaitableEvent handingOver, release;
    auto scan = makeScan (music.folder);
    // This hook runs before the store enters the queue; setHandedOverHook, used further up, runs
    // after it.
    scan->setHandOverHook (
        [&]
        {
            handingOver.signal();
            release.wait (10000);
        });
    ASSERT_TRUE (scan->start());
    ASSERT_TRUE (handingOver.wait (5000));

    EXPECT_FALSE (scan->stopForQuit (20));
    // The library closes while the scan thread is still held, as happens when a quit does not wait
    // for the thread any longer. The check after it makes sure that the queue is really gone
    // before the thread goes on.
    store.close();
    ASSERT_EQ (store.writeQueue(), nullptr);

    release.signal();
    ASSERT_TRUE (waitFor ([&] { return ! scan->isThreadRunning(); }));
    const auto progress = scan->progress();
    EXPECT_EQ (scan->sharedTally()->queuedWrites.load(), 0);
    EXPECT_TRUE (progress.finished);
    // B's read had begun ahead of its turn: it keeps an entry too, neither stored.
    ASSERT_EQ (progress.rootEntries.size(), 2u);
    EXPECT_EQ (progress.rootEntries[0].name, "A.dawproject");
    for (const auto& entry : progress.rootEntries)
        EXPECT_EQ (entry.state, State::reading) << entry.name;
    scan.reset();

    // The fixture's own connection went with the store, so the count is read through a fresh one.
    SarnikDatabase check;
    ASSERT_TRUE (check.open (store.databaseFile(), 1));
    SarnikDatabase::Statement count (check, "SELECT count(*) FROM projects");
    ASSERT_EQ (sqlite3_step (count.stmt), SQLITE_ROW);
    EXPECT_EQ (sqlite3_column_int (count.stmt, 0), 0);
}

TEST_F (FolderScanTest, aFileTheProgramCannotNameIsReportedWithItsTextAndTheReadGoesOn)
{
    const auto root = music.folder;
    ASSERT_TRUE (writeDawproject (root.getChildFile ("Good.dawproject"), "Good"));
    // An empty set in a folder whose Latin-1 name ("Fuß") is no UTF-8: this used
    // to overflow the stack and lose the whole read.
    const auto folderBytes = root.getFullPathName().toStdString() + "/Fu\xDF";
    ASSERT_EQ (::mkdir (folderBytes.c_str(), 0755), 0);
    const int set = ::open ((folderBytes + "/x.als").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE (set, 0);
    ::close (set);

    LogCapture log;
    const auto first = read (root);
    // The byte that is no UTF-8 is shown as the four characters \xDF, so the user can still
    // recognise the folder.
    const auto shown = root.getFullPathName() + "/Fu\\xDF/x.als";
    const auto text = nameNotUtf8Prefix + shown;
    EXPECT_FALSE (first.readFailed);
    EXPECT_EQ (first.found, 2);
    EXPECT_EQ (first.read, 1);
    EXPECT_EQ (first.failed, 1);
    EXPECT_EQ (first.handled(), first.found);
    const auto* entry = entryNamed (first, "Fu\\xDF/x.als");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->state, State::failed);
    EXPECT_EQ (entry->message, text);
    ASSERT_EQ (first.failures.size(), 1u);
    EXPECT_EQ (first.failures[0].category, "file_read");
    EXPECT_EQ (first.failures[0].extension, ".als");
    // The path appears twice in the line, once as the file concerned and once inside the reason,
    // which begins with the fixed prefix.
    EXPECT_TRUE (log.contains ("Scan | not readable | " + shown + " | " + text));

    // The same file in the same state gets the same key in the next read.
    const auto second = read (root);
    ASSERT_EQ (second.failures.size(), 1u);
    EXPECT_EQ (second.failures[0].key, first.failures[0].key);

    // Removed through its raw bytes, as it was made, before the temporary folder is cleaned up.
    std::filesystem::remove_all (folderBytes);
}

// The file name carries a line break followed by text that looks like a summary line, and a
// terminal escape sequence. Written as it is, it would add a false line to the log, so both must
// appear there in a readable spelling.
TEST_F (FolderScanTest, aNameWithALineBreakOrAnEscapeWritesOneLineOfTheLog)
{
    const auto root = music.folder;
    const auto name = juce::String ("beat\n7:00:00 Scan | found 9999 | read 9999\x1b[2J.flp");
    writeBytes (root.getChildFile (name), "fl song");
    // Makes sure that the file system took the odd name; without the file the rest would prove
    // nothing.
    ASSERT_TRUE (root.getChildFile (name).existsAsFile());

    TempFolder logFolder;
    {
        // In a block of its own, so the log is closed before its file is read. The JUCE logger is
        // a plain pointer that owns nothing, so it must be set back before this object goes.
        SarnikLog sarnikLog (logFolder.folder);
        auto* const previousLogger = juce::Logger::getCurrentLogger();
        juce::Logger::setCurrentLogger (&sarnikLog);
        const auto progress = read (root);
        juce::Logger::setCurrentLogger (previousLogger);
        EXPECT_EQ (progress.failed, 1);
    }

    const auto text = logFolder.folder.getChildFile ("logs/sarnik.log").loadFileAsString();
    juce::StringArray lines;
    lines.addTokens (text, "\n", "");
    lines.removeEmptyStrings();
    int named = 0;
    for (const auto& line : lines)
    {
        EXPECT_FALSE (line.startsWith ("7:00:00 Scan")) << line;
        // The first carriage return must also be the last character: each line ends in CR LF, the
        // split took the LF, and a CR from elsewhere would show up earlier in the line.
        EXPECT_TRUE (line.endsWith ("\r") && line.indexOfChar ('\r') == line.length() - 1) << line;
        named += line.contains ("Scan | not readable | ") ? 1 : 0;
    }
    EXPECT_EQ (named, 1) << text;
    // The break has become a backslash and an n, the escape character the four characters \x1b,
    // and the rest of the name stands as it was.
    EXPECT_TRUE (text.contains ("beat\\n7:00:00 Scan | found 9999 | read 9999\\x1b[2J.flp | ")) << text;
    EXPECT_FALSE (text.containsChar ((juce::juce_wchar) 0x1b));
}

// On POSIX a backslash is an ordinary character in a name. Were it turned into a slash, the stored
// path would lead nowhere, and the next read would report one project missing and another one new.
TEST_F (FolderScanTest, aBackslashInAPosixNameIsPartOfTheNameAndTheProjectIsFoundAgain)
{
    const std::string liveSet = R"(<Ableton MinorVersion="11.0_433" Creator="Ableton Live 11.3"><LiveSet><Tracks/>)"
                                R"(<MasterTrack><DeviceChain><Mixer><Tempo><Manual Value="120"/><AutomationTarget )"
                                R"(Id="8"/></Tempo></Mixer></DeviceChain></MasterTrack></LiveSet></Ableton>)";
    juce::MemoryOutputStream gzipped;
    {
        // The compressor writes its last bytes when it is destroyed, so the block has to end
        // before the data is taken from the stream.
        juce::GZIPCompressorOutputStream gzip (gzipped, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        gzip.write (liveSet.data(), liveSet.size());
    }
    // Each family records its source path its own way; every one keeps the name's bytes.
    const std::pair<const char*, std::string> projects[] = {
        {"Songs/back\\slash.als", std::string ((const char*)gzipped.getData(), gzipped.getDataSize())},
        {"Songs/back\\slash.rpp", "<REAPER_PROJECT 0.1 \"6.80/linux64\" 1700000000\n  TEMPO 120 4 4\n>\n"},
        {"Mods/dr\\um.mod", test::modFile ({test::ModPattern (64)}, {0}, {{"kick", std::string (64, '\x10')}})},
    };
    juce::StringArray paths;
    for (const auto& [name, bytes] : projects)
    {
        ASSERT_TRUE (writeBytes (music.file (name), bytes));
        paths.add (music.file (name).getFullPathName());
    }
    sarnik::test::ageFiles (music.folder);

    const auto first = read (music.folder);
    for (const auto& entry : first.rootEntries)
        EXPECT_EQ (entry.state, FolderScan::EntryState::read) << entry.name << ": " << entry.message;
    ASSERT_EQ (first.read, 3);
    juce::StringArray stored;
    SarnikDatabase::Statement statement (store.reader(), "SELECT path FROM projects ORDER BY path");
    while (statement.stmt != nullptr && sqlite3_step (statement.stmt) == SQLITE_ROW)
        stored.add (juce::String::fromUTF8 ((const char*)sqlite3_column_text (statement.stmt, 0)));
    // Case-sensitive, to match SQLite's default ordering by bytes; with another rule the two lists
    // could differ in order alone.
    paths.sort (false);
    EXPECT_EQ (stored, paths);

    const auto second = read (music.folder);
    // Unchanged means that the path found by the walk equals the stored one, character by
    // character.
    EXPECT_EQ (second.unchanged, 3);
    EXPECT_EQ (second.newProjects, 0);
    EXPECT_EQ (second.missing, 0);
    EXPECT_EQ (queryInt ("SELECT count(*) FROM projects WHERE available = 1"), 3);
}

// Size and time alone cannot show a save that falls into the same second as the read. Such a file
// has to be read again even though both values match, and skipping starts only when its time lies
// safely behind the stored read.
TEST_F (FolderScanTest, aSameSizeRewriteInTheSecondOfTheReadIsReadAtTheNextRead)
{
    // The time the file keeps is one the read cannot tell from its own second:
    // a stamp ahead of the clock makes that so whenever the read runs.
    const auto song = music.file ("Song.dawproject");
    // Cut to the full second and then set 5 s ahead: a clock at 1700000000123 ms gives
    // 1700000005000.
    const auto stamp = juce::Time (((juce::Time::currentTimeMillis() / 1000) + 5) * 1000);
    const auto save = [&song] (const std::string& title)
    { return sarnik::test::ZipWriter().add ("project.xml", sarnik::test::dawprojectXml (title), true).writeTo (song); };
    ASSERT_TRUE (save ("Aaaa"));
    ASSERT_TRUE (song.setLastModificationTime (stamp));
    ASSERT_EQ (read (music.folder).read, 1);

    const auto size = song.getSize();
    ASSERT_TRUE (save ("Bbbb"));
    ASSERT_TRUE (song.setLastModificationTime (stamp));
    // Both titles have four letters, and this checks that the files really are of equal size;
    // otherwise the size would give the change away and the case would not be tested.
    ASSERT_EQ (song.getSize(), size);

    const auto second = read (music.folder);
    EXPECT_EQ (second.unchanged, 0);
    EXPECT_EQ (second.changed, 1);
    // The new track name shows that the content was read again and not merely counted as changed.
    EXPECT_EQ (queryText ("SELECT name FROM tracks"), "Bbbb");

    // Once the stored read is later than the file's time, an unchanged file is skipped.
    ASSERT_TRUE (song.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
    ASSERT_EQ (read (music.folder).changed, 1);
    EXPECT_EQ (read (music.folder).unchanged, 1);
}

// The counterpart of the test before: the time is recent but clearly earlier than the read, so the
// file must not be read a second time out of caution.
TEST_F (FolderScanTest, aProjectCopiedJustBeforeTheReadIsUnchangedAtTheNextRead)
{
    // A copy keeps a time finer than seconds, a little before the read that follows it.
    const auto song = music.file ("Copied.dawproject");
    ASSERT_TRUE (writeDawproject (song, "Copied", 2));
    auto copiedAt = juce::Time::currentTimeMillis() - 150;
    // Avoids a time on the full second, with which a store that drops the milliseconds would pass
    // unnoticed.
    if (copiedAt % 1000 == 0)
        --copiedAt;
    // Milliseconds turned into nanoseconds with a remainder below them: 123 ms become 123456789
    // ns. Access and modification time get the same value, and the stored time must be copiedAt
    // with the remainder cut off.
    const struct timespec times[2] = { { (time_t) (copiedAt / 1000), (long) (copiedAt % 1000) * 1000000 + 456789 },
                                       { (time_t) (copiedAt / 1000), (long) (copiedAt % 1000) * 1000000 + 456789 } };
    ASSERT_EQ (::utimensat (AT_FDCWD, song.getFullPathName().toRawUTF8(), times, 0), 0);

    ASSERT_EQ (read (music.folder).read, 1);
    EXPECT_EQ (queryText ("SELECT source_modified FROM projects"), juce::String (copiedAt))
        << "the file's time as the file system keeps it, to the millisecond";
    const auto second = read (music.folder);
    EXPECT_EQ (second.unchanged, 1);
    EXPECT_EQ (second.read, 0);
}

// Changes seven projects in different ways between two reads and compares the state of each with
// what size and time should tell. The cases that need more than the walk's own listing, a link and
// a song with a sidecar, are among them.
TEST_F (FolderScanTest, theFactsOfTheWalkTellAChangedFileFromAnUnchangedOneAsALookAtItsPathDid)
{
    // Files the walk lists tell their size and time from its one look at the folder; a
    // Sidplayer song still looks at its sidecar, a link at its target.
    const auto save = [] (const juce::File& file, const std::string& title)
    {
        file.getParentDirectory().createDirectory();
        return sarnik::test::ZipWriter().add ("project.xml", sarnik::test::dawprojectXml (title), true).writeTo (file);
    };
    const auto writeData = [] (const juce::File& file, const sarnik::retrotest::Bytes& bytes)
    { return file.replaceWithData (bytes.data(), bytes.size()); };
    using sarnik::retrotest::halt;
    using sarnik::retrotest::quarterC;
    using sarnik::retrotest::rest;
    const sarnik::retrotest::Voice played { quarterC(), halt() };
    const sarnik::retrotest::Voice silent { rest (4), halt() };

    for (const auto* name : { "Same", "Grown", "Touched", "Replaced" })
        ASSERT_TRUE (save (music.file (juce::String (name) + ".dawproject"), "Pppp"));
    ASSERT_TRUE (save (music.file ("elsewhere/Target.dawproject"), "Pppp"));
    ASSERT_TRUE (sarnik::test::makeLink (music.file ("Songs/Linked.dawproject"), music.file ("elsewhere/Target.dawproject")));
    // The song and its sidecar differ in the case of their names, and the sidecar must still be
    // found.
    ASSERT_TRUE (writeData (music.file ("Voices.mus"), sarnik::retrotest::sidplayerFile (played, silent, silent)));
    ASSERT_TRUE (writeData (music.file ("voices.str"), sarnik::retrotest::sidplayerFile (silent, played, played)));
    sarnik::test::ageFiles (music.folder);
    const auto first = read (music.folder);
    // Four projects in the root, the link's target, the link itself and the song; the sidecar
    // belongs to the song and is no project of its own.
    ASSERT_EQ (first.read, 7);
    ASSERT_EQ (first.failed, 0);

    const auto timeOf = [] (const juce::File& file) { return file.getLastModificationTime(); };
    // Notes the time, makes the change and puts the time back, so that only the size can give the
    // change away. False if either step failed.
    const auto keepTime = [&] (const juce::File& file, const std::function<bool()>& change)
    {
        const auto time = timeOf (file);
        return change() && file.setLastModificationTime (time);
    };
    // Other bytes of another size under the same time.
    ASSERT_TRUE (keepTime (music.file ("Grown.dawproject"), [&] { return writeDawproject (music.file ("Grown.dawproject"), "Grown and longer", 5); }));
    // The same bytes under another time.
    ASSERT_TRUE (music.file ("Touched.dawproject").setLastModificationTime (timeOf (music.file ("Touched.dawproject")) - juce::RelativeTime::minutes (5)));
    // Another file of the same size and time put in its place: the library keeps no inode,
    // so it is as unchanged as a look at its path always said.
    const auto replaced = music.file ("Replaced.dawproject");
    const auto beside = music.file ("Replaced.new");
    struct stat before {};
    ASSERT_EQ (::stat (replaced.getFullPathName().toRawUTF8(), &before), 0);
    ASSERT_TRUE (save (beside, "Rrrr"));
    // Equal size and, after the next line, equal time: to the library the new file cannot be told
    // from the old one.
    ASSERT_EQ (beside.getSize(), replaced.getSize());
    ASSERT_TRUE (beside.setLastModificationTime (timeOf (replaced)));
    // A rename puts the new file in place of the old one in a single step and keeps its own inode,
    // which the comparison of the two stat results confirms.
    ASSERT_EQ (::rename (beside.getFullPathName().toRawUTF8(), replaced.getFullPathName().toRawUTF8()), 0);
    struct stat after {};
    ASSERT_EQ (::stat (replaced.getFullPathName().toRawUTF8(), &after), 0);
    ASSERT_NE (after.st_ino, before.st_ino);
    // A link's target, and a song's sidecar, grown under their times.
    ASSERT_TRUE (keepTime (music.file ("elsewhere/Target.dawproject"), [&] { return writeDawproject (music.file ("elsewhere/Target.dawproject"), "Target and longer", 5); }));
    ASSERT_TRUE (keepTime (music.file ("voices.str"), [&] { return writeData (music.file ("voices.str"), sarnik::retrotest::sidplayerFile (silent, played, { quarterC(), quarterC(), halt() })); }));

    const auto second = read (music.folder);
    // Target and Linked are both read because the link is judged by the file it points to.
    // Replaced is skipped although its bytes differ, since size and time agree.
    const std::map<juce::String, State> expected {
        { "Same.dawproject", State::skipped },      { "Grown.dawproject", State::read },
        { "Touched.dawproject", State::read },      { "Replaced.dawproject", State::skipped },
        { "elsewhere" + juce::File::getSeparatorString() + "Target.dawproject", State::read },
        { "Songs" + juce::File::getSeparatorString() + "Linked.dawproject", State::read },
        { "Voices.mus", State::read },
    };
    std::map<juce::String, State> states;
    for (const auto& entry : second.rootEntries)
    {
        states[entry.name] = entry.state;
        // The size each entry tells is the one its file has, a song's with its sidecar.
        const auto file = music.folder.getChildFile (entry.name);
        EXPECT_EQ (entry.sizeBytes, file.getSize() + (entry.name == "Voices.mus" ? music.file ("voices.str").getSize() : 0))
            << entry.name;
    }
    EXPECT_EQ (states, expected);
    // Grown, Touched, Target, Linked and Voices.mus. Touched has the same bytes under a new time
    // and is the one counted in sameOnDisk; Same and Replaced are the two unchanged ones.
    EXPECT_EQ (second.changed, 5);
    EXPECT_EQ (second.sameOnDisk, 1);
    EXPECT_EQ (second.unchanged, 2);
    EXPECT_EQ (queryInt ("SELECT source_size FROM projects WHERE path = '" + music.file ("Voices.mus").getFullPathName() + "'"),
               (int) (music.file ("Voices.mus").getSize() + music.file ("voices.str").getSize()));
    // The title inside the exchanged file must not turn up, as that file was never opened.
    EXPECT_EQ (queryInt ("SELECT count(*) FROM tracks WHERE name = 'Rrrr'"), 0);

    // Read again, nothing is changed any more.
    const auto third = read (music.folder);
    // The five changed projects were stored with their new size and time, so all seven now match.
    EXPECT_EQ (third.unchanged, 7);
    EXPECT_EQ (third.read, 0);
}

// Checks the small helpers without a library or a thread: counts and labels of a project, the
// bounds of the entry list and the rule for reporting a slow file.
TEST (FolderScanParts, theCountsAndTextsOfAReadProjectAndTheSlowFileWatch)
{
    Project project;
    project.tracks.resize (2);
    project.scenes.resize (3);
    Clip clip;
    ClipContent notes;
    notes.notes.resize (4);
    ClipContent audio;
    audio.kind = ContentKind::audio;
    audio.filePath = "a.wav";
    clip.contents = { notes, audio, audio };
    Clip inner;
    ClipContent innerAudio;
    innerAudio.kind = ContentKind::audio;
    innerAudio.filePath = "b.wav";
    inner.contents = { innerAudio, notes };
    clip.innerClips.push_back (inner);
    project.clips.push_back (clip);

    const auto counts = projectContentCounts (project);
    EXPECT_EQ (counts.tracks, 2);
    EXPECT_EQ (counts.scenes, 3);
    // Notes add up through nested clips: 4 in the outer clip and 4 in the inner one. Audio files
    // are counted by path, so a.wav, used twice, and b.wav make 2.
    EXPECT_EQ (counts.notes, 8);
    EXPECT_EQ (counts.audioFiles, 2);

    EXPECT_EQ (applicationText (project), juce::String());
    project.applicationName = "Bitwig Studio";
    EXPECT_EQ (applicationText (project), "Bitwig Studio");
    // An empty version is treated like none at all, leaving no space behind the name.
    project.applicationVersion = "";
    EXPECT_EQ (applicationText (project), "Bitwig Studio");
    project.applicationVersion = "5.1";
    EXPECT_EQ (applicationText (project), "Bitwig Studio 5.1");

    EXPECT_EQ (scanPhaseName (ScanPhase::saving), "saving");
    // A value outside the enum still gets a name, so a log line can always be written.
    EXPECT_EQ (scanPhaseName (static_cast<ScanPhase> (7)), "none");

    FolderScan::Tally tally;
    FolderScan::addRootEntry (tally, { "a", State::reading, {} });
    // With one entry the indexes -1 and 1 lie just outside the list on either side; both are
    // ignored and the entry keeps its state.
    FolderScan::setRootResult (tally, -1, State::failed, "x");
    FolderScan::setRootResult (tally, 1, State::failed, "x");
    EXPECT_EQ (tally.rootEntries[0].state, State::reading);
    FolderScan::setRootResult (tally, 0, State::read, "ok");
    EXPECT_EQ (tally.rootEntries[0].message, "ok");

    LogCapture log;
    juce::String last;
    FolderScan::Progress progress;
    progress.currentFile = "/m/Slow.als";
    progress.phase = ScanPhase::samples;
    progress.fileElapsedMs = 29999;
    // Stays silent below 30000 ms and reports from exactly there on. `last` remembers the file
    // reported, so the call at 95000 ms adds no second line and the log keeps the 30 s of the
    // first.
    logSlowScanFile (last, progress);
    EXPECT_EQ (log.all().size(), 0);
    progress.fileElapsedMs = 30000;
    logSlowScanFile (last, progress);
    progress.fileElapsedMs = 95000;
    logSlowScanFile (last, progress);
    EXPECT_EQ (log.all(), juce::StringArray { "Scan | slow file | /m/Slow.als | phase samples | s 30" });
}

namespace
{
/** A gzipped Live set whose audio clips name these files in the "Samples" folder beside it (1,000 bytes each). */
std::string liveSetNaming (const std::vector<std::string>& samples)
{
    std::string clips;
    // Clips start 8 beats apart and last 4, so they never overlap: 0 to 4, 8 to 12, and so on in
    // the order of the names.
    int beat = 0;
    for (const auto& name : samples)
    {
        sarnik::test::AudioClipText clip;
        clip.time = std::to_string (beat);
        clip.currentEnd = std::to_string (beat + 4);
        clip.sampleName = name;
        clips += clip.text();
        beat += 8;
    }
    return sarnik::test::gzipBytes (sarnik::test::liveSetText (
        "<Tracks><AudioTrack Id=\"1\"><TrackGroupId Value=\"-1\"/><DeviceChain><MainSequencer><Sample>"
        "<ArrangerAutomation><Events>" + clips + "</Events></ArrangerAutomation></Sample></MainSequencer>"
        "</DeviceChain></AudioTrack></Tracks>"
        "<MasterTrack><DeviceChain><Mixer><Tempo><Manual Value=\"120\"/><AutomationTarget Id=\"8\"/></Tempo>"
        "<TimeSignature><Manual Value=\"201\"/><AutomationTarget Id=\"10\"/></TimeSignature></Mixer>"
        "</DeviceChain></MasterTrack>"));
}
} // namespace

// Sample lookups of one set must not leak into another. The three sets share file names and sizes
// on purpose, so a find carried over from A to B, or from one folder to the next, would change a
// result.
TEST_F (FolderScanTest, theLiveSetsOfAFolderEachFindTheirOwnSamplesAndAChangedFolderAtTheNextRead)
{
    // "Songs/Samples" leads out of the folder, so its listing lacks the files
    // there: each set reaches the ones it names on its own. A names Loop-1.wav,
    // which B would take for a numbered copy of its missing Loop.wav of the same
    // size if A's finds were B's too.
    TempFolder elsewhere;
    writeBytes (elsewhere.file ("Kick.wav"), std::string (1000, 'k'));
    writeBytes (elsewhere.file ("Loop-1.wav"), std::string (1000, 'l'));
    const auto songs = music.file ("Songs");
    ASSERT_TRUE (sarnik::test::makeLink (songs.getChildFile ("Samples"), elsewhere.folder));
    writeBytes (songs.getChildFile ("A.als"), liveSetNaming ({ "Kick.wav", "Loop-1.wav" }));
    writeBytes (songs.getChildFile ("B.als"), liveSetNaming ({ "Loop.wav" }));
    // A set of another folder, whose own numbered copy lies in its listing.
    const auto other = music.file ("Other");
    writeBytes (other.getChildFile ("C.als"), liveSetNaming ({ "Loop.wav" }));
    writeBytes (other.getChildFile ("Samples/Loop-2.wav"), std::string (1000, 'c'));
    sarnik::test::ageFiles (music.folder);

    // Gives the references of one set as "state path" in stored order, joined by commas. Paths are
    // cut to the part below the music folder, and a reference without a path shows "-".
    const auto refsOf = [this] (const juce::String& set)
    {
        juce::StringArray refs;
        SarnikDatabase::Statement statement (
            store.reader(), "SELECT r.state, r.resolved_path FROM sample_refs r JOIN projects p ON p.id = r.project_id "
                            "WHERE p.path LIKE ? ORDER BY r.id");
        const auto pattern = "%/" + set;
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding does not
        // depend on how long the string lives.
        sqlite3_bind_text (statement.stmt, 1, pattern.toRawUTF8(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step (statement.stmt) == SQLITE_ROW)
        {
            const juce::String path = juce::String::fromUTF8 ((const char*) sqlite3_column_text (statement.stmt, 1));
            refs.add (juce::String::fromUTF8 ((const char*) sqlite3_column_text (statement.stmt, 0)) + " "
                      + (path.isEmpty() ? juce::String ("-") : path.fromFirstOccurrenceOf (music.folder.getFullPathName() + "/", false, false)));
        }
        return refs.joinIntoString (", ");
    };

    const auto first = read (music.folder);
    EXPECT_EQ (first.read, 3);
    EXPECT_EQ (first.failed, 0);
    EXPECT_TRUE (refsOf ("Songs/A.als").contains ("Songs/Samples/Kick.wav")) << refsOf ("Songs/A.als");
    EXPECT_TRUE (refsOf ("Songs/A.als").contains ("Songs/Samples/Loop-1.wav")) << refsOf ("Songs/A.als");
    // Loop-1.wav can be reached beside B and has the right size, but only A names it, so B must
    // not be offered it.
    EXPECT_EQ (refsOf ("Songs/B.als"), "nicht_gefunden -");
    // C's folder lists Loop-2.wav itself, so the numbered copy is offered as a candidate, which is
    // weaker than a file found under its own name.
    EXPECT_EQ (refsOf ("Other/C.als"), "kandidat Other/Samples/Loop-2.wav");

    // A numbered copy appears beside B between the reads, and B is saved again.
    writeBytes (songs.getChildFile ("Loop-3.wav"), std::string (1000, 'b'));
    // The bytes stay the same; the new time alone makes B count as saved again. Without it B would
    // be skipped and its references would stay as they were.
    songs.getChildFile ("B.als").setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1));
    const auto second = read (music.folder);
    EXPECT_EQ (second.read, 1);
    // A and C are skipped although a file appeared in A's folder: a project is read again when its
    // own file changes, not when its surroundings do.
    EXPECT_EQ (second.unchanged, 2);
    EXPECT_EQ (refsOf ("Songs/B.als"), "kandidat Songs/Loop-3.wav");
}
