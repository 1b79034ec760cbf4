// The column filters of the plugins tab without their popup: each column's
// choices and counts over a small overview, picks and typed ranges, clearing,
// and the chip texts of the filters in force.

#include "App/PluginOverview/PluginColumnFilters.h"
#include "App/PluginOverview/PluginTypeFilter.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// Fixed, so that the year bands do not move with the clock: "this" is 2026, "last5" is 2022 to
// 2026 and "older10" is 0 to 2016.
constexpr int year = 2026;

std::int64_t localTime (int y)
{
    // juce::Time counts months from 0, so this is 10 June at noon. A local time in the middle of
    // the year cannot slip into a neighbouring year.
    return juce::Time (y, 5, 10, 12, 0).toMilliseconds();
}

// An empty optional becomes a cleared "known" flag with the value 0, so tests can tell an undated
// row from a dated one. The name is the key in upper case.
PluginOverviewRow makeRow (const std::string& key, const juce::String& vendor, std::vector<juce::String> formats,
                           int projects, std::optional<int> newest, std::optional<int> installed)
{
    PluginOverviewRow row;
    row.key = key;
    row.name = juce::String (key).toUpperCase();
    row.vendor = vendor;
    row.formats = std::move (formats);
    row.projects = projects;
    row.newestYearKnown = newest.has_value();
    row.newestYear = newest.value_or (0);
    row.installedTimeKnown = installed.has_value();
    row.installedTime = installed ? localTime (*installed) : 0;
    return row;
}

// Six rows chosen for the edges: 2022 and 2016 lie on the ends of the "last5" and "older10" bands,
// "bolt" and "Bolt" differ only in case, one maker is empty, row b has two formats, and some years
// are absent.
std::vector<PluginOverviewRow> overview()
{
    return {
        makeRow ("a", "Acme", {"VST3"}, 1, 2026, 2026),
        makeRow ("b", "Acme", {"VST3", "AU"}, 6, 2023, 2020),
        makeRow ("c", "bolt", {"VST2"}, 12, 2014, std::nullopt),
        makeRow ("d", "Bolt", {"CLAP"}, 2, std::nullopt, 2010),
        makeRow ("e", "", {"VST3"}, 55, 2016, std::nullopt),
        makeRow ("f", "Zed", {"AAX"}, 3, 2022, 2024),
    };
}

struct Choice
{
    juce::String key;
    juce::String label;
    int count;
    bool checked;
};

// Gets the choices of one column over the sample rows and, on the way, counts each entry a second
// time through countPluginColumnFilterEntry. Each test that calls this therefore also checks that
// the two ways of counting agree.
std::vector<Choice> choicesOf (int column, const PluginOverviewFilters& filters, const PluginRowTest& search = {})
{
    const auto rows = overview();
    std::vector<Choice> out;
    // The loop keeps the returned object alive because `entries` is a data member of it. Through a
    // getter that returns a reference, the object could be gone before the first pass.
    for (const auto& entry : pluginColumnFilterChoices (column, rows, filters, search, year).entries)
    {
        out.push_back ({entry.key, entry.label, entry.count, entry.checked});
        // The popup's recount must give the same numbers as the opening count.
        EXPECT_EQ (countPluginColumnFilterEntry (rows, filters, pluginColumnFacet (column), entry.key, year, search),
                   entry.count)
            << entry.key;
    }
    return out;
}

// Writes each choice as key=count, with "*" behind a ticked one, so that order, counts and ticks
// are compared in a single string.
juce::String describe (const std::vector<Choice>& choices)
{
    juce::StringArray parts;
    for (const auto& c : choices)
        parts.add (c.key + "=" + juce::String (c.count) + (c.checked ? "*" : ""));
    return parts.joinIntoString (" ");
}

