// The export threads: a one-project run, a batch and the MIDI and audio export,
// each stopped at every step it reports, and their failures. Built with the
// playback tests, so that scripts/test-threads runs them under ThreadSanitizer.

#include "Core/Export/Runs/BulkExportRun.h"
#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Export/Runs/WorkstationExportRuns.h"

#include <gtest/gtest.h>

#include <atomic>

namespace sarnik
{
namespace
{
using test::ExportLibrary;
using sarnikExportRun::BatchRun;
using sarnikExportRun::ExportProgress;
using DawRun = sarnikExportRun::Run;

// One tebibyte in bytes. Batches get it in place of the real free space, so the outcome does not
// depend on the drive the tests run on.
constexpr juce::int64 plentyOfSpace = 1LL << 40;

/** Stores a song with a MIDI track and an audio track playing a sample. */
std::int64_t storeSong (ExportLibrary& library, const juce::String& name)
{
    const auto sample = library.sources().getChildFile (name + ".wav");
    // The result 0 stands for a song that could not be stored. The sample is named after the song,
    // so songs in one library do not share a file.
    if (! test::writeTestWav (sample, 0.5))
        return 0;
    return library.storeReaper (name, test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Lead")
                                                                            + test::reaperAudioTrack ("Loop", sample, 0.5)));
}

// Looks one level deep and returns files and folders alike, so leftovers of either kind show up in
// a comparison. Sorting is needed because a folder listing has no fixed order; it is
// case-sensitive and puts "Sarnik Export (2)" before "Sarnik Export.partial".
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

/** Signals the thread once, at the first progress of the step in the project counted from 0. */
struct StopAt
{
    int project = 0;
    int step = 0;
    // Starts at -1 because each report of step 0 counts as the start of a project, which makes the
    // first project number 0. Being atomic, it also makes the struct impossible to copy, so it is
    // handed over with std::ref.
    std::atomic<int> seen {-1};
    // Has to be set before the run starts, since it is used without a check.
    juce::Thread* thread = nullptr;

    void operator() (const ExportProgress& progress)
    {
        // The count goes up before the comparison, so that a stop at step 0 of a project already
        // sees that project's number.
        if (progress.step == 0)
            ++seen;
        if (seen == project && progress.step == step)
            thread->signalThreadShouldExit();
    }
};

// -1 waits without a time limit. A failed ASSERT leaves only this helper and not the test that
// called it.
void waitFor (juce::Thread& thread)
{
    ASSERT_TRUE (thread.waitForThreadToExit (-1));
}

// The title becomes part of the folder name, as in "Song 7 - REAPER project" for id 7. An id given
// twice makes two entries.
std::vector<BatchExportEntry> entriesOf (const std::vector<std::int64_t>& ids)
{
    std::vector<BatchExportEntry> entries;
    for (const auto id : ids)
        entries.push_back ({id, "key" + juce::String (id), "Song " + juce::String (id), "/songs/" + juce::String (id)});
    return entries;
}

std::vector<BatchRowStatus> statusesOf (const BatchExportState& state)
{
    std::vector<BatchRowStatus> statuses;
    for (const auto& row : state.rows)
        statuses.push_back (row.status);
    return statuses;
}

// Batch folders carry the current day, so the expected name has to be built when the test runs.
juce::String batchFolderName()
{
    return "Sarnik Export " + juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
}
} // namespace

