#pragma once

// The page of a batch report, the "Export report.txt" of many projects exported
// to one format: four status tiles, a summary of the run and one row per
// project saying what was left out, with a link to that project's own page.
// Building it writes those project pages too, each beside its report. A
// report path from the batch file is trusted only as far as it names an
// "Export report.txt" inside the base folder: no absolute paths, no "..",
// nothing reached through a link that leaves the folder, so an edited batch
// report can make the page read or write nothing outside it.

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

struct BatchReportRow
{
    juce::String status;
    juce::String project;
    /** The column "Original path". */
    juce::String sourcePath;
    juce::String reason;
    /** Relative to the batch folder; "-" or empty when the project has no report. */
    juce::String reportPath;
};

struct BatchReportData
{
    juce::String format;
    juce::String date;
    juce::String buildText;
    juce::String system;
    juce::String targetFolder;
    /** Translated; empty when the run was not stopped. */
    juce::String stopNotice;
    int complete = 0;
    int withGaps = 0;
    int failed = 0;
    int notReached = 0;
    std::vector<BatchReportRow> rows;
};

BatchReportData parseBatchReport (const juce::String& text);

/** One line of the project table. The name may hold " | "; the original path
    is the first part after it that is absolute on any system ("/", a
    backslash, or a drive letter and colon); the reason holds no " | ". */
bool parseBatchRow (const juce::String& line, BatchReportRow& row);

/** The token is label, ": " and digits; count is then set to their value. */
bool parseCountToken (const juce::String& token, const juce::String& label, int& count);

/** The project report a row names, when it is an "Export report.txt" inside
    baseFolder; unset otherwise, and always for an unset base folder. */
juce::File batchRowReportFile (const BatchReportRow& row, const juce::File& baseFolder);

/** The "What was left out" cell's HTML. */
juce::String batchLeftOutCell (const BatchReportRow& row, const juce::File& baseFolder);

/** The "Report" cell's HTML: a link to the project's page, which is written
    first; empty when there is no report to show or its page was not written. */
juce::String batchReportLinkCell (const BatchReportRow& row, const juce::File& baseFolder,
                                  const juce::String& languageCode);

/** The translated status word: "complete", "with gaps", "failed", else "not reached". */
juce::String batchStatusText (const juce::String& status);

/** The whole page. subtitle is shown escaped; project reports are resolved in
    baseFolder, and none when it is unset. */
juce::String batchReportToHtml (const juce::String& text, const juce::String& subtitle, const juce::File& baseFolder,
                                const juce::String& languageCode);

} // namespace sarnik
