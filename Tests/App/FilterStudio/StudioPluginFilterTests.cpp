/*
 * Checks how the plugin uses of many projects become the entries of a filter, and how those
 * entries are then used. Device rows go into studioPluginFilterEntries together with an optional
 * list of installed plugins and the source format of each project; out come entries and key sets
 * under the same ids. An id is made of the plugin's keys, each closed by "|", with a number after
 * it when two plugins share their keys. The later tests take projects out of an entry by role and
 * missing state, and lead an old choice to its present id through the key sets.
 */
#include "App/FilterStudio/StudioPluginFilter.h"
#include "Core/Plugins/PluginIdentity.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// One use of a plugin in a project. The role is compared by its first character, so it may be
// empty, which leaves the row's own default, but not null.
StudioDeviceRow use (std::int64_t project, const char* format, const char* id, const char* name, const char* vendor,
                     const char* role = "instrument")
{
    StudioDeviceRow row;
    row.projectId = project;
    row.device.format = format;
    row.device.pluginId = id;
    row.device.name = name;
    row.device.vendor = vendor;
    if (*role != 0)
        row.device.role = role;
    return row;
}

InstalledPlugin installedEntry (const char* format, const char* name, const char* vendor)
{
    InstalledPlugin entry;
    entry.format = format;
    entry.name = name;
    // The name key goes through pluginBundleName rather than being written by hand, so that
    // installed plugins are compared under the key the program itself would form.
    entry.nameKey = pluginBundleName (name);
    entry.vendor = vendor;
    entry.path = std::string ("/plugins/") + name;
    return entry;
}

// The ids come in the order in which the entries are kept, so the tests that compare the whole
// list also check that order.
std::vector<std::string> idsOf (const StudioPluginFilterEntries& built)
{
    std::vector<std::string> ids;
    for (const auto& [id, entry] : built.entries)
        ids.push_back (id);
    return ids;
}
} // namespace

TEST (StudioPluginFilter, oneEntryPerPluginKeyedByEveryKeyItIsKnownUnder)
{
    // The two Serum uses have different identities in different formats and are joined through
    // their equal name and vendor. "vst2:0" counts as no identity, so "Tape.dll", "tape" and
    // "TAPE" all end under the key "vst2:tape:Acme".
    const auto built = studioPluginFilterEntries (
        {use (1, "vst3", "vst3:0123456789ABCDEF0123456789ABCDEF", "Serum", "Xfer"),
         use (2, "vst2", "vst2:1483109208", "Serum", "Xfer"),
         // Without an identity, the same format, name key and vendor are one key.
         use (1, "vst2", "vst2:0", "Tape.dll", "Acme", "audioFX"), use (3, "vst2", "", "tape", "Acme", "audioFX"),
         use (4, "vst2", "", "TAPE", "Acme", "noteFX")},
        nullptr, {});

    ASSERT_EQ (idsOf (built), (std::vector<std::string>{"vst2:1483109208|vst3:0123456789ABCDEF0123456789ABCDEF|",
                                                         "vst2:tape:Acme|"}));
    const auto& serum = built.entries.at ("vst2:1483109208|vst3:0123456789ABCDEF0123456789ABCDEF|");
    EXPECT_EQ (serum.name, "Serum");
    EXPECT_EQ (serum.allProjects, (std::set<std::int64_t>{1, 2}));
    EXPECT_EQ (serum.instrumentProjects, (std::set<std::int64_t>{1, 2}));
    EXPECT_TRUE (serum.missingProjects.empty()) << "no check of installed plugins yet";
    // Without a list of installed plugins both references get state 3, which does not count as
    // missing.
    EXPECT_EQ (serum.summary.installStates, (std::vector<std::int32_t>{3, 3}));

    const auto& tape = built.entries.at ("vst2:tape:Acme|");
    // The key set holds the bare keys; the closing "|" belongs to the id alone.
    EXPECT_EQ (built.keySets.at ("vst2:tape:Acme|"), (std::set<std::string>{"vst2:tape:Acme"}));
    EXPECT_EQ (tape.allProjects, (std::set<std::int64_t>{1, 3, 4}));
    // An "audioFX" use counts as an effect and a "noteFX" use as a MIDI effect. Project 4 is
    // therefore absent here, although it is among all projects.
    EXPECT_EQ (tape.effectProjects, (std::set<std::int64_t>{1, 3}));
    EXPECT_EQ (tape.midiEffectProjects, (std::set<std::int64_t>{4}));
    EXPECT_TRUE (tape.instrumentProjects.empty());
}

