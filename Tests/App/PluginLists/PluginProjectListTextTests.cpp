// A plugin's project list as the dialog shows and saves it, and as its web
// page: the plugin's lines, the counts with their units, one block per project,
// and every name from a project escaped on the page.

#include "App/PluginLists/PluginProjectList.h"
#include "App/PluginLists/PluginProjectPage.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// A missing year becomes yearKnown false with year 0, so a reader of the entry has to look at the
// flag before using the number. Title and path are decoded as UTF-8.
PluginProjectEntry entry (const char* title, const char* format, const char* path, std::optional<int> year,
                          std::vector<juce::String> places = {})
{
    PluginProjectEntry e;
    e.title = juce::String::fromUTF8 (title);
    e.format = format;
    e.path = juce::String::fromUTF8 (path);
    e.yearKnown = year.has_value();
    e.year = year.value_or (0);
    e.places = std::move (places);
    return e;
}

// A row with every line of the list filled. The installed format differs from the formats found in
// projects, so a mix-up of the two would show in the text. The counts are set by hand and need not
// match the entries a test passes.
PluginOverviewRow diva()
{
    PluginOverviewRow row;
    row.key = "vst3:diva|";
    row.name = "Diva";
    row.vendor = "u-he";
    row.category = "synth";
    row.usedAsInstrument = true;
    row.formats = {"VST3", "AU"};
    row.installState = 2;
    row.installedFormats = {"VST2"};
    row.installedFiles = {"/plugins/Diva.so"};
    row.projects = 3;
    row.tracks = 1;
    return row;
}

// Months count from zero in juce::Time, so 11 is December and the texts read "16 Dec 2026".
const juce::Time sixteenthDecember (2026, 11, 16, 12, 0);
} // namespace

