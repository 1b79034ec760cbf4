// Text reports read back into pages: the count lines, omission lines and
// plugin lines the reader understands, what becomes a notice, the page's
// sections, and that names from a report appear only as text.

#include "Core/Export/Runs/ReportPages.h"
#include "ReportPageChecks.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
/** Report lines as the writers end them. */
juce::String reportText (std::initializer_list<const char*> lines)
{
    // Each line ends with CR LF, the last one included. Cases that need a text without a final
    // line break trim it themselves.
    juce::String text;
    for (const auto* line : lines)
        text << juce::String::fromUTF8 (line) << "\r\n";
    return text;
}

juce::String projectReport()
{
    // The numbers agree with one another: three beats on Bass and one on Lead make the 4 under the
    // note reason, and the sample line adds 1 to reach 5 items omitted. The markup in the project
    // name, the quotes in a plugin name and the ampersands are there to show up in the page if
    // they are not escaped.
    return reportText ({
        "Sarnik export report",
        "Project: Night & Day <script>alert(1)</script>",
        "Source format: Ableton Live (version 11.3)",
        "Source file: /music/Night.als (exists on this computer)",
        "Source checksum: 9f2c (size: 1200 bytes, modified: 1 Jan 2026 10:00:00am)",
        "Target format: REAPER project",
        "Target folder: /out/Night",
        "Target file: Night.rpp",
        "Sarnik: 1.4.0 (4010b0f, 2026-12-28)",
        "System: Linux, 64 bit, x86_64",
        "Date: 28 Dec 2026 10:00:00am",
        "Options: copied samples",
        "Result: finished, with gaps",
        "",
        "Summary",
        "Written items: 6",
        "Items omitted: 5",
        "Notes: 3",
        "Audio clips: 1",
        "Plugins included: 2",
        "  Reverb (track Bass)",
        "  Echo \"Tape\" (track Lead)",
        "  Chorus",
        "Plugins omitted: 1",
        "  Phaser (track Lead)",
        "2 REAPER tracks kept their default volume or pan because the value is unknown",
        "",
        "Left out by reason",
        "4  Note has an invalid position, pitch or velocity",
        "1  The sample file is missing or its path is not absolute",
        "",
        "Notices",
        "Tempo: ramps were split into 32 steps",
        "",
        "Left out, one line each",
        "Note | Note has an invalid position, pitch or velocity @ track Bass, beats 5, 9, 9.5",
        "Note | Note has an invalid position, pitch or velocity @ track Lead, beat 2",
        "/loops/kick & snare.wav | The sample file is missing or its path is not absolute",
    });
}

juce::String bulkReport()
{
    // Under "Not exported:" an unindented line opens a project's block with name, key and path,
    // and the indented lines below it belong to that block. The kick.wav line has more separators
    // than its neighbours, so the place where a line is split matters. Some counts are zero and
    // others are not, and the kept page shows how each is presented.
    return reportText ({
        "Sarnik export report",
        "Sarnik: 1.4.0 (4010b0f, 2026-12-28)",
        "System: Linux, 64 bit, x86_64",
        "Projects: 2",
        "MIDI files: 3",
        "Samples: 1",
        "Masters: 0",
        "MIDI track files: 3",
        "Audio track files: 1",
        "Notes skipped: 0",
        "Notes without velocity: 2",
        "Curve values left out of the MIDI file: 0",
        "Notes with per-note expressions that do not fit the MIDI file: 0",
        "Channel curves are unknown and were not added to the MIDI file: 1",
        "Export stopped",
        "",
        "Not exported:",
        "Song <b> | key | /music/Song.als",
        "  Bass | The MIDI file could not be written",
        "  kick.wav | a | b | The sample could not be copied",
        "Other | k2 | /music/Other.rpp",
        "  Pad | The target folder could not be created",
    });
}

// The tests that build a page from text share this language; the one that writes a page to disk
// passes its own.
const juce::String language = "en";
} // namespace

