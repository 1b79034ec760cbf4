// The plugin list as text, CSV and web page: the cells of each column in both
// forms, the padded table, quoting and formula-safe cells in the CSV, and the
// escaping and status classes of the page.

#include "App/PluginOverview/PluginListFormats.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// Gives every row the same maker, formats and counts, so a test can expect fixed text in those
// cells. The installed formats are filled in whatever the state, which lets a test show that they
// are printed for state 2 and held back for the others. Roles, category, year and date stay at
// their defaults.
PluginOverviewRow rowOf (const juce::String& name, int state)
{
    PluginOverviewRow row;
    row.name = name;
    row.vendor = "Maker";
    row.installState = state;
    row.formats = {"VST3", "VST2"};
    row.installedFormats = {"AU", "CLAP"};
    row.projects = 3;
    row.tracks = 5;
    return row;
}
} // namespace

TEST (PluginListFormats, cellsInDisplayAndTableForm)
{
    struct Case
    {
        bool instrument, effect;
        const char* category;
        int state;
        const char* displayType;
        const char* tableType;
        const char* displayStatus;
        const char* tableStatus;
        const char* installedAs;
    };
    // State 2 alone prints the installed formats: inside the status in the display form, as "Other
    // format" in the table form. A category with a role goes in brackets after it, and without a
    // role it stands alone. The unknown word "no-such-kind" is dropped, so that row shows just
    // "Effect". The table form keeps the raw word "reverb" where the display form shows "Reverb".
    const Case cases[] = {
        {true, true, "synthesizer", 1, "Instrument, Effect (Synthesizer)", "Instrument, Effect (synthesizer)",
         "Installed", "Installed", ""},
        {false, false, "reverb", 2, "Reverb", "reverb", "Installed as AU, CLAP", "Other format", "AU; CLAP"},
        {false, true, "no-such-kind", 3, "Effect", "Effect", "Missing", "Missing", ""},
        {false, false, "", 4, "", "", "Partly installed", "Partly installed", ""},
        {false, false, "", 0, "", "", "Unknown", "Unknown", ""},
    };
    for (const auto& c : cases)
    {
        auto row = rowOf ("Serum", c.state);
        row.usedAsInstrument = c.instrument;
        row.usedAsEffect = c.effect;
        row.category = c.category;
        const auto display = pluginListCells (row, false);
        const auto table = pluginListCells (row, true);
        // Fatal on failure, because the checks below index into the cells and would read past the
        // end of a shorter list.
        ASSERT_EQ (display.size(), 11u);
        EXPECT_EQ (display[2], c.displayType);
        EXPECT_EQ (table[2], c.tableType);
        EXPECT_EQ (display[4], c.displayStatus);
        EXPECT_EQ (table[4], c.tableStatus);
        EXPECT_EQ (display[5], c.installedAs);
        EXPECT_EQ (table[5], c.installedAs);
        EXPECT_EQ (display[3], "VST3, VST2");
        EXPECT_EQ (table[3], "VST3; VST2");
    }

    auto dated = rowOf ("Serum", 1);
    dated.newestYear = 2021;
    dated.newestYearKnown = true;
    // Months count from 0 in juce::Time, so 11 is December. Noon in local time keeps the day the
    // same when the value is turned back into a local date.
    dated.installedTime = juce::Time (2026, 11, 6, 12, 0, 0, 0, true).toMilliseconds();
    dated.installedTimeKnown = true;
    EXPECT_EQ (pluginListCells (dated, false)[8], "2021");
    EXPECT_EQ (pluginListCells (dated, false)[9], "6 Dec 2026");
    EXPECT_EQ (pluginListCells (dated, true)[9], "2026-12-06");
    // With no known install time the cell is empty, not the date that a time of zero would give.
    EXPECT_EQ (pluginListCells (rowOf ("Serum", 1), true)[9], "");
}

TEST (PluginListFormats, theInstallDateFollowsTheTranslationsOrder)
{
    // The mappings are process-wide and JUCE takes ownership of the object passed in. They have to
    // be reset before the test ends, or later tests would get these translations.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        juce::String::fromUTF8 ("language: Test\ncountries: xx\n\"DAY MONTH YEAR\" = \"YEAR\xe5\xb9\xb4MONTHDAY\xe6\x97\xa5\"\n"
                                "\"Dec\" = \"12\xe6\x9c\x88\"\n"),
        false));
    const auto text = pluginListDate (juce::Time (2026, 11, 6, 12, 0, 0, 0, true).toMilliseconds());
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    // The pattern YEAR, MONTH, DAY is filled with 2026, the translated "Dec" and 6. The literal is
    // split before "12" and "6" because a hex escape takes in any hex digits that follow it.
    EXPECT_EQ (text, juce::String::fromUTF8 ("2026\xe5\xb9\xb4" "12\xe6\x9c\x88" "6\xe6\x97\xa5"));
}

