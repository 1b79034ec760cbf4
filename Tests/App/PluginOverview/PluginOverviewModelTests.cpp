// The library plugin summary, its count texts and the plugins tab's model over
// device rows made here: group keys and their number suffixes, per-project
// facts with and without a scan, and each row's maker, kind, formats, install
// state, distinctness and project uses.

#include "App/PluginOverview/PluginCountTexts.h"
#include "App/PluginOverview/PluginOverviewModel.h"
#include "Core/Plugins/PluginIdentity.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// Collects device rows through chained calls of add, in the order in which the summary and the
// model receive them.
struct Devices
{
    std::vector<PluginDeviceRow> rows;

    Devices& add (std::int64_t project, std::optional<std::int64_t> track, const std::string& format,
                  const std::string& name, const std::string& pluginId = {}, const std::string& vendor = {},
                  std::optional<std::string> role = std::nullopt)
    {
        PluginDeviceRow row;
        // Ids count from 1 in the order of adding, so a test can name a device by its position, as
        // the check of deviceIds does.
        row.id = (std::int64_t) rows.size() + 1;
        row.projectId = project;
        row.trackId = track;
        row.device.format = format;
        row.device.name = name;
        row.device.pluginId = pluginId;
        row.device.vendor = vendor;
        row.device.role = std::move (role);
        // Derived from the name in lower case, as in the scan entries below: a device called
        // "Thing" is then found under the key "thing".
        row.nameKey = juce::String (name).toLowerCase().toStdString();
        rows.push_back (std::move (row));
        return *this;
    }
};

std::vector<PresentProject> projectsOf (std::initializer_list<std::int64_t> ids, const std::string& format = "ableton")
{
    std::vector<PresentProject> projects;
    for (const auto id : ids)
        projects.push_back ({id, format});
    return projects;
}

// Makes a list that counts as the result of a scan, so a plugin that is not in it is missing
// rather than unknown. The index of similar names is built last, when the entries are in place.
InstalledPluginList scannedList (std::vector<InstalledPlugin> entries)
{
    InstalledPluginList list;
    list.entries = std::move (entries);
    list.scanned = true;
    list.indexSimilarNames();
    return list;
}

// Runs both stages as one: the summary gives the devices their group keys and install codes, and
// the overview turns these into rows. Both stages must get the same device rows, since the keys
// are matched to devices by position. A null installed list stands for a library without a scan.
PluginOverviewModel modelOf (const Devices& devices, const std::vector<PresentProject>& projects,
                             const InstalledPluginList* installed = nullptr,
                             const std::vector<ProjectInfoRow>& projectRows = {},
                             const std::map<std::int64_t, std::string>& uids = {},
                             std::vector<int>* codesOut = nullptr)
{
    // Every project passed in counts as having current data. Tests that need a stale project call
    // projectPluginSummary themselves.
    std::set<std::int64_t> data;
    for (const auto& p : projects)
        data.insert (p.id);
    std::vector<int> codes;
    std::vector<std::vector<std::string>> files;
    const auto summary = projectPluginSummary (projects, devices.rows, data, installed, &codes, &files);
    if (codesOut != nullptr)
        *codesOut = codes;
    return pluginOverviewRows (devices.rows, summary.deviceKeys, summary.names, codes, installed,
                               (std::int32_t) projects.size(), files, projectRows, uids);
}

// Returns a pointer into the model, so the model has to outlive it. With a temporary model the
// result may be used only within the same expression. When several rows share the name the first
// is returned, and null when there is none.
const PluginOverviewRow* rowNamed (const PluginOverviewModel& model, const juce::String& name)
{
    for (const auto& row : model.rows)
        if (row.name == name)
            return &row;
    return nullptr;
}
} // namespace

