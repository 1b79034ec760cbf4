/*
 * Checks the HTML page built from hand-made figures, without a database. pageFigures fills a
 * DnaFigures, buildDnaOverview turns it into an overview, and that goes either to musicDnaPageHtml
 * for a look at the text or to writeMusicDnaPage for a look at the files on disk. The chart, axis
 * and colour helpers are also called directly with extreme input. Markup is judged twice: by exact
 * substrings in C++, then by a Python script that counts elements and runs each chart through
 * xmllint.
 */
#include "App/MusicDna/DnaPage.h"
#include "Support/DnaPython.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
// Holds all five characters that need escaping in HTML text or attributes: & < > and both kinds of
// quote. It is used as a key name, a go-to value, a row name and the headline, so a place that
// forgets to escape shows up.
const std::string nasty = "R&B <Mix> \"Live\" 'Dub'";

DnaFigures pageFigures (std::size_t points)
{
    // The numbers agree with each other: the years of the points run from 2015 to 2020 and so fill
    // both periods, the 20 + 20 tempo period values make the 40 songs, and the workstation counts
    // per period add up to the totals (4 + 6 = 10 and 0 + 2 = 2). Change them together.
    DnaFigures f;
    f.songCount = 40;
    f.projectCount = 44;
    f.periods = {{2015, 2017}, {2018, 2020}};
    f.tempo.count = 40;
    f.tempo.central = 120;
    f.tempo.trend = 2;
    for (std::size_t i = 0; i < points; ++i)
        f.tempo.points.push_back ({2015 + (int) (i % 6), 100.0 + (double) (i % 40), i % 5 == 0});
    f.tempo.periodValues = {std::vector<double> (20, 100.0), std::vector<double> (20, 140.0)};
    f.tempo.distribution = describeDistribution ({90, 100, 120, 140, 150});
    f.minorShare.count = 40;
    f.minorShare.central = 0.5;
    f.minorShare.periodValues = {{1, 0, 1}, {0, 0}};
    f.keys = {{nasty, 3}, {"A minor", 2}};
    f.daws = {{"ableton", 10}, {"unknownthing", 2}};
    f.dawsByPeriod = {{{"ableton", 4}}, {{"unknownthing", 2}, {"ableton", 6}}};
    f.hasWorkMonths = true;
    f.workMonths = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    DnaGoToFigure instruments, effects;
    instruments.title = "Go-to instruments";
    instruments.value = nasty;
    instruments.topCount = 2;
    instruments.readableSongs = 4;
    instruments.groups = {{"Third-party plugins", {{nasty, 2, {1, 1}}}}, {"DAW devices", {{"Operator (Ableton Live)", 1, {0, 1}}}}};
    effects.title = "Go-to effects";
    f.goTo.figures = {instruments, effects};
    return f;
}
} // namespace

