// The relocation command headless: folder chooser, dialogs and the writer are
// recording fakes, the library a real file, the projects real files on disk.

#include "Core/Update/Relocation/LibraryRelocation.h"

#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using sarnik::SarnikDatabase;
using sarnik::WriteQueue;
using sarnik::WriteJob;

using sarnik::LibraryRelocation;
using sarnik::test::LogCapture;
using sarnik::test::StoreLibrary;

namespace
{
// Stands in for everything around the command. The hooks record their calls, and a test moves on
// by hand: it answers a chooser, which may queue a job, runs the job with runJobs, and then looks
// at the dialogs, scans and counters the completion left. Nothing happens between these steps, so
// each state can be checked on its own.
struct Harness
{
    // The answer is kept, so a test can call it late, several times, or after a newer chooser has
    // replaced it.
    struct Chooser
    {
        juce::String title;
        juce::File start;
        std::function<void (const juce::File&)> answer;
    };
    struct Shown
    {
        LibraryRelocation::Dialog dialog;
        std::function<void()> onConfirm;
    };
    struct Job
    {
        WriteJob::Work work;
        WriteJob::Done done;
        // The defaults here and in Scan are the opposite of what the tests expect from the
        // command.
        int kind = -1;
        bool statistics = true;
    };
    struct Scan
    {
        juce::File root;
        bool forceRead = false;
        bool includeRemoved = true;
    };

    Harness() { make(); }

    // The hooks hold this, so the harness must stay at its address for as long as the command or a
    // recorded callback is used.
    void make()
    {
        LibraryRelocation::Hooks hooks;
        hooks.chooseFolder = [this] (const juce::String& title, const juce::File& start, auto answer) {
            choosers.push_back ({title, start, std::move (answer)});
        };
        hooks.showDialog = [this] (const LibraryRelocation::Dialog& dialog, std::function<void()> onConfirm) {
            dialogs.push_back ({dialog, std::move (onConfirm)});
        };
        // The job is stored and not run, which lets a test look at the state between queueing and
        // writing, or destroy the command in between.
        hooks.enqueueWrite = [this] (WriteJob::Work work, WriteJob::Done done, int kind, bool statistics) {
            jobs.push_back ({std::move (work), std::move (done), kind, statistics});
        };
        // These hooks read the harness's fields at the moment of the call, so a test can change
        // them after the command was made.
        hooks.pendingWrites = [this] { return pendingWrites; };
        hooks.libraryReadRunning = [this] { return readRunning; };
        hooks.queuedLibraryReads = [this] { return queuedReads; };
        hooks.markLibraryChanged = [this] { ++changedMarks; };
        hooks.loadProjectList = [this] { ++listLoads; };
        hooks.startFolderScan = [this] (const juce::File& root, bool force, bool removed) {
            scans.push_back ({root, force, removed});
        };
        relocation = std::make_unique<LibraryRelocation> (hooks);
    }

    /** A stored project; removed ones stay out of projectIdByUid as the list load leaves them. */
    void project (int id, const juce::String& path, bool removed = false)
    {
        // The tests address a project by this form, such as "uid-1" for id 1.
        const auto uid = "uid-" + juce::String (id);
        // The path goes into the statement between single quotes as it is, so it must not contain
        // one.
        lib.exec ("INSERT INTO projects (id, uid, path, available, source_format, source_checksum, source_modified, "
                  "source_size, tempo_automated, time_sig_automated, imported_at, import_findings) VALUES (" +
                  juce::String (id) + ", '" + uid + "', '" + path + "', 1, 'ableton', 's', 1, 1, 0, 0, 1, '[]')");
        // The command's maps are filled by hand, because loadProjectList is merely counted here
        // and loads nothing.
        relocation->projectPathByUid[uid] = path;
        if (!removed)
            relocation->projectIdByUid[uid] = id;
    }

    // Creates an empty file together with its missing parent folders. Empty is enough, since the
    // relocation tests need files to be present and never read a project's content.
    juce::File file (const juce::String& relative, bool create = true)
    {
        auto result = lib.temp.file (relative);
        if (create)
            result.create();
        return result;
    }

    // Names a place in the temporary folder without creating anything there.
    juce::String path (const juce::String& relative) { return lib.temp.file (relative).getFullPathName(); }