TEST (PluginColumnFilters, EachColumnOffersItsChoicesWithCounts)
{
    PluginOverviewFilters none;
    struct Case
    {
        int column;
        const char* title;
        bool search, years;
        const char* choices;
    };
    // The project steps are minimums and overlap: the rows have 1, 6, 12, 2, 55 and 3 projects, so
    // 5 or more gives 3 and 10 or more gives 2. Step 0 is ticked with no filter set, as the
    // minimum starts at 0. The format counts add up to 7 over six rows because row b counts under
    // both VST3 and AU.
    const Case cases[] = {
        // Equal counts by label ignoring case ("Acme" 2 before "Bolt"/"bolt" 1 each, then "Zed").
        {2, "Maker", true, false, "maker:Acme=2 maker:Bolt=1 maker:bolt=1 maker:Zed=1 maker-unknown=1"},
        {3, "Format", false, false, "format:VST3=3 format:VST2=1 format:AU=1 format:CLAP=1 format:AAX=1"},
        {4, "Used in projects", false, false, "projects:0=6* projects:2=5 projects:5=3 projects:10=2 projects:50=1"},
        {5, "Newest project", false, true, "newest:this=1 newest:last5=3 newest:older10=2"},
        {6, "Installed on", false, true,
         "installed:this=1 installed:last5=2 installed:older10=1 installed:undated=2"},
    };
    for (const auto& c : cases)
    {
        const auto rows = overview();
        const auto choices = pluginColumnFilterChoices (c.column, rows, none, {}, year);
        EXPECT_EQ (choices.title, c.title);
        EXPECT_EQ (choices.searchMode, c.search) << c.column;
        EXPECT_EQ (choices.yearMode, c.years) << c.column;
        EXPECT_EQ (describe (choicesOf (c.column, none)), c.choices) << c.column;
    }
    // Columns 1 and 7 have no filter, which shows as an empty entry list and an empty title.
    EXPECT_TRUE (pluginColumnFilterChoices (1, overview(), none, {}, year).entries.empty());
    EXPECT_TRUE (pluginColumnFilterChoices (7, overview(), none, {}, year).title.isEmpty());
}

TEST (PluginColumnFilters, CountsLeaveOutTheirOwnColumnButNotTheOthers)
{
    PluginOverviewFilters filters;
    filters.makers = {"Acme"};
    // Picking a maker leaves the maker counts as they were and ticks it.
    EXPECT_EQ (describe (choicesOf (2, filters)),
               "maker:Acme=2* maker:Bolt=1 maker:bolt=1 maker:Zed=1 maker-unknown=1");
    // ... while the format counts follow the maker.
    EXPECT_EQ (describe (choicesOf (3, filters)), "format:VST3=2 format:AU=1");

    // A picked maker whose rows another filter removes stays, ticked, with 0.
    filters.formats = {"CLAP"};
    // Row d is the only CLAP plugin, so of the makers only "Bolt" still has a row. The entry for
    // unknown makers stays in the list even at 0.
    EXPECT_EQ (describe (choicesOf (2, filters)), "maker:Bolt=1 maker:Acme=0* maker-unknown=0");

    // A picked format without rows stays listed; formats compare without regard to case.
    PluginOverviewFilters formats;
    formats.formats = {"vst3"};
    const auto format = choicesOf (3, formats);
    EXPECT_EQ (describe (format), "format:VST3=3 format:VST2=1 format:AU=1 format:CLAP=1 format:AAX=1");
    formats.formats = {"AU"};
    formats.minimumProjects = 10;
    // With at least 10 projects only rows c (12, VST2) and e (55, VST3) remain. AU has no row left
    // but is picked, so it is kept with 0.
    EXPECT_EQ (describe (choicesOf (3, formats)), "format:VST3=1 format:VST2=1 format:AU=0*");
}

// The search leaves rows c and d with 12 and 2 projects. Makers without a row vanish, while the
// project steps and the unknown maker are listed even at 0.
TEST (PluginColumnFilters, TheSearchNarrowsEveryCount)
{
    const PluginRowTest onlyBolt = [] (const PluginOverviewRow& row) { return row.vendor.equalsIgnoreCase ("bolt"); };
    EXPECT_EQ (describe (choicesOf (2, {}, onlyBolt)), "maker:Bolt=1 maker:bolt=1 maker-unknown=0");
    EXPECT_EQ (describe (choicesOf (4, {}, onlyBolt)),
               "projects:0=2* projects:2=2 projects:5=1 projects:10=1 projects:50=0");
}

