// The batch report page: its rows read back from the batch report, the tiles,
// the cells that summarise and link each project's report, and that a report
// path from the file reaches nothing outside the batch folder.

#include "Core/Export/Runs/BatchReportPage.h"
#include "Core/Export/Runs/ReportPages.h"
#include "ReportPageChecks.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sarnik
{
namespace
{
// Ends each line with CR LF, the last one included, so the text has the line ends of a report on
// disk.
juce::String lines (std::initializer_list<juce::String> all)
{
    juce::String text;
    for (const auto& line : all)
        text << line << "\r\n";
    return text;
}

// Builds the head in its fixed order, then the column line, then the rows. The counts line is
// plain text that is not derived from the rows, so a test can state counts that differ from the
// rows it passes and see which of the two the page uses.
juce::String batchReport (std::initializer_list<juce::String> rows, const juce::String& stopped = "no",
                          const juce::String& counts = "Complete: 1, with gaps: 1, failed: 1, not reached: 1")
{
    juce::StringArray all { "Sarnik export report, several projects", "Format: REAPER project",
                            "Date: 2026-12-28 10:00", "Sarnik: 1.4.0 (4010b0f, 2026-12-28)",
                            "System: Linux, 64 bit, x86_64", "Target folder: /out/Sarnik Export 2026-12-28",
                            "Stopped: " + stopped, counts, "",
                            "Status | Project | Original path | Reason | Project report" };
    for (const auto& row : rows)
        all.add (row);
    return all.joinIntoString ("\r\n") + "\r\n";
}

// The omitted count is free text and independent of the number of omission lines, which lets a
// test tell a total read from the summary apart from one added up from the lines.
juce::String projectReport (const juce::String& omitted, std::initializer_list<juce::String> omissionLines)
{
    juce::StringArray all { "Sarnik export report", "Project: P", "Target format: REAPER project", "", "Summary",
                            "Written items: 3", "Items omitted: " + omitted, "" , "Left out, one line each" };
    for (const auto& line : omissionLines)
        all.add (line);
    return all.joinIntoString ("\r\n") + "\r\n";
}

// Creates the parent folders first, because replaceWithText cannot write into a missing folder.
// The two false arguments choose UTF-8 without a byte order mark. The file is returned so that a
// caller can go on using it.
juce::File writeReport (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithText (text, false, false, "\r\n"));
    return file;
}

const juce::String language = "en";

int occurrences (const juce::String& text, const juce::String& part)
{
    int count = 0;
    // The search resumes behind the match just found, so overlapping matches are not counted twice
    // and the loop moves forward until indexOf returns -1.
    for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + part.length(), part))
        ++count;
    return count;
}

/** Every file under the folder, as paths relative to it. */
juce::StringArray filesUnder (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        names.add (file.getRelativePathFrom (folder));
    // The order of a folder listing depends on the file system. Sorting with case makes the result
    // comparable with a fixed list.
    names.sort (false);
    return names;
}
} // namespace