    /** Runs every queued job as the writer thread does, then its completion. */
    void runJobs()
    {
        // The queue is taken out first, so a job queued by a completion does not disturb the loop
        // and waits for the next call.
        auto queued = std::move (jobs);
        jobs.clear();
        for (auto& job : queued)
        {
            // The job's work runs inside one transaction. An empty error text means success and
            // commits; any other text rolls back, which is what makes "Nothing was changed" true
            // in the dialogs. The completion runs after the transaction has ended, with the same
            // error text.
            EXPECT_TRUE (lib.db.exec ("BEGIN IMMEDIATE")) << lib.db.lastError();
            const auto error = job.work (lib.db);
            EXPECT_TRUE (lib.db.exec (error.isEmpty() ? "COMMIT" : "ROLLBACK")) << lib.db.lastError();
            job.done (error.isEmpty(), error);
        }
    }

    // One line of the paths in id order, joined by "|", so a comparison covers the projects that
    // must stay as well as those that move.
    std::string storedPaths() { return lib.column ("SELECT path FROM projects ORDER BY id"); }

    // Declared before the command and the recorded callbacks, so the database and the temporary
    // folder are destroyed after them.
    StoreLibrary lib;
    std::unique_ptr<LibraryRelocation> relocation;
    std::vector<Chooser> choosers;
    std::vector<Shown> dialogs;
    std::vector<Job> jobs;
    std::vector<Scan> scans;
    int pendingWrites = 0;
    bool readRunning = false;
    int queuedReads = 0;
    int changedMarks = 0;
    int listLoads = 0;
};

// The lines with both folders that end the success report and the refusals alike. The "not found"
// dialogs name the chosen folder instead.
juce::String reportTail (const juce::String& oldRoot, const juce::String& newRoot)
{
    return "\n\nOld: " + oldRoot + "\nNew: " + newRoot;
}
} // namespace

TEST (LibraryRelocation, theCommandWaitsForReadsAndWriterJobs)
{
    struct Case
    {
        bool readRunning;
        int queuedReads;
        int pendingWrites;
        bool enabled;
    };
    // Idle is the one state that allows the change. Each of the three conditions blocks it alone,
    // and the last row sets them together.
    const Case cases[] = {
        {false, 0, 0, true}, {true, 0, 0, false}, {false, 1, 0, false}, {false, 0, 1, false}, {true, 2, 3, false},
    };
    Harness h;
    for (const auto& c : cases)
    {
        h.readRunning = c.readRunning;
        h.queuedReads = c.queuedReads;
        h.pendingWrites = c.pendingWrites;
        EXPECT_EQ (h.relocation->canChangeLibrary(), c.enabled) << c.readRunning << c.queuedReads << c.pendingWrites;
    }
}