TEST (ReportPages, CountLinesGiveTheirDigitsOnlyWhenTheWholeLineFits)
{
    // The digits come back as text, exactly as they stand in the line, and an empty string means
    // no match. A count of zero is therefore "0" and can be told from a line that does not fit.
    // Blanks, a sign and a different letter case all break the match.
    const struct
    {
        const char* line;
        const char* pattern;
        const char* digits;
    } cases[] = {
        { "Written items: 12", "Written items: COUNT", "12" },
        { "Written items: 0", "Written items: COUNT", "0" },
        { "Written items: ", "Written items: COUNT", "" },
        { "Written items: 1 2", "Written items: COUNT", "" },
        { "Written items: -1", "Written items: COUNT", "" },
        { "Written items: 12 ", "Written items: COUNT", "" },
        { " Written items: 12", "Written items: COUNT", "" },
        { "written items: 12", "Written items: COUNT", "" },
        { "Notes: 3", "Notes skipped: COUNT", "" },
        // Grouped as the report's language writes its counts.
        { "Written items: 1,007", "Written items: COUNT", "1,007" },
        { "Written items: 51.395", "Written items: COUNT", "51.395" },
        { "Written items: 1,00", "Written items: COUNT", "" },
    };
    // Both a comma and a full stop can group thousands, so "51.395" is a whole count and not a
    // fraction. "1,00" is refused because a group needs three digits.
    for (const auto& c : cases)
        EXPECT_EQ (matchCountLine (c.line, c.pattern), c.digits) << c.line;
    // The label is the pattern without its colon and COUNT.
    EXPECT_EQ (countPatternLabel ("Written items: COUNT"), "Written items");
    EXPECT_EQ (countPatternLabel ("Curve values left out of the MIDI file: COUNT"), "Curve values left out of the MIDI file");
}

