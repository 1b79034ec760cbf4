// What the export panel shows of a running or ended export: the batch rows and
// their order, the status line's counts, and the summaries of the three kinds
// of run, including a failed MIDI and audio run and a batch stopped early.

#include "App/Export/ExportRunTexts.h"
#include "App/Export/ExportTargets.h"
#include "Core/Export/Runs/BulkExportRun.h"
#include "Core/Export/Runs/ProjectExportTestSupport.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Every row gets 65000 ms unless a test overwrites it, which is shown as 01:05.
BatchExportRow row (const juce::String& name, BatchRowStatus status, const juce::String& message = {})
{
    BatchExportRow r;
    r.name = name;
    r.status = status;
    r.message = message;
    r.durationMs = 65000;
    return r;
}
} // namespace

// The second argument of batchListRows turns the sorting on. B failed and comes first, C with gaps
// follows, and A, D, E and F keep the order they had in the batch.
TEST (ExportRunTexts, BatchRowsSortFailedFirstAndKeepBatchOrderOtherwise)
{
    BatchExportState state;
    // The last row gets its status from the bare number 9. It has to come out as Waiting with
    // state 0 and stay in the list.
    state.rows = { row ("A", BatchRowStatus::complete), row ("B", BatchRowStatus::failed, "No file"),
                   row ("C", BatchRowStatus::withGaps), row ("D", BatchRowStatus::complete),
                   row ("E", BatchRowStatus::notReached), row ("F", (BatchRowStatus) 9) };
    const auto sorted = batchListRows (state, true, true, 0);
    juce::StringArray order, results;
    for (const auto& r : sorted)
    {
        order.add (r.name);
        results.add (r.result);
    }
    EXPECT_EQ (order.joinIntoString (""), "BCADEF");
    EXPECT_EQ (results.joinIntoString ("|"),
               "No file|With gaps, see its report|Everything included|Everything included|Not reached|Waiting");
    EXPECT_EQ (sorted.back().state, 0);
    EXPECT_EQ (sorted.front().time, "01:05");
    // With sorting off the batch order stands, so A leads although B failed.
    EXPECT_EQ (batchListRows (state, false, true, 0).front().name, "A");
}

TEST (ExportRunTexts, ABatchRowSaysHowLongItTookAndWhereItsOwnReportIs)
{
    // Exports take seconds or less: minutes and seconds would read "00:00" on every row.
    const struct
    {
        // The pairs sit on the edges between the three ways of writing a time: 999 is still in
        // milliseconds, 1000 is the first in seconds with one decimal, and from a minute on it is
        // minutes and seconds. A time of 0 gives no text at all.
        std::int64_t ms;
        const char* text;
    } times[] = { { 0, "" }, { 3, "3 ms" }, { 999, "999 ms" }, { 1000, "1.0 s" }, { 2300, "2.3 s" },
                  { 59900, "59.9 s" }, { 65000, "01:05" } };
    for (const auto& t : times)
    {
        BatchExportState state;
        state.rows = { row ("A", BatchRowStatus::withGaps) };
        // Replaces the 65000 ms that the row helper sets, since the time is what varies here.
        state.rows[0].durationMs = t.ms;
        EXPECT_EQ (batchListRows (state, true, true, 0).front().time, t.text) << t.ms;
    }

    BatchExportState state;
    state.exportFolder = juce::File ("/music/Sarnik Export 2027-01-02");
    state.rows = { row ("A", BatchRowStatus::withGaps), row ("B", BatchRowStatus::failed, "No file") };
    // The row stores its report relative to the export folder; batchListRows joins the two into
    // the full path. Row B has no report path, so its field has to stay empty and not become the
    // bare folder.
    state.rows[0].reportPath = "A - REAPER project/Export report.txt";
    const auto rows = batchListRows (state, false, true, 0);
    EXPECT_EQ (rows[0].reportFile, "/music/Sarnik Export 2027-01-02/A - REAPER project/Export report.txt");
    EXPECT_EQ (rows[1].reportFile, "") << "a project without a report has nothing to open";
    // Row A still has its relative path here, but without a folder there is nothing to join it to,
    // so the result is empty and not a half path.
    state.exportFolder = juce::File();
    EXPECT_EQ (batchListRows (state, false, true, 0)[0].reportFile, "") << "a batch whose folder went";
}