TEST (LibraryPluginSummary, projectsGetTheirFactsByFormatDataAndScan)
{
    // Project 1 has two plugins and a built-in device, project 4 a built-in device only. Project 6
    // is present with no devices at all, and project 7 has a format that holds no plugin data.
    Devices devices;
    devices.add (1, 10, "vst3", "Synth", "vst3:AA", "Maker", "instrument")
        .add (1, 11, "vst2", "Verb", "vst2:1234", "Other", "audioFX")
        .add (1, 11, "builtin", "EQ Eight", "ableton:eq8")
        .add (2, 20, "vst2", "Verb", "vst2:1234", "Other")
        .add (3, 30, "vst3", "Synth", "vst3:AA", "Maker")
        .add (4, 40, "builtin", "Operator", "ableton:op")
        .add (5, 50, "vst3", "Synth", "vst3:AA", "Maker");
    std::vector<PresentProject> projects = {{1, "ableton"}, {2, "ableton"}, {3, "ableton"}, {4, "ableton"}, {6, "ableton"},
                                            {7, "midi"}};
    // Project 2 is stale, project 5 removed (not present).
    const std::set<std::int64_t> data = {1, 3, 4, 6, 7};

    const auto unscanned = projectPluginSummary (projects, devices.rows, data, nullptr);
    struct Case
    {
        std::int64_t project;
        bool hasData, complete;
        int count;
    };
    // The built-in device is not counted, so project 1 has 2. Project 2 keeps its count of 1
    // although its data is stale. Project 7 is in the data set and still reports no data, because
    // of its format. Without a scan none of them is complete and nothing is called missing.
    for (const auto& c : {Case {1, true, false, 2}, Case {2, false, false, 1}, Case {4, true, false, 0},
                          Case {6, true, false, 0}, Case {7, false, false, 0}})
    {
        const auto& info = unscanned.perProject.at (c.project);
        EXPECT_EQ (info.hasData, c.hasData) << c.project;
        EXPECT_EQ (info.complete, c.complete) << c.project;
        EXPECT_EQ (info.count, c.count) << c.project;
        EXPECT_EQ (info.missingCount, 0) << c.project;
    }
    EXPECT_EQ (unscanned.perProject.count (5), 0u);
    EXPECT_EQ (unscanned.groupProjects.at ("vst3:AA|"), (std::set<std::int64_t> {1, 3}));
    // Project 2 uses this plugin too, but a stale project is left out of the group.
    EXPECT_EQ (unscanned.groupProjects.at ("vst2:1234|"), (std::set<std::int64_t> {1}));
    // One key for each device, in device order. Built-in devices and those of the stale and the
    // removed project get an empty key, which keeps the positions aligned with the device rows.
    EXPECT_EQ (unscanned.deviceKeys, (std::vector<std::string> {"vst3:AA|", "vst2:1234|", "", "", "vst3:AA|", "", ""}));

    // With a scan the synth is installed, the reverb missing; a built-in-only project is complete.
    auto installed = scannedList ({{"vst3", "vst3:AA", "synth", "Synth.vst3", "Maker", {}, "/p/Synth.vst3", 1, {}, {}}});
    const auto scanned = projectPluginSummary (projects, devices.rows, data, &installed);
    const auto& first = scanned.perProject.at (1);
    EXPECT_TRUE (first.complete);
    // Of the two plugins in project 1 the synth is found by its id, which leaves "Verb" as the
    // missing one.
    EXPECT_EQ (first.missingCount, 1);
    EXPECT_EQ (first.missingNames, std::vector<std::string> {"Verb"});
    EXPECT_TRUE (scanned.perProject.at (4).complete);
    EXPECT_EQ (scanned.perProject.at (3).missingCount, 0);

    EXPECT_EQ (projectPluginCountText (first, "ableton", &installed), "2 plugins, 1 missing\nVerb");
    EXPECT_EQ (projectPluginCountText (unscanned.perProject.at (1), "ableton", nullptr), "2 plugins");
    // The stored count is 1, but it comes from stale data and is not shown.
    EXPECT_EQ (projectPluginCountText (unscanned.perProject.at (2), "ableton", nullptr), "Plugin count is not known");
    // Projects 2 and 7 both report no data. The format passed in decides whether the text calls
    // the count unknown or says that the format has none.
    EXPECT_EQ (projectPluginCountText (unscanned.perProject.at (7), "midi", nullptr), "No plugin data for this format");
    EXPECT_EQ (projectPluginCountText (unscanned.perProject.at (4), "ableton", nullptr), "No plugins in this project");
}

