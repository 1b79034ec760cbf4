#pragma once

// What the export panel shows of a running or ended export: the status line,
// the per-project rows of a batch and the summary at the end, for the three
// kinds of run. Pure functions of the runs' snapshots.

#include "App/Export/ExportViewRecords.h"
#include "Core/Export/Runs/BatchRecords.h"
#include "Core/Export/Runs/BulkExportRun.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{
/** The panel's text of a run's error: a reader's own error (kept as it is in the
    logs and reports) as readerErrorText says it, with a capital first letter. */
juce::String shownExportError (const juce::String& message);

/** "Waiting", "Exporting", "Everything included", "With gaps, see its report",
    the row's own message when it failed, or "Not reached". */
juce::String batchExportStatusText (const BatchExportRow& row);

/** How long a project of a batch took: "MILLISECONDS ms" under a second, "SECONDS s" with one
    decimal under a minute, else minutes and seconds as exportDurationText writes them. */
juce::String exportRowDurationText (std::int64_t milliseconds);

/** The panel's rows of a batch; sorted puts failed first, then with gaps, then complete.
    now is the millisecond counter, for the time of the running row. */
std::vector<ExportProjectRow> batchListRows (const BatchExportState& state, bool sorted, bool copySamples,
                                             std::uint32_t now);

int countRowsWithStatus (const std::vector<BatchExportRow>& rows, BatchRowStatus status);

struct ExportStatusLine
{
    juce::String text;
    juce::String detail;
    double fraction = 0.0;
};

/** "Project COUNT of TOTAL: NAME" and the batch's counts so far. */
ExportStatusLine batchExportStatus (const BatchExportState& state);

/** "Project COUNT of TOTAL: NAME" and the sample copying. */
ExportStatusLine bulkExportStatus (const BulkExportRun::Progress& progress);

/** The end of a one-project workstation export. oneProjectName is set when exactly one
    project was chosen. */
ExportReportSummary dawExportSummary (const DawExportResult& result, const juce::String& targetName,
                                      const std::optional<juce::String>& oneProjectName, int chosenCount);

/** The end of a batch. A batch stopped before its first project writes no report by design:
    only a batch that got that far is told its report is missing. */
ExportReportSummary batchExportSummary (const BatchExportState& state, const juce::String& targetName,
                                        bool copySamples, std::uint32_t now);

/** The end of a MIDI and audio export; a failed run ends as failed with its message. */
ExportReportSummary bulkExportSummary (const BulkExportRun::Progress& progress,
                                       const std::optional<juce::String>& oneProjectName, int chosenCount);
} // namespace sarnik