// Both rows have ended and no project is current. Counting the one after the finished ones would
// give 3 of 2, so the number is held at the total, the name after the colon is empty and the
// fraction is exactly 1.
TEST (ExportRunTexts, StatusCountsNeverPassTheTotal)
{
    BatchExportState state;
    state.rows = { row ("A", BatchRowStatus::complete), row ("B", BatchRowStatus::failed, "x") };
    state.currentIndex = -1;
    const auto line = batchExportStatus (state);
    EXPECT_EQ (line.text, "Project 2 of 2: ");
    EXPECT_EQ (line.detail, "1 finished, 0 with gaps, 1 failed");
    EXPECT_DOUBLE_EQ (line.fraction, 1.0);

    // The files run has its own status function with the same limit: 3 done of 3 stays at project
    // 3. Samples looked at and samples copied are separate numbers, here 4 and 3, so a sample can
    // be counted as seen without having been copied.
    BulkExportRun::Progress bulk;
    bulk.projectsDone = 3;
    bulk.projectsTotal = 3;
    bulk.current = "Song";
    bulk.samplesDone = 4;
    bulk.samplesTotal = 20;
    bulk.samplesCopied = 3;
    const auto files = bulkExportStatus (bulk);
    EXPECT_EQ (files.text, "Project 3 of 3: Song");
    EXPECT_EQ (files.detail, "Samples: 4 of 20 looked at, 3 copied");
}

TEST (ExportRunTexts, OneProjectSummaries)
{
    struct Case
    {
        const char* what;
        DawExportResult result;
        const char* title;
        const char* lead;
        bool failed, stopped;
    };
    // All three results have done set, so done alone does not mean success. An error turns the
    // summary into a failure and cancelled turns it into a stop.
    DawExportResult fine;
    fine.done = true;
    DawExportResult failed = fine;
    failed.error = "The project could not be read";
    DawExportResult stopped = fine;
    stopped.cancelled = true;
    const Case cases[] = {
        { "finished", fine, "Export finished", "My Song", false, false },
        { "failed", failed, "Export failed", "", true, false },
        { "stopped", stopped, "Export stopped", "My Song", false, true },
    };
    for (const auto& c : cases)
    {
        const auto summary = dawExportSummary (c.result, "Ableton Live", juce::String ("My Song"), 1);
        EXPECT_EQ (summary.title, juce::String (c.title)) << c.what;
        // The lead names the project after a finished or stopped run but is empty after a failed
        // one, where the error text carries the message. The subtitle is the same in all three.
        EXPECT_EQ (summary.lead, juce::String (c.lead)) << c.what;
        EXPECT_EQ (summary.subtitle, "My Song as Ableton Live") << c.what;
        EXPECT_EQ (summary.failed, c.failed) << c.what;
        EXPECT_EQ (summary.stopped, c.stopped) << c.what;
        EXPECT_EQ (summary.projectCount, 1) << c.what;
        EXPECT_EQ (summary.errorText, c.result.error) << c.what;
    }
}

// The same batch is taken through four states, each copied from an earlier one and changed in a
// few fields, so a difference in the summary comes from those fields alone.
TEST (ExportRunTexts, ABatchIsToldOfAMissingReportOnlyWhenItGotThatFar)
{
    test::TempFolder folder;
    BatchExportState early;
    early.finished = true;
    early.stopReason = BatchStopReason::stopped;
    // No project was reached, so no report can be expected: its absence is no error, and the
    // notice only says that the run stopped.
    early.rows = { row ("A", BatchRowStatus::notReached), row ("B", BatchRowStatus::notReached) };
    const auto stoppedEarly = batchExportSummary (early, "REAPER", true, 0);
    EXPECT_EQ (stoppedEarly.title, "Export stopped");
    EXPECT_TRUE (stoppedEarly.errorText.isEmpty());
    EXPECT_EQ (stoppedEarly.notice, "Stopped");
    EXPECT_EQ (stoppedEarly.notReachedCount, 2);

    auto late = early;
    // One completed row is enough to expect a report. The report file is still unset, so the
    // summary now has an error text where the early stop had none.
    late.rows[0] = row ("A", BatchRowStatus::complete);
    EXPECT_EQ (batchExportSummary (late, "REAPER", true, 0).errorText, "The export report could not be written");

    auto written = late;
    written.reportFile = folder.file ("Batch report.txt");
    // The report is really created on disk, and the assertion ends the test if that fails, since
    // the empty error text below would otherwise be tested without its condition.
    ASSERT_TRUE (written.reportFile.replaceWithText ("report"));
    written.exportFolder = folder.folder;
    const auto fine = batchExportSummary (written, "REAPER", true, 0);
    EXPECT_TRUE (fine.errorText.isEmpty());
    EXPECT_EQ (fine.outputFolder, folder.folder.getFullPathName());
    EXPECT_EQ (fine.projects.size(), 2u);

    auto broken = late;
    // The copy still has the stop reason of a stopped batch and two rows. A message of the batch
    // itself outranks both: the title says failed and the project list stays empty.
    broken.message = "The batch folder could not be created";
    const auto failedBatch = batchExportSummary (broken, "REAPER", true, 0);
    EXPECT_EQ (failedBatch.title, "Export failed");
    EXPECT_TRUE (failedBatch.projects.empty());
}