// A stop before the publish leaves the target empty and marks the run as cancelled. A stop at step
// 4 comes too late: the folder is there and the run counts as completed. Neither is an error.
TEST (ExportRunThreads, AOneProjectRunStoppedAtEachStepLeavesNothingUntilItHasPublished)
{
    // Steps 0 to 3 come before the publish, step 4 after it.
    for (int step = 0; step <= 4; ++step)
    {
        // Each round gets a new library and target, so a folder published in one round cannot hide
        // a leftover in another.
        ExportLibrary library;
        const auto id = storeSong (library, "song");
        ASSERT_NE (id, 0);
        // The run is given the path of the database and not this connection, so the test closes
        // its own before the thread starts.
        library.db.close();
        DawRun run (library.folder.file ("sarnik.db"), id, "Song", library.target(), library.folder.folder,
                 ExportFormat::reaperProject, true, false, {});
        StopAt stop;
        stop.step = step;
        stop.thread = &run;
        // The watcher is passed by reference, so it has to live until the thread has ended, which
        // waitFor() below makes sure of.
        run.watchProgress (std::ref (stop));
        EXPECT_EQ (run.elapsedMs(), 0);
        ASSERT_TRUE (run.start());
        waitFor (run);

        const auto result = run.resultSnapshot();
        EXPECT_TRUE (result.done);
        EXPECT_EQ (result.projectName, "Song");
        EXPECT_EQ (result.error, juce::String()) << step;
        EXPECT_EQ (result.cancelled, step < 4) << step;
        EXPECT_EQ (namesIn (library.target()),
                   step < 4 ? juce::StringArray() : juce::StringArray ({"Song - REAPER project"}))
            << step;
        // The last step is shown even after an earlier stop, so someone who watches the progress
        // sees the run reach its end.
        EXPECT_EQ (run.progressSnapshot().step, 4);
    }
}

TEST (ExportRunThreads, AOneProjectRunWithoutItsLibraryEndsAtOnceWithItsName)
{
    const test::TempFolder folder;
    // The database path does not exist. The run has to end with a message, keep the project name
    // it was given and not create the target folder.
    DawRun run (folder.file ("absent.db"), 1, "Song", folder.file ("target"), folder.folder, ExportFormat::dawProject,
             false, true, {});
    ASSERT_TRUE (run.start());
    waitFor (run);
    const auto result = run.resultSnapshot();
    EXPECT_TRUE (result.done);
    EXPECT_EQ (result.error, "The project data could not be read");
    EXPECT_EQ (result.projectName, "Song");
    EXPECT_FALSE (folder.file ("target").exists());
}

// The first project is always finished, the third is never reached, and the step decides about the
// second: up to step 3 it counts as not reached, at step 4 it is already published and keeps its
// result.
TEST (ExportRunThreads, ABatchStoppedAtEachStepOfItsSecondProjectKeepsTheFirstAndReportsAllRows)
{
    for (int step = 0; step <= 4; ++step)
    {
        ExportLibrary library;
        const std::vector<std::int64_t> ids {storeSong (library, "a"), storeSong (library, "b"), storeSong (library, "c")};
        library.db.close();
        // A batch expects its target to exist and does not create it, unlike the folder of the day
        // inside it.
        library.target().createDirectory();
        BatchRun batch (library.folder.file ("sarnik.db"), entriesOf (ids), library.target(), library.folder.folder,
                        ExportFormat::reaperProject, true, {});
        StopAt stop;
        stop.project = 1;
        stop.step = step;
        stop.thread = &batch;
        batch.watchProgress (std::ref (stop));
        batch.probeFreeSpace ([] (const juce::File&) { return plentyOfSpace; });
        batch.startThread();
        waitFor (batch);

        const auto state = batch.progressSnapshot();
        ASSERT_TRUE (state.finished);
        EXPECT_EQ (state.stopReason, BatchStopReason::stopped) << step;
        EXPECT_EQ (state.currentIndex, -1);
        EXPECT_EQ (state.message, juce::String());
        // The song may export completely or with gaps; both are fine here. The second row is then
        // compared with the same status, because its song has the same content.
        const auto exported = state.rows[0].status;
        EXPECT_TRUE (exported == BatchRowStatus::complete || exported == BatchRowStatus::withGaps) << (int) exported;
        const auto second = step < 4 ? BatchRowStatus::notReached : exported;
        EXPECT_EQ (statusesOf (state), std::vector<BatchRowStatus> ({exported, second, BatchRowStatus::notReached}))
            << step;
        EXPECT_EQ (state.rows[1].message, juce::String());
        // The path is relative to the export folder and uses a forward slash.
        EXPECT_EQ (state.rows[0].reportPath, "Song " + juce::String (ids[0]) + " - REAPER project/Export report.txt");
        // A stopped batch still writes its report, so the rows that were not reached are on record
        // too.
        ASSERT_TRUE (state.reportFile.existsAsFile());
        EXPECT_EQ (state.reportFile.getParentDirectory(), state.exportFolder);
        juce::StringArray expected {"Export report.txt", "Song " + juce::String (ids[0]) + " - REAPER project"};
        if (step == 4)
            expected.add ("Song " + juce::String (ids[1]) + " - REAPER project");
        EXPECT_EQ (namesIn (state.exportFolder), expected) << step;
        // Only the folder of the day may be left in the target; a working folder left behind would
        // show up here.
        EXPECT_EQ (namesIn (library.target()), juce::StringArray ({batchFolderName()}));
    }
}

