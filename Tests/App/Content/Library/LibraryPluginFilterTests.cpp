// The library's plugin filter: which projects each mode keeps, the popup's
// counts and plugin lines, and what a choice does to the filter.

#include "App/Content/Library/LibraryPluginFilter.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// A small record with the fields the filter reads. The filter functions take the map with this
// type, so the names of the fields have to match what they use.
struct Facts
{
    bool hasData = false;
    bool complete = false;
    std::int32_t count = 0;
    std::int32_t missingCount = 0;
};

// 99 and -1 are absent on purpose: the cases use them for a project not counted yet and a row
// outside the index. Project 3 has a count of 2 without data, which shows that the count alone is
// not enough.
const std::map<std::int64_t, Facts> perProject{
    {1, {true, true, 2, 1}},  // a missing plugin, all states known
    {2, {true, true, 3, 0}},  // nothing missing
    {3, {false, false, 2, 0}}, // no plugin data
    {4, {true, false, 2, 1}}, // missing, but not every state known
    {5, {true, true, 0, 0}},  // no plugins
};
// Projects 3 and 5 are in the group although one has no data and the other no plugins. Mode 3 must
// drop them all the same, so membership by itself does not pass.
const std::map<std::string, std::set<std::int64_t>> groupProjects{{"k|", {1, 2, 3, 5}}};

// The label stays empty, as the pass rules are checked by mode, key and known states only.
LibraryPluginFilterState filterOf (std::int32_t mode, bool known, std::string key = {})
{
    LibraryPluginFilterState f;
    f.filterMode = mode;
    f.installStatesKnown = known;
    f.filterKey = std::move (key);
    return f;
}
} // namespace

