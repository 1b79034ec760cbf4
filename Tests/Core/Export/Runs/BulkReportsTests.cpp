// The reports of the MIDI and audio export and of a batch, and the temporary
// file every bulk file goes through.

#include "Core/Export/Runs/BulkReports.h"
#include "Core/Export/Runs/CopyFileViaTemp.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// A fixed stamp keeps the version, system and date lines of the reports the same on each run, so
// whole texts can be compared.
const auto& stamp = testReportStamp;

// The counters from the skipped notes onward run from 4 to 10 without a repeat, so two lines that
// swap their values show up in the comparison. The skipped projects are not set and have to appear
// as 0.
BulkExportTally sampleTally()
{
    BulkExportTally tally;
    tally.projects = 2;
    tally.projectsWritten = 1;
    tally.projectsFailed = 1;
    tally.midiFiles = 11;
    tally.samples = 3;
    tally.masters = 1;
    tally.notesSkipped = 4;
    tally.notesWithoutVelocity = 5;
    tally.midiTrackFiles = 6;
    tally.audioTrackFiles = 7;
    tally.curveValuesLeftOut = 8;
    tally.notesWithUnfitExpressions = 9;
    tally.channelCurvesNotAdded = 10;
    return tally;
}

// Derives the paths from the name: "B" gives the key path /lib/B and the original path
// /music/B.als. Message and report stay empty unless given, and the report text turns those into
// dashes.
BatchExportRow row (const char* name, BatchRowStatus status, const char* message = "", const char* report = "")
{
    auto made = batchRowFor ({1, juce::String ("/lib/") + name, name, juce::String ("/music/") + name + ".als"});
    made.status = status;
    made.message = message;
    made.reportPath = report;
    return made;
}

} // namespace

TEST (BulkReports, ProblemsOfOneProjectInARowShareAHeading)
{
    // The problems arrive as k1, k1, k1, k2, k1. A heading is written when the project differs
    // from the one before, so Demo gets a second heading and the order of arrival is kept. An
    // empty item still takes its place: two blanks of indent, nothing, then the separator.
    auto tally = sampleTally();
    tally.addProblem ("k1", "Demo", "/m/demo.als", "Bass.mid", "Clip has no positive duration");
    tally.addProblem ("k1", "Demo", "/m/demo.als", "Kick.wav", "The file could not be copied");
    tally.addProblem ("k1", "Demo", "/m/demo.als", "", "No master audio file found");
    tally.addProblem ("k2", "Other", "/m/other.rpp", "Master", "The project folder is not readable");
    tally.addProblem ("k1", "Demo", "/m/demo.als", "Lead.mid", "The MIDI file could not be written");
    EXPECT_EQ (reportLinesAfter (bulkExportReportText (tally, false, stamp), "Not exported:"),
               juce::StringArray ({"Demo | k1 | /m/demo.als", "  Bass.mid | Clip has no positive duration",
                                   "  Kick.wav | The file could not be copied", "   | No master audio file found",
                                   "Other | k2 | /m/other.rpp", "  Master | The project folder is not readable",
                                   "Demo | k1 | /m/demo.als", "  Lead.mid | The MIDI file could not be written"}));
}

TEST (BulkReports, CountsInTheirOrderThenTheStopAndNotExported)
{
    const auto lines = reportLines (bulkExportReportText (sampleTally(), true, stamp));
    // The line about the stop stands between the counts and the blank line, and the heading for
    // the problems is written even when there are none.
    EXPECT_EQ (lines,
               juce::StringArray ({"Sarnik export report", "Sarnik: 1.4.2 (c3cdb187+, 2026-12-11)",
                                   "System: Linux, 64 bit, x64", "Projects: 2", "Projects written: 1",
                                   "Projects skipped: 0", "Projects failed: 1", "MIDI files: 11", "Samples: 3",
                                   "Masters: 1", "MIDI track files: 6", "Audio track files: 7", "Notes skipped: 4",
                                   "Notes without velocity: 5", "Curve values left out of the MIDI file: 8",
                                   "Notes with per-note expressions that do not fit the MIDI file: 9",
                                   "Channel curves are unknown and were not added to the MIDI file: 10",
                                   "Export stopped", "", "Not exported:"}));
    // Without a stop the last count is followed directly by the blank line. The text in memory
    // uses plain LF; CR LF appears when it is written to a file.
    EXPECT_TRUE (bulkExportReportText ({}, false, stamp).endsWith ("MIDI file: 0\n\nNot exported:\n"));
}