TEST (PluginColumnFilters, BandsTickOnlyWhenBothEndsMatch)
{
    PluginOverviewFilters filters;
    filters.newestFrom = year - 4;
    filters.newestTo = year;
    EXPECT_EQ (describe (choicesOf (5, filters)), "newest:this=1 newest:last5=3* newest:older10=2");
    // The open end lets the same sample rows through, yet the tick goes, since a band is ticked by
    // comparing its ends and not the rows it keeps. The counts stay because the column leaves out
    // its own filter.
    filters.newestTo.reset();
    EXPECT_EQ (describe (choicesOf (5, filters)), "newest:this=1 newest:last5=3 newest:older10=2");
    EXPECT_EQ (pluginYearBand ("this", year), std::make_pair (year, year));
    EXPECT_EQ (pluginYearBand ("last5", year), std::make_pair (year - 4, year));
    EXPECT_EQ (pluginYearBand ("older10", year), std::make_pair (0, year - 10));
    // A word that is no known band is taken as "older10".
    EXPECT_EQ (pluginYearBand ("decade", year), std::make_pair (0, year - 10));
}

TEST (PluginColumnFilters, PicksChangeTheStateAndTheTicks)
{
    struct Case
    {
        int column;
        const char* key;
        const char* chip;    // the chip text of the column afterwards, "" for none
        // True where the popup has to drop all its ticks before it sets those in `ticks`: for the
        // project steps, the year bands and "__clear__". Makers, formats and the undated entry
        // switch on their own and leave the other ticks alone.
        bool clearAll;
        const char* ticks;   // keys set after clearing, with their value
    };
    // Besides the plain picks there are keys with unusable values. "projects:many" and
    // "projects:-3" end without a filter, and "newest:century" falls back to the oldest band, but
    // the tick still names the key that was picked.
    const Case cases[] = {
        {2, "maker:Acme", "Maker: Acme", false, "maker:Acme=1"},
        {2, "maker-unknown", "Maker: Maker not known", false, "maker-unknown=1"},
        {3, "format:AU", "Format: AU", false, "format:AU=1"},
        {4, "projects:5", "Projects: 5 or more", true, "projects:5=1"},
        {4, "projects:0", "", true, "projects:0=1"},
        {4, "projects:many", "", true, "projects:many=1"},
        {4, "projects:-3", "", true, "projects:-3=1"},
        {5, "newest:older10", "Newest project: 0 to 2016", true, "newest:older10=1"},
        {5, "newest:century", "Newest project: 0 to 2016", true, "newest:century=1"},
        {6, "installed:this", "Installed on: 2026 to 2026", true, "installed:this=1"},
        {6, "installed:undated", "Installed on: No date (not installed)", false, "installed:undated=1"},
        {6, "__clear__", "", true, ""},
    };
    for (const auto& c : cases)
    {
        // Each case starts from empty filters, so at most one chip can appear.
        PluginOverviewFilters filters;
        const auto ticks = pickPluginColumnFilter (filters, c.column, c.key, year);
        juce::StringArray chips;
        for (const auto& [key, text] : pluginActiveFilterChips (filters))
            chips.add (text);
        EXPECT_EQ (chips.joinIntoString ("|"), c.chip) << c.key;
        EXPECT_EQ (ticks.clearAll, c.clearAll) << c.key;
        juce::StringArray set;
        for (const auto& [key, on] : ticks.checks)
            set.add (key + "=" + (on ? "1" : "0"));
        EXPECT_EQ (set.joinIntoString (" "), c.ticks) << c.key;
        EXPECT_GE (filters.minimumProjects, 0);
    }
}