// When no project was exported, the batch leaves neither a folder nor a report. An older folder of
// the same day has the very name a batch would take, so its removal would show that the batch
// deletes by name and not by what it made.
TEST (ExportRunThreads, ABatchThatExportsNothingRemovesOnlyTheFolderItMade)
{
    struct Case
    {
        const char* what;
        bool stopFirst;
        juce::int64 freeSpace;
        bool validIds;
        BatchStopReason reason;
        const char* message;
    };
    // One byte below the floor is enough to stop the batch, and a free space of 0, which stands
    // for an unreadable drive, is treated as almost full. When each project fails there is no stop
    // reason, but the message gives the cause.
    const Case cases[] {
        {"stopped before the first project", true, plentyOfSpace, true, BatchStopReason::stopped, ""},
        {"a drive almost full", false, sarnikExportRun::batchFreeSpaceFloor - 1, true, BatchStopReason::driveAlmostFull, ""},
        {"a drive whose space cannot be read", false, 0, true, BatchStopReason::driveAlmostFull, ""},
        {"every project failing", false, plentyOfSpace, false, BatchStopReason::none, "The project data could not be read"},
    };
    for (const auto& c : cases)
    {
        ExportLibrary library;
        const auto id = storeSong (library, "a");
        library.db.close();
        // A folder of the day from earlier: the batch works beside it and never touches it.
        const auto earlier = library.target().getChildFile (batchFolderName());
        ASSERT_TRUE (earlier.createDirectory());
        ASSERT_TRUE (earlier.getChildFile ("keep.txt").replaceWithText ("mine"));

        // The ids 50 and 51 above the only stored one do not exist in the library, so both rows
        // fail. The valid case uses one project twice.
        const std::vector<std::int64_t> ids = c.validIds ? std::vector<std::int64_t> {id, id}
                                                         : std::vector<std::int64_t> {id + 50, id + 51};
        BatchRun batch (library.folder.file ("sarnik.db"), entriesOf (ids), library.target(), library.folder.folder,
                        ExportFormat::reaperProject, false, {});
        batch.probeFreeSpace ([space = c.freeSpace] (const juce::File&) { return space; });
        // The flag has to be set before run(), which is called directly on this thread. Starting a
        // JUCE thread clears the flag, so the same order with startThread() would not stop the
        // batch.
        if (c.stopFirst)
            batch.signalThreadShouldExit();
        batch.run();

        const auto state = batch.progressSnapshot();
        EXPECT_TRUE (state.finished) << c.what;
        EXPECT_EQ (state.stopReason, c.reason) << c.what;
        EXPECT_EQ (state.message, juce::String (c.message)) << c.what;
        EXPECT_EQ (state.exportFolder, juce::File()) << c.what;
        EXPECT_EQ (state.reportFile, juce::File()) << c.what;
        for (const auto& row : state.rows)
            EXPECT_EQ (row.status, c.validIds ? BatchRowStatus::notReached : BatchRowStatus::failed) << c.what;
        EXPECT_EQ (namesIn (library.target()), juce::StringArray ({batchFolderName()})) << c.what;
        EXPECT_TRUE (earlier.getChildFile ("keep.txt").existsAsFile()) << c.what;
    }
}