TEST (StudioPluginFilter, twoPluginsOfTheSameKeysAreNumbered)
{
    // Workstation devices without an id are not joined by name, yet share their key text.
    const auto built = studioPluginFilterEntries (
        {use (1, "builtin", "", "Simpler", "Ableton"), use (2, "builtin", "", "Simpler", "Ableton")}, nullptr, {});
    // The first use keeps the plain id and the second gets "#2" after the last "|". Without the
    // number the two entries would fall under one id.
    ASSERT_EQ (idsOf (built), (std::vector<std::string>{"builtin:simpler:Ableton|", "builtin:simpler:Ableton|#2"}));
    EXPECT_EQ (built.entries.at ("builtin:simpler:Ableton|").allProjects, (std::set<std::int64_t>{1}));
    EXPECT_EQ (built.entries.at ("builtin:simpler:Ableton|#2").allProjects, (std::set<std::int64_t>{2}));
    EXPECT_TRUE (built.entries.at ("builtin:simpler:Ableton|").summary.isDawDevice);
}

TEST (StudioPluginFilter, onlyAReferenceMissingInEveryFormatCountsAsMissing)
{
    InstalledPluginList installed;
    installed.scanned = true;
    // Diva is installed as VST2 only and Zebra not at all, which separates "missing in this
    // format" from "missing in every format".
    installed.entries = {installedEntry ("vst2", "Diva", "u-he")};
    const auto built = studioPluginFilterEntries (
        {use (1, "vst2", "", "Diva", "u-he"), use (2, "vst3", "", "Diva", "u-he"), use (3, "vst3", "", "Zebra", "Zed")},
        &installed, {});

    const auto& diva = built.entries.at ("vst2:diva:u-he|vst3:diva:u-he|");
    // State 0 belongs to the VST2 reference, which is installed as such, and 1 to the VST3
    // reference, whose plugin is installed in another format.
    EXPECT_EQ (diva.summary.installStates, (std::vector<std::int32_t>{0, 1}));
    EXPECT_TRUE (diva.missingProjects.empty()) << "installed in another format is not missing";
    const auto& zebra = built.entries.at ("vst3:zebra:Zed|");
    EXPECT_EQ (zebra.missingProjects, (std::set<std::int64_t>{3}));

    std::set<std::int64_t> passing;
    // With the flag true just the missing projects are wanted. Diva contributes none, so project 3
    // from Zebra is all that remains.
    collectPluginFilterProjects (diva, 0, true, passing);
    collectPluginFilterProjects (zebra, 0, true, passing);
    EXPECT_EQ (passing, (std::set<std::int64_t>{3}));
    passing.clear();
    // Role 0 takes any use, 1 instruments and 2 effects.
    collectPluginFilterProjects (diva, 2, false, passing);
    EXPECT_TRUE (passing.empty()) << "Diva is used as an instrument only";
    collectPluginFilterProjects (diva, 1, false, passing);
    EXPECT_EQ (passing, (std::set<std::int64_t>{1, 2}));
}

TEST (StudioPluginFilter, theFacetWalksEveryProjectOfARoleWithItsMissingStateFromListOrSet)
{
    InstalledPluginList installed;
    installed.scanned = true;
    installed.entries = {installedEntry ("vst3", "Diva", "u-he")};
    // Zebra: missing everywhere; an instrument in 4 and 9, an effect in 7 and 9.
    const auto built = studioPluginFilterEntries ({use (9, "vst3", "", "Zebra", "Zed"), use (4, "vst3", "", "Zebra", "Zed"),
                                                   use (7, "vst3", "", "Zebra", "Zed", "audioFX"),
                                                   use (9, "vst3", "", "Zebra", "Zed", "audioFX"),
                                                   use (5, "vst3", "", "Diva", "u-he")},
                                                  &installed, {});
    // Records the projects in the order they are visited, so the comparison covers the ascending
    // order and shows that project 9, used in both roles, is visited once.
    const auto walk = [] (const StudioPluginFilterEntry& entry, int role)
    {
        std::vector<std::pair<std::int64_t, bool>> seen;
        forEachPluginProject (entry, role, [&] (std::int64_t project, bool missing) { seen.emplace_back (project, missing); });
        return seen;
    };
    using Seen = std::vector<std::pair<std::int64_t, bool>>;
    const auto& zebra = built.entries.at ("vst3:zebra:Zed|");
    const auto& diva = built.entries.at ("vst3:diva:u-he|");
    // A copy with its lists emptied but its sets kept, to reach the walk over the sets. Both ways
    // have to give the same projects and missing states.
    auto byHand = zebra;
    byHand.allList = byHand.instrumentList = byHand.effectList = {};
    // The cases point into the built entries and at the copy, all of which live until the end of
    // the test.
    const struct
    {
        const char* what;
        const StudioPluginFilterEntry* entry;
        int role;
        Seen expected;
    } cases[] = {{"any role", &zebra, 0, {{4, true}, {7, true}, {9, true}}},
                 {"instrument", &zebra, 1, {{4, true}, {9, true}}},
                 {"effect", &zebra, 2, {{7, true}, {9, true}}},
                 {"installed", &diva, 0, {{5, false}}},
                 {"an effect it never is", &diva, 2, {}},
                 {"an entry without its lists walks the sets", &byHand, 0, {{4, true}, {7, true}, {9, true}}},
                 {"the sets by role", &byHand, 2, {{7, true}, {9, true}}}};
    for (const auto& c : cases)
        EXPECT_EQ (walk (*c.entry, c.role), c.expected) << c.what;
}