TEST (LibraryPluginFilter, eachModeKeepsItsProjects)
{
    const struct
    {
        LibraryPluginFilterState filter;
        std::int64_t project;
        bool passes;
    } cases[] = {
        {filterOf (0, false), 99, true},
        {filterOf (1, false), 1, true},
        {filterOf (1, false), 3, false}, // plugins of a format without data are not known
        {filterOf (1, false), 5, false},
        {filterOf (1, false), 99, false}, // not counted yet
        {filterOf (1, false), -1, false}, // a row outside the project index
        {filterOf (2, false), 2, true},   // waits for install states and hides nothing
        {filterOf (2, false), -1, true},
        {filterOf (2, true), 1, true},
        {filterOf (2, true), 2, false},
        {filterOf (2, true), 4, false}, // incomplete states do not count as missing
        {filterOf (2, true), -1, false},
        {filterOf (3, false, "k|"), 1, true},
        {filterOf (3, false, "k|"), 2, true},
        {filterOf (3, false, "k|"), 3, false},
        {filterOf (3, false, "k|"), 5, false},
        {filterOf (3, false, "k|"), -1, false},
        {filterOf (3, false, "other|"), 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (projectPassesPluginFilter (c.filter, c.project, perProject, groupProjects), c.passes)
            << "mode " << c.filter.filterMode << " known " << c.filter.installStatesKnown << " project " << c.project;

    const std::vector<std::int64_t> rows{1, 2, 3, 4, -1};
    // The mode argument replaces the filter's own: mode 1 keeps projects 1, 2 and 4, whereas the
    // filter's mode 3 with "k|" would keep just 1 and 2.
    EXPECT_EQ (countProjectsForPluginFilter (rows, 1, filterOf (3, true, "k|"), perProject, groupProjects), 3);
    // Only project 1 counts: 2 and 3 miss nothing, 4 has incomplete states and -1 has no facts.
    EXPECT_EQ (countProjectsForPluginFilter (rows, 2, filterOf (0, true), perProject, groupProjects), 1);
    // With unknown install states the missing mode hides nothing, so all five rows count, the one
    // with -1 included.
    EXPECT_EQ (countProjectsForPluginFilter (rows, 2, filterOf (0, false), perProject, groupProjects), 5);
}

TEST (LibraryPluginFilter, pluginLinesNameSameNamedPluginsByVendorAndSortByCountThenLabel)
{
    const std::map<std::string, std::set<std::int64_t>> groups{
        {"a|", {1, 2}}, {"b|", {1, 2}}, {"c|", {9}}, {"d|", {1}}, {"e|", {1, 2}}, {"nameless|", {1}}};
    const std::map<std::string, std::string> names{
        {"a|", "beta"}, {"b|", "Diva"}, {"c|", "Unused here"}, {"d|", "Diva"}, {"e|", "Alpha"}};
    const std::map<std::string, std::set<std::string>> formats{{"a|", {"vst3", "clap"}}};
    const std::map<std::string, std::string> vendors{{"b|", "u-he"}, {"d|", "Other"}};
    // A line counts the listed projects that its group contains. "c|" holds just project 9, which
    // is not listed, and still gets a line with 0; "nameless|" has no entry in names and gets
    // none.
    const auto choices = pluginFilterChoices ({1, 2, 3, -1}, groups, names, formats, vendors,
                                              [] (const std::set<std::string>& keys)
                                              {
                                                  // The keys arrive in a set and so in sorted order,
                                                  // which is why "vst3", "clap" comes out as
                                                  // "clap+vst3".
                                                  juce::StringArray parts;
                                                  for (const auto& k : keys)
                                                      parts.add (k);
                                                  return parts.joinIntoString ("+");
                                              });
    std::vector<juce::String> lines;
    for (const auto& c : choices)
        lines.push_back (c.label + " " + juce::String (c.projects) + " " + c.formatsText);
    // Higher counts come first, then labels regardless of case: by character codes "Diva" would
    // stand before "beta". The vendor is added just to the two plugins named Diva, and "Diva -
    // Other" comes later because of its count of 1.
    EXPECT_EQ (lines, (std::vector<juce::String>{"Alpha 2 ", "beta 2 clap+vst3", "Diva - u-he 2 ", "Diva - Other 1 ",
                                                 "Unused here 0 "}));
}

TEST (LibraryPluginFilter, choosingTheActiveChoiceAgainSwitchesTheFilterOff)
{
    LibraryPluginFilterState f;
    // Nothing can be called missing while the install states are unknown, so the choice is ignored
    // and the mode stays 0.
    EXPECT_EQ (choosePluginFilter (f, "missing", {}, {}), PluginFilterChange::ignored) << "install states unknown";
    EXPECT_EQ (f.filterMode, 0);

    const struct
    {
        const char* choice;
        const char* key;
        PluginFilterChange change;
        std::int32_t mode;
        // The button numbers its modes differently from the filter: 1, 2 and 3 become 2, 3 and 1,
        // and only 0 stays the same.
        int buttonMode;
        std::string query;
    } steps[] = {
        {"all", "", PluginFilterChange::set, 1, 2, "all"},
        {"all", "", PluginFilterChange::switchedOff, 0, 0, ""},
        {"group", "k|", PluginFilterChange::set, 3, 1, "k|"},
        {"group", "j|", PluginFilterChange::set, 3, 1, "j|"},
        {"group", "j|", PluginFilterChange::switchedOff, 0, 0, ""},
        {"group", "k|", PluginFilterChange::set, 3, 1, "k|"},
        {"group", "", PluginFilterChange::switchedOff, 0, 0, ""},
        {"missing", "", PluginFilterChange::set, 2, 3, "missing"},
        {"all", "", PluginFilterChange::set, 1, 2, "all"},
    };
    // Set before the steps, since the "missing" step would otherwise be ignored as above. The
    // steps share one filter, so each depends on the state the one before it left: "j|" after "k|"
    // changes the plugin, and "j|" again switches off.
    f.installStatesKnown = true;
    for (const auto& s : steps)
    {
        EXPECT_EQ (choosePluginFilter (f, s.choice, s.key, juce::String (s.key) + " label"), s.change) << s.choice << s.key;
        EXPECT_EQ (f.filterMode, s.mode) << s.choice << s.key;
        EXPECT_EQ (pluginFilterButtonMode (f.filterMode), s.buttonMode);
        EXPECT_EQ (pluginFilterQuery (f), s.query);
        if (s.mode == 0)
        {
            // Switching off also clears the key and label, so no earlier plugin remains behind
            // mode 0.
            EXPECT_TRUE (f.filterKey.empty() && f.filterLabel.isEmpty());
        }
    }
    // The last step has an empty key, so its label is just the added " label"; the label is stored
    // for mode 1 as well.
    EXPECT_EQ (f.filterLabel, " label");
    clearPluginFilter (f);
    EXPECT_EQ (f.filterMode, 0);

    const struct
    {
        bool known, loaded, scanned;
        // Known states need no note, whatever the other flags say. Unknown ones give 2 only when
        // loading is done and no scan has been made, and 1 in the other two cases.
        int note;
    } notes[] = {{true, true, true, 0}, {false, false, false, 1}, {false, true, true, 1}, {false, true, false, 2}};
    for (const auto& n : notes)
        EXPECT_EQ (pluginFilterScanNote (n.known, n.loaded, n.scanned), n.note);
}