TEST (BulkReports, NamesForgeNoHeadingAndNoItem)
{
    BulkExportTally tally;
    // Project headings start at the margin and items are indented by two blanks, so a line break
    // or leading blanks in a name could imitate either. The separator becomes a dash, outer blanks
    // at the start go, and CR and LF turn into one blank each, which is why "bad" is followed by
    // two.
    tally.addProblem ("k | x", "  A | B\nProjects: 9", "/m/a | b.als", "  x | y", "bad\r\nMasters: 4");
    const auto lines = reportLinesAfter (bulkExportReportText (tally, false, stamp), "Not exported:");
    EXPECT_EQ (lines, juce::StringArray ({"A - B Projects: 9 | k - x | /m/a - b.als", "  x - y | bad  Masters: 4"}));
}

TEST (BulkReports, BatchRowsFailedFirstWithTheirCounts)
{
    // Translates two of the report's texts to show that the report stays English whatever language
    // is set: a translated status word would no longer be recognised when the report is read back.
    // JUCE takes ownership of the mappings object.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Test\n\"complete\" = \"fertig\"\n\"Sarnik export report, several projects\" = \"Bericht\"\n",
        false));
    BatchExportState state;
    // The rows are given as A, B, C, D and come out as B, D, C, A: failed ones first, then
    // complete, then not reached. B stays before D, so rows of equal rank keep their order.
    state.rows = {
        row ("A", BatchRowStatus::notReached), row ("B", BatchRowStatus::failed, "The project could not be read"),
        row ("C", BatchRowStatus::complete, "", "C/Export report.txt"), row ("D", BatchRowStatus::failed, "No tempo")};
    state.stopReason = BatchStopReason::driveAlmostFull;
    const auto text =
        batchExportReportText (ExportFormat::reaperProject, state, juce::File ("/out/Sarnik Export 2026-01-02"), stamp);
    // The mappings are global to the process, so they are reset before the comparison and cannot
    // leak into later tests.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (reportLines (text),
               juce::StringArray (
                   {"Sarnik export report, several projects", "Format: REAPER project", "Date: 2026-01-02 15:04",
                    "Sarnik: 1.4.2 (c3cdb187+, 2026-12-11)", "System: Linux, 64 bit, x64",
                    "Target folder: /out/Sarnik Export 2026-01-02", "Stopped: yes, the target drive is almost full",
                    "Complete: 1, with gaps: 0, failed: 2, not reached: 1", "",
                    "Status | Project | Original path | Reason | Project report",
                    "failed | B | /music/B.als | The project could not be read | -",
                    "failed | D | /music/D.als | No tempo | -", "complete | C | /music/C.als | - | C/Export report.txt",
                    "not reached | A | /music/A.als | - | -"}));
}