TEST (BatchReportPage, RowsParseWithNamesThatHoldTheSeparatorAndPathsOfEitherSystem)
{
    // The separator may also occur inside a project name or a path. The accepted cases fit one
    // reading: the status comes first, the reason and the report are the last two fields, and the
    // first absolute path between them starts the source. "Mix | 2 | /a | b.als" thus splits into
    // the project "Mix | 2" and the source "/a | b.als". Lines without a project, without an
    // absolute source or with a status word that reports do not use, such as waiting, are refused,
    // and so is the column line.
    const struct
    {
        const char* line;
        bool ok;
        const char* status;
        const char* project;
        const char* source;
        const char* reason;
        const char* report;
    } cases[] = {
        { "complete | Song | /music/Song.als | - | Song/Export report.txt", true, "complete", "Song", "/music/Song.als",
          "-", "Song/Export report.txt" },
        { "failed | Song | C:\\Music\\Song.als | The project could not be loaded | -", true, "failed", "Song",
          "C:\\Music\\Song.als", "The project could not be loaded", "-" },
        { "with gaps | A | B | \\\\server\\share\\x.rpp | - |  A/Export report.txt ", true, "with gaps", "A | B",
          "\\\\server\\share\\x.rpp", "-", "A/Export report.txt" },
        { "not reached | Mix | 2 | /a | b.als |  | ", true, "not reached", "Mix | 2", "/a | b.als", "", "" },
        { "waiting | Song | /music/Song.als | - | -", false, "", "", "", "", "" },
        { "complete | Song | music/Song.als | - | -", false, "", "", "", "", "" },
        { "complete | /music/Song.als | - | -", false, "", "", "", "", "" },
        { "complete | Song | - | -", false, "", "", "", "", "" },
        { "Status | Project | Original path | Reason | Project report", false, "", "", "", "", "" },
        { "complete", false, "", "", "", "", "" },
    };
    for (const auto& c : cases)
    {
        BatchReportRow row;
        EXPECT_EQ (parseBatchRow (c.line, row), c.ok) << c.line;
        // After a refused line the content of the row is not part of the contract, so it is not
        // compared.
        if (! c.ok)
            continue;
        EXPECT_EQ (row.status, c.status) << c.line;
        EXPECT_EQ (row.project, c.project) << c.line;
        EXPECT_EQ (row.sourcePath, c.source) << c.line;
        EXPECT_EQ (row.reason, c.reason) << c.line;
        EXPECT_EQ (row.reportPath, c.report) << c.line;
    }
}

TEST (BatchReportPage, TheCountsAndFieldsOfTheHead)
{
    // A token needs its label, a colon with a blank, and digits up to its end. 2147483647 is the
    // largest 32-bit int and still passes, while 99999999999 must fail instead of being cut to
    // some other number.
    const struct
    {
        const char* token;
        const char* label;
        bool ok;
        int count;
    } cases[] = {
        { "Complete: 3", "Complete", true, 3 },
        { "with gaps: 0", "with gaps", true, 0 },
        { "failed: ", "failed", false, -1 },
        { "failed: 2x", "failed", false, -1 },
        { "failed:2", "failed", false, -1 },
        { "failed: 99999999999", "failed", false, -1 },
        { "not reached: 2147483647", "not reached", true, 2147483647 },
    };
    for (const auto& c : cases)
    {
        // The start value doubles as a marker: the refused tokens expect -1 again, which shows
        // that a failed parse leaves the caller's count untouched.
        int count = -1;
        EXPECT_EQ (parseCountToken (c.token, c.label, count), c.ok) << c.token;
        EXPECT_EQ (count, c.count) << c.token;
    }

    // Four different counts make a swap between two fields visible; equal numbers would hide it.
    const auto data = parseBatchReport (batchReport ({ "complete | S | /s.als | - | -" }, "yes, by the user",
                                                     "Complete: 4, with gaps: 3, failed: 2, not reached: 1"));
    EXPECT_EQ (data.format, "REAPER project");
    EXPECT_EQ (data.date, "2026-12-28 10:00");
    EXPECT_EQ (data.targetFolder, "/out/Sarnik Export 2026-12-28");
    EXPECT_EQ (data.stopNotice, "Stopped: yes, by the user");
    EXPECT_EQ (std::make_tuple (data.complete, data.withGaps, data.failed, data.notReached), std::make_tuple (4, 3, 2, 1));
    ASSERT_EQ (data.rows.size(), 1u);
    // A batch that ran through gives an empty notice, which the page can test to leave its notice
    // box out. A stopped batch keeps the whole line with its reason.
    EXPECT_EQ (parseBatchReport (batchReport ({}, "no")).stopNotice, "");
    EXPECT_EQ (parseBatchReport (batchReport ({}, "yes, the target drive is almost full")).stopNotice,
               "Stopped: yes, the target drive is almost full");
}