TEST (DnaPage, thePageHoldsCardsSectionsAndWellFormedCharts)
{
    const auto overview = buildDnaOverview (pageFigures (60));
    MusicDnaSummaryView description;
    description.headline = juce::String::fromUTF8 (nasty.c_str());
    description.paragraphs = {"One", "Two", "Three"};
    description.reasons = {"a", "b", "c"};
    description.footnote = "Overview. Written by Gemini";
    const auto html = musicDnaPageHtml (overview, "2026-03-07", description);

    EXPECT_TRUE (html.startsWith ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Your Music DNA 2026-03-07</title>"));
    // The raw name may not appear anywhere, not even in the headline, which comes from the
    // description and not from the figures.
    EXPECT_FALSE (html.contains (juce::String::fromUTF8 (nasty.c_str())));
    EXPECT_TRUE (html.contains ("R&amp;B &lt;Mix&gt; &quot;Live&quot; &#39;Dub&#39;"));
    // The only numbers per period that belong to this name are the {1, 1} of its go-to row, so the
    // text has to come from there.
    EXPECT_TRUE (html.contains ("title=\"R&amp;B &lt;Mix&gt; &quot;Live&quot; &#39;Dub&#39; 2015-2017: 1.0\"")); // an attribute
    EXPECT_TRUE (html.contains ("background:#8b9099")); // the unknown workstation
    EXPECT_TRUE (html.contains ("background:#e8eaed")); // Ableton Live

    // The skip leaves the test here, so the text checks above still count on a machine without the
    // tools.
    if (! sarnik::test::runShell ("python3 -c 'import html.parser' && command -v xmllint"))
        GTEST_SKIP() << "python3 or xmllint missing";
    const sarnik::test::TempFolder folder;
    const auto page = folder.file ("page.html");
    page.replaceWithText (html);
    // The path arrives as the first line of standard input when no argument is given. Each svg
    // element is cut out and parsed alone, because the page as a whole is HTML with an unclosed
    // meta tag and would not pass as XML.
    const auto output = sarnik::test::runPython (R"(
import sys, subprocess
from html.parser import HTMLParser
class Counter(HTMLParser):
    def __init__(self):
        super().__init__()
        self.cards = 0; self.details = 0; self.svgs = []; self.depth = 0; self.current = None; self.h2 = 0
    def handle_starttag(self, tag, attrs):
        cls = dict(attrs).get("class", "")
        if tag == "div" and cls == "card": self.cards += 1
        if tag == "div" and cls == "detail": self.details += 1
        if tag == "h2": self.h2 += 1
text = open(sys.argv[1] if len(sys.argv) > 1 else sys.stdin.readline().strip(), encoding="utf-8").read()
c = Counter(); c.feed(text)
svgs = []
start = 0
while True:
    a = text.find("<svg", start)
    if a < 0: break
    b = text.find("</svg>", a) + len("</svg>")
    svgs.append(text[a:b]); start = b
bad = 0
for s in svgs:
    r = subprocess.run(["xmllint", "--noout", "-"], input=s.encode("utf-8"), capture_output=True)
    bad += r.returncode != 0
print(c.cards, c.details, c.h2, len(svgs), bad)
)", page.getFullPathName().toStdString() + "\n");
    // The numbers come in the order of the print call: cards, details, h2 headings, charts, charts
    // that xmllint refused. The size is asserted first because the checks below index into them.
    const auto counts = sarnik::test::numbersOf (output);
    ASSERT_EQ (counts.size(), 5u) << output;
    EXPECT_EQ (counts[0], 12);     // cards
    EXPECT_EQ (counts[1], 12 + 1); // a detail per card and the description
    EXPECT_EQ (counts[2], 2 + 1);  // the two groups and the description headline
    EXPECT_EQ (counts[3], 2);      // tempo and minor charts
    EXPECT_EQ (counts[4], 0) << "an svg element is not well-formed";
}

TEST (DnaPage, chartsThinOutDotsAndSurviveFlatValues)
{
    DnaTrendSection many;
    many.unit = "BPM";
    // Every point has the same year and value, so both axes have a span of zero; scaling by such a
    // span would put nan or inf into the coordinates. 4500 points thinned to every third leave
    // 1500 dots.
    for (int i = 0; i < 4500; ++i)
        many.points.push_back ({2020, 120.0, false});
    const auto svg = dnaTrendChartSvg (many);
    EXPECT_TRUE (svg.startsWith ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 900 240\""));
    int circles = 0;
    for (int at = svg.indexOf ("<circle"); at >= 0; at = svg.indexOf (at + 1, "<circle"))
        ++circles;
    EXPECT_EQ (circles, 1500);
    EXPECT_TRUE (svg.endsWith ("<p class=\"dim\">One dot for every 3 songs.</p>"));
    EXPECT_FALSE (svg.contains ("nan"));
    EXPECT_FALSE (svg.contains ("inf"));

    // Without values there is no chart at all, but the section still renders, with an empty table.
    DnaTrendSection empty;
    empty.title = "Tempo";
    EXPECT_TRUE (dnaTrendChartSvg (empty).isEmpty());
    EXPECT_TRUE (dnaTrendSectionHtml (empty).contains ("<table></table>"));

    const std::vector<std::pair<double, const char*>> axis {{10.0, "10"}, {2.5, "2.5"}, {0.25, "0.25"}, {100.0, "100"}};
    for (const auto& [v, t] : axis)
        EXPECT_EQ (dnaAxisNumberText (v), t);
    // The input is ARGB and the alpha byte is dropped. The second colour checks that a zero byte
    // keeps both digits.
    EXPECT_EQ (cssHexColour (0xFFE8EAED), "#e8eaed");
    EXPECT_EQ (cssHexColour (0xFF00C400), "#00c400");
}

TEST (DnaPage, savingTwiceADayCountsOnAndAMissingFolderFails)
{
    const sarnik::test::TempFolder folder;
    const auto overview = buildDnaOverview (pageFigures (3));
    // juce::Time counts months from zero, so 2 is March, as the file names below show.
    const juce::Time at (2026, 2, 7, 12, 0);
    juce::String error;
    const auto first = writeMusicDnaPage (folder.folder, overview, at, error, {});
    const auto second = writeMusicDnaPage (folder.folder, overview, at, error, {});
    EXPECT_EQ (first.getFileName(), "Sarnik Music DNA 2026-03-07.html");
    EXPECT_EQ (second.getFileName(), "Sarnik Music DNA 2026-03-07_2.html");
    EXPECT_FALSE (first.loadFileAsString().contains ("<div class=\"detail\"><h2>")); // no description block
    // The folder is not created on the way: the result is an empty File and the reason is in
    // error.
    const auto missing = writeMusicDnaPage (folder.file ("nope"), overview, at, error, {});
    EXPECT_EQ (missing, juce::File());
    EXPECT_EQ (error, "no folder " + folder.file ("nope").getFullPathName());
}
