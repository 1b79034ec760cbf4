/*
 * Turns snapshots of export runs into the records and texts of the export panel: a status line
 * while a run goes on, the rows of a batch, and a summary at the end. The batch summary builds its
 * rows through batchListRows, and both status lines take their first text from projectOfText.
 * Translated templates carry words in capitals, and project names are put in last, so a project
 * called TOTAL is not changed by a later replacement. Nothing is kept between calls; the clock
 * comes in as an argument.
 */
#include "App/Export/ExportRunTexts.h"

#include "App/Shell/InterfaceNumbers.h"
#include "Core/Export/Runs/BulkReports.h"
#include "Core/Platform/TextCase.h"
#include "Core/Update/Scan/ImportErrorTexts.h"

#include <algorithm>

namespace sarnik
{
juce::String shownExportError (const juce::String& message)
{
    // The runs pass a reader's error on as it came; the import's texts say it in the user's language.
    const auto text = readerErrorText (message);
    return upperCaseText (text.substring (0, 1)) + text.substring (1);
}

juce::String batchExportStatusText (const BatchExportRow& row)
{
    switch (row.status)
    {
    case BatchRowStatus::exporting: return TRANS ("Exporting");
    case BatchRowStatus::complete: return TRANS ("Everything included");
    case BatchRowStatus::withGaps: return TRANS ("With gaps, see its report");
    case BatchRowStatus::failed: return shownExportError (row.message);
    case BatchRowStatus::notReached: return TRANS ("Not reached");
    case BatchRowStatus::waiting:
    default: return TRANS ("Waiting");
    }
}

juce::String exportRowDurationText (std::int64_t milliseconds)
{
    // Most projects take seconds or less, many a few milliseconds: in minutes and seconds each
    // would read "00:00".
    if (milliseconds >= 60000)
        return exportDurationText (milliseconds);
    // A negative duration is raised to 0 here, while 1500 goes on to the seconds below as 1.5.
    if (milliseconds < 1000)
        return TRANS ("MILLISECONDS ms")
            .replace ("MILLISECONDS", interfaceCountText (std::max<std::int64_t> (milliseconds, 0)));
    return TRANS ("SECONDS s").replace ("SECONDS", interfaceFixedText ((double) milliseconds / 1000.0, 1));
}

std::vector<ExportProjectRow> batchListRows (const BatchExportState& state, bool sorted, bool copySamples,
                                             std::uint32_t now)
{
    // Sorting pointers leaves the caller's rows in place; they point into state.rows and are used
    // up before this function returns.
    std::vector<const BatchExportRow*> order;
    for (const auto& row : state.rows)
        order.push_back (&row);
    if (sorted)
        std::stable_sort (order.begin(), order.end(), [] (const BatchExportRow* a, const BatchExportRow* b)
                          { return batchStatusRank (a->status) < batchStatusRank (b->status); });
    std::vector<ExportProjectRow> rows;
    for (const auto* row : order)
    {
        ExportProjectRow out;
        const auto status = (std::int32_t) row->status;
        // Numbers from 1 to 5 pass through and anything else becomes 0, so the panel's row gets no
        // state number beyond 5.
        out.state = (status >= 1 && status <= 5) ? status : 0;
        out.name = row->name;
        out.result = batchExportStatusText (*row);
        // The running row has its time measured from its start to now, so now has to come from the
        // same counter as startTime; other rows use the stored duration.
        const auto duration = row->status == BatchRowStatus::exporting ? millisecondsBetween (row->startTime, now)
                                                                       : row->durationMs;
        out.time = duration > 0 ? exportRowDurationText (duration) : juce::String();
        // The row's report path is resolved against the export folder, so without a folder the row
        // gets no report file.
        if (row->reportPath.isNotEmpty() && state.exportFolder != juce::File())
            out.reportFile = state.exportFolder.getChildFile (row->reportPath).getFullPathName();
        const auto stations = stationsFromSteps (exportStepRows (row->progress, copySamples));
        out.stations = stations.stations;
        out.currentStation = stations.current;
        rows.push_back (std::move (out));
    }
    return rows;
}

int countRowsWithStatus (const std::vector<BatchExportRow>& rows, BatchRowStatus status)
{
    return (int) std::count_if (rows.begin(), rows.end(), [status] (const auto& row) { return row.status == status; });
}

namespace
{
juce::String projectOfText (int done, int total, const juce::String& name)
{
    // The number shown is the project being worked on: 2 done of 5 gives 3, and 5 done of 5 stays
    // at 5 instead of 6.
    return TRANS ("Project COUNT of TOTAL: NAME")
        .replace ("COUNT", juce::String (std::min (done + 1, total)))
        .replace ("TOTAL", juce::String (total))
        .replace ("NAME", name);
}

juce::String asFormat (const juce::String& name, const juce::String& format)
{
    return TRANS ("NAME as FORMAT").replace ("FORMAT", format).replace ("NAME", name);
}
} // namespace

ExportStatusLine batchExportStatus (const BatchExportState& state)
{
    const int total = (int) state.rows.size();
    const int complete = countRowsWithStatus (state.rows, BatchRowStatus::complete);
    const int gaps = countRowsWithStatus (state.rows, BatchRowStatus::withGaps);
    const int failed = countRowsWithStatus (state.rows, BatchRowStatus::failed);
    // Failed projects count as done as well, so the fraction moves on past them; waiting and not
    // reached ones do not count.
    const int done = complete + gaps + failed;
    // An index outside the rows leaves the name empty and adds no part of a project to the
    // fraction.
    const bool hasCurrent = state.currentIndex >= 0 && state.currentIndex < total;
    const auto name = hasCurrent ? state.rows[(size_t) state.currentIndex].name : juce::String();
    const double part = hasCurrent ? exportProgressFraction (state.progress) : 0.0;
    ExportStatusLine line;
    // With 4 rows, 2 done and the current one half through, this is (0.5 + 2) / 4 = 0.625; an
    // empty batch gives 0 instead of dividing by zero.
    line.fraction = total > 0 ? (part + done) / total : 0.0;
    // DONE takes the complete projects alone, so the three numbers add up to done and no project
    // is counted twice.
    line.detail = TRANS ("DONE finished, GAPS with gaps, FAILED failed")
                      .replace ("DONE", juce::String (complete))
                      .replace ("GAPS", juce::String (gaps))
                      .replace ("FAILED", juce::String (failed));
    line.text = projectOfText (done, total, name);
    return line;
}

ExportStatusLine bulkExportStatus (const BulkExportRun::Progress& progress)
{
    ExportStatusLine line;
    // The cast keeps the division from being done in whole numbers, where 3 of 8 would give 0
    // instead of 0.375.
    line.fraction = progress.projectsTotal > 0 ? (double) progress.projectsDone / progress.projectsTotal : 0.0;
    line.text = projectOfText (progress.projectsDone, progress.projectsTotal, progress.current);
    // Missing or unreadable samples are looked at too, but only the copies count in the report.
    line.detail = TRANS ("Samples: DONE of TOTAL looked at, COUNT copied")
                      .replace ("DONE", juce::String (progress.samplesDone))
                      .replace ("TOTAL", juce::String (progress.samplesTotal))
                      .replace ("COUNT", juce::String (progress.samplesCopied));
    return line;
}

ExportReportSummary dawExportSummary (const DawExportResult& result, const juce::String& targetName,
                                      const std::optional<juce::String>& oneProjectName, int chosenCount)
{
    ExportReportSummary summary;
    summary.title = result.cancelled ? TRANS ("Export stopped")
                                     : (result.error.isNotEmpty() ? TRANS ("Export failed") : TRANS ("Export finished"));
    // The target name is the key of the translation, so callers pass it untranslated.
    summary.subtitle = TRANS (targetName);
    if (oneProjectName)
    {
        summary.lead = *oneProjectName;
        summary.subtitle = asFormat (*oneProjectName, TRANS (targetName));
    }
    // A failed export drops the project name as its lead but keeps the subtitle, and its project
    // count stays at the record's default.
    if (result.error.isNotEmpty())
        summary.lead = {};
    else
        summary.projectCount = chosenCount;
    summary.failed = result.error.isNotEmpty();
    summary.stopped = result.cancelled;
    summary.reportFile = result.reportFile;
    summary.outputFolder = result.reportFile.isNotEmpty() ? juce::File (result.reportFile).getParentDirectory().getFullPathName()
                                                          : juce::String();
    summary.errorText = shownExportError (result.error);
    // The slots of counts are shared with bulkExportSummary, which puts its problems in slot 1 and
    // its files in slots 4 to 6; a change of slot has to be made wherever they are read.
    summary.counts[0] = result.writtenItems;
    summary.counts[1] = result.itemsOmitted;
    summary.counts[2] = result.pluginsIncluded;
    summary.counts[3] = result.pluginsOmitted;
    return summary;
}

ExportReportSummary batchExportSummary (const BatchExportState& state, const juce::String& targetName,
                                        bool copySamples, std::uint32_t now)
{
    ExportReportSummary summary;
    summary.failed = state.message.isNotEmpty();
    // An error message outranks the stop reason: a batch that has both is shown as failed and not
    // as stopped.
    if (!summary.failed && state.stopReason != BatchStopReason::none)
    {
        summary.title = TRANS ("Export stopped");
        summary.stopped = true;
    }
    else
        summary.title = summary.failed ? TRANS ("Export failed") : TRANS ("Export finished");
    summary.subtitle = TRANS (targetName);
    summary.projectCount = (int) state.rows.size();
    summary.reportFile = state.reportFile == juce::File() ? juce::String() : state.reportFile.getFullPathName();
    // The disk is asked at this moment, so a folder that is gone by now is not offered.
    summary.outputFolder = state.exportFolder.isDirectory() ? state.exportFolder.getFullPathName() : juce::String();
    summary.errorText = shownExportError (state.message);
    // A failed batch gets its error text and no rows, status counts or notice.
    if (!summary.failed)
    {
        summary.projects = batchListRows (state, true, copySamples, now);
        summary.completeCount = countRowsWithStatus (state.rows, BatchRowStatus::complete);
        summary.withGapsCount = countRowsWithStatus (state.rows, BatchRowStatus::withGaps);
        summary.failedCount = countRowsWithStatus (state.rows, BatchRowStatus::failed);
        summary.notReachedCount = countRowsWithStatus (state.rows, BatchRowStatus::notReached);
        if (state.stopReason == BatchStopReason::driveAlmostFull)
            summary.notice = TRANS ("The target drive is almost full");
        else if (state.stopReason == BatchStopReason::stopped)
            summary.notice = TRANS ("Stopped");
        // A batch of 10 stopped with all rows not reached sums to 0 here and gives no error; one
        // finished project is enough for the missing file to be reported.
        const bool reportAttempted = summary.completeCount + summary.withGapsCount + summary.failedCount > 0;
        if (reportAttempted && !state.reportFile.existsAsFile())
            summary.errorText = TRANS ("The export report could not be written");
    }
    return summary;
}

ExportReportSummary bulkExportSummary (const BulkExportRun::Progress& progress,
                                       const std::optional<juce::String>& oneProjectName, int chosenCount)
{
    ExportReportSummary summary;
    // A cancelled run ends here with its title and flag, so its counts, folder and report are left
    // out.
    if (progress.cancelled)
    {
        summary.title = TRANS ("Export stopped");
        summary.stopped = true;
        return summary;
    }
    const auto files = TRANS ("MIDI and audio files");
    summary.title = progress.failed ? TRANS ("Export failed") : TRANS ("Export finished");
    summary.failed = progress.failed;
    summary.errorText = progress.failed ? shownExportError (progress.message) : juce::String();
    summary.subtitle = files;
    summary.projectCount = chosenCount;
    if (oneProjectName && !progress.failed)
    {
        summary.lead = *oneProjectName;
        summary.subtitle = asFormat (*oneProjectName, files);
    }
    // Several projects: how many gave files, and how many did not, as project exports say.
    if (chosenCount > 1 && !progress.failed)
        summary.subtitle = TRANS ("FILES: WRITTEN written, SKIPPED skipped, FAILED failed")
                               .replace ("WRITTEN", juce::String (progress.tally.projectsWritten))
                               .replace ("SKIPPED", juce::String (progress.tally.projectsSkipped))
                               .replace ("FAILED", juce::String (progress.tally.projectsFailed))
                               .replace ("FILES", files);
    summary.counts[1] = (int) progress.tally.problems.size();
    summary.counts[4] = progress.tally.midiFiles;
    summary.counts[5] = progress.tally.samples;
    summary.counts[6] = progress.tally.masters;
    // The report's own folder is preferred; without a report the run's folder is used if it exists
    // on disk.
    if (progress.reportFile != juce::File())
    {
        summary.reportFile = progress.reportFile.getFullPathName();
        summary.outputFolder = progress.reportFile.getParentDirectory().getFullPathName();
    }
    else if (progress.folder.isDirectory())
        summary.outputFolder = progress.folder.getFullPathName();
    return summary;
}
} // namespace sarnik