TEST (BatchReportPage, ABatchBecomesItsKeptPageAndWritesTheLinkedProjectPages)
{
    test::TempFolder temp;
    const auto base = temp.file ("Sarnik Export 2026-12-28");
    // The count of 6 agrees with the lines: the note reason names two beats, 5 and 9, and the
    // other four lines stand for one item each. Five different reasons are more than the batch
    // page lists for one project. The brackets and blanks in the folder name have to survive in
    // the link.
    writeReport (base.getChildFile ("Night (live) set/Export report.txt"),
                 projectReport ("6", { "Note | Note has an invalid position, pitch or velocity @ track Bass, beats 5, 9",
                                       "kick.wav | The sample file is missing or its path is not absolute",
                                       "Lane | MIDI curves exceed the safe export event limit",
                                       "Pad | Reason four", "Clip | Reason five" }));
    writeReport (base.getChildFile ("Day/Export report.txt"), projectReport ("0", {}));
    // One row for each status, with the failed name carrying markup that must come out escaped.
    // The two repeated names make source paths of 7 + 53 + 4 = 64 and 7 + 54 + 4 = 65 characters,
    // and 64 is a length that LongSourcePathsShowTheirEnd expects in full.
    const auto text = batchReport ({
        "failed | Broken & <b>bold</b> | /music/Broken.als | The project could not be loaded | -",
        "with gaps | Night | /music/Night (live) set.als | - | Night (live) set/Export report.txt",
        "complete | Day | /music/" + juce::String::repeatedString ("d", 53) + ".als | - | Day/Export report.txt",
        "not reached | Later | /music/" + juce::String::repeatedString ("l", 54) + ".als | - | -",
    });
    // This call does more than return text: with a base folder it also writes the page of each
    // linked project beside its report, which the checks below rely on. The subtitle holds angle
    // brackets, so it has to be escaped as well.
    const auto page = batchReportToHtml (text, "Sarnik Export 2026-12-28 - 28 Dec 2026 <10:00:00am>", base, language);
    test::expectGoldenPage (page, "batch-report-page.html");
    EXPECT_PAGE_PARSES (page);

    // Just the two rows that name a report gained a page. The batch page itself is returned and
    // not stored here, and the rows with a dash created neither files nor folders.
    EXPECT_EQ (filesUnder (base), juce::StringArray ({ "Day/Export report.html", "Day/Export report.txt",
                                                       "Night (live) set/Export report.html",
                                                       "Night (live) set/Export report.txt" }));
    const auto projectPage = base.getChildFile ("Night (live) set/Export report.html").loadFileAsString();
    // The report on disk has CR LF line ends, and none of their CR characters may travel into the
    // page.
    EXPECT_FALSE (projectPage.containsChar ('\r'));
    EXPECT_TRUE (projectPage.contains ("<h2>Left out</h2>"));
    EXPECT_PAGE_PARSES (projectPage);
}

TEST (BatchReportPage, OnlyCompleteProjectsShowATickAndNothingLeftOut)
{
    test::TempFolder temp;
    const auto page = test::pageWithoutStyle (batchReportToHtml (
        batchReport ({ "complete | A | /a.als | - | -", "complete | B | /b.als | - | -" }, "no",
                     "Complete: 2, with gaps: 0, failed: 0, not reached: 0"),
        "s", temp.folder, language));
    // The plain mark class together with this path is the tick; the warning form has the class
    // "mark warn" and is checked in the next test.
    EXPECT_TRUE (page.contains ("<svg class=\"mark\" "));
    EXPECT_TRUE (page.contains ("d=\"M4 12.5 9.3 18 20 6\""));
    EXPECT_TRUE (page.contains ("<article class=\"tile ok\"><div class=\"n\">2</div>"));
    EXPECT_EQ (occurrences (page, "<article class=\"tile zero\"><div class=\"n\">0</div>"), 3);
    // Complete projects without a report count as nothing left out, so the total is a real 0. The
    // dash is kept for totals that cannot be known.
    EXPECT_TRUE (page.contains ("<span>Left out in total</span><b>0</b>"));
    EXPECT_EQ (occurrences (page, "<span class=\"reason empty\">Nothing left out</span>"), 2);
    EXPECT_FALSE (page.contains ("<div class=\"notice\">"));
}