TEST (StudioPluginFilter, entriesDescribeFormatsInstallStateAndWorkstations)
{
    InstalledPluginList installed;
    installed.scanned = true;
    installed.entries = {installedEntry ("vst3", "Serum", "Xfer"), installedEntry ("vst3", "Diva", "u-he")};
    // Called once the entries are filled in. The text expected for "Diva 2" names the installed
    // "Diva" as similar.
    installed.indexSimilarNames();
    // Project 13 is left out on purpose; its Serum use must add no workstation to the text.
    const std::map<std::int64_t, std::string> formats{{10, "ableton"}, {11, "logic"}, {12, "bitwig"}};
    const auto built = studioPluginFilterEntries (
        {use (10, "vst3", "", "Serum", "Xfer"), use (11, "au", "", "Serum", "Xfer"),
         use (12, "vst3", "", "Diva 2", "u-he", "audioFX"), use (10, "builtin", "Simpler", "Simpler", "Ableton"),
         // A project the snapshot has no format for names no workstation.
         use (13, "vst3", "", "Serum", "Xfer")},
        &installed, formats);

    // A device of the workstation has no format text, and its details go without the "Used as"
    // line. "Diva 2" is reported as not installed, since a similar name is a hint and no match.
    const struct
    {
        const char* name;
        const char* formatsText;
        const char* detailText;
    } cases[] = {
        // Installed as VST3 only: the AU use counts as installed in another format.
        {"Serum", "VST3, AU",
         "Serum\nVendor: Xfer\nUsed as: VST3, AU\nInstalled here: VST3\nRole: Instrument\nDAWs: Ableton Live, Logic Pro"},
        {"Diva 2", "VST3",
         "Diva 2\nVendor: u-he\nUsed as: VST3\nInstalled here: no (Similar name installed: Diva)\nRole: Effect\n"
         "DAWs: Bitwig Studio"},
        {"Simpler", "", "Simpler\nVendor: Ableton\nInstalled here: DAW device\nRole: Instrument\nDAWs: Ableton Live"},
    };
    // Five uses give three entries, because the three Serum uses are joined across VST3 and AU.
    ASSERT_EQ (built.entries.size(), std::size (cases));
    for (const auto& c : cases)
    {
        // Searched by name, which is unique among these entries, so the test does not depend on
        // how the ids are formed.
        const StudioPluginFilterEntry* found = nullptr;
        for (const auto& [id, entry] : built.entries)
            if (entry.name == c.name)
                found = &entry;
        ASSERT_NE (found, nullptr) << c.name;
        EXPECT_EQ (found->formatsText, c.formatsText) << c.name;
        EXPECT_EQ (found->detailText, c.detailText) << c.name;
    }
}

TEST (StudioPluginFilter, aChoiceFollowsItsKeysOrIsCleared)
{
    // Written by hand, so the rules for following a choice are tested apart from the building of
    // entries. The key "c" is in two plugins, as happens with numbered duplicates.
    const std::map<std::string, std::set<std::string>> keys{
        {"a|b|", {"a", "b"}}, {"c|", {"c"}}, {"c|#2", {"c"}}, {"d|", {"d"}}};
    // An empty expectation means that the choice is cleared. It is expected whenever the keys do
    // not lead to exactly one plugin, including when the old id holds no key at all.
    const struct
    {
        const char* old;
        std::optional<std::string> expected;
    } cases[] = {
        {"a|b|", "a|b|"},      // still there
        {"a|", "a|b|"},        // merged: its key leads to the new plugin
        {"b|a|", "a|b|"},      // every key leads to the same plugin
        {"a|d|", std::nullopt}, // keys lead to two plugins
        {"c|", "c|"},
        {"x|#2", std::nullopt}, // a numbered duplicate is not followed
        {"c|#", std::nullopt},  // "#" without digits is a key text; "c|" is in two plugins
        {"e|", std::nullopt},   // a key in no plugin
        {"", std::nullopt},
        {"||", std::nullopt},
    };
    // An id that still exists is kept before its keys are looked at: "c|" stays chosen although
    // its key alone would lead to two plugins.
    for (const auto& c : cases)
        EXPECT_EQ (resolvePluginFilterSelection (c.old, keys), c.expected) << c.old;
}
} // namespace sarnik