// Each number picks its own unit: the singular belongs to 1, while 0 and 12 take the plural.
TEST (PluginProjectListText, countsTakeTheirUnitAndTheTitleTheName)
{
    const struct
    {
        int projects, tracks;
        const char* expected;
    } cases[] = {
        {1, 1, "1 project, 1 track"},
        {3, 0, "3 projects, 0 tracks"},
        {0, 2, "0 projects, 2 tracks"},
        {12, 1, "12 projects, 1 track"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (countWithUnit (c.projects, c.tracks), c.expected) << c.projects << " " << c.tracks;
    // The title keeps the angle brackets as they are. Escaping is left to the page, because the
    // same title also serves where no markup is involved.
    EXPECT_EQ (projectsWithTitle ("Diva <2>"), "Projects with Diva <2>");
}

TEST (PluginProjectListText, theTypeIsTheCategoryWithTheRoleOrWhicheverIsKnown)
{
    // With both roles set the instrument wins. A category without a known name drops out and
    // leaves the role alone, and with neither known the text is empty, which lets the list leave
    // out its type line.
    const struct
    {
        const char* category;
        bool instrument, effect;
        const char* expected;
    } cases[] = {
        {"reverb", false, true, "Reverb (Effect)"},
        {"reverb", true, true, "Reverb (Instrument)"},
        {"reverb", false, false, "Reverb"},
        {"no-such-kind", false, true, "Effect"},
        {"", false, false, ""},
    };
    for (const auto& c : cases)
    {
        PluginOverviewRow row;
        row.category = c.category;
        row.usedAsInstrument = c.instrument;
        row.usedAsEffect = c.effect;
        EXPECT_EQ (pluginProjectTypeText (row), c.expected) << c.category << c.instrument << c.effect;
    }
}

// The second entry has no year and no places, so it shows what a block leaves out: the tab with
// the year after the workstation, and the whole line of tracks.
TEST (PluginProjectListText, thePluginLinesThenOneBlockPerProject)
{
    const std::vector<PluginProjectEntry> entries {
        entry ("Night drive", "ableton", "/music/Night/Night drive.als", 2021, {"Bass", "On channel: Pads"}),
        entry ("Sketch", "reaper", "/music/sketch.rpp", std::nullopt),
    };
    auto row = diva();
    row.category = "reverb";
    // The figure of 3 projects comes from the row, although two entries are passed. A blank line
    // parts the blocks, and the last one ends without a line break.
    EXPECT_EQ (pluginProjectListText (row, entries, sixteenthDecember),
               "Plugin: Diva\n"
               "Maker: u-he\n"
               "Type: Reverb (Instrument)\n"
               "Formats in projects: VST3, AU\n"
               "Status on this computer: Installed as VST2\n"
               "Plugin files:\n  /plugins/Diva.so\n"
               "Projects: 3    Tracks: 1\n"
               "Created: 16 Dec 2026\n"
               "----------------------------------------\n\n"
               "Night drive\tAbleton Live\t2021\n  /music/Night/Night drive.als\n  Tracks: Bass, On channel: Pads\n\n"
               "Sketch\tREAPER\n  /music/sketch.rpp");
}

// A default row shows which lines are fixed. Formats, status, counts and date appear even with
// nothing to tell, while maker, type and plugin files need a value. The text still ends with the
// blank line that would precede the first block.
TEST (PluginProjectListText, aPluginWithoutProjectsGivesItsLinesAndTheDashesOnly)
{
    PluginOverviewRow row;
    row.name = "Lonely";
    const auto text = pluginProjectListText (row, {}, sixteenthDecember);
    EXPECT_EQ (text, "Plugin: Lonely\nFormats in projects: \nStatus on this computer: Unknown\n"
                     "Projects: 0    Tracks: 0\nCreated: 16 Dec 2026\n" + juce::String::repeatedString ("-", 40) + "\n\n");
    EXPECT_FALSE (text.contains ("Maker")) << "no maker line without a maker";
    EXPECT_FALSE (text.contains ("Type")) << "no type line without a kind or role";
}

TEST (PluginProjectListText, thePageEscapesEveryNameAndCountsItsProjects)
{
    auto row = diva();
    // Holds angle brackets, an ampersand and quotes, so the title and heading checks cover each of
    // these characters.
    row.name = "Dark <Synth> & \"Co\"";
    row.vendor = "A&B";
    // The one Ableton project stands first and the two REAPER projects follow, so the tile order
    // expected below cannot come from the list order and has to come from the counts.
    const std::vector<PluginProjectEntry> entries {
        entry ("<script>alert(1)</script>", "ableton", "/music/a&b/Set/one.als", 2020, {"<Lead>"}),
        entry ("Two", "reaper", "/music/two.rpp", std::nullopt),
        entry ("Three", "reaper", "/music/three.rpp", 2019),
    };
    // The language code goes into the lang attribute. It does not translate anything: the words of
    // the page stay English here.
    const auto page = projectsWithPluginPage (row, entries, "de", sixteenthDecember);
    EXPECT_TRUE (page.startsWith ("<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\">"));
    EXPECT_TRUE (page.contains ("<title>Projects with Dark &lt;Synth&gt; &amp; &quot;Co&quot;</title>"));
    EXPECT_TRUE (page.contains ("<h1>Projects with Dark &lt;Synth&gt; &amp; &quot;Co&quot;</h1>"));
    EXPECT_TRUE (page.contains ("<strong>3 projects</strong> &middot; "));
    EXPECT_TRUE (page.contains ("<div><strong>Maker:</strong> A&amp;B</div>"));
    EXPECT_TRUE (page.contains ("<div><strong>Plugin files:</strong><div class=\"path\">/plugins/Diva.so</div></div>"));
    EXPECT_TRUE (page.contains ("<div><strong>Created:</strong> 16 Dec 2026</div>"));
    EXPECT_TRUE (page.contains ("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE (page.contains ("Tracks: &lt;Lead&gt;"));
    // Looks for the project's own text after the tag, because the page contains a script element
    // of its own.
    EXPECT_FALSE (page.contains ("<script>alert")) << "no text of a project becomes markup";
    EXPECT_FALSE (page.contains ("<Synth>"));
    // The workstation with more projects comes first among the tiles.
    const auto reaperTile = page.indexOf ("<div class=\"n\">2</div><div class=\"label\">REAPER</div>");
    const auto abletonTile = page.indexOf ("<div class=\"n\">1</div><div class=\"label\">Ableton Live</div>");
    // indexOf gives -1 for a missing text, so this check comes first. The next one then proves
    // that the second tile exists as well as that it follows.
    EXPECT_GE (reaperTile, 0);
    EXPECT_GT (abletonTile, reaperTile);
    EXPECT_TRUE (page.contains ("<div id=\"projects\" data-unknown=\"Unknown\">"));
    // The blocks keep the list's order; the script follows the main element.
    EXPECT_LT (page.indexOf ("data-path=\"/music/a&amp;b/Set/one.als\""), page.indexOf ("data-path=\"/music/two.rpp\""));
    EXPECT_LT (page.indexOf ("data-path=\"/music/two.rpp\""), page.indexOf ("data-path=\"/music/three.rpp\""));
    EXPECT_LT (page.indexOf ("</main>"), page.indexOf ("<script>"));
    EXPECT_TRUE (page.endsWith ("</script></body></html>"));

    // The same row with its 3 projects now gives "1 project" and then "0 projects", so the page's
    // headline counts the entries passed and not the figure in the row.
    EXPECT_TRUE (projectsWithPluginPage (row, {entries[1]}, "en", sixteenthDecember).contains ("<strong>1 project</strong>"));
    EXPECT_TRUE (projectsWithPluginPage (row, {}, "en", sixteenthDecember).contains ("<strong>0 projects</strong>"));
}