TEST (BatchReportPage, FailedProjectsWarnAndTheSubtitleIsText)
{
    // The row below is the same failed one in each case, while the counts change, so the tiles and
    // the mark must follow the counts line and not the rows. Gaps or failures turn the mark into a
    // warning. Projects that were not reached do not, as the last case shows with 5 of them.
    const struct
    {
        const char* counts;
        bool markWarns;
        const char* gapsTile;
        const char* failedTile;
    } cases[] = {
        { "Complete: 1, with gaps: 0, failed: 2, not reached: 0", true, "tile zero\"><div class=\"n\">0",
          "tile warn\"><div class=\"n\">2" },
        { "Complete: 1, with gaps: 3, failed: 0, not reached: 0", true, "tile warn\"><div class=\"n\">3",
          "tile zero\"><div class=\"n\">0" },
        { "Complete: 0, with gaps: 0, failed: 0, not reached: 5", false, "tile zero\"><div class=\"n\">0",
          "tile zero\"><div class=\"n\">0" },
    };
    for (const auto& c : cases)
    {
        // The name and the reason carry control characters that HTML does not allow. Each becomes
        // a blank: "A" and 0x01 give "A ", and "It", 0x07 and " broke" give two blanks in a row.
        // The empty base folder keeps this test away from the disk.
        const auto page = test::pageWithoutStyle (batchReportToHtml (
            batchReport ({ "failed | A\x01 | /a | It\x07 broke | -" }, "no", c.counts), "<script>x</script> & \"me\"",
            {}, language));
        EXPECT_PAGE_PARSES (page);
        EXPECT_TRUE (page.contains (">A <span class=\"path\">")) << page;
        EXPECT_TRUE (page.contains ("<td>It  broke</td>"));
        EXPECT_EQ (page.contains ("<svg class=\"mark warn\""), c.markWarns) << c.counts;
        EXPECT_TRUE (page.contains (juce::String (c.gapsTile) + "</div><div class=\"label\">with gaps")) << c.counts;
        EXPECT_TRUE (page.contains (juce::String (c.failedTile) + "</div><div class=\"label\">failed")) << c.counts;
        EXPECT_TRUE (page.contains ("<div class=\"meta\">&lt;script&gt;x&lt;/script&gt; &amp; &quot;me&quot;</div>"));
        EXPECT_FALSE (page.contains ("<script>"));
    }
}