TEST (PluginListFormats, theTextListPadsEveryColumnButTheLast)
{
    // Without plugins there are still four lines: title, count, a blank one and the column titles.
    // Each column is then as wide as its title, with two spaces between columns.
    const auto empty = juce::StringArray::fromLines (pluginListPage ({}, 0, 0));
    ASSERT_EQ (empty.size(), 4);
    EXPECT_TRUE (empty[0].startsWith ("Plugin list, Sarnik "));
    EXPECT_EQ (empty[1], "0 of 0 plugins");
    EXPECT_EQ (empty[2], "");
    EXPECT_EQ (empty[3],
               "Plugin  Maker  Type  Formats  Status  Installed as  Projects  Tracks  Newest year  Installed on  Problem");

    // The name has 23 characters, so "Plugin" is padded to 23 and two spaces follow before
    // "Maker".
    const auto page = pluginListPage ({rowOf ("A very long plugin name", 3)}, 1, 1);
    const auto lines = juce::StringArray::fromLines (page);
    ASSERT_EQ (lines.size(), 5);
    EXPECT_EQ (lines[1], "1 of 1 plugin");
    EXPECT_TRUE (lines[3].startsWith ("Plugin                   Maker"));
    // The empty Type cell still takes its 4 columns, which puts 2 + 4 + 2 = 8 spaces between
    // "Maker" and "VST3". After the track count all cells are empty, and the line ends there
    // without trailing spaces.
    EXPECT_EQ (lines[4], "A very long plugin name  Maker        VST3, VST2  Missing                3         5");
    EXPECT_FALSE (page.endsWith ("\n"));

    // Japanese letters take two columns of a fixed-width view: the makers still line up.
    const auto mixed = juce::StringArray::fromLines (
        pluginListPage ({rowOf ("Plain", 1), rowOf (juce::CharPointer_UTF8 ("\xe3\x83\x94\xe3\x82\xa2\xe3\x83\x8e"), 1)}, 2, 2));
    ASSERT_EQ (mixed.size(), 6);
    // Three Japanese letters fill 6 columns, the width of "Plugin". "Plain" has 5 and gets one
    // space of padding plus the two between columns.
    EXPECT_TRUE (mixed[4].startsWith ("Plain   Maker")) << mixed[4];
    EXPECT_TRUE (mixed[5].startsWith (juce::String (juce::CharPointer_UTF8 ("\xe3\x83\x94\xe3\x82\xa2\xe3\x83\x8e  Maker"))))
        << mixed[5];
}

TEST (PluginListFormats, csvQuotesEveryCellAndDisarmsFormulas)
{
    // The text opens with the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding. With no rows the header stands without a line end.
    EXPECT_EQ (pluginListCsv ({}), juce::String::fromUTF8 ("\xef\xbb\xbf") + "\"Plugin\",\"Maker\",\"Type\",\"Formats\","
               "\"Status\",\"Installed as\",\"Projects\",\"Tracks\",\"Newest year\",\"Installed on\",\"Problem\"");
    struct Case
    {
        const char* name;
        const char* cell;
    };
    // A cell that starts with =, +, -, @, a tab or a carriage return gets an apostrophe inside its
    // quotes, so a spreadsheet takes it as text. "A=1" shows that just the first character
    // matters. Inner quotes are doubled, and markup stays as it is because this is not HTML.
    const Case cases[] = {
        {"Say \"Hi\"", "\"Say \"\"Hi\"\"\""}, {"=HYPERLINK(1)", "\"'=HYPERLINK(1)\""}, {"+1", "\"'+1\""},
        {"-2", "\"'-2\""},                    {"@SUM", "\"'@SUM\""},                   {"\tTab", "\"'\tTab\""},
        {"\rCr", "\"'\rCr\""},                {"A=1", "\"A=1\""},                     {"<b>&", "\"<b>&\""},
    };
    for (const auto& c : cases)
    {
        const auto csv = pluginListCsv ({rowOf (c.name, 1)});
        // The first CR LF ends the header, so what remains starts with the row. The lone carriage
        // return in "\rCr" comes later and cannot move the cut.
        const auto line = csv.fromFirstOccurrenceOf ("\r\n", false, false);
        EXPECT_TRUE (line.startsWith (juce::String (c.cell) + ",\"Maker\"")) << c.name << " -> " << line;
    }
    // Splitting at "\n" alone leaves the "\r" on the lines, which shows that rows are joined by CR
    // LF and that the last one has none.
    const auto two = juce::StringArray::fromTokens (pluginListCsv ({rowOf ("A", 1), rowOf ("B", 1)}), "\n", "");
    ASSERT_EQ (two.size(), 3);
    EXPECT_TRUE (two[0].endsWith ("\r") && two[1].endsWith ("\r"));
    EXPECT_TRUE (two[2].startsWith ("\"B\"") && !two[2].endsWith ("\r"));
}

TEST (PluginListFormats, thePageEscapesNamesAndMarksStatuses)
{
    const auto page = pluginListHtml ({rowOf ("<Evil & \"Co\">", 3), rowOf ("Fine", 2)}, 2, 2, "en");
    EXPECT_TRUE (page.startsWith ("<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"));
    EXPECT_TRUE (page.contains ("<div class=\"meta\">2 plugins</div>"));
    EXPECT_TRUE (page.contains ("<td class=\"plugin-name\">&lt;Evil &amp; &quot;Co&quot;&gt;</td>"));
    // Looks through the whole page, so an unescaped copy of the name outside the table cell would
    // fail too.
    EXPECT_FALSE (page.contains ("<Evil"));
    EXPECT_TRUE (page.contains ("<td class=\"plugin-status status-missing\">Missing</td>"));
    EXPECT_TRUE (page.contains ("<td class=\"plugin-status status-other\">Installed as AU, CLAP</td>"));
    EXPECT_FALSE (page.contains ("<script"));
    // The numbers come from the arguments, not from the rows, which are empty here. When they
    // differ the text reads "1 of 4 plugins shown", and the noun follows the total: 0 of 1 gives
    // "plugin".
    EXPECT_TRUE (pluginListHtml ({}, 1, 4, "en").contains ("<div class=\"meta\">1 of 4 plugins shown</div>"));
    EXPECT_TRUE (pluginListHtml ({}, 0, 1, "en").contains ("<div class=\"meta\">0 of 1 plugin shown</div>"));
    EXPECT_TRUE (pluginListHtml ({}, 0, 0, "en").contains ("<tbody></tbody>"));
}