TEST (BulkReports, BatchStatusesAndStops)
{
    // The report knows four words for six states. Rows still waiting or exporting when the batch
    // ends read as not reached and share its rank. A lower rank is listed earlier, so failures
    // lead and gaps come before complete projects.
    const struct
    {
        BatchRowStatus status;
        const char* word;
        int rank;
    } statuses[] = {
        {BatchRowStatus::waiting, "not reached", 3}, {BatchRowStatus::exporting, "not reached", 3},
        {BatchRowStatus::complete, "complete", 2},   {BatchRowStatus::withGaps, "with gaps", 1},
        {BatchRowStatus::failed, "failed", 0},       {BatchRowStatus::notReached, "not reached", 3},
    };
    for (const auto& c : statuses)
    {
        EXPECT_EQ (batchStatusWord (c.status), c.word);
        EXPECT_EQ (batchStatusRank (c.status), c.rank);
    }
    const std::pair<BatchStopReason, const char*> stops[] = {{BatchStopReason::none, "Stopped: no"},
                                                             {BatchStopReason::stopped, "Stopped: yes, by the user"}};
    for (const auto& [reason, line] : stops)
    {
        // The state has no rows and the folder is an empty File, which the report must name as
        // unknown and not leave blank.
        BatchExportState state;
        state.stopReason = reason;
        const auto lines = reportLines (batchExportReportText (ExportFormat::dawProject, state, {}, stamp));
        EXPECT_TRUE (lines.contains (line)) << line;
        EXPECT_TRUE (lines.contains ("Target folder: unknown"));
        EXPECT_TRUE (lines.contains ("Format: DAWproject"));
    }
}

TEST (BulkReports, BatchValuesForgeNoRowAndNoColumn)
{
    BatchExportState state;
    // The name tries to add a second row and the message a further column. Breaks become blanks
    // and separators dashes, so one row with five columns remains. The CR LF at the end of the
    // message leaves two blanks before the separator, since the end is not trimmed here.
    state.rows = {
        row ("X\nfailed | Y | /z | w | -", BatchRowStatus::withGaps, "Tempo | 4/4\r\n", "X/Export report.txt")};
    // Set by hand because row() builds the original path from the name, and this case needs a
    // separator in the path alone.
    state.rows[0].originalPath = "/m/a | b.als";
    const auto lines = reportLinesAfter (batchExportReportText (ExportFormat::dawProject, state, {}, stamp),
                                         "Status | Project | Original path | Reason | Project report");
    EXPECT_EQ (lines, juce::StringArray ({"with gaps | X failed - Y - /z - w - - | /m/a - b.als | Tempo - 4/4   | "
                                          "X/Export report.txt"}));
}

TEST (BulkReports, GoldenReportsWrittenAsUtf8WithCrLf)
{
    auto tally = sampleTally();
    // The accented letter takes two bytes in UTF-8, so a file written in another encoding differs
    // from the golden one.
    tally.addProblem ("k1", juce::String::fromUTF8 ("Caf\xc3\xa9"), "/m/cafe.als", "Bass.mid",
                      "The MIDI file could not be written");
    BatchExportState state;
    state.rows = {row ("A", BatchRowStatus::withGaps, "", "A/Export report.txt"),
                  row ("B", BatchRowStatus::failed, "No tempo")};
    const std::pair<const char*, juce::String> reports[] = {
        {"bulk-report.txt", bulkExportReportText (tally, false, stamp)},
        {"batch-report.txt",
         batchExportReportText (ExportFormat::abletonLiveSet, state, juce::File ("/out/batch"), stamp)},
    };
    test::TempFolder folder;
    for (const auto& [name, text] : reports)
    {
        const auto file = folder.folder.getChildFile (name);
        ASSERT_TRUE (writeReportText (file, text));
        const auto bytes = fileBytes (file);
        // A byte order mark would put three bytes before the first heading.
        EXPECT_FALSE (bytes.startsWith (juce::String::fromUTF8 ("\xef\xbb\xbf")));
        // With the CR LF pairs removed, any CR or LF that is left stood alone or was doubled, as
        // happens when line ends are converted twice.
        EXPECT_EQ (bytes.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1);
        EXPECT_EQ (bytes, goldenBytes (name, bytes)) << name;
    }
}

