#pragma once

// The reports of the two runs over many projects: "Sarnik export report.txt"
// of the MIDI and audio export (translated, as the project reports are), and
// "Export report.txt" of a batch to one workstation format, always in English
// so that the batch page reads it in any interface language. Both are read
// back by the report pages; every value passes through reportValue.

#include "Core/Export/Runs/BatchRecords.h"
#include "Core/Export/Runs/BulkExportTally.h"
#include "Core/Export/Runs/ExportReport.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

/** The bulk report's text, lines ending in "\n". */
juce::String bulkExportReportText (const BulkExportTally& tally, bool stopped, const ReportStamp& stamp);

/** Publishes "Sarnik export report.txt" in the folder (a free name when it is
    taken) and returns it; an empty file when it could not be written, which
    is logged. */
juce::File writeBulkExportReport (const juce::File& folder, const BulkExportTally& tally, bool stopped);

/** "complete", "with gaps", "failed", any other status "not reached". */
juce::String batchStatusWord (BatchRowStatus status);

/** Failed 0, with gaps 1, complete 2, any other 3. */
int batchStatusRank (BatchRowStatus status);

/** The batch report's order: by rank; the caller keeps equal ranks in batch order. */
bool batchRowBefore (const BatchExportRow& a, const BatchExportRow& b);

/** The batch report's text, lines ending in "\n"; the format is named as exportFormatName names it. */
juce::String batchExportReportText (ExportFormat format, const BatchExportState& state, const juce::File& batchFolder,
                                    const ReportStamp& stamp);

/** False when the file could not be written; then none is left at its name. */
bool writeBatchExportReport (const juce::File& reportFile, ExportFormat format, const BatchExportState& state,
                             const juce::File& batchFolder);

} // namespace sarnik