TEST (LibraryRelocation, aMovedFolderIsFoundRewrittenAndReadAgain)
{
    Harness h;
    const auto oldRoot = h.path ("old");
    const auto newRoot = h.path ("new");
    // Five stored projects lie in the old folder, but three files are created at the new place,
    // which gives the "3 of 5" in the report.
    for (int i = 1; i <= 5; ++i)
        h.project (i, oldRoot + "/song" + juce::String (i) + ".als");
    // A removed project. Its file exists at the new place too, yet it counts neither as found nor
    // in the total, or the report would say 4 of 6.
    h.project (6, oldRoot + "/gone.als", true);
    // Lies outside the old folder, so its path must stay as it is.
    h.project (7, h.path ("elsewhere/x.als"));
    for (int i = 1; i <= 3; ++i)
        h.file ("new/song" + juce::String (i) + ".als");
    h.file ("new/gone.als");

    // An empty uid with a folder means the whole folder; the single-project test passes a uid and
    // no folder.
    h.relocation->chooseNewLibraryLocation ({}, oldRoot);
    ASSERT_EQ (h.choosers.size(), 1u);
    EXPECT_EQ (h.choosers[0].title, juce::String ("Choose the new location"));
    EXPECT_EQ (h.choosers[0].start, h.lib.temp.folder); // the folder's parent
    h.choosers[0].answer (h.lib.temp.file ("new"));

    ASSERT_EQ (h.jobs.size(), 1u);
    EXPECT_EQ (h.jobs[0].kind, 1);
    EXPECT_FALSE (h.jobs[0].statistics);
    // The search for the projects has succeeded at this point, but the report must wait until the
    // job has written.
    EXPECT_TRUE (h.dialogs.empty());
    h.runJobs();

    // Every stored path under the old folder moved, the removed project's too.
    EXPECT_EQ (h.storedPaths(),
               (newRoot + "/song1.als|" + newRoot + "/song2.als|" + newRoot + "/song3.als|" + newRoot + "/song4.als|" +
                newRoot + "/song5.als|" + newRoot + "/gone.als|" + h.path ("elsewhere/x.als"))
                   .toStdString());
    ASSERT_EQ (h.dialogs.size(), 1u);
    EXPECT_EQ (h.dialogs[0].dialog.title, juce::String ("Location changed"));
    // song4 and song5 have no file at the new place, but their paths have moved with the folder.
    // The count speaks of files found, not of paths rewritten.
    EXPECT_EQ (h.dialogs[0].dialog.text, "3 of 5 projects found at the new location.\nThe projects are being read "
                                         "again from the new location." +
                                             reportTail (oldRoot, newRoot));
    EXPECT_EQ (h.dialogs[0].dialog.buttons, juce::StringArray ("OK"));
    EXPECT_EQ (h.changedMarks, 1);
    EXPECT_EQ (h.listLoads, 1);
    // The completion starts one scan of the chosen folder, forced and without the removed
    // projects.
    ASSERT_EQ (h.scans.size(), 1u);
    EXPECT_EQ (h.scans[0].root, h.lib.temp.file ("new"));
    EXPECT_TRUE (h.scans[0].forceRead);
    EXPECT_FALSE (h.scans[0].includeRemoved);
}