TEST (BulkReports, WritingPublishesUnderAFreeNameOrNothing)
{
    test::TempFolder folder;
    // Both calls write into the same folder. The second must leave the first report as it is and
    // take the next free name.
    const auto first = writeBulkExportReport (folder.folder, sampleTally(), false);
    const auto second = writeBulkExportReport (folder.folder, sampleTally(), false);
    EXPECT_EQ (first.getFileName(), "Sarnik export report.txt");
    EXPECT_EQ (second.getFileName(), "Sarnik export report(2).txt");
    EXPECT_TRUE (fileBytes (second).startsWith ("Sarnik export report\r\nSarnik: "));

    // A plain file in place of the folder makes creating the folder fail on any system and without
    // changing permissions. The bulk report then returns an empty File and logs one line, and the
    // batch report returns false.
    const auto blocked = folder.folder.getChildFile ("blocked");
    blocked.replaceWithText ("a file where the folder should be");
    test::LogCapture log;
    EXPECT_EQ (writeBulkExportReport (blocked, sampleTally(), false), juce::File());
    EXPECT_EQ (log.countStartingWith ("Bulk export | The target folder could not be created"), 1);
    EXPECT_FALSE (
        writeBatchExportReport (blocked.getChildFile ("Export report.txt"), ExportFormat::dawProject, {}, {}));
}

TEST (CopyFileViaTemp, PublishesUnderTheFirstFreeNameAndLeavesNothingOnFailure)
{
    test::TempFolder folder;
    // Makes a writer for copyFileViaTemp. The writer fills the temporary file it is handed and
    // returns an empty string on success or a message on failure. The inner lambda holds a copy of
    // the content, because the outer parameter is a reference that may be gone when the writer
    // runs.
    const auto text = [] (const juce::String& content)
    {
        return [content] (const juce::File& temporary)
        {
            EXPECT_TRUE (temporary.getFileName().endsWith (".teil"));
            return temporary.replaceWithText (content) ? juce::String() : juce::String ("write failed");
        };
    };
    // A name longer than a file system takes keeps its extension and loses whole characters before it.
    const auto longBase = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 200);
    // Each of these letters takes two bytes, so the full base has 400 bytes and the cut one 242.
    // With ".mid" that makes 246 bytes, and with "(2)" 249, both below the usual limit of 255 for
    // a file name.
    const auto cutBase = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 121);
    // The order matters, since each case leaves its file behind for the next: the second and third
    // Bass.mid find the name taken and move on to (2) and (3). The number goes before the last
    // extension, or to the end when there is none.
    const struct
    {
        juce::String name;
        juce::String published;
    } cases[] = {{"Bass.mid", "Bass.mid"}, {"Bass.mid", "Bass(2).mid"}, {"Bass.mid", "Bass(3).mid"},
                 {"README", "README"},     {"README", "README(2)"},     {"a.b.wav", "a.b.wav"},
                 {longBase + ".mid", cutBase + ".mid"}, {longBase + ".mid", cutBase + "(2).mid"}};
    for (const auto& c : cases)
    {
        juce::File published;
        EXPECT_EQ (copyFileViaTemp (folder.folder.getChildFile ("MIDI"), c.name, text (c.published), &published), "");
        EXPECT_EQ (published.getFileName(), c.published);
        EXPECT_EQ (published.loadFileAsString(), c.published);
    }
    // The writer leaves a half-written file and then reports an error. The message must come back
    // unchanged, and neither the final name nor a temporary file may remain.
    EXPECT_EQ (copyFileViaTemp (folder.folder, "Lead.mid",
                                [] (const juce::File& temporary)
                                {
                                    temporary.replaceWithText ("half");
                                    return juce::String ("The MIDI file could not be written");
                                }),
               "The MIDI file could not be written");
    EXPECT_FALSE (folder.folder.getChildFile ("Lead.mid").exists());
    EXPECT_EQ (folder.folder.findChildFiles (juce::File::findFiles, true, "*.teil").size(), 0);
    // The parent of the target folder is a plain file, so the folder cannot be made and the caller
    // gets a message about the folder, not about the writing.
    const auto blocked = folder.folder.getChildFile ("file");
    blocked.replaceWithText ("x");
    EXPECT_EQ (copyFileViaTemp (blocked.getChildFile ("sub"), "a.txt", text ("a")),
               "The target folder could not be created");
}
} // namespace sarnik