TEST (LibraryPluginSummary, sameIdentitiesGetNumberedKeysAndSameNamesTheirVendors)
{
    // "vst2:0" is no identity; the two makers keep the groups apart under equal names.
    Devices devices;
    devices.add (1, 1, "vst2", "Comp", "vst2:0", "Alpha").add (2, 2, "vst2", "Comp", "vst2:0", "Beta");
    const auto summary = projectPluginSummary (projectsOf ({1, 2}), devices.rows, {1, 2}, nullptr);
    ASSERT_EQ (summary.groupProjects.size(), 2u);
    // With no usable id the key is made from the format, the name in lower case and the maker.
    EXPECT_EQ (summary.groupProjects.count ("vst2:comp:Alpha|"), 1u);
    // Both groups are called "Comp", so each is listed with its maker to tell them apart.
    EXPECT_EQ (summary.vendorForSameName.size(), 2u);
    EXPECT_EQ (summary.vendorForSameName.at ("vst2:comp:Beta|"), "Beta");

    // A suffix is "#" and digits after the "|", up to the very end of the key. A "#2" before the
    // bar belongs to the identity, and "#" without digits or "#2a" does not count.
    EXPECT_FALSE (hasNumberSuffix ("vst3:AA|"));
    EXPECT_TRUE (hasNumberSuffix ("vst3:AA|#2"));
    EXPECT_FALSE (hasNumberSuffix ("vst3:#2|"));
    EXPECT_FALSE (hasNumberSuffix ("vst3:AA|#"));
    EXPECT_FALSE (hasNumberSuffix ("vst3:AA|#2a"));
}

TEST (LibraryPluginSummary, missingNamesAreCutAtTheLimit)
{
    // Filled by hand, since the texts read just these fields. Here missingCount agrees with the
    // seven names.
    ProjectPluginInfo info;
    info.hasData = info.complete = true;
    info.count = 9;
    for (const auto* name : {"A", "B", "C", "D", "E", "F", "G"})
        info.missingNames.push_back (name);
    info.missingCount = 7;
    // Five of the seven names are written out, and "+ 2" stands for the other two.
    EXPECT_EQ (missingNamesText (info, 5), "A, B, C, D, E, + 2");
    EXPECT_EQ (projectPluginCountText (info, "ableton", nullptr), "9 plugins, 7 missing\nA, B, C, D, E, + 2");
    // When the facts are not complete, the number of missing plugins disappears from the first
    // line while the names below it stay.
    info.complete = false;
    EXPECT_EQ (projectPluginCountText (info, "ableton", nullptr), "9 plugins\nA, B, C, D, E, + 2");
    // The short form writes out two names and counts the rest: 4 - 2 = 2.
    EXPECT_EQ (shortNameList ({"a", "b", "c", "d"}), "a, b +2");
}

TEST (PluginOverviewModel, rowsMergeFormatsAndTellInstallStates)
{
    Devices devices;
    // The VST3 and the VST2 devices share name and maker and end up in one row, although only the
    // VST3 one has an id. Two of the three sit on the same track of project 2.
    devices.add (1, 1, "vst3", "Serum", "vst3:S1", "Xfer Records", "instrument")
        .add (2, 2, "vst2", "Serum", {}, "Xfer Records", "instrument")
        .add (2, 2, "vst2", "Serum", {}, "Xfer Records", "instrument")
        .add (3, 3, "unknown", "Pro Tools Verb", "aax:ABCD:EFGH", {}, "audioFX")
        .add (3, std::nullopt, "builtin", "Utility", "ableton:util");
    const auto model = modelOf (devices, projectsOf ({1, 2, 3}));
    ASSERT_EQ (model.rows.size(), 2u);
    const auto* serum = rowNamed (model, "Serum");
    ASSERT_NE (serum, nullptr);
    // Formats are listed once each, however many devices use them.
    EXPECT_EQ (serum->formats, (std::vector<juce::String> {"VST3", "VST2"}));
    EXPECT_EQ (serum->projects, 2);
    // Three devices on two different tracks count as 2 tracks.
    EXPECT_EQ (serum->tracks, 2);
    // Without a scan the install state is unknown in both projects that use the plugin, and the
    // row's own state is 0.
    EXPECT_EQ (serum->unknownProjects, 2);
    EXPECT_TRUE (serum->usedAsInstrument);
    EXPECT_FALSE (serum->usedAsEffect);
    EXPECT_EQ (serum->installState, 0);
    // Holds each device, including the two on the same track, which count as one for the tracks.
    EXPECT_EQ (model.deviceIds.at (serum->key), (std::vector<std::int64_t> {1, 2, 3}));
    const auto* verb = rowNamed (model, "Pro Tools Verb");
    ASSERT_NE (verb, nullptr);
    // The device gives its format as "unknown", so "AAX" can only come from the prefix of its
    // plugin id.
    EXPECT_EQ (verb->formats, std::vector<juce::String> {"AAX"});
    EXPECT_TRUE (verb->usedAsEffect);

    // Only built-in devices: no rows.
    Devices builtin;
    builtin.add (1, 1, "builtin", "Operator", "ableton:op");
    EXPECT_TRUE (modelOf (builtin, projectsOf ({1})).rows.empty());
}

