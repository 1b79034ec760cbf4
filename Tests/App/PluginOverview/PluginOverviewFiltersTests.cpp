// The plugins tab's filter state: its stored JSON text both ways with the
// members it skips, the row test facet by facet with one left out, and when it
// counts as active.

#include "App/PluginOverview/PluginOverviewFilters.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// The plain row that the facet cases vary: installed by default, VST3, one project, and no role,
// category, newest year or install date. The key doubles as the name.
PluginOverviewRow row (const char* key, const char* vendor, int status = 1)
{
    PluginOverviewRow r;
    r.key = key;
    r.name = key;
    r.vendor = vendor;
    r.installState = status;
    r.formats = {"VST3"};
    r.projects = 1;
    return r;
}

// Months count from 0, so the default 5 is June. Noon on a day in mid-year stays far from the turn
// of the year, so the year read back is the one asked for in any time zone.
std::int64_t millisOf (int year, int month = 5)
{
    return juce::Time (year, month, 10, 12, 0).toMilliseconds();
}

// Sets ten of the eleven fields to values other than their defaults and leaves installedFrom
// empty, so a round trip covers an unset year as well. It is also the used starting state for the
// reading tests: whatever fromText fails to clear would show up in the comparison. The two makers
// that differ in case must stay two entries.
PluginOverviewFilters allSet()
{
    PluginOverviewFilters f;
    f.statuses = {4, 0, 3};
    f.type = "reverb";
    f.makers = {"b maker", "A Maker", "a maker"};
    f.unknownMaker = true;
    f.formats = {"VST3", "AU"};
    f.minimumProjects = 5;
    f.newestFrom = 2010;
    f.newestTo = 2020;
    f.installedTo = 1999;
    f.installedWithoutDate = true;
    return f;
}
} // namespace

TEST (PluginOverviewFilters, defaultTextHasElevenMembers)
{
    const PluginOverviewFilters defaults;
    EXPECT_FALSE (defaults.isActive());
    const auto text = defaults.toText();
    // The whole text is compared, so member order, indentation and CR LF line ends are all fixed.
    // An unset year is written as null, which keeps it apart from the year 0.
    EXPECT_EQ (text,
               "{\r\n  \"statuses\": [],\r\n  \"type\": \"\",\r\n  \"makers\": [],\r\n  \"unknownMaker\": false,\r\n"
               "  \"formats\": [],\r\n  \"minimumProjects\": 0,\r\n  \"newestFrom\": null,\r\n  \"newestTo\": null,\r\n"
               "  \"installedFrom\": null,\r\n  \"installedTo\": null,\r\n  \"installedWithoutDate\": false\r\n}");
    // Starts from a filled filter, so the comparison with the defaults holds only if reading
    // replaces the old values.
    PluginOverviewFilters back = allSet();
    EXPECT_TRUE (back.fromText (text));
    EXPECT_TRUE (back == defaults);
}

TEST (PluginOverviewFilters, textRoundTripKeepsEveryField)
{
    const auto f = allSet();
    const auto text = f.toText();
    // Words in code order, texts in character-code order.
    EXPECT_TRUE (text.contains ("\"statuses\": [\r\n    \"unknown\",\r\n    \"missing\",\r\n    \"partly\"\r\n  ]"))
        << text;
    // Capitals come before small letters by character code, so "A Maker" precedes "a maker", and
    // "b maker" comes last.
    EXPECT_LT (text.indexOf ("\"A Maker\""), text.indexOf ("\"a maker\""));
    EXPECT_LT (text.indexOf ("\"a maker\""), text.indexOf ("\"b maker\""));
    PluginOverviewFilters back;
    EXPECT_TRUE (back.fromText (text));
    EXPECT_TRUE (back == f);
    // Writing what was read gives the same text again, so loading and saving an untouched filter
    // does not change it.
    EXPECT_EQ (back.toText(), text);

    PluginOverviewFilters one;
    one.statuses = {2};
    // A year of 0 counts as set and must come back as 0, not as an empty bound. Blanks and line
    // breaks around the text are accepted.
    one.installedFrom = 0;
    PluginOverviewFilters oneBack;
    EXPECT_TRUE (oneBack.fromText ("  \n" + one.toText() + "\n"));
    EXPECT_TRUE (oneBack == one);
}