TEST (ExportRunThreads, ASecondBatchOfTheDayTakesTheNextNumberAndAMissingTargetIsNoFolder)
{
    ExportLibrary library;
    const auto a = storeSong (library, "a");
    library.db.close();
    const auto database = library.folder.file ("sarnik.db");
    library.target().createDirectory();
    // The folder from the first round stays in place, so the second batch of the same day has to
    // take " (2)".
    for (const auto* expected : {"", " (2)"})
    {
        BatchRun batch (database, entriesOf ({a}), library.target(), library.folder.folder, ExportFormat::dawProject,
                        false, {});
        batch.probeFreeSpace ([] (const juce::File&) { return plentyOfSpace; });
        batch.run();
        const auto state = batch.progressSnapshot();
        EXPECT_EQ (state.exportFolder.getFileName(), batchFolderName() + expected);
        EXPECT_EQ (state.rows[0].message, juce::String());
        EXPECT_TRUE (state.reportFile.existsAsFile());
    }

    // The target is missing. The batch has to say so with the full path, leave its row as not
    // reached and not create the folder.
    BatchRun nowhere (database, entriesOf ({a}), library.folder.file ("absent"), library.folder.folder,
                      ExportFormat::dawProject, false, {});
    nowhere.run();
    const auto state = nowhere.progressSnapshot();
    EXPECT_EQ (state.message, "The folder " + library.folder.file ("absent").getFullPathName()
                                  + " does not exist. Connect its drive or choose another folder.");
    EXPECT_EQ (statusesOf (state), std::vector<BatchRowStatus> ({BatchRowStatus::notReached}));
    EXPECT_FALSE (library.folder.file ("absent").exists());
}

// A cancelled bulk export publishes nothing, not even the projects it had finished: stopped at the
// third project it reports 2 done, and the target is still empty.
TEST (ExportRunThreads, ABulkExportStoppedAtEachProjectLeavesNothingAndCountsOnlyFinishedProjects)
{
    for (int stopAt = 0; stopAt < 3; ++stopAt)
    {
        ExportLibrary library;
        std::vector<ExportScopeEntry> entries;
        for (const auto* name : {"a", "b", "c"})
        {
            const auto id = storeSong (library, name);
            entries.push_back ({library.uidOf (id), {}, id});
        }
        library.db.close();
        BulkExportOptions options;
        options.midi = true;
        options.tracks = true;
        options.folderPerProject = true;
        BulkExportRun bulk (library.folder.file ("sarnik.db"), entries, options, library.target(), library.folder.folder);
        std::atomic<int> seen {0};
        bulk.watchStatus ([&] (const juce::String&)
                          {
                              // The old value of the counter is compared, so stopAt 0 stops at the
                              // first status message. There is one message before each project,
                              // which is why projectsDone equals stopAt afterwards.
                              if (seen++ == stopAt)
                                  bulk.signalThreadShouldExit();
                          });
        ASSERT_TRUE (bulk.startOnce());
        // A run can be started once only; a second call is refused and does not disturb the run in
        // progress.
        EXPECT_FALSE (bulk.startOnce());
        waitFor (bulk);

        const auto progress = bulk.progressSnapshot();
        EXPECT_TRUE (progress.finished);
        EXPECT_TRUE (progress.cancelled);
        // Cancelled and failed are kept apart: a stop by the user is not reported as a failure.
        EXPECT_FALSE (progress.failed);
        EXPECT_EQ (progress.projectsDone, stopAt) << stopAt;
        EXPECT_EQ (progress.projectsTotal, 3);
        EXPECT_EQ (progress.current, juce::String());
        EXPECT_EQ (progress.reportFile, juce::File());
        EXPECT_TRUE (namesIn (library.target()).isEmpty()) << namesIn (library.target()).joinIntoString (",");
    }
}