TEST (LibraryRelocation, aFolderWithoutProjectsAtTheChosenPlaceChangesNothing)
{
    struct Case
    {
        const char* name;
        const char* storedFolder; // where the stored project lies
        bool removed;
        const char* chosen;
    };
    // old/a.als and new/a.als exist in all four cases, so the refusal comes from the case itself.
    // In the first the file is even present at the chosen place. In the last the stored path
    // begins with "Old", and paths are compared with their letter case, so no project belongs to
    // "old".
    const Case cases[] = {
        {"the same folder as the old one", "old", false, "old"},
        {"all stored projects removed", "old", true, "new"},
        {"no project at the chosen place", "old", false, "empty"},
        {"letter case differs from the stored path", "Old", false, "new"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Harness h;
        h.project (1, h.path (juce::String (c.storedFolder) + "/a.als"), c.removed);
        h.file ("old/a.als");
        h.file ("new/a.als");
        h.lib.temp.file ("empty").createDirectory();
        const auto before = h.storedPaths();

        // Goes straight to the step behind the chooser, so the chooser found further down can only
        // come from the dialog's button.
        h.relocation->relocateLibrary ({}, h.path ("old"), h.path (c.chosen));
        EXPECT_TRUE (h.jobs.empty());
        EXPECT_EQ (h.storedPaths(), before);
        ASSERT_EQ (h.dialogs.size(), 1u);
        const auto& dialog = h.dialogs[0].dialog;
        EXPECT_EQ (dialog.title, juce::String ("Projects not found there"));
        EXPECT_EQ (dialog.text, "Sarnik did not find any project of this folder in the chosen folder. Nothing was "
                                "changed.\n\nChosen: " +
                                    h.path (c.chosen));
        EXPECT_EQ (dialog.buttons, juce::StringArray ("Choose another folder...", "Cancel"));

        // "Choose another folder..." opens the chooser again for the same folder.
        ASSERT_TRUE (h.dialogs[0].onConfirm != nullptr);
        // The button must lead back to the chooser for the old folder, starting at its parent
        // again, and not at the folder that was just turned down.
        h.dialogs[0].onConfirm();
        ASSERT_EQ (h.choosers.size(), 1u);
        EXPECT_EQ (h.choosers[0].start, h.lib.temp.folder);
    }
}

TEST (LibraryRelocation, aMovedProjectIsFoundAndReadFromItsNewFolder)
{
    Harness h;
    const auto oldPath = h.path ("music/song/a.als");
    h.project (1, oldPath);
    h.project (2, h.path ("music/song/b.als"));
    // b.als lies at the new place as well, but the command names uid-1, so the second project must
    // keep its old path.
    h.file ("moved/a.als");
    h.file ("moved/b.als");

    h.relocation->chooseNewLibraryLocation ("uid-1", {});
    ASSERT_EQ (h.choosers.size(), 1u);
    // Two levels up from the project file, or the nearest folder of those that exist.
    EXPECT_EQ (h.choosers[0].start, h.lib.temp.folder);
    h.choosers[0].answer (h.lib.temp.file ("moved"));
    h.runJobs();

    EXPECT_EQ (h.storedPaths(), (h.path ("moved/a.als") + "|" + h.path ("music/song/b.als")).toStdString());
    ASSERT_EQ (h.dialogs.size(), 1u);
    EXPECT_EQ (h.dialogs[0].dialog.text, "1 of 1 project found at the new location.\nThe project is being read "
                                         "again from the new location." +
                                             reportTail (h.path ("music/song"), h.path ("moved")));
    ASSERT_EQ (h.scans.size(), 1u);
    // For a single project the scan's root is the project file itself and not the folder that was
    // chosen.
    EXPECT_EQ (h.scans[0].root, h.lib.temp.file ("moved/a.als"));

    // A project that is not at the chosen place is named in the dialog.
    h.relocation->relocateLibrary ("uid-2", {}, h.path ("music"));
    ASSERT_EQ (h.dialogs.size(), 2u);
    EXPECT_EQ (h.dialogs[1].dialog.title, juce::String ("Project not found there"));
    EXPECT_EQ (h.dialogs[1].dialog.text, "Sarnik did not find \"b.als\" in the chosen folder. Nothing was changed."
                                         "\n\nChosen: " +
                                             h.path ("music"));
    // runJobs emptied the list earlier, so an entry here would be a new job for the project that
    // was not found.
    EXPECT_TRUE (h.jobs.empty());
}

TEST (LibraryRelocation, packagesCountAsFoundOnlyAsPackageFolders)
{
    struct Case
    {
        const char* name;
        bool asFolder;
        bool found;
    };
    // Both names stand for packages, which are folders on disk. A plain file of that name must not
    // pass for the project.
    const Case cases[] = {
        {"Song.logicx", true, true},
        {"Song.logicx", false, false},
        {"Song.band", true, true},
        {"Song.band", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.asFolder ? " folder" : " file"));
        Harness h;
        h.project (1, h.path ("old/" + juce::String (c.name)));
        if (c.asFolder)
            h.lib.temp.file ("new/" + juce::String (c.name)).createDirectory();
        else
            h.file ("new/" + juce::String (c.name));
        h.relocation->relocateLibrary ({}, h.path ("old"), h.path ("new"));
        // Finding the project queues a job and shows nothing yet; not finding it shows a dialog
        // and queues nothing. The job is not run here.
        EXPECT_EQ (h.jobs.size(), c.found ? 1u : 0u);
        EXPECT_EQ (h.dialogs.size(), c.found ? 0u : 1u);
    }
}