TEST (ReportPages, PositionsAreCountedOnlyFromAListOfBeatNumbers)
{
    // A location counts as one position unless it ends in a well-formed list after "beats". One
    // bad entry, such as "9.", ".5" or an empty one, makes the whole list fall back to 1 rather
    // than counting the good entries. In the last case only the list after the final "beats"
    // counts, since the earlier text may be part of a track name.
    const struct
    {
        const char* location;
        int count;
    } cases[] = {
        { "", 1 },
        { "track Bass", 1 },
        { "track Bass, beat 5", 1 },
        { "track Bass, beats 5, 9, 9.5", 3 },
        { "track Bass, beats 5,9", 2 },
        { "track Bass, beats 5, 9.", 1 },
        { "track Bass, beats .5, 9", 1 },
        { "track Bass, beats 1.2.3, 9", 1 },
        { "track Bass, beats 5, , 9", 1 },
        { "track Bass, beats ", 1 },
        { "track A, beats 1, 2, beats 3, 4", 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (omissionPositionCount (c.location), c.count) << c.location;
}

TEST (ReportPages, PluginLinesSplitAtTheLastTrackMark)
{
    // The last mark decides, so a plugin whose own name contains "(track 1)" keeps it. A line with
    // an empty plugin, an empty track or no closing bracket is not split.
    const struct
    {
        const char* line;
        bool ok;
        const char* plugin;
        const char* track;
    } cases[] = {
        { "Reverb (track Bass)", true, "Reverb", "Bass" },
        { "Echo (track 1) (track Lead)", true, "Echo (track 1)", "Lead" },
        { "NAME (track TRACK)", true, "NAME", "TRACK" },
        { "Reverb (track )", false, "", "" },
        { " (track Bass)", false, "", "" },
        { "Reverb on Bass", false, "", "" },
        { "Reverb (track Bass", false, "", "" },
    };
    for (const auto& c : cases)
    {
        const auto parts = splitPluginLine (c.line);
        EXPECT_EQ (parts.ok, c.ok) << c.line;
        // The two names are compared only for lines that split; what they hold otherwise is left
        // open by this test.
        if (c.ok)
        {
            EXPECT_EQ (parts.plugin, c.plugin) << c.line;
            EXPECT_EQ (parts.track, c.track) << c.line;
        }
    }
}

TEST (ReportPages, ASummaryCountsEachReasonByItsPositions)
{
    const auto summary = summariseProjectReport (projectReport());
    EXPECT_TRUE (summary.found);
    // The omitted total is kept as the text in the report, while the counts per reason are numbers
    // worked out from the omission lines.
    EXPECT_EQ (summary.omitted, "5");
    ASSERT_EQ (summary.reasons.size(), 2u);
    EXPECT_EQ (summary.reasons[0].reason, "Note has an invalid position, pitch or velocity");
    // Two lines share this reason: beats 5, 9 and 9.5 on one track and beat 2 on the other give 3
    // + 1 = 4.
    EXPECT_EQ (summary.reasons[0].count, 4);
    EXPECT_EQ (summary.reasons[1].reason, "The sample file is missing or its path is not absolute");
    EXPECT_EQ (summary.reasons[1].count, 1);

    // "second" gets 1 from each of its two lines and "first" gets 2 from one line with two beats,
    // so they tie. The line with nothing after its separator has no reason and must not add an
    // entry.
    const auto tied = summariseProjectReport (reportText ({ "Items omitted: 2", "a | second", "b | first @ x, beats 1, 2",
                                                            "c | second", "d | " }));
    ASSERT_EQ (tied.reasons.size(), 2u);
    EXPECT_EQ (tied.reasons[0].reason, "second") << "equal counts keep the order they first appear in";
    EXPECT_EQ (tied.reasons[1].reason, "first");

    // Without an "Items omitted" line the report counts as not found, and its omission line is
    // then left out of the reasons as well.
    const auto none = summariseProjectReport (reportText ({ "Sarnik export report", "a | reason" }));
    EXPECT_FALSE (none.found);
    EXPECT_TRUE (none.reasons.empty());
}

TEST (ReportPages, BatchReportsAreKnownByTheirFirstTwoLines)
{
    // The second line has to start a format entry, so the right title alone or with a date below
    // it is not enough. Both CR LF and plain LF line ends are accepted.
    const struct
    {
        juce::String text;
        bool batch;
    } cases[] = {
        { reportText ({ "Sarnik export report, several projects", "Format: REAPER project" }), true },
        { "Sarnik export report, several projects\nFormat: DAWproject", true },
        { reportText ({ "Sarnik export report, several projects" }).trimEnd(), false },
        { reportText ({ "Sarnik export report", "Format: REAPER project" }), false },
        { reportText ({ "Sarnik export report, several projects", "Date: 2026-12-28 10:00" }), false },
        { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isBatchReport (c.text), c.batch) << c.text;
}

TEST (ReportPages, AProjectReportBecomesItsKeptPage)
{
    const auto page = exportReportToHtml (projectReport(), "Night - 28 Dec 2026", language);
    // The kept copy is compared without its style sheet. If the copy is missing, the ASSERT inside
    // the helper ends only the helper, so the checks below still run.
    test::expectGoldenPage (page, "project-report-page.html");
    // Where xmllint is not installed, htmlFaults gives no value and this line checks nothing.
    EXPECT_PAGE_PARSES (page);
    // The report's project name contains a script element, so this fails as soon as that name
    // reaches the page unescaped.
    EXPECT_FALSE (page.contains ("<script>"));
    // The report text itself ends its lines with CR LF, so the reader has to take the CR off
    // before the text goes into the page.
    EXPECT_FALSE (page.contains ("\r"));
}

TEST (ReportPages, ABulkReportListsEveryCountAndItsBlocksOfFilesNotExported)
{
    // The name passed in contains an ampersand, which the kept page shows escaped.
    const auto page = exportReportToHtml (bulkReport(), "Sarnik Export & more", language);
    test::expectGoldenPage (page, "bulk-report-page.html");
    EXPECT_PAGE_PARSES (page);
}

TEST (ReportPages, TheTilesTheirDetailAndTheSplitBar)
{
    // The bar is drawn only when there are at least two parts and they add up to the written
    // items. 3 + 1 = 4 gives 75.0% and 25.0%, while the same parts beside a total of 5 give the
    // detail text without a bar. For 1,000 of 1,007 the grouping has to be removed before
    // dividing: 99.3% and 0.7%. Omission tiles keep their warning look at a count of 0.
    const struct
    {
        const char* what;
        juce::String text;
        juce::StringArray present, absent;
    } cases[] = {
        { "notes and audio clips of all written items",
          reportText ({ "T", "Written items: 4", "Items omitted: 0", "Notes: 3", "Audio clips: 1" }),
          { "<span style=\"width:75.0%\"></span><span style=\"width:25.0%\"></span>",
            "<div class=\"detail\">3 notes, 1 audio clips</div>", "<article class=\"tile warn\"><div class=\"n\">0</div>",
            "<article class=\"tile ok\"><div class=\"n\">4</div>" },
          { "small-counts" } },
        { "a sum that differs", reportText ({ "T", "Written items: 5", "Notes: 3", "Audio clips: 1" }),
          { "<div class=\"detail\">3 notes, 1 audio clips</div>" }, { "class=\"split\"" } },
        { "one entry", reportText ({ "T", "Written items: 3", "Notes: 3" }), { "<div class=\"detail\">3 notes</div>" },
          { "class=\"split\"" } },
        { "counts of thousands", reportText ({ "T", "Written items: 1,007", "Notes: 1,000", "Audio clips: 7" }),
          { "<span style=\"width:99.3%\"></span><span style=\"width:0.7%\"></span>",
            "<article class=\"tile ok\"><div class=\"n\">1,007</div>", "<div class=\"detail\">1,000 notes, 7 audio clips</div>" },
          {} },
        { "the tracks the file holds, beside the written items",
          reportText ({ "T", "Written items: 2", "Items omitted: 0", "Notes: 2", "Tracks: 3" }),
          { "<article class=\"tile ok\"><div class=\"n\">3</div><div class=\"label\">Tracks</div>",
            "<div class=\"detail\">2 notes</div>" },
          { "tracks</div>" } },
        { "plugins omitted warn at 0", reportText ({ "T", "Plugins omitted: 0", "Plugins included: 0" }),
          { "<article class=\"tile warn\"><div class=\"n\">0</div><div class=\"label\">Plugins omitted",
            "<article class=\"tile ok\"><div class=\"n\">0</div><div class=\"label\">Plugins included" },
          {} },
    };
    for (const auto& c : cases)
    {
        // The style sheet is removed first, so a class name that occurs there cannot satisfy or
        // break a check meant for the body. It also keeps the failure message readable.
        const auto page = test::pageWithoutStyle (exportReportToHtml (c.text, "s", language));
        for (const auto& text : c.present)
            EXPECT_TRUE (page.contains (text)) << c.what << ": " << text << "\n" << page;
        for (const auto& text : c.absent)
            EXPECT_FALSE (page.contains (text)) << c.what << ": " << text;
    }
}

TEST (ReportPages, WhatTheReaderDoesNotKnowBecomesANotice)
{
    // Heading and count line are in a language the reader has no patterns for, while the omission
    // line needs only its separators to be understood.
    const auto german = reportText ({ "Sarnik Exportbericht", "Project: Lied", "Target format: REAPER project", "",
                                      "Zusammenfassung", "Geschriebene Elemente: 4", "Auslassung | Grund @ Spur 1" });
    const auto page = exportReportToHtml (german, "s", language);
    EXPECT_TRUE (page.contains ("<div><span>Project</span><b>Lied</b></div>")) << "header keys are never translated";
    EXPECT_TRUE (page.contains ("<div class=\"notice\">Zusammenfassung</div>"));
    EXPECT_TRUE (page.contains ("<div class=\"notice\">Geschriebene Elemente: 4</div>"));
    EXPECT_TRUE (page.contains ("<summary>Grund<span class=\"chip\">1</span>")) << "an omission line reads in any language";
    // A count that was not recognised gives no tile, so its line above shows up as a notice
    // instead and the tile section stays empty.
    EXPECT_TRUE (page.contains ("<section class=\"tiles\"></section>"));

    // The format follows the title directly, under a different key than in the project report. It
    // then belongs in the line below the heading and no table of keys is made.
    const auto logic = reportText ({ "Sarnik export report", "Export format: Logic Pro project", "Written items: 0",
                                     "Items omitted: 0" });
    const auto logicPage = exportReportToHtml (logic, "Song <1>", language);
    EXPECT_TRUE (logicPage.contains ("<div class=\"meta\"><strong>Song &lt;1&gt;</strong> &middot; Export format: Logic Pro project</div>"));
    EXPECT_FALSE (logicPage.contains ("class=\"kv\""));

    // With no name given, the report's first line takes its place.
    const auto untitled = exportReportToHtml (logic, "", language);
    EXPECT_TRUE (untitled.contains ("<strong>Sarnik export report</strong>"));

    // With neither text nor name the result is still a complete page with empty parts, and the
    // parser check below covers it.
    const auto empty = exportReportToHtml ({}, "", language);
    EXPECT_TRUE (empty.contains ("<div class=\"meta\"></div></div></header><section class=\"tiles\"></section></main>"));
    EXPECT_PAGE_PARSES (empty);
}

TEST (ReportPages, NamesFromTheReportAppearOnlyAsText)
{
    // Each kind of name gets markup or quotes: a plugin, a track and an omitted item. The omission
    // line also carries a second separator and an "@" before it, to show which of them ends the
    // item.
    const auto text = reportText ({ "Sarnik export report", "Project: x", "", "Summary", "Items omitted: 1",
                                    "Plugins included: 1", "  <img src=x onerror=alert(1)> (track \"A\" & 'B')",
                                    "Left out, one line each",
                                    "<script>alert('x')</script> | Reason & <more> @ track \"Q\" | R, beat 1" });
    // The control characters are put in after the report is built, one of them in the name passed
    // beside it, so both ways into the page are covered.
    const auto page = exportReportToHtml (text.replace ("Project: x", "Project: x\x01y\x1b[2J\x7f"),
                                          "<b>folder</b>\x02", language);
    // Each control character becomes one blank and the rest of the escape sequence stays as text:
    // x, blank, y, blank, "[2J", blank.
    EXPECT_TRUE (page.contains ("<b>x y [2J </b>")) << "control characters show as blanks";
    EXPECT_FALSE (page.containsAnyOf ("\x01\x02\x1b\x7f"));
    EXPECT_FALSE (page.contains ("<script>"));
    EXPECT_FALSE (page.contains ("<img"));
    EXPECT_FALSE (page.contains ("<b>folder"));
    EXPECT_TRUE (page.contains ("&lt;img src=x onerror=alert(1)&gt;"));
    // The track taken from the plugin line has its own table cell, where both kinds of quote and
    // the ampersand must be escaped.
    EXPECT_TRUE (page.contains ("<td class=\"proj\">&quot;A&quot; &amp; &#39;B&#39;</td>"));
    // The item ends at the last " | ": the rest is the reason and where it was.
    EXPECT_TRUE (page.contains ("<summary>R, beat 1<span class=\"chip\">1</span>"));
    // Everything before the last separator belongs to the item, including the part that looks like
    // a reason with a location.
    EXPECT_TRUE (page.contains ("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; | Reason &amp; &lt;more&gt; @ track &quot;Q&quot;"));
    EXPECT_PAGE_PARSES (page);
}

TEST (ReportPages, APageIsWrittenBesideItsReportWithLineFeeds)
{
    test::TempFolder temp;
    const auto report = temp.file ("Night (2)/Export report.txt");
    // The text is written straight into this folder, so the folder has to exist first.
    report.getParentDirectory().createDirectory();
    ASSERT_TRUE (report.replaceWithText (projectReport(), false, false, "\r\n"));
    const auto page = writeExportReportPage (report, "de");
    // The page takes the report's folder and base name and changes only the extension. The
    // brackets and the blank in the folder name must survive.
    ASSERT_EQ (page, temp.file ("Night (2)/Export report.html"));
    const auto html = page.loadFileAsString();
    EXPECT_TRUE (html.startsWith ("<!DOCTYPE html><html lang=\"de\">"));
    // The report on disk has CR LF line ends, so this shows that they do not carry over into the
    // page.
    EXPECT_FALSE (html.containsChar ('\r'));
    EXPECT_TRUE (html.contains ("\n:root{")) << "the style sheet keeps its own line breaks";
    EXPECT_NE ((juce::uint8) html.toRawUTF8()[0], 0xEF) << "no byte-order mark";

    // A report that cannot be read gives back an empty File, which callers can test for, and no
    // page is made up in its place.
    EXPECT_EQ (writeExportReportPage (temp.file ("missing/Export report.txt"), "en"), juce::File());
    // Set up after the failed write above, so that only messages from the call below can be in it.
    test::LogCapture log;
    openExportReportInBrowser (report, false, "en");
    EXPECT_TRUE (log.all().isEmpty()) << "nothing is opened, so nothing is logged";
}

} // namespace sarnik