TEST (PluginOverviewModel, installStateFollowsTheCodesOfTheDevices)
{
    // Per case: which projects have the plugin installed as VST3 (the device format), as VST2 only, or not.
    struct Case
    {
        const char* what;
        std::vector<std::string> installedFormats;
        std::vector<std::string> deviceFormats;
        int state;
    };
    // The devices are VST3 throughout. The same plugin installed as VST3 gives state 1, installed
    // as VST2 only gives 2, and not installed at all gives 3.
    const Case cases[] = {
        {"own format", {"vst3"}, {"vst3", "vst3"}, 1},
        {"other format", {"vst2"}, {"vst3"}, 2},
        {"missing", {}, {"vst3"}, 3},
    };
    for (const auto& c : cases)
    {
        Devices devices;
        std::int64_t project = 1;
        // The comma joins both steps into the one statement of the loop, so each device goes into
        // a project and track of its own.
        for (const auto& format : c.deviceFormats)
            devices.add (project, project, format, "Thing", {}, "Maker"), ++project;
        std::vector<InstalledPlugin> entries;
        // Neither the entries nor the devices carry an id, so they can meet by name and maker
        // only.
        for (const auto& format : c.installedFormats)
            entries.push_back ({format, {}, "thing", "Thing." + (format == "vst2" ? std::string ("dll") : format), "Maker",
                                {}, "/p/Thing." + format, 1, {}, {}});
        // A plugin that no project uses, so the list is not empty in the missing case and must not
        // be taken for "Thing".
        entries.push_back ({"vst2", {}, "other", "Other.dll", "", {}, "/p/Other.dll", 1, {}, {}});
        const auto installed = scannedList (entries);
        const auto model = modelOf (devices, projectsOf ({1, 2}), &installed);
        const auto* row = rowNamed (model, "Thing");
        ASSERT_NE (row, nullptr) << c.what;
        EXPECT_EQ (row->installState, c.state) << c.what;
        // The installed formats are filled for state 2 alone. In the other states the list stays
        // empty, even when the plugin's own format is installed.
        if (c.state == 2)
            EXPECT_EQ (row->installedFormats, std::vector<juce::String> {"VST2"}) << c.what;
        else
            EXPECT_TRUE (row->installedFormats.empty()) << c.what;
        EXPECT_EQ (row->installedTimeKnown, false) << c.what; // the files are not there
    }
}

TEST (PluginOverviewModel, makerAndKindAreVotedWithTheCatalogue)
{
    // The key ignores case, spaces and punctuation and drops a company form at the end, such as
    // "GmbH", "Inc." or "Co". Letters outside ASCII are dropped as well, so "Café Co" becomes
    // "caf".
    EXPECT_EQ (vendorKey ("Native Instruments GmbH"), "nativeinstruments");
    EXPECT_EQ (vendorKey ("native-instruments"), "nativeinstruments");
    EXPECT_EQ (vendorKey ("Acme, Inc."), "acme");
    EXPECT_EQ (vendorKey ("Café Co"), "caf");

    Devices devices;
    // One id, so one group, whatever makers the projects give.
    devices.add (1, 1, "vst2", "Gadget", "vst2:77", "Zed")
        .add (2, 2, "vst2", "Gadget", "vst2:77", "Able")
        .add (3, 3, "vst2", "Gadget", "vst2:77", "Zed");
    // "Zed" has two votes against one. The temporary model lives until the comparison is done, so
    // the pointer stays valid.
    EXPECT_EQ (rowNamed (modelOf (devices, projectsOf ({1, 2, 3})), "Gadget")->vendor, "Zed");
    Devices tied;
    tied.add (1, 1, "vst2", "Gadget", "vst2:77", "Zed").add (2, 2, "vst2", "Gadget", "vst2:77", "Able");
    // With one vote each the result is "Able", first by alphabet, although "Zed" was added first.
    EXPECT_EQ (rowNamed (modelOf (tied, projectsOf ({1, 2})), "Gadget")->vendor, "Able");

    // The catalogue gives the maker only when no project does, and the kind only to makers that match it.
    struct Case
    {
        std::vector<std::string> vendors;
        const char* vendor;
        const char* category;
    };
    // Without a maker in the projects, the catalogue supplies both maker and kind. The two
    // spellings in the second case have the same vendor key, so they match the catalogue's maker
    // and get the kind, but the row shows a spelling taken from the projects. A different maker
    // stays as given and gets no kind, although the plugin name is the same.
    const Case cases[] = {
        {{"", ""}, "Native Instruments", "synthesizer"},
        {{"native instruments gmbh", "NATIVE-INSTRUMENTS"}, "NATIVE-INSTRUMENTS", "synthesizer"},
        {{"Someone Else"}, "Someone Else", ""},
    };
    for (const auto& c : cases)
    {
        Devices massive;
        std::int64_t p = 1;
        // Each maker goes into a project of its own, so each has one vote. The shared id keeps the
        // devices in one group.
        for (const auto& vendor : c.vendors)
            massive.add (p, p, "vst2", "Massive", "vst2:4242", vendor), ++p;
        const auto model = modelOf (massive, projectsOf ({1, 2}));
        ASSERT_EQ (model.rows.size(), 1u);
        EXPECT_EQ (model.rows[0].vendor, c.vendor);
        EXPECT_EQ (model.rows[0].category, c.category) << c.vendor;
    }
}