TEST (PluginColumnFilters, SecondPicksToggleAndBandsKeepTheUndatedTick)
{
    PluginOverviewFilters filters;
    pickPluginColumnFilter (filters, 2, "maker:Acme", year);
    // The same pick again takes the maker out, and the answer carries its key with false so that
    // the popup can untick it.
    const auto off = pickPluginColumnFilter (filters, 2, "maker:Acme", year);
    EXPECT_TRUE (filters.makers.empty());
    ASSERT_EQ (off.checks.size(), 1u);
    EXPECT_FALSE (off.checks[0].second);

    pickPluginColumnFilter (filters, 6, "installed:undated", year);
    const auto band = pickPluginColumnFilter (filters, 6, "installed:last5", year);
    EXPECT_TRUE (band.clearAll);
    // The band pick clears all ticks, the undated one included. As that filter stays in force, its
    // tick is sent again behind the band's own.
    ASSERT_EQ (band.checks.size(), 2u);
    EXPECT_EQ (band.checks[1].first, "installed:undated");
    EXPECT_EQ (filters.installedFrom, year - 4);
    EXPECT_EQ (filters.installedTo, year);
    EXPECT_TRUE (filters.installedWithoutDate);

    // Rows dated in the band and undated rows remain.
    int kept = 0;
    // Rows a (2026) and f (2024) lie in 2022 to 2026, and c and e have no date, which makes 4.
    // Rows b (2020) and d (2010) fall out.
    for (const auto& row : overview())
        kept += filters.matches (row) ? 1 : 0;
    EXPECT_EQ (kept, 4);
    EXPECT_EQ (pluginActiveFilterChips (filters).back().second,
               "Installed on: 2022 to 2026, No date (not installed)");

    // A typed range leaves the flag, unticks the bands and keeps the undated tick.
    const auto typed = setPluginColumnFilterRange (filters, 6, std::nullopt, 2015);
    EXPECT_TRUE (typed.clearAll);
    ASSERT_EQ (typed.checks.size(), 1u);
    EXPECT_FALSE (filters.installedFrom.has_value());
    // An open start leaves its place in the text empty, hence the two spaces before "to".
    EXPECT_EQ (pluginActiveFilterChips (filters).back().second, "Installed on:  to 2015, No date (not installed)");
    // Column 4 has no year range, so the call asks for no ticks to be cleared.
    EXPECT_FALSE (setPluginColumnFilterRange (filters, 4, 1, 2).clearAll);
}

TEST (PluginColumnFilters, ChipTextsInOrder)
{
    PluginOverviewFilters filters;
    EXPECT_TRUE (pluginActiveFilterChips (filters).empty());
    EXPECT_TRUE (pluginActiveFilterColumns (filters).empty());

    filters.type = "role:instrument";
    filters.statuses = {0, 2, 3};
    filters.makers = {"b", "A"};
    // "odd" is no known format and is left out of the chip text. The known ones appear in the
    // list's own order, VST2 before AAX, and not alphabetically.
    filters.formats = {"AAX", "VST2", "odd"};
    filters.minimumProjects = 10;
    filters.newestTo = 2020;
    filters.installedWithoutDate = true;
    juce::StringArray texts, keys;
    for (const auto& [key, text] : pluginActiveFilterChips (filters))
    {
        keys.add (key);
        texts.add (text);
    }
    EXPECT_EQ (keys.joinIntoString (","), "type,status,maker,format,projects,newest,installed");
    EXPECT_EQ (texts.joinIntoString ("|"),
               "Type: Instruments|Status: Missing, Other format, Unknown|Maker: A, b|Format: VST2, AAX|"
               "Projects: 10 or more|Newest project:  to 2020|Installed on: No date (not installed)");
    // Type and status have chips but no filter column in the list, so only columns 2 to 6 are
    // reported.
    EXPECT_EQ (pluginActiveFilterColumns (filters), (std::set<int> {2, 3, 4, 5, 6}));

    // The unknown maker counts as a pick, which makes three with "A" and "b". Two makers were
    // still written out by name above; three are given as a number.
    filters.unknownMaker = true;
    // With only an unknown format picked the filter is still in force, so its chip stays, with
    // nothing behind the colon.
    filters.formats = {"odd"};
    filters.type = "reverb";
    const auto chips = pluginActiveFilterChips (filters);
    EXPECT_EQ (chips[0].second, "Type: Reverb");
    EXPECT_EQ (chips[2].second, "Maker: 3 selected");
    EXPECT_EQ (chips[3].second, "Format: ");
    filters.type = "unknown";
    EXPECT_EQ (pluginActiveFilterChips (filters)[0].second, "Type: Type not known");
}

