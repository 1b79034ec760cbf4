// The filter studio's description of one plugin: each install line by the
// states of its uses, the similar names cut after two, the roles and makers.

#include "App/ProjectDetail/PluginDetailText.h"
#include "App/Shell/UiLanguage.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
}

// The line follows a ranking of answers: a DAW device says so even when its states are 2,
// otherwise a use found on this computer counts before one that was not. One use in state 3 is
// enough to turn a plain no into "not checked", as {2, 3} shows, and no uses at all read the same
// way.
TEST (PluginDetailText, installLineFollowsTheStatesOfTheUses)
{
    struct Case
    {
        std::vector<std::int32_t> states;
        bool dawDevice;
        std::set<std::string> installedFormats;
        std::vector<std::string> similar;
        const char* line;
    };
    // Similar names show only with a no. Of A, B and C the first two are printed and the rest
    // counted, 3 - 2 = 1, hence "+1". State 0 without a known format falls back to "yes".
    const Case cases[] = {
        {{2, 2}, true, {}, {}, "Installed here: DAW device"},
        {{1, 2}, false, {"vst2"}, {}, "Installed here: VST2"},
        {{0}, false, {}, {}, "Installed here: yes"},
        {{2, 2}, false, {}, {"A", "B", "C"}, "Installed here: no (Similar name installed: A, B +1)"},
        {{2}, false, {}, {}, "Installed here: no"},
        {{3, 3}, false, {}, {}, "Installed here: not checked"},
        {{2, 3}, false, {}, {}, "Installed here: not checked"},
        {{}, false, {}, {}, "Installed here: not checked"},
    };
    for (const auto& c : cases)
    {
        PluginFilterGroup plugin;
        plugin.name = "Serum";
        plugin.installStates = c.states;
        plugin.isDawDevice = c.dawDevice;
        plugin.installedFormats = c.installedFormats;
        plugin.similarNames = c.similar;
        // The aax entry is there to be dropped: the "Used as" line expected below names VST3
        // alone.
        plugin.formats = {"vst3", "aax"};
        plugin.roles = {"instrument"};
        const auto lines = juce::StringArray::fromLines (pluginDetailText (plugin));
        // Stops before the indexed reads below if a line is missing or added, since the
        // expectations depend on fixed positions.
        ASSERT_EQ (lines.size(), 5) << c.line;
        EXPECT_EQ (lines[0], "Serum");
        EXPECT_EQ (lines[1], "Vendor: unknown");
        EXPECT_EQ (lines[2], "Used as: VST3");
        EXPECT_EQ (lines[3], c.line);
        EXPECT_EQ (lines[4], "Role: Instrument");
    }
}

TEST (PluginDetailText, rolesMakersWorkstationsAndTheFacetLine)
{
    PluginFilterGroup plugin;
    plugin.name = "Verb";
    // Zed and Able tie at 2 uses, and the tie goes to the alphabetically first, not to the one
    // listed first. Minor loses by count.
    plugin.vendorCounts = {{"Zed", 2}, {"Able", 2}, {"Minor", 1}};
    // The unknown role vanishes beside known ones, and Effect is printed before MIDI effect. When
    // no known role is left, the text becomes "unknown", as checked further down.
    plugin.roles = {"noteFX", "audioFX", "somethingElse"};
    plugin.dawNames = {"REAPER", "Ableton Live"};
    // No formats were set, so the "Used as" line is left out rather than printed empty. The DAW
    // line appears only here because the first test sets no names.
    EXPECT_EQ (pluginDetailText (plugin), "Verb\nVendor: Able\nInstalled here: not checked\nRole: Effect, MIDI effect\n"
                                          "DAWs: Ableton Live, REAPER");
    EXPECT_EQ (pluginRoleText ({"other"}), "unknown");
    // Formats come out in a fixed order of their own, whatever the input order, and aax is left
    // out again.
    EXPECT_EQ (pluginFormatsText ({"clap", "au", "vst2", "vst3", "aax"}), "VST3, VST2, AU, CLAP");
    // The total comes first in the call but second in the text: 7 projects, 3 of them matching.
    EXPECT_EQ (pluginFacetDetailText ("Verb", 7, 3), "Verb\n3 of 7 projects match your filters");
    EXPECT_EQ (pluginFacetDetailText ("Verb", 1, 1), "Verb\n1 of 1 project matches your filters");
}

TEST (PluginDetailText, theFacetLinesMadeOnceFollowAChangeOfLanguage)
{
    // The list of plugins keeps its lines between passes: a language applied since gives its own.
    PluginFacetLines lines;
    struct Case
    {
        const char* language;
        const char* many;
        const char* one;
    };
    // English comes twice on purpose: the third pass shows that the kept lines are made anew on a
    // change back as well, not just on the first change.
    for (const auto& c : {Case{"en", "Verb\n3 of 7 projects match your filters", "Verb\n1 of 1 project matches your filters"},
                          Case{"de", "Verb\n3 von 7 Projekten passen zu deinen Filtern", "Verb\n1 von 1 Projekt passt zu deinen Filtern"},
                          Case{"en", "Verb\n3 of 7 projects match your filters", "Verb\n1 of 1 project matches your filters"}})
    {
        ASSERT_EQ (applyUiLanguage (c.language, "en"), c.language);
        EXPECT_EQ (lines.detailText ("Verb", 7, 3), juce::String::fromUTF8 (c.many)) << c.language;
        EXPECT_EQ (lines.detailText ("Verb", 1, 1), juce::String::fromUTF8 (c.one)) << c.language;
    }
    // The interface language outlives this test, and the other tests here compare English texts.
    applyUiLanguage ("en", "en");
}