TEST (PluginOverviewModel, theInstalledPluginNamesTheMakerThatNoProjectAndNoCatalogueNames)
{
    // ZamComp is in no catalogue; the scan read its maker from the installed file.
    const InstalledPlugin zam {"vst3", {}, "zamcomp", "ZamComp.vst3", "Damien Zammit", {}, "/usr/lib/vst3/ZamComp.vst3", 2};
    // The installed maker fills the gap only when the scanned plugin is really matched. A project
    // that names another maker gives state 3, missing, and its own maker stays in the row.
    const struct
    {
        const char* what;
        const char* projectVendor;
        bool scanned;
        const char* vendor;
        int installState;
    } cases[] = {
        {"only the scan knows it", "", true, "Damien Zammit", 1},
        // Another maker is another plugin: the scanned one is not taken for it.
        {"the projects name another maker", "Zam Plugins", true, "Zam Plugins", 3},
        {"before a scan nobody knows it", "", false, "", 0},
    };
    for (const auto& c : cases)
    {
        Devices devices;
        devices.add (1, 1, "vst3", "ZamComp", {}, c.projectVendor, std::string ("audioFX"))
            .add (2, 2, "vst3", "ZamComp", {}, c.projectVendor, std::string ("audioFX"));
        // Built in every case but passed on only when the case is scanned. Otherwise the model
        // gets null, so the state is 0 and not 3.
        const auto installed = scannedList ({zam});
        const auto model = modelOf (devices, projectsOf ({1, 2}), c.scanned ? &installed : nullptr);
        const auto* row = rowNamed (model, "ZamComp");
        ASSERT_NE (row, nullptr) << c.what;
        EXPECT_EQ (row->installState, c.installState) << c.what;
        EXPECT_EQ (row->vendor, c.vendor) << c.what;
    }
}

TEST (PluginOverviewModel, aPluginTheCatalogueDoesNotKnowTakesTheKindItDeclares)
{
    struct Case
    {
        const char* name;
        const char* declaredKind;
        const char* declaredRole;
        const char* category;
        // The role as the row stores it: 1 for "instrument", 2 for "effect", 0 when the plugin
        // declares none.
        int installedRole;
    };
    const Case cases[] = {
        {"ZamVerb", "reverb", "effect", "reverb", 2},
        // The catalogue's kind goes first; the plugin's own role is still taken.
        {"Massive", "reverb", "instrument", "synthesizer", 1},
        {"ZamComp", "", "", "", 0},
    };
    for (const auto& c : cases)
    {
        Devices devices;
        // The project uses the device as an instrument in every case. The 2 expected for "ZamVerb"
        // therefore comes from the installed plugin and not from the project.
        devices.add (1, 1, "vst3", c.name, {}, "", "instrument");
        const std::string file = std::string ("/p/") + c.name + ".vst3";
        InstalledPlugin entry {"vst3", {}, juce::String (c.name).toLowerCase().toStdString(), std::string (c.name) + ".vst3",
                               "", {}, file, 0, c.declaredKind, c.declaredRole};
        // Replaces the lower-case name given above with the key that pluginBundleName derives from
        // the file name, "ZamVerb.vst3" for example.
        entry.nameKey = pluginBundleName (entry.name);
        const auto installed = scannedList ({entry});
        const auto model = modelOf (devices, projectsOf ({1}), &installed);
        ASSERT_EQ (model.rows.size(), 1u) << c.name;
        EXPECT_EQ (model.rows[0].installState, 1) << c.name;
        EXPECT_EQ (model.rows[0].category, c.category) << c.name;
        EXPECT_EQ (model.rows[0].installedRole, c.installedRole) << c.name;
    }
    // Without an installed plugin nothing is declared.
    Devices alone;
    alone.add (1, 1, "vst3", "ZamVerb", {}, "", "instrument");
    EXPECT_EQ (modelOf (alone, projectsOf ({1})).rows[0].category, "");
}