TEST (PluginOverviewFilters, readingSkipsWhatItCannotUse)
{
    test::LogCapture log;
    PluginOverviewFilters f;
    // Each member is judged by itself, so a bad one falls back to its default and the rest are
    // still read. Of the statuses, "missing" becomes code 3, its repeat folds into the set, and
    // the unknown word, the number and the null are skipped. The years 2019.5, -1 and 12000 are
    // refused because they are not whole, negative or too large, while 2019 is kept.
    EXPECT_TRUE (f.fromText (R"({"statuses": ["missing", "gone", "missing", 3, null],
        "type": 7, "makers": ["X", "", 2], "formats": "VST3", "unknownMaker": 1,
        "minimumProjects": -2, "newestFrom": 2019.5, "newestTo": -1, "installedFrom": 12000,
        "installedTo": 2019, "installedWithoutDate": "yes", "extra": true})"));
    EXPECT_EQ (f.statuses, (std::set<int> {3}));
    EXPECT_EQ (log.countStartingWith ("Setting | plugin_overview_filters unknown status | gone"), 1);
    // The unknown status word is the one thing logged. Members of a wrong type or range are
    // dropped silently.
    EXPECT_EQ (log.all().size(), 1);
    EXPECT_EQ (f.type, "");
    EXPECT_EQ (f.makers, (std::set<juce::String> {"X"}));
    EXPECT_TRUE (f.formats.empty());
    EXPECT_FALSE (f.unknownMaker);
    EXPECT_EQ (f.minimumProjects, 0);
    EXPECT_FALSE (f.newestFrom);
    EXPECT_FALSE (f.newestTo);
    EXPECT_FALSE (f.installedFrom);
    EXPECT_EQ (f.installedTo, 2019);
    EXPECT_FALSE (f.installedWithoutDate);

    // Reads into the same object on purpose: the text has no statuses, so the code 3 from the
    // first reading must be gone. The year 9999 is still accepted.
    EXPECT_TRUE (f.fromText (R"({"newestFrom": 2019, "newestTo": 9999, "minimumProjects": 4})"));
    EXPECT_EQ (f.newestFrom, 2019);
    EXPECT_EQ (f.newestTo, 9999);
    EXPECT_EQ (f.minimumProjects, 4);
    EXPECT_TRUE (f.statuses.empty());
}

TEST (PluginOverviewFilters, unreadableTextGivesDefaultsAndOneLine)
{
    // The last three are valid JSON but not objects, and they are treated just like text that does
    // not parse.
    for (const juce::String text : {"not json at all", "[1, 2]", "42", "\"text\""})
    {
        // A fresh capture in each pass, so the count of one line belongs to this text alone.
        test::LogCapture log;
        auto f = allSet();
        EXPECT_FALSE (f.fromText (text)) << text;
        // After a failed reading the filter holds the defaults, not the values it had before.
        EXPECT_TRUE (f == PluginOverviewFilters()) << text;
        ASSERT_EQ (log.all().size(), 1) << text;
        EXPECT_EQ (log.all()[0], "Setting | plugin_overview_filters unreadable | " + text);
    }
    test::LogCapture log;
    PluginOverviewFilters f;
    // The text has 201 characters and the log line quotes the first 80: the "x" and 79 times "y".
    EXPECT_FALSE (f.fromText ("x" + juce::String::repeatedString ("y", 200)));
    EXPECT_EQ (log.all()[0], "Setting | plugin_overview_filters unreadable | x" + juce::String::repeatedString ("y", 79));
    auto g = allSet();
    // Blank text is not an error: the call returns true, yet the earlier values are cleared all
    // the same.
    EXPECT_TRUE (g.fromText ("   "));
    EXPECT_TRUE (g == PluginOverviewFilters());
}