TEST (BatchReportPage, ReportPathsReachOnlyExportReportsInsideTheBaseFolder)
{
    test::TempFolder temp;
    const auto base = temp.file ("batch");
    const auto outside = temp.file ("elsewhere");
    // The reports outside the base folder are valid ones. If a path did get through, the page
    // would show their text or their count, so the checks below cannot pass merely because the
    // target was unreadable.
    writeReport (outside.getChildFile ("Export report.txt"), projectReport ("2", { "x | Far away" }));
    writeReport (outside.getChildFile ("notes.txt"), projectReport ("2", { "x | Far away" }));
    writeReport (base.getChildFile ("Song/notes.txt"), projectReport ("2", { "x | Wrong name" }));
    writeReport (base.getChildFile ("Song/Export report.txt"), projectReport ("1", { "x | Inside" }));
    base.getChildFile ("Linked").createDirectory();
    std::error_code error;
    // The link lies inside the base folder but leads out of it. A comparison of path texts alone
    // would accept "Linked/out/Export report.txt", so the resolved location has to count. The
    // error_code overload reports a failure without throwing, and the assertion then stops the
    // test before the cases run.
    std::filesystem::create_directory_symlink (outside.getFullPathName().toStdString(),
                                               base.getChildFile ("Linked/out").getFullPathName().toStdString(), error);
    ASSERT_FALSE (error) << error.message();

    // Each entry breaks one rule: climbing out directly, by an absolute path, after a step inside
    // or with backslashes, a wrong file name, a dot or empty segment, a drive letter, a link,
    // wrong case and a trailing slash. Some of them would lead to the real report in Song, yet are
    // refused because their spelling is not the plain relative form.
    const juce::String paths[] = {
        "../elsewhere/Export report.txt",
        outside.getChildFile ("Export report.txt").getFullPathName(),
        "Song/../../elsewhere/Export report.txt",
        "Song\\..\\..\\elsewhere\\Export report.txt",
        "Song/notes.txt",
        "Song/./Export report.txt",
        "Song//Export report.txt",
        "C:/Export report.txt",
        "Linked/out/Export report.txt",
        "Song/export report.txt",
        "Song/Export report.txt/",
    };
    for (const auto& path : paths)
    {
        BatchReportRow row { "with gaps", "P", "/p.als", "-", path };
        // The file lookup, the two cells and the whole page are asked separately, since each takes
        // the path from the row and has to refuse it on its own.
        EXPECT_EQ (batchRowReportFile (row, base), juce::File()) << path;
        EXPECT_EQ (batchLeftOutCell (row, base), "") << path;
        EXPECT_EQ (batchReportLinkCell (row, base, language), "") << path;
        const auto page = test::pageWithoutStyle (batchReportToHtml (
            batchReport ({ "with gaps | P | /p.als | - | " + path }), "s", base, language));
        // A project with gaps whose report cannot be read leaves the total unknown, so the page
        // shows a dash and not a 0 that would look like a clean export.
        EXPECT_TRUE (page.contains ("<span>Left out in total</span><b>&mdash;</b>")) << path;
        EXPECT_FALSE (page.contains ("Far away")) << path;
    }
    EXPECT_EQ (filesUnder (outside), juce::StringArray ({ "Export report.txt", "notes.txt" }))
        << "nothing is ever written outside the base folder";

    // The counterpart to the refused paths: the same folder with the plain spelling resolves, so
    // the refusals above do not come from a lookup that always fails.
    BatchReportRow inside { "with gaps", "P", "/p.als", "-", "Song/Export report.txt" };
    EXPECT_EQ (batchRowReportFile (inside, base), base.getChildFile ("Song/Export report.txt"));
    EXPECT_EQ (batchRowReportFile (inside, {}), juce::File()) << "no base folder resolves nothing";
    EXPECT_EQ (batchLeftOutCell (inside, {}), "");
    EXPECT_EQ (batchReportLinkCell (inside, {}, language), "");
    // A batch text shown without its folder links and writes nothing.
    const auto bare = exportReportToHtml (batchReport ({ "with gaps | P | /p.als | - | Song/Export report.txt" }), "s",
                                          language);
    EXPECT_TRUE (bare.contains ("<span>Left out in total</span><b>&mdash;</b>"));
    // This has to come before the next check, because asking for the link cell with a base folder
    // writes exactly this page.
    EXPECT_FALSE (base.getChildFile ("Song/Export report.html").exists());
    EXPECT_TRUE (batchReportLinkCell (inside, base, language).startsWith ("<a href=\"Song/Export%20report.html\">"));
}