TEST (LibraryRelocation, refusalsAndFailuresOfTheJobAreReported)
{
    {
        SCOPED_TRACE ("onto a path another stored project has");
        Harness h;
        h.project (1, h.path ("old/a.als"));
        // Holds the very path the first project would get. The file exists there, so the search
        // itself succeeds and the conflict in the library is what refuses the move.
        h.project (2, h.path ("new/a.als"));
        h.file ("new/a.als");
        const auto before = h.storedPaths();
        h.relocation->relocateLibrary ("uid-1", {}, h.path ("new"));
        h.runJobs();
        EXPECT_EQ (h.storedPaths(), before);
        ASSERT_EQ (h.dialogs.size(), 1u);
        EXPECT_EQ (h.dialogs[0].dialog.title, juce::String ("Location not changed"));
        EXPECT_EQ (h.dialogs[0].dialog.text,
                   "1 project or folder is already in the library at the new location. Nothing was changed." +
                       reportTail (h.path ("old"), h.path ("new")));
        // After a refusal nothing may be read again or marked as changed.
        EXPECT_TRUE (h.scans.empty());
        EXPECT_EQ (h.changedMarks, 0);
    }
    {
        SCOPED_TRACE ("into its own subfolder");
        Harness h;
        h.project (1, h.path ("old/a.als"));
        // The project does exist in the subfolder, so the refusal is about the two folders lying
        // inside each other and not about a missing file.
        h.file ("old/sub/a.als");
        h.relocation->relocateLibrary ({}, h.path ("old"), h.path ("old/sub"));
        h.runJobs();
        ASSERT_EQ (h.dialogs.size(), 1u);
        EXPECT_EQ (h.dialogs[0].dialog.text,
                   "The new folder lies inside the old one, or the other way round. Nothing was changed." +
                       reportTail (h.path ("old"), h.path ("old/sub")));
        EXPECT_EQ (h.storedPaths(), h.path ("old/a.als").toStdString());
    }
    {
        SCOPED_TRACE ("the database cannot be written");
        Harness h;
        LogCapture log;
        h.project (1, h.path ("old/a.als"));
        h.file ("new/a.als");
        // The job also updates import_log, so without that table its statement fails and the
        // transaction is rolled back. The dialog gives a general reason, while the log names the
        // failing statement.
        h.lib.exec ("DROP TABLE import_log");
        h.relocation->relocateLibrary ({}, h.path ("old"), h.path ("new"));
        h.runJobs();
        ASSERT_EQ (h.dialogs.size(), 1u);
        EXPECT_EQ (h.dialogs[0].dialog.title, juce::String ("Location not changed"));
        EXPECT_EQ (h.dialogs[0].dialog.text, "The database could not be written. Nothing was changed." +
                                                 reportTail (h.path ("old"), h.path ("new")));
        EXPECT_EQ (log.countStartingWith ("Location | could not be changed | UPDATE import_log"), 1)
            << log.all().joinIntoString ("\n");
        // The path is the old one again, so no part of the failed job has stayed in the database.
        EXPECT_EQ (h.storedPaths(), h.path ("old/a.als").toStdString());
    }
}

TEST (LibraryRelocation, onlyTheLatestChooserAnswersAndNothingOutlivesTheCommand)
{
    Harness h;
    h.project (1, h.path ("old/a.als"));
    h.file ("new/a.als");
    h.file ("notafolder.txt");

    h.relocation->chooseNewLibraryLocation ({}, h.path ("old"));
    // The second call replaces the first chooser, whose answer no longer counts even though it
    // names a valid folder.
    h.relocation->chooseNewLibraryLocation ({}, h.path ("old"));
    ASSERT_EQ (h.choosers.size(), 2u);
    h.choosers[0].answer (h.lib.temp.file ("new")); // replaced: does not count
    // The latest chooser is answered with a folder that does not exist, a plain file, and the
    // empty file of a cancelled choice. None of them may queue a job or show a dialog.
    h.choosers[1].answer (h.lib.temp.file ("missing"));
    h.choosers[1].answer (h.lib.temp.file ("notafolder.txt"));
    h.choosers[1].answer (juce::File());
    EXPECT_TRUE (h.jobs.empty());
    EXPECT_TRUE (h.dialogs.empty());

    // An unknown uid has no file to start from.
    h.relocation->chooseNewLibraryLocation ("uid-9", {});
    EXPECT_EQ (h.choosers.size(), 2u);

    // A job whose command is gone completes silently, and so does a late chooser answer.
    h.relocation->chooseNewLibraryLocation ({}, h.path ("old"));
    // Queues a job while the chooser from the line above is still open, so both a job and an
    // answer are pending when the command goes.
    h.relocation->relocateLibrary ({}, h.path ("old"), h.path ("new"));
    ASSERT_EQ (h.jobs.size(), 1u);
    // From here on the job and the answer must not touch the command. The job's work still runs
    // against the database, but its completion has nobody left to report to.
    h.relocation.reset();
    h.runJobs();
    h.choosers.back().answer (h.lib.temp.file ("new"));
    EXPECT_TRUE (h.dialogs.empty());
    EXPECT_TRUE (h.scans.empty());
}

