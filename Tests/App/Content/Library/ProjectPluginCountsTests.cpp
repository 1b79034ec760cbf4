// The plugin column from the stored devices: a count for every project of a
// format that stores plugins, the missing ones only once the installed
// plugins are known.

#include "App/Content/Library/ProjectPluginCounts.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (ProjectPluginCounts, EachProjectOfAPluginFormatCountsItsDevicesAndTheMissingOnes)
{
    InstalledPluginList installed;
    InstalledPlugin synth;
    synth.format = "vst3";
    synth.pluginId = "v3:A";
    synth.name = "Synth.vst3";
    synth.nameKey = "synth";
    installed.entries.push_back (synth);

    // Project 1 holds three devices and only v3:A is among the installed plugins, so it counts 3
    // with 2 missing. Project 2 counts 1 with 0 missing.
    const std::map<std::int64_t, std::vector<StoredPluginDevice>> devices{
        {1, {{"vst3", "v3:A", "Synth", "Maker"}, {"vst3", "v3:B", "Bass", "Zed"}, {"clap", "", "Free", "Maker"}}},
        {2, {{"vst3", "v3:A", "Synth", "Maker"}}},
    };
    // Projects 3 and 4 have a format but no stored devices. For reaper that is a known count of 0;
    // for mod there is no entry in the result at all.
    const std::map<std::int64_t, juce::String> formats{{1, "ableton"}, {2, "bitwig"}, {3, "reaper"}, {4, "mod"}};

    struct Case
    {
        std::int64_t id;
        bool known, missingKnown;
        std::uint32_t count;
        std::int32_t missing;
    };
    // ASSERT_NE leaves the lambda with a plain return, so the lambda must return void. An id
    // without an entry is then never dereferenced, and the loop still goes on to the next case.
    const auto check = [] (const std::map<std::int64_t, ProjectPluginCount>& counts, const Case& c)
    {
        const auto found = counts.find (c.id);
        ASSERT_NE (found, counts.end()) << c.id;
        EXPECT_EQ (found->second.known, c.known) << c.id;
        EXPECT_EQ (found->second.missingKnown, c.missingKnown) << c.id;
        EXPECT_EQ (found->second.count, c.count) << c.id;
        EXPECT_EQ (found->second.missing, c.missing) << c.id;
    };

    const auto withList = projectPluginCounts (devices, formats, &installed);
    for (const auto& c : {Case{1, true, true, 3, 2}, Case{2, true, true, 1, 0}, Case{3, true, true, 0, 0}})
        check (withList, c);
    EXPECT_EQ (withList.count (4), 0u) << "a format without plugin data stays not known";
    EXPECT_TRUE (withList.at (1).note.contains ("3 plugin devices"));
    EXPECT_TRUE (withList.at (1).note.contains ("2 not installed"));

    // A null list means the installed plugins are not known. The device counts stay, but missing
    // is 0 with missingKnown false, so that 0 does not say that nothing is missing.
    const auto withoutList = projectPluginCounts (devices, formats, nullptr);
    for (const auto& c : {Case{1, true, false, 3, 0}, Case{3, true, false, 0, 0}})
        check (withoutList, c);
}
} // namespace sarnik