TEST (BatchReportPage, TheLeftOutCellOfEachStatus)
{
    test::TempFolder temp;
    const auto base = temp.folder;
    // The stated total is 7, while the places named in the lines add up to 3 + 2 + 1 + 1 + 1 = 8.
    // The cell is expected to say 7, so its total comes from the summary and the number before
    // each reason from that reason's beats.
    writeReport (base.getChildFile ("Five/Export report.txt"),
                 projectReport ("7", { "a | one @ track A, beats 1, 2, 3", "b | two @ track B, beats 1, 2", "c | three",
                                       "d | four", "e | five" }));
    writeReport (base.getChildFile ("None/Export report.txt"), projectReport ("0", {}));
    // This report exists but has no count line. Its cell must stay empty, because a missing count
    // is not the same as a count of 0.
    writeReport (base.getChildFile ("Nocount/Export report.txt"), lines ({ "Sarnik export report", "a | b" }));
    const struct
    {
        BatchReportRow row;
        juce::String cell;
    } cases[] = {
        { { "failed", "P", "/p", "It broke & <stopped>", "-" }, "It broke &amp; &lt;stopped&gt;" },
        { { "failed", "P", "/p", "-", "-" }, "" },
        { { "not reached", "P", "/p", "-", "Five/Export report.txt" }, "" },
        { { "complete", "P", "/p", "-", "-" }, "<span class=\"reason empty\">Nothing left out</span>" },
        { { "with gaps", "P", "/p", "-", "" }, "" },
        { { "complete", "P", "/p", "-", "None/Export report.txt" }, "<span class=\"reason empty\">Nothing left out</span>" },
        { { "with gaps", "P", "/p", "-", "Nocount/Export report.txt" }, "" },
        { { "with gaps", "P", "/p", "-", "Missing/Export report.txt" }, "" },
        { { "with gaps", "P", "/p", "-", "Five/Export report.txt" },
          "<span class=\"reason total\">Items omitted: 7</span><span class=\"reason\"><b>3</b> one</span>"
          "<span class=\"reason\"><b>2</b> two</span><span class=\"reason\"><b>1</b> three</span>"
          "<span class=\"reason\">and 2 more reasons</span>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (batchLeftOutCell (c.row, base), c.cell) << c.row.status << " " << c.row.reportPath;
}

TEST (BatchReportPage, LinksKeepSlashesAndBracketsAndEncodeBlanks)
{
    test::TempFolder temp;
    writeReport (temp.file ("My Song (2)/Export report.txt"), projectReport ("0", {}));
    // An existing report without content must give neither a link nor a page, or the batch page
    // would lead to an empty one.
    writeReport (temp.file ("Empty/Export report.txt"), "");
    BatchReportRow row { "complete", "P", "/p", "-", "My Song (2)/Export report.txt" };
    // Blanks become %20, but the slash has to stay a separator and the brackets stay readable. The
    // link names the .html page and not the .txt report from the row.
    EXPECT_EQ (batchReportLinkCell (row, temp.folder, language),
               "<a href=\"My%20Song%20(2)/Export%20report.html\">Open report</a>");
    EXPECT_TRUE (temp.file ("My Song (2)/Export report.html").existsAsFile());
    row.reportPath = "Empty/Export report.txt";
    EXPECT_EQ (batchReportLinkCell (row, temp.folder, language), "");
    EXPECT_FALSE (temp.file ("Empty/Export report.html").exists());
}

TEST (BatchReportPage, LongSourcePathsShowTheirEnd)
{
    // The first path has 1 + 63 = 64 characters and is shown whole. The second has 1 + 60 + 5 =
    // 66, so it is cut to three dots and its last 61 characters, which is 64 again. The end is
    // kept because it holds the file name, and the title attribute carries the full path in both
    // cases.
    const auto path64 = "/" + juce::String::repeatedString ("a", 63);
    const auto path65 = "/" + juce::String::repeatedString ("b", 60) + "c.als";
    const auto page = batchReportToHtml (batchReport ({ "complete | A | " + path64 + " | - | -",
                                                        "complete | B | " + path65 + " | - | -" }),
                                         "s", {}, language);
    EXPECT_TRUE (page.contains ("title=\"" + path64 + "\">A<span class=\"path\">" + path64 + "</span>"));
    EXPECT_TRUE (page.contains ("title=\"" + path65 + "\">B<span class=\"path\">..." + path65.getLastCharacters (61)
                                + "</span>"));
}

} // namespace sarnik