TEST (PluginOverviewModel, separateMakersGiveDistinctRows)
{
    Devices devices;
    // The first two share name and format and lack a usable id, so the maker is all that separates
    // them. The third has nothing in common with either.
    devices.add (1, 1, "vst2", "Comp", "vst2:0", "Alpha")
        .add (2, 2, "vst2", "Comp", "vst2:0", "Beta")
        .add (3, 3, "vst3", "Lonely", "vst3:L1", "Maker");
    const auto model = modelOf (devices, projectsOf ({1, 2, 3}));
    ASSERT_EQ (model.rows.size(), 3u);
    for (const auto& row : model.rows)
        EXPECT_TRUE (row.distinct) << row.key;

    // An identity that another row's key holds before a "|" is not distinct; the holder is.
    Devices nested;
    // The identity "vst3:AB" is contained in "au:vst3:AB", so a search for the first would also
    // hit the second. The reverse does not hold, and only "Inner" loses its distinctness.
    nested.add (1, 1, "vst3", "Inner", "vst3:AB", "Maker").add (2, 2, "au", "Outer", "au:vst3:AB", "Maker");
    const auto shared = modelOf (nested, projectsOf ({1, 2}));
    ASSERT_EQ (shared.rows.size(), 2u);
    EXPECT_FALSE (rowNamed (shared, "Inner")->distinct);
    EXPECT_TRUE (rowNamed (shared, "Outer")->distinct);
}

TEST (PluginOverviewModel, usesSortByYearThenName)
{
    Devices devices;
    for (std::int64_t p = 1; p <= 4; ++p)
        devices.add (p, p, "vst3", "Synth", "vst3:AA", "Maker");
    // This project is present but gets no info row below, so it counts in the row's projects but
    // cannot appear among the uses.
    devices.add (5, 5, "vst3", "Synth", "vst3:AA", "Maker");
    auto rowOf = [] (std::int64_t id, const char* name, std::optional<std::int64_t> year)
    {
        ProjectInfoRow row;
        row.id = id;
        row.displayName = name;
        row.sourceFormat = "ableton";
        row.userYear = year;
        return row;
    };
    // Given in an order unlike the expected one. The years go from newest to oldest, 2021 and then
    // 2019, and the projects without a year follow by name, "Alpha" before "beta".
    const std::vector<ProjectInfoRow> rows = {rowOf (1, "beta", std::nullopt), rowOf (2, "Old", 2019),
                                              rowOf (3, "New", 2021), rowOf (4, "Alpha", std::nullopt)};
    // Only project 3 has a uid. It must still be on that project's use after sorting has moved it
    // to the front.
    const auto model = modelOf (devices, projectsOf ({1, 2, 3, 4, 5}), nullptr, rows, {{3, "uid-3"}});
    ASSERT_EQ (model.rows.size(), 1u);
    const auto& row = model.rows.front();
    EXPECT_EQ (row.projects, 5); // project 5 has no row, yet counts
    ASSERT_EQ (row.uses.size(), 4u);
    std::vector<juce::String> order;
    for (const auto& use : row.uses)
        order.push_back (use.name);
    EXPECT_EQ (order, (std::vector<juce::String> {"New", "Old", "Alpha", "beta"}));
    EXPECT_EQ (row.uses.front().uid, "uid-3");
    EXPECT_TRUE (row.newestYearKnown);
    // The newest year among the uses, which the projects without a year do not affect.
    EXPECT_EQ (row.newestYear, 2021);
}