TEST (ExportRunThreads, ABulkExportPublishesBesideEarlierFoldersAndFailsWhereItCannotWork)
{
    ExportLibrary library;
    const auto id = storeSong (library, "a");
    const ExportScopeEntry entry {library.uidOf (id), {}, id};
    library.db.close();
    const auto database = library.folder.file ("sarnik.db");
    BulkExportOptions options;
    options.midi = true;
    options.tracks = true;

    // Earlier folders of both names stay as they are.
    ASSERT_TRUE (library.target().getChildFile ("Sarnik Export.partial").createDirectory());
    ASSERT_TRUE (library.target().getChildFile ("Sarnik Export").createDirectory());
    {
        // The same project is given twice and both count, so two projects are done. Both plain
        // names are taken in the target, so the result goes to "Sarnik Export (2)".
        BulkExportRun bulk (database, {entry, entry}, options, library.target(), library.folder.folder);
        bulk.run();
        const auto progress = bulk.progressSnapshot();
        EXPECT_FALSE (progress.failed) << progress.message;
        EXPECT_EQ (progress.projectsDone, 2);
        EXPECT_EQ (progress.tally.projects, 2);
        EXPECT_EQ (progress.folder, library.target().getChildFile ("Sarnik Export (2)"));
        EXPECT_EQ (progress.reportFile, progress.folder.getChildFile ("Sarnik export report.txt"));
        EXPECT_TRUE (progress.reportFile.existsAsFile());
        EXPECT_EQ (namesIn (library.target()), juce::StringArray ({"Sarnik Export", "Sarnik Export (2)", "Sarnik Export.partial"}));
    }

    struct Case
    {
        const char* what;
        juce::File database;
        juce::File target;
        // An empty text means that the exact wording is not checked, only that there is a message.
        juce::String message;
    };
    const auto aFile = library.folder.file ("a file");
    ASSERT_TRUE (aFile.replaceWithText ("x"));
    // This folder does not exist yet. The run creates it before it finds that the library does not
    // open, so at the end it is there but empty.
    const auto fresh = library.folder.file ("fresh");
    for (const auto& c : {Case {"a target that is a file", database, aFile,
                               aFile.getFullPathName() + " is a file, not a folder. Choose a folder for the export."},
                          Case {"a library that does not open", library.folder.file ("absent.db"), fresh, {}}})
    {
        BulkExportRun bulk (c.database, {entry}, options, c.target, library.folder.folder);
        bulk.run();
        const auto progress = bulk.progressSnapshot();
        EXPECT_TRUE (progress.finished) << c.what;
        EXPECT_TRUE (progress.failed) << c.what;
        EXPECT_FALSE (progress.cancelled) << c.what;
        EXPECT_NE (progress.message, juce::String()) << c.what;
        if (c.message.isNotEmpty())
        {
            EXPECT_EQ (progress.message, c.message) << c.what;
        }
        // A failure of the whole run is recorded as a single problem with the same text as the
        // message. The size is asserted first because the next line reads the first element.
        ASSERT_EQ (progress.tally.problems.size(), 1u) << c.what;
        EXPECT_EQ (progress.tally.problems[0].message, progress.message) << c.what;
        EXPECT_EQ (progress.reportFile, juce::File()) << c.what;
        EXPECT_EQ (progress.projectsDone, 0) << c.what;
    }
    EXPECT_TRUE (aFile.existsAsFile());
    EXPECT_TRUE (fresh.isDirectory());
    EXPECT_TRUE (namesIn (fresh).isEmpty());
}

TEST (ExportRunThreads, ABatchTakesKnownTempoChangesAlongUnlessTheStartTempoIsChosen)
{
    for (const bool startTempo : {false, true})
    {
        SCOPED_TRACE (startTempo);
        ExportLibrary library;
        // The envelope has 120 at position 0 and 140 at position 4, so the project has a real
        // tempo change. Its starting tempo is 120, the value the report has to name when the
        // changes are left out.
        const auto id = library.storeReaper (
            "ramp", test::reaperText ("TEMPO 120 4 4\n<TEMPOENVEX\nACT 1\nPT 0 120 1\nPT 4 140 1\n>",
                                      test::reaperMidiTrack ("Lead")));
        ASSERT_NE (id, 0);
        library.db.close();
        ASSERT_TRUE (library.target().createDirectory());
        BatchRun batch (library.folder.file ("sarnik.db"), entriesOf ({id, id}), library.target(), library.folder.folder,
                        ExportFormat::reaperProject, false, {});
        batch.probeFreeSpace ([] (const juce::File&) { return plentyOfSpace; });
        // The choice has to be made before run(), which does the whole batch on this thread.
        batch.useStartTempo (startTempo);
        batch.run();

        const auto state = batch.progressSnapshot();
        for (const auto& row : state.rows)
            ASSERT_NE (row.status, BatchRowStatus::failed) << row.message;
        const auto report = state.exportFolder.getChildFile (state.rows[0].reportPath).loadFileAsString();
        ASSERT_TRUE (report.isNotEmpty()) << state.exportFolder.getFullPathName() << " | " << state.rows[0].reportPath;
        // Both sentences have to appear with the start tempo chosen and be absent otherwise, so
        // each check covers both rounds of the loop.
        EXPECT_EQ (report.contains ("The starting tempo was used after tempo changes were left out"), startTempo)
            << report;
        EXPECT_EQ (report.contains ("tempo: starting tempo (120 BPM)"), startTempo) << report;
    }
}

} // namespace sarnik