TEST (PluginColumnFilters, ClearingOneFilterOrAll)
{
    // Every filter is set, so seven chips are in force and clearing one key must leave six.
    PluginOverviewFilters full;
    full.type = "role:effect";
    full.statuses = {1};
    full.makers = {"Acme"};
    full.unknownMaker = true;
    full.formats = {"VST3"};
    full.minimumProjects = 2;
    full.newestFrom = 2000;
    full.newestTo = 2001;
    full.installedFrom = 2002;
    full.installedTo = 2003;
    full.installedWithoutDate = true;

    const char* keys[] = {"type", "status", "maker", "format", "projects", "newest", "installed"};
    for (const char* key : keys)
    {
        auto filters = full;
        // A key has to clear all that its chip stands for: "maker" the names and the unknown flag,
        // "installed" both years and the undated flag. Anything left over would keep the chip and
        // fail the check below.
        EXPECT_TRUE (clearPluginFilter (filters, key));
        int left = 0;
        for (const auto& [chipKey, text] : pluginActiveFilterChips (filters))
        {
            EXPECT_NE (chipKey, key);
            ++left;
        }
        EXPECT_EQ (left, 6) << key;
    }
    auto filters = full;
    // An unknown key is answered with false and must leave the filters as they were.
    EXPECT_FALSE (clearPluginFilter (filters, "nonsense"));
    EXPECT_TRUE (filters == full);
    EXPECT_TRUE (clearPluginFilter (filters, "__all__"));
    EXPECT_TRUE (filters == PluginOverviewFilters());
    EXPECT_FALSE (filters.isActive());
}

TEST (PluginTypeFilter, LabelsCountsAndCaseOrder)
{
    EXPECT_EQ (pluginTypeLabel (""), "");
    EXPECT_EQ (pluginTypeLabel ("role:instrument"), "Instruments");
    EXPECT_EQ (pluginTypeLabel ("role:effect"), "Effects");
    EXPECT_EQ (pluginTypeLabel ("unknown"), "Type not known");
    EXPECT_EQ (pluginTypeLabel ("synthesizer"), "Synthesizer");
    // Type keys are compared with case, so the capital letter makes this an unknown key with an
    // empty label.
    EXPECT_EQ (pluginTypeLabel ("Synthesizer"), "");

    // Rows d, e and f get no category and make up the 3 untyped. Use is counted apart from
    // category: row c is used both ways and so counts as an instrument and as an effect, which
    // with row a gives 2 effects.
    auto rows = overview();
    rows[0].category = "reverb";
    rows[0].usedAsEffect = true;
    rows[1].category = "reverb";
    rows[2].category = "synthesizer";
    rows[2].usedAsInstrument = true;
    rows[2].usedAsEffect = true;
    const auto counts = countPluginTypes (rows);
    EXPECT_EQ (counts.categories, (std::map<juce::String, int> {{"reverb", 2}, {"synthesizer", 1}}));
    EXPECT_EQ (counts.untyped, 3);
    EXPECT_EQ (counts.instruments, 1);
    EXPECT_EQ (counts.effects, 2);

    EXPECT_EQ (compareUpperCase ("abc", "ABC"), 0);
    // When one text is the beginning of the other, the shorter one comes first.
    EXPECT_LT (compareUpperCase ("ab", "abc"), 0);
    // Upper-casing puts "_" (0x5f) after the letters, where lower-casing would put it before.
    EXPECT_LT (compareUpperCase ("a", "_"), 0);
    EXPECT_GT (compareUpperCase ("Zed", "acme"), 0);
}

} // namespace
