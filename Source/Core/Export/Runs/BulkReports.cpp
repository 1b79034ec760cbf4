/*
 * Builds the text of two reports over many projects and writes them to disk. Each report has a
 * function that only turns its data into text and a second one that adds the current stamp and
 * stores the result. The bulk report is translated and lists problems grouped by project; the
 * batch report keeps fixed English words and has one row per project, sorted by how badly it went.
 * The status word and rank functions supply those rows and their order.
 */
#include "Core/Export/Runs/BulkReports.h"

#include "Core/Export/Runs/CopyFileViaTemp.h"
#include "Core/Export/Runs/ReportValues.h"
#include "Core/Platform/ReadableNumbers.h"

#include <algorithm>

namespace sarnik
{

juce::String bulkExportReportText (const BulkExportTally& tally, bool stopped, const ReportStamp& stamp)
{
    // The order here is the order of the lines. Each pattern is translated as a whole with COUNT
    // still in it, so a translation can put the number where its grammar wants it; changing a
    // pattern means changing its translations too.
    const std::pair<const char*, std::int32_t> counts[] = {
        {"Projects: COUNT", tally.projects},
        {"Projects written: COUNT", tally.projectsWritten},
        {"Projects skipped: COUNT", tally.projectsSkipped},
        {"Projects failed: COUNT", tally.projectsFailed},
        {"MIDI files: COUNT", tally.midiFiles},
        {"Samples: COUNT", tally.samples},
        {"Masters: COUNT", tally.masters},
        {"MIDI track files: COUNT", tally.midiTrackFiles},
        {"Audio track files: COUNT", tally.audioTrackFiles},
        {"Notes skipped: COUNT", tally.notesSkipped},
        {"Notes without velocity: COUNT", tally.notesWithoutVelocity},
        {"Curve values left out of the MIDI file: COUNT", tally.curveValuesLeftOut},
        {"Notes with per-note expressions that do not fit the MIDI file: COUNT", tally.notesWithUnfitExpressions},
    };
    juce::String text;
    text << TRANS ("Sarnik export report") << "\n";
    text << "Sarnik: " << reportValue (stamp.build) << "\n";
    text << "System: " << reportValue (stamp.system) << "\n";
    for (const auto& [pattern, count] : counts)
        text << juce::translate (pattern).replace ("COUNT", readableCount (count)) << "\n";
    // Printed even when the count is 0. The number follows the translated sentence instead of
    // replacing a COUNT inside it.
    text << TRANS ("Channel curves are unknown and were not added to the MIDI file") << ": "
         << readableCount (tally.channelCurvesNotAdded) << "\n";
    if (stopped)
        text << TRANS ("Export stopped") << "\n";
    text << "\n" << TRANS ("Not exported") << ":\n";

    // Points to the first problem of the current group. A null pointer, unlike an empty key,
    // cannot be mistaken for a project, so a run-wide problem with an empty key still gets its
    // heading when it comes first.
    const ExportProblem* heading = nullptr;
    for (const auto& problem : tally.problems)
    {
        // Only neighbours are grouped: keys A, A, B give two headings, while A, B, A would give
        // three. The heading shows the file of the group's first problem.
        if (heading == nullptr || problem.projectKey != heading->projectKey)
        {
            heading = &problem;
            text << reportLineStartValue (problem.projectName) << " | " << reportValue (problem.projectKey) << " | "
                 << reportValue (problem.file) << "\n";
        }
        // The messages are English source texts, kept so in the log; the report says them in its language.
        text << "  " << reportLineStartValue (problem.item) << " | " << reportValue (juce::translate (problem.message)) << "\n";
    }
    return text;
}

juce::File writeBulkExportReport (const juce::File& folder, const BulkExportTally& tally, bool stopped)
{
    const auto text = bulkExportReportText (tally, stopped, currentReportStamp());
    juce::File report;
    // The text is captured by reference, which holds because the writer is used only during the
    // call below. A failed write becomes an error text, on which copyFileViaTemp() deletes the
    // temporary file.
    const auto writer = [&text] (const juce::File& temporary)
    { return writeReportText (temporary, text) ? juce::String() : juce::String ("The report could not be written"); };
    // The report receives the name actually used, which may carry a number when the plain one was
    // taken. It is set on success only.
    const auto error = copyFileViaTemp (folder, "Sarnik export report.txt", writer, &report);
    if (error.isEmpty())
        return report;
    juce::Logger::writeToLog ("Bulk export | " + error);
    return {};
}

juce::String batchStatusWord (BatchRowStatus status)
{
    // Without a default label, compilers can warn when a new status is not handled here. The words
    // are part of the report's format, so they stay untranslated.
    switch (status)
    {
    case BatchRowStatus::complete: return "complete";
    case BatchRowStatus::withGaps: return "with gaps";
    case BatchRowStatus::failed: return "failed";
    case BatchRowStatus::waiting:
    case BatchRowStatus::exporting:
    case BatchRowStatus::notReached: break;
    }
    return "not reached";
}

int batchStatusRank (BatchRowStatus status)
{
    // Rows still waiting or exporting share the last rank with those not reached, matching the
    // word they are given in the report.
    switch (status)
    {
    case BatchRowStatus::failed: return 0;
    case BatchRowStatus::withGaps: return 1;
    case BatchRowStatus::complete: return 2;
    case BatchRowStatus::waiting:
    case BatchRowStatus::exporting:
    case BatchRowStatus::notReached: break;
    }
    return 3;
}

bool batchRowBefore (const BatchExportRow& a, const BatchExportRow& b)
{
    // Strictly less, as sorting requires: two rows of equal rank are not before each other, and a
    // stable sort leaves them in place.
    return batchStatusRank (a.status) < batchStatusRank (b.status);
}

juce::String batchExportReportText (ExportFormat format, const BatchExportState& state, const juce::File& batchFolder,
                                    const ReportStamp& stamp)
{
    const auto count = [&state] (BatchRowStatus status)
    {
        return (int) std::count_if (state.rows.begin(), state.rows.end(),
                                    [status] (const auto& row) { return row.status == status; });
    };
    // Fills an empty cell so that the column stays visible. The test comes after reportValue(), so
    // it judges the text that would really be printed; a row with neither reason nor report ends
    // in "| - | -".
    const auto orDash = [] (const juce::String& text)
    {
        const auto value = reportValue (text);
        return value.isEmpty() ? juce::String ("-") : value;
    };
    // Any stop reason other than the two tested below leaves "no" standing.
    const char* stopped = "no";
    if (state.stopReason == BatchStopReason::stopped)
        stopped = "yes, by the user";
    else if (state.stopReason == BatchStopReason::driveAlmostFull)
        stopped = "yes, the target drive is almost full";

    juce::String text;
    text << "Sarnik export report, several projects\n";
    text << "Format: " << exportFormatName (format) << "\n";
    // Year first and zero-padded, such as 2031-04-05 09:07.
    text << "Date: " << stamp.time.formatted ("%Y-%m-%d %H:%M") << "\n";
    text << "Sarnik: " << reportValue (stamp.build) << "\n";
    text << "System: " << reportValue (stamp.system) << "\n";
    text << "Target folder: " << valueOrUnknown (reportValue (batchFolder.getFullPathName())) << "\n";
    text << "Stopped: " << stopped << "\n";
    text << "Complete: " << count (BatchRowStatus::complete) << ", with gaps: " << count (BatchRowStatus::withGaps)
         << ", failed: " << count (BatchRowStatus::failed) << ", not reached: " << count (BatchRowStatus::notReached)
         << "\n";
    // The columns must match the order in which the loop below writes the values.
    text << "\nStatus | Project | Original path | Reason | Project report\n";

    // The state is const, so a copy is sorted. The stable sort keeps batch order within a rank:
    // complete A, failed B, complete C become B, A, C.
    auto rows = state.rows;
    std::stable_sort (rows.begin(), rows.end(), batchRowBefore);
    for (const auto& row : rows)
        text << batchStatusWord (row.status) << " | " << reportValue (row.name) << " | "
             << reportValue (row.originalPath) << " | " << orDash (row.message) << " | " << orDash (row.reportPath)
             << "\n";
    return text;
}

bool writeBatchExportReport (const juce::File& reportFile, ExportFormat format, const BatchExportState& state,
                             const juce::File& batchFolder)
{
    // The stamp is taken at the moment of writing, so a report written again for the same state
    // carries the newer time.
    return writeReportText (reportFile, batchExportReportText (format, state, batchFolder, currentReportStamp()));
}

} // namespace sarnik