TEST (LibraryRelocation, theChooserStartsAtTheNearestFolderThatExists)
{
    sarnik::test::TempFolder temp;
    temp.file ("a/b").createDirectory();
    const auto fallback = temp.file ("fallback");
    struct Case
    {
        juce::File file;
        juce::File expected;
    };
    // An existing folder is returned itself, otherwise the search climbs: from a/b/c/d/e.als to
    // a/b, from x/y to the temporary folder. An empty file gives the fallback, which is returned
    // although it was never created.
    const Case cases[] = {
        {temp.file ("a/b"), temp.file ("a/b")},
        {temp.file ("a/b/c/d/e.als"), temp.file ("a/b")},
        {temp.file ("x/y"), temp.folder},
        {juce::File(), fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ (LibraryRelocation::nearestExistingFolder (c.file, fallback), c.expected) << c.file.getFullPathName();
}

TEST (LibraryRelocation, theJobRunsOnTheWriterThreadAsUserData)
{
    using sarnik::platform::QueuedMessageDispatcher;
    // Puts a queued dispatcher in place for the length of the test and the previous one back at
    // its end, also when an assertion leaves early.
    struct DispatcherScope
    {
        DispatcherScope() : previous (sarnik::platform::setMessageDispatcher (dispatcher)) {}
        ~DispatcherScope() { sarnik::platform::setMessageDispatcher (previous); }
        // Must stay declared before previous: members are initialised in this order, and the
        // initialiser of previous already hands the dispatcher over.
        std::shared_ptr<QueuedMessageDispatcher> dispatcher = std::make_shared<QueuedMessageDispatcher>();
        std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
    } scope;

    Harness h;
    h.project (1, h.path ("old/a.als"));
    // This project has no file at the new place, which makes the report "1 of 2", but its path
    // moves all the same.
    h.project (2, h.path ("old/b.als"));
    h.file ("new/a.als");
    // The user's own data holds a path in the old folder as well. It must move with the projects,
    // and no file has to exist for it.
    h.lib.exec ("INSERT INTO user_project_data (project_uid, master_path, updated_at) VALUES ('uid-1', '" +
                h.path ("old/a.wav") + "', 1)");

    {
        // Not owned: the harness's connection outlives the queue and its thread.
        WriteQueue queue (std::shared_ptr<SarnikDatabase> (std::shared_ptr<SarnikDatabase>(), &h.lib.db), {});
        int kind = -1;
        bool statistics = true;
        // A second command with a real queue behind it. The two hooks this path is checked through
        // are set, and the remaining ones stay empty.
        LibraryRelocation::Hooks hooks;
        hooks.enqueueWrite = [&] (WriteJob::Work work, WriteJob::Done done, int jobKind, bool jobStatistics)
        {
            kind = jobKind;
            statistics = jobStatistics;
            queue.enqueue (std::move (work), std::move (done), jobKind, jobStatistics);
        };
        hooks.showDialog = [&h] (const LibraryRelocation::Dialog& dialog, std::function<void()> onConfirm) {
            h.dialogs.push_back ({dialog, std::move (onConfirm)});
        };
        LibraryRelocation relocation (hooks);
        // The harness filled the maps of its own command, so they are copied over; otherwise this
        // one would know no stored project.
        relocation.projectPathByUid = h.relocation->projectPathByUid;
        relocation.projectIdByUid = h.relocation->projectIdByUid;

        queue.start();
        relocation.relocateLibrary ({}, h.path ("old"), h.path ("new"));
        // The completion comes back through the dispatcher, so the test has to run the queued
        // messages itself until the dialog appears.
        EXPECT_TRUE (scope.dispatcher->drainUntil ([&h] { return !h.dialogs.empty(); }));
        // The writer thread shares the harness's connection, so it is stopped before the queries
        // below use that connection from this thread.
        queue.stop();
        EXPECT_EQ (kind, 1);
        EXPECT_FALSE (statistics);
    }

    ASSERT_EQ (h.dialogs.size(), 1u);
    EXPECT_TRUE (h.dialogs[0].dialog.text.startsWith ("1 of 2 projects found at the new location."))
        << h.dialogs[0].dialog.text;
    EXPECT_EQ (h.storedPaths(), (h.path ("new/a.als") + "|" + h.path ("new/b.als")).toStdString());
    EXPECT_EQ (h.lib.column ("SELECT master_path FROM user_project_data"), h.path ("new/a.wav").toStdString());
}