TEST (ExportRunTexts, AFailedFilesExportEndsAsFailed)
{
    BulkExportRun::Progress progress;
    progress.finished = true;
    progress.failed = true;
    // For a failed files run this message has to reach the error text unchanged, while the lead
    // stays empty.
    progress.message = "The temporary folder could not be created";
    const auto failed = bulkExportSummary (progress, juce::String ("Song"), 1);
    EXPECT_EQ (failed.title, "Export failed");
    EXPECT_TRUE (failed.failed);
    EXPECT_EQ (failed.errorText, progress.message);
    EXPECT_TRUE (failed.lead.isEmpty());

    // The same progress is reused with finished still set, so clearing the failure and its message
    // is what turns the summary into a finished one.
    progress.failed = false;
    progress.message = {};
    progress.tally.midiFiles = 4;
    const auto fine = bulkExportSummary (progress, juce::String ("Song"), 1);
    EXPECT_EQ (fine.title, "Export finished");
    EXPECT_EQ (fine.subtitle, "Song as MIDI and audio files");
    // Slot 4 of the counts holds the number of MIDI files; that the number is also 4 is chance,
    // coming from the tally set above.
    EXPECT_EQ (fine.counts[4], 4);

    progress.cancelled = true;
    // Several projects have no single name, so none is passed, and the cancelled run still has to
    // be reported as stopped.
    EXPECT_TRUE (bulkExportSummary (progress, std::nullopt, 2).stopped);
}

// The readers' errors are stored in German, and each place that shows one has to translate it. The
// same stored text goes through a batch row, a batch summary, a single export and a files run, and
// all four have to show the same English sentence.
TEST (ExportRunTexts, NoShownRowOrErrorCarriesAReadersRawCode)
{
    struct Case
    {
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"Nicht entpackbar: zu kurz fuer Gzip", "The file could not be unpacked: the file is too short for a gzip archive"},
        {"FL Studio nicht umwandelbar: die FL-Fassung steht nicht in der Datei; ohne sie sind die Satzgroessen "
         "unbekannt",
         "FL Studio cannot be converted: the file does not name its FL Studio version, so the sizes of its records "
         "are unknown"},
        // The runs' own texts stay as they are, even where a name in them reads like German.
        {"The folder /Musik/Lieder und Demos is read-only", "The folder /Musik/Lieder und Demos is read-only"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        BatchExportState batch;
        // The text is put both in the row and in the message of the batch, because the row list
        // and the batch summary read it from different fields.
        batch.rows = {row ("A", BatchRowStatus::failed, c.stored)};
        batch.message = c.stored;
        DawExportResult one;
        one.error = c.stored;
        BulkExportRun::Progress files;
        files.failed = true;
        files.message = c.stored;
        const juce::String shown[] = {
            batchListRows (batch, true, false, 0).front().result,
            batchExportSummary (batch, "REAPER", false, 0).errorText,
            dawExportSummary (one, "REAPER", std::nullopt, 1).errorText,
            bulkExportSummary (files, std::nullopt, 1).errorText,
        };
        for (const auto& text : shown)
            EXPECT_EQ (text, juce::String (c.shown));
    }
}