TEST (PluginOverviewFilters, isActiveForEachField)
{
    // One change for each of the eleven fields, applied to a fresh filter so that no other field
    // can make it active. The year 0 counts because a bound is set by having a value, not by being
    // other than zero. A new field needs its own entry, or this test passes even if isActive
    // forgets it.
    const std::function<void (PluginOverviewFilters&)> changes[] = {
        [] (auto& f) { f.statuses = {0}; },          [] (auto& f) { f.type = "unknown"; },
        [] (auto& f) { f.makers = {"M"}; },          [] (auto& f) { f.unknownMaker = true; },
        [] (auto& f) { f.formats = {"AU"}; },        [] (auto& f) { f.minimumProjects = 1; },
        [] (auto& f) { f.newestFrom = 0; },          [] (auto& f) { f.newestTo = 2000; },
        [] (auto& f) { f.installedFrom = 2000; },    [] (auto& f) { f.installedTo = 2000; },
        [] (auto& f) { f.installedWithoutDate = true; },
    };
    for (size_t i = 0; i < std::size (changes); ++i)
    {
        PluginOverviewFilters f;
        changes[i] (f);
        EXPECT_TRUE (f.isActive()) << i;
    }
}

TEST (PluginOverviewFilters, typeTest)
{
    auto r = row ("k", "M");
    r.usedAsInstrument = true;
    r.category = "synthesizer";
    EXPECT_TRUE (pluginRowHasType (r, ""));
    EXPECT_TRUE (pluginRowHasType (r, "role:instrument"));
    EXPECT_FALSE (pluginRowHasType (r, "role:effect"));
    EXPECT_TRUE (pluginRowHasType (r, "synthesizer"));
    EXPECT_FALSE (pluginRowHasType (r, "Synthesizer"));
    // "unknown" stands for a row without a category. The role does not matter to it: once the
    // category is cleared below, the row matches although it is still used as an instrument.
    EXPECT_FALSE (pluginRowHasType (r, "unknown"));
    r.category = {};
    EXPECT_TRUE (pluginRowHasType (r, "unknown"));
}

TEST (PluginOverviewFilters, matchesFacetByFacet)
{
    // This row has no install date and no newest year, so it also serves as the undated row in the
    // year cases. The rows below change what their names say and keep the rest plain.
    auto maker = row ("a", "Maker");
    auto other = row ("b", "Other");
    auto noMaker = row ("c", "");
    auto two = row ("d", "Maker");
    two.projects = 2;
    auto three = row ("e", "Maker");
    three.projects = 3;
    auto au = row ("f", "Maker");
    au.formats = {"AU", "CLAP"};
    auto dated2019 = row ("g", "Maker");
    dated2019.installedTimeKnown = true;
    dated2019.installedTime = millisOf (2019);
    auto dated2021 = row ("h", "Maker");
    dated2021.installedTimeKnown = true;
    dated2021.installedTime = millisOf (2021);
    auto newest2015 = row ("i", "Maker");
    newest2015.newestYearKnown = true;
    newest2015.newestYear = 2015;
    auto missing = row ("j", "Maker", 3);
    auto effect = row ("k", "Maker");
    effect.usedAsEffect = true;

    struct Case
    {
        const char* what;
        std::function<void (PluginOverviewFilters&)> set;
        // Number of the one facet that matches skips: 1 maker, 2 format, 3 projects, 4 newest
        // year, 5 install date, and 0 for none. Status and type have no number and are always
        // tested.
        int leaveOut;
        const PluginOverviewRow* rowToTest;
        bool passes;
    };
    // Facets are joined by "and", the choices within one facet by "or": makers {"Other"} with
    // unknownMaker passes a row of either sort. Makers compare exactly, formats without regard to
    // case. For install dates the undated switch adds to the range: from 2020 with it passes the
    // undated row and 2021 but not 2019, and alone it passes undated rows only. The newest year
    // has no such switch, so a row without one fails as soon as a bound is set.
    const Case cases[] = {
        {"no filter", [] (auto&) {}, 0, &noMaker, true},
        {"status kept", [] (auto& f) { f.statuses = {1}; }, 0, &maker, true},
        {"status dropped", [] (auto& f) { f.statuses = {1}; }, 0, &missing, false},
        {"status never left out", [] (auto& f) { f.statuses = {3}; }, 1, &maker, false},
        {"type", [] (auto& f) { f.type = "role:effect"; }, 0, &effect, true},
        {"type dropped", [] (auto& f) { f.type = "role:effect"; }, 0, &maker, false},
        {"type never left out", [] (auto& f) { f.type = "role:effect"; }, 5, &maker, false},
        {"maker exact", [] (auto& f) { f.makers = {"Maker"}; }, 0, &maker, true},
        {"maker case matters", [] (auto& f) { f.makers = {"maker"}; }, 0, &maker, false},
        {"maker other", [] (auto& f) { f.makers = {"Maker"}; }, 0, &other, false},
        {"maker without name", [] (auto& f) { f.makers = {"Maker"}; }, 0, &noMaker, false},
        {"maker left out", [] (auto& f) { f.makers = {"Maker"}; }, 1, &other, true},
        {"unknown maker only: none", [] (auto& f) { f.unknownMaker = true; }, 0, &noMaker, true},
        {"unknown maker only: named", [] (auto& f) { f.unknownMaker = true; }, 0, &maker, false},
        {"maker or unknown", [] (auto& f) { f.makers = {"Other"}; f.unknownMaker = true; }, 0, &other, true},
        {"format any of", [] (auto& f) { f.formats = {"VST2", "clap"}; }, 0, &au, true},
        {"format none of", [] (auto& f) { f.formats = {"VST2", "clap"}; }, 0, &maker, false},
        {"format left out", [] (auto& f) { f.formats = {"VST2"}; }, 2, &maker, true},
        {"format ignores case", [] (auto& f) { f.formats = {"vst3"}; }, 0, &maker, true},
        {"projects at least", [] (auto& f) { f.minimumProjects = 3; }, 0, &three, true},
        {"projects fewer", [] (auto& f) { f.minimumProjects = 3; }, 0, &two, false},
        {"projects left out", [] (auto& f) { f.minimumProjects = 3; }, 3, &two, true},
        {"newest within", [] (auto& f) { f.newestFrom = 2015; f.newestTo = 2015; }, 0, &newest2015, true},
        {"newest below", [] (auto& f) { f.newestFrom = 2016; }, 0, &newest2015, false},
        {"newest above", [] (auto& f) { f.newestTo = 2014; }, 0, &newest2015, false},
        {"newest without year", [] (auto& f) { f.newestTo = 2030; }, 0, &maker, false},
        {"newest left out", [] (auto& f) { f.newestTo = 2030; }, 4, &maker, true},
        {"undated alone: undated", [] (auto& f) { f.installedWithoutDate = true; }, 0, &maker, true},
        {"undated alone: dated", [] (auto& f) { f.installedWithoutDate = true; }, 0, &dated2019, false},
        {"from 2020: later", [] (auto& f) { f.installedFrom = 2020; }, 0, &dated2021, true},
        {"from 2020: earlier", [] (auto& f) { f.installedFrom = 2020; }, 0, &dated2019, false},
        {"from 2020: undated", [] (auto& f) { f.installedFrom = 2020; }, 0, &maker, false},
        {"from 2020 or undated: undated", [] (auto& f) { f.installedFrom = 2020; f.installedWithoutDate = true; }, 0,
         &maker, true},
        {"from 2020 or undated: later", [] (auto& f) { f.installedFrom = 2020; f.installedWithoutDate = true; }, 0,
         &dated2021, true},
        {"from 2020 or undated: earlier", [] (auto& f) { f.installedFrom = 2020; f.installedWithoutDate = true; }, 0,
         &dated2019, false},
        {"to 2019", [] (auto& f) { f.installedTo = 2019; }, 0, &dated2019, true},
        {"installed left out", [] (auto& f) { f.installedWithoutDate = true; }, 5, &dated2019, true},
    };
    for (const auto& c : cases)
    {
        // A new filter for each case, so the facets set by one case cannot affect the next.
        PluginOverviewFilters f;
        c.set (f);
        EXPECT_EQ (f.matches (*c.rowToTest, c.leaveOut), c.passes) << c.what;
    }
}