// An unknown id gives row 0 instead of failing, for 7 past the end as well as for -1. A name
// lookup is exact: REAPER gives 2, but reaper and the empty name give 0. As 0 is also the id of
// the files row, a miss cannot be told from that row by the id alone.
TEST (ExportTargets, TableLookups)
{
    EXPECT_EQ (exportTargetById (7).id, 0);
    EXPECT_EQ (exportTargetById (-1).id, 0);
    EXPECT_EQ (exportTargetByName ("REAPER"), 2);
    EXPECT_EQ (exportTargetByName ("reaper"), 0);
    EXPECT_EQ (exportTargetByName (""), 0);
    EXPECT_EQ (exportTargetById (5).format, 2);
    EXPECT_EQ (exportTargetColour (exportTargetById (0)), 0xff8b9099u);
    EXPECT_EQ (exportTargetColour (exportTargetById (2)), 0xff6cc234u);
    int count = 0;
    const auto* rows = exportTargets (count);
    // Stops here if the table has another length, so that a new target is noticed before the loop
    // below runs over it.
    ASSERT_EQ (count, 6);
    for (int i = 0; i < count; ++i)
    {
        // The id of a row is also its position, so adding or moving a row has to keep both in
        // step. Row 0 is the files export and the others are not.
        EXPECT_EQ (rows[i].id, i);
        EXPECT_EQ (rows[i].isFiles, i == 0);
        EXPECT_FALSE (rows[i].unavailableHere);
        // The second sample card always has something to say.
        EXPECT_TRUE (*rows[i].referText != 0 || *rows[i].note != 0) << i;
    }
}

// The field names do not line up between the two types: the title of a step becomes the label, its
// label the short label, its detail the text on the right, and its count text the detail.
// Exchanging two of them would still compile.
TEST (ExportStationsFromSteps, MapsFieldByField)
{
    sarnikExportRun::ExportProgress progress;
    progress.step = 1;
    progress.samplesDone = 2;
    progress.samplesTotal = 8;
    const auto steps = exportStepRows (progress, true);
    const auto set = stationsFromSteps (steps);
    EXPECT_EQ (set.current, steps.current);
    for (size_t i = 0; i < steps.rows.size(); ++i)
    {
        EXPECT_EQ (set.stations[i].label, steps.rows[i].title);
        EXPECT_EQ (set.stations[i].shortLabel, steps.rows[i].label);
        EXPECT_EQ (set.stations[i].rightText, steps.rows[i].detail);
        EXPECT_EQ (set.stations[i].detail, steps.rows[i].countText);
        EXPECT_EQ (set.stations[i].state, steps.rows[i].state);
    }
    // The first number of each option row becomes the level and is capped at 2, so 7 gives 2. The
    // third field becomes the tooltip.
    const auto features = featuresFromOptionRows ({ { 0, "a", "" }, { 1, "b", "why" }, { 7, "c", "" } });
    EXPECT_EQ (features[2].level, 2);
    EXPECT_EQ (features[1].tooltip, "why");
}
} // namespace sarnik

namespace sarnik
{
TEST (ExportRunTexts, TheSampleLineCountsWhatTheReportCounts)
{
    // A song with one sample on disk and one that is gone: both are looked at, one is copied.
    test::ExportLibrary library;
    const auto sample = library.sources().getChildFile ("Loop.wav");
    ASSERT_TRUE (test::writeTestWav (sample, 0.5));
    // Stores a project with two audio tracks. Loop.wav was written above, while Gone.wav is named
    // but not created, so the run has one sample to copy and one it cannot find.
    const auto id = library.storeReaper (
        "song", test::reaperText ("TEMPO 120 4 4", test::reaperAudioTrack ("Loop", sample, 0.5)
                                                       + test::reaperAudioTrack ("Gone", library.sources().getChildFile ("Gone.wav"), 0.5)));
    ASSERT_NE (id, 0);
    // The entry needs the uid from the library, so it is built before the database is closed.
    const ExportScopeEntry entry {library.uidOf (id), {}, id};
    // The run is given the path of the database file and not this connection, so the test lets go
    // of the file before the run starts.
    library.db.close();
    BulkExportOptions options;
    options.midi = true;
    options.samples = true;
    BulkExportRun bulk (library.folder.file ("sarnik.db"), {entry}, options, library.target(), library.folder.folder);
    library.target().createDirectory();
    // Called directly on this thread, so the snapshot below is taken after the run has returned
    // and holds its final numbers.
    bulk.run();
    const auto progress = bulk.progressSnapshot();
    ASSERT_TRUE (progress.reportFile.existsAsFile()) << progress.message;
    EXPECT_EQ (bulkExportStatus (progress).detail, "Samples: 2 of 2 looked at, 1 copied");
    // Looks for a whole line of the report, so a line such as Samples: 10 would not pass. The
    // report counts the one copied sample, not the two looked at.
    EXPECT_TRUE (juce::StringArray::fromLines (progress.reportFile.loadFileAsString()).contains ("Samples: 1"));
}
} // namespace sarnik
