// Which plugin references are one plugin, whether a project's device is on this
// computer (in its format, in another, not at all, or nobody can tell), which
// installed files belong to it, who made it, and whether its project keeps
// settings that can be read.

#include "App/ProjectDetail/InstalledPlugins.h"
#include "App/ProjectDetail/PluginGroups.h"
#include "Core/Database/Queries/ExportInstrumentChoice.h"
#include "Core/Plugins/ClapDescriptorReader.h"
#include "Core/Plugins/PluginTableFacts.h"
#include "Support/InstalledEntries.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using sarnik::test::installedEntry;

// Used both for installed entries and for project devices, so that a match by id rests on equal
// strings.
const std::string idA = "vst3:0123456789ABCDEF0123456789ABCDEF";

// The second field is the key that joins rows by name. A built-in device gets its own id there, so
// two workstations' devices called Reverb never meet by name; other formats get the key made from
// the plugin name.
PluginKeyRow keyRow (const char* pluginId, const char* name, const char* format, const char* vendor)
{
    return {pluginId, std::string (format) == "builtin" ? pluginId : pluginBundleName (name), name, format, vendor};
}

// An empty vendor means that the project names no maker, which does not keep the device from
// matching by name.
ProjectDevice device (const char* format, const std::string& pluginId, const char* name, const char* vendor = "")
{
    ProjectDevice d;
    d.format = format;
    d.pluginId = pluginId;
    d.name = name;
    d.vendor = vendor;
    return d;
}

// The scanned flag matters as much as the entries: without it the same entries must not be used to
// answer whether a plugin is installed.
InstalledPluginList scanned (std::vector<InstalledPlugin> entries)
{
    InstalledPluginList list;
    list.scanned = true;
    list.entries = std::move (entries);
    return list;
}
} // namespace

// The prefix is the first two fields, and it exists only when a third follows: "aax:1:2:3" gives
// "aax:1:2", while "aax:1:2" gives nothing. Other formats have no such prefix.
TEST (PluginMatching, aaxPrefixTakesTwoFields)
{
    EXPECT_EQ (aaxIdPrefix ("aax:1"), "");
    EXPECT_EQ (aaxIdPrefix ("aax:1:2"), "");
    EXPECT_EQ (aaxIdPrefix ("aax:1:2:3"), "aax:1:2");
    EXPECT_EQ (aaxIdPrefix ("aax:"), "");
    EXPECT_EQ (aaxIdPrefix ("vst3:1:2:3"), "");
    // An id of zero or an empty one identifies nothing, so such a reference has to be joined by
    // its name, as the VST2 row in the next test is.
    EXPECT_FALSE (isMeaningfulPluginId ("vst2:0"));
    EXPECT_FALSE (isMeaningfulPluginId (""));
}

TEST (PluginMatching, referencesOfOnePluginShareAGroup)
{
    // The groups run parallel to the rows and are numbered by first appearance; the names run
    // parallel to the groups. In the built-in case rows 0 and 2 share an id, giving {0, 1, 0}.
    // Group 0 then holds Reverb and Hall once each, and the tie goes to Hall because H sorts
    // before R.
    const struct
    {
        const char* what;
        std::vector<PluginKeyRow> rows;
        std::vector<std::int32_t> groups;
        std::vector<std::string> names;
    } cases[] = {
        {"empty", {}, {}, {}},
        {"ids differing in case, same key: neither joined",
         {keyRow ("vst3:AB", "Comp", "vst3", ""), keyRow ("vst3:ab", "Comp", "vst3", "")}, {0, 1}, {"Comp", "Comp"}},
        {"VST3 id and VST2 without id, one name",
         {keyRow ("vst3:AB", "Bass Synth", "vst3", "Acme"), keyRow ("vst2:0", "Bass Synth", "vst2", "")}, {0, 0}, {"Bass Synth"}},
        {"two makers keep them apart",
         {keyRow ("vst3:AB", "Bass Synth", "vst3", "A"), keyRow ("vst2:0", "Bass Synth", "vst2", "B")}, {0, 1},
         {"Bass Synth", "Bass Synth"}},
        {"display name: most frequent",
         {keyRow ("", "pad", "vst3", ""), keyRow ("", "Pad", "vst2", ""), keyRow ("", "Pad", "clap", "")}, {0, 0, 0}, {"Pad"}},
        {"display name: tie to the byte-wise smaller",
         {keyRow ("", "pad", "vst3", ""), keyRow ("", "Pad", "vst2", "")}, {0, 0}, {"Pad"}},
        {"built-in devices join by id only",
         {keyRow ("builtin:ableton:Reverb", "Reverb", "builtin", ""), keyRow ("builtin:bitwig:Reverb", "Reverb", "builtin", ""),
          keyRow ("builtin:ableton:Reverb", "Hall", "builtin", "")},
         {0, 1, 0}, {"Hall", "Reverb"}},
        {"same AAX plugin by prefix and key",
         {keyRow ("aax:A:B:1", "Verb", "aax", ""), keyRow ("aax:A:B:2", "Verb", "aax", "")}, {0, 0}, {"Verb"}},
        {"short AAX id joins only by the whole id",
         {keyRow ("aax:A:B", "Verb", "aax", ""), keyRow ("aax:A:C", "Verb", "aax", "")}, {0, 1}, {"Verb", "Verb"}},
        // Group 0 (id X, named both "One" and "Two") would be joined through two names: both keys stay alone.
        {"a group two names would join blocks both",
         {keyRow ("vst3:X", "One", "vst3", ""), keyRow ("vst3:X", "Two", "vst3", ""), keyRow ("vst2:P", "One", "vst2", ""),
          keyRow ("vst2:Q", "Two", "vst2", "")},
         {0, 0, 1, 2}, {"One", "One", "Two"}},
        {"a group in one joining key and in keys of its own joins",
         {keyRow ("vst3:X", "One", "vst3", ""), keyRow ("vst3:X", "Two", "vst3", ""), keyRow ("vst2:P", "One", "vst2", "")},
         {0, 0, 0}, {"One"}},
    };
    for (const auto& c : cases)
    {
        // A name key may join a group with others only if that group is not pulled by a second key
        // too. With P called One and Q called Two, joining through X would make P and Q one
        // plugin. Without Q, the key Two lies inside X's group alone, so One can join P to it.
        const auto groups = groupSamePlugins (c.rows);
        EXPECT_EQ (groups.groupOf, c.groups) << c.what;
        EXPECT_EQ (groups.groupNames, c.names) << c.what;
    }
}

TEST (PluginMatching, devicesGetInstallStatesReasonsAndFiles)
{
    // A Waves shell holds plugins whose names the file name does not show. With one of the right
    // format installed, a missing SSL Comp therefore gives state 3 with reason 3; without one it
    // is a plain 2.
    auto wavesList = scanned ({installedEntry ("vst2", "", "WaveShell1-VST 14.0.dll", "Waves", "/vst/WaveShell1-VST 14.0.dll")});
    auto mainList = scanned ({installedEntry ("vst3", idA, "Lead.vst3", "Acme", "/vst3/Lead.vst3"),
                              installedEntry ("vst3", "", "Comp.vst3", "", "/vst3/Comp.vst3"),
                              installedEntry ("clap", "", "Lead.clap", "Other Co", "/clap/Lead.clap")});
    // Holds the same entries as the main list but leaves the scanned flag unset, so a Lead that
    // would otherwise be found by id gives state 3 with reason 1.
    InstalledPluginList notScanned;
    notScanned.entries = mainList.entries;
    // Audio Units are judged only once their own list was read. Until then the answer is state 3,
    // not 2, even though the general scan has run.
    auto withAu = mainList;
    withAu.auListRead = true;
    withAu.entries.push_back (installedEntry ("au", "au:aumu:Lead:Acme", "Acme: Lead", "Acme", "/au/Lead.component"));

    // States: 0 in its own format, 1 in another, 2 not found, 3 cannot be told, 4 a workstation
    // device. Reasons explain some of the 3s: 1 no scan, 2 unknown format, 3 a Waves shell; 0
    // gives none. An unknown format can still be settled by a VST3 id that is installed, but not
    // by a VST2 id, although a Lead is there by name.
    const struct
    {
        const char* what;
        const InstalledPluginList* list;
        std::vector<ProjectDevice> devices;
        std::vector<int> states, reasons;
        std::vector<std::vector<std::string>> files;
    } cases[] = {
        {"VST2 of an installed VST3: in another format, with its file", &mainList,
         {device ("vst2", "vst2:1", "Lead", "Acme")}, {1}, {0}, {{"/vst3/Lead.vst3"}}},
        // Two plugins called Comp that the project keeps apart: the file tells neither.
        {"two groups share a name key", &mainList,
         {device ("vst2", "vst2:10", "Comp"), device ("clap", "clap:a.comp", "Comp", "A"), device ("clap", "clap:b.comp", "Comp", "B")},
         {2, 2, 2}, {0, 0, 0}, {{}, {}, {}}},
        {"only a Waves shell of the format", &wavesList, {device ("vst2", "", "SSL Comp")}, {3}, {3}, {{}}},
        {"no Waves shell", &mainList, {device ("vst2", "", "SSL Comp")}, {2}, {0}, {{}}},
        {"unknown format with an installed VST3 id", &mainList, {device ("unknown", idA, "Lead")}, {0}, {0}, {{"/vst3/Lead.vst3"}}},
        {"unknown format with a VST2 id", &mainList, {device ("unknown", "vst2:5", "Lead")}, {3}, {2}, {{}}},
        {"Audio Unit before the list of them was read", &mainList, {device ("au", "au:aumu:Lead:Acme", "Lead")}, {3}, {0}, {{}}},
        {"Audio Unit by id", &withAu, {device ("au", "au:aumu:Lead:Acme", "Lead")}, {0}, {0}, {{"/au/Lead.component"}}},
        {"badly formed Audio Unit id", &withAu, {device ("au", "au:aumu:Lead", "Lead")}, {3}, {0}, {{}}},
        {"workstation device without a scan", &notScanned, {device ("builtin", "builtin:ableton:Eq8", "EQ Eight")}, {4}, {0}, {{}}},
        {"plugin without a scan", &notScanned, {device ("vst3", idA, "Lead")}, {3}, {1}, {{}}},
        // The CLAP file of another maker is no file of the device's.
        {"files keep out another maker's", &mainList, {device ("vst2", "", "Lead", "Acme"), device ("clap", "", "Lead", "Acme")},
         {1, 1}, {0, 0}, {{"/vst3/Lead.vst3"}, {"/vst3/Lead.vst3"}}},
    };
    // All devices of a case go in one call, because they influence each other: the CLAP devices of
    // makers A and B share the key of Comp, so Comp.vst3 is given to none of the three and their
    // state is 2 instead of 1.
    for (const auto& c : cases)
    {
        std::vector<int> reasons {7}; // an earlier answer never stays
        std::vector<std::vector<std::string>> files;
        EXPECT_EQ (matchDevicesToInstalled (c.devices, *c.list, &reasons, &files), c.states) << c.what;
        EXPECT_EQ (reasons, c.reasons) << c.what;
        // There is one list per device, in the order of the devices, and a device without files
        // still has its empty list.
        EXPECT_EQ (files, c.files) << c.what;
    }
}

TEST (PluginMatching, makersComeFromTheProjectTheComputerOrNobody)
{
    // The entry says Acme and its bundle says Acme Audio. The expected answer is the latter, so
    // the bundle's own vendor goes before the entry's.
    auto vst3 = installedEntry ("vst3", idA, "Lead.vst3", "Acme", "/vst3/Lead.vst3");
    vst3.bundleInfo.classIds = {idA};
    vst3.bundleInfo.vendor = "Acme Audio";
    // This bundle is found by its class id but names no vendor. The search ends there: a device
    // with this id called Serum gets no maker, although the list of known plugins has one for that
    // name.
    auto noVendor = installedEntry ("vst3", "vst3:FF", "Bare.vst3", "", "/vst3/Bare.vst3");
    noVendor.bundleInfo.classIds = {"vst3:FF"};
    // Delay has two makers and Chorus has none, so neither name can settle a maker. The last field
    // of the Chorus id, Ccc, is not taken as a substitute for the empty vendor.
    const auto list = scanned ({vst3, noVendor, installedEntry ("au", "au:aufx:Verb:Acme", "Verb", "Acme", "/au/Verb"),
                                installedEntry ("au", "au:aufx:Dly1:Aaa", "Delay", "Aaa", "/au/A"),
                                installedEntry ("au", "au:aufx:Dly2:Bbb", "Delay", "Bbb", "/au/B"),
                                installedEntry ("au", "au:aufx:Chor:Ccc", "Chorus", "", "/au/C")});
    // Sources in order: 0 the project itself, 1 the workstation in a built-in id, 2 the installed
    // plugin with the same id, 3 installed plugins of the same name in any format, 4 the list of
    // known plugins, 5 nobody. An empty maker goes with 5. The name key ignores case and the _x64
    // ending, which is how SERUM_x64 meets Serum.
    const struct
    {
        ProjectDevice device;
        const char* maker;
        int source;
    } cases[] = {
        {device ("vst3", idA, "Lead", "Named Co"), "Named Co", 0},
        {device ("builtin", "builtin:ableton:Reverb", "Reverb"), "Ableton", 1},
        {device ("builtin", "builtin:cubase:StudioEQ", "StudioEQ"), "Steinberg", 1},
        {device ("builtin", "builtin:ableton:max:Lfo", "LFO"), "", 5},
        {device ("builtin", "builtin:other:Thing", "Thing"), "", 5},
        {device ("vst3", idA, "Lead"), "Acme Audio", 2},
        {device ("vst3", "vst3:FF", "Bare"), "", 5}, // the bundle names none
        {device ("au", "au:aufx:Verb:Acme", "Verb"), "Acme", 2},
        {device ("vst2", "", "Verb"), "Acme", 3},
        {device ("vst2", "", "Delay"), "", 5},  // two makers
        {device ("vst2", "", "Chorus"), "", 5}, // one without a maker
        {device ("vst2", "", ""), "", 5},
        {device ("vst2", "", "Unheard Of"), "", 5},
        // The built-in list of known plugins is the last source; a name it gives two makers names none.
        {device ("vst2", "", "SERUM_x64"), "Xfer Records", 4},
        {device ("vst2", "", "DeEsser"), "", 5},
        {device ("vst3", "vst3:FF", "Serum"), "", 5}, // the installed bundle answers first
    };
    for (const auto& c : cases)
    {
        const auto answer = deviceMaker (c.device, list);
        EXPECT_EQ (answer.maker, c.maker) << c.device.name;
        EXPECT_EQ (answer.source, c.source) << c.device.name;
    }
}

TEST (PluginMatching, stateReadabilityBySourceAndFormat)
{
    // The source program decides first: the same device with a VST3 id gives 0 from cubase and 2
    // from ableton. Cubase and nuendo devices have an unknown format here, so the id has to help,
    // and without one the cubase answer falls to 2. For studioone and flstudio the format is
    // enough without an id. A source that is not known gives 2.
    const struct
    {
        const char* source;
        ProjectDevice device;
        int readability;
    } cases[] = {
        {"cubase", device ("unknown", "vst3:AB", "X"), 0},
        {"cubase", device ("unknown", "", "X"), 2},
        {"nuendo", device ("unknown", "vst2:1", "X"), 0},
        {"mpc", device ("unknown", "", "X"), 1},
        {"ableton", device ("unknown", "vst3:AB", "X"), 2},
        {"ableton", device ("clap", "", "X"), 2},
        {"studioone", device ("vst2", "", "X"), 1},
        {"flstudio", device ("vst3", "", "X"), 0},
        {"sonar", device ("vst3", "", "X"), 2},
        {"unheard", device ("vst3", "", "X"), 2},
        {"reaper", device ("builtin", "builtin:reaper:ReaEQ", "X"), 2},
        {"reaper", device ("aax", "", "X"), 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ (pluginStateReadability (c.source, c.device), c.readability) << c.source << " " << c.device.format;
}

// A CLAP file may hold several plugins and be called anything: each installed plugin is
// known by its descriptor, and a project's device by the id it stores, else by its name.
TEST (PluginMatching, aClapDeviceMeetsThePluginOfItsDescriptorWhateverTheFileIsCalled)
{
    sarnik::test::TempFolder temp;
    const auto data = temp.file ("data");
    const auto sine = temp.file ("plugins/SineSynth.clap");
    const auto two = temp.file ("plugins/TwoSynths.clap");
    const auto gone = temp.file ("plugins/Undescribed.clap");
    // A table line is the file's path, its stamp, then the descriptor's id, name, vendor and
    // instrument flag, separated by tabs. A file with two plugins takes two lines that repeat path
    // and stamp.
    std::string table;
    for (const auto& [file, lines] : {std::pair (sine, std::vector<std::string> {"org.sarnik.test.sine\tTest Sine\tSarnik Tests\t1"}),
                                      std::pair (two, std::vector<std::string> {"org.x.first\tFirst\t-\t1",
                                                                                "org.x.delay\tDelay\t-\t0"})})
    {
        // The file has to exist with its final content before its stamp is taken for the table.
        sarnik::test::writeBytes (file, file.getFileName().toStdString());
        for (const auto& line : lines)
            table += file.getFullPathName().toStdString() + "\t" + fileStamp (file) + "\t" + line + "\r\n";
    }
    // This file is installed but gets no line in the table, which stands for a plugin not
    // described yet.
    sarnik::test::writeBytes (gone, "no table line");
    sarnik::test::writeBytes (data.getChildFile ("clap_descriptors.tsv"), table);
    const auto path = [] (const juce::File& file) { return file.getFullPathName().toStdString(); };
    auto list = scanned ({installedEntry ("clap", "", "SineSynth.clap", "", path (sine)),
                          installedEntry ("clap", "", "TwoSynths.clap", "", path (two)),
                          installedEntry ("clap", "", "Undescribed.clap", "", path (gone))});
    // Three files become four entries, in file order: SineSynth gives index 0, TwoSynths gives 1
    // and 2, and the undescribed file keeps index 3. The ids gain the "clap:" prefix that project
    // devices store.
    fillClapEntriesFromTable (list, data);
    ASSERT_EQ (list.entries.size(), 4u) << "one entry per plugin of a described file";
    EXPECT_EQ (list.entries[0].pluginId, "clap:org.sarnik.test.sine");
    EXPECT_EQ (list.entries[0].name, "Test Sine");
    EXPECT_EQ (list.entries[0].vendor, "Sarnik Tests");
    EXPECT_EQ (list.entries[0].instrumentKind, 1);
    // The flag 0 in the table becomes kind 2 and the flag 1 stays 1, so an effect has a value of
    // its own.
    EXPECT_EQ (list.entries[2].instrumentKind, 2);
    EXPECT_EQ (list.entries[3].name, "Undescribed.clap") << "a file the table does not know keeps its file name";

    // Once a file is described, its file name no longer counts: SineSynth is not found, Test Sine
    // is. An id that differs from the installed one also rules out a match by name, so
    // org.other.sine gives 2 despite the equal name.
    const struct
    {
        const char* what;
        ProjectDevice device;
        int state;
        std::vector<std::string> files;
    } cases[] = {
        {"by its id", device ("clap", "clap:org.sarnik.test.sine", "Test Sine"), 0, {path (sine)}},
        {"by its id under another name", device ("clap", "clap:org.sarnik.test.sine", "My Lead"), 0, {path (sine)}},
        {"by its name where the project stores no id", device ("clap", "", "Test Sine"), 0, {path (sine)}},
        {"not by the file name", device ("clap", "", "SineSynth"), 2, {}},
        {"an id no installed plugin has", device ("clap", "clap:org.other.sine", "Test Sine"), 2, {}},
        {"the second plugin of a file", device ("clap", "clap:org.x.delay", "Delay"), 0, {path (two)}},
        {"a file not described yet, by its file name", device ("clap", "", "Undescribed"), 0, {path (gone)}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::vector<std::string>> files;
        // The reasons are optional: null is passed for them while the files are still asked for.
        EXPECT_EQ (matchDevicesToInstalled ({c.device}, list, nullptr, &files), std::vector<int> {c.state}) << c.what;
        EXPECT_EQ (files, std::vector<std::vector<std::string>> {c.files}) << c.what;
    }
    // The sound list's lookup: the instrument by its id or name, never the effect.
    EXPECT_EQ (list.fileOf (ExportInstrumentChoice {"clap", "clap:org.sarnik.test.sine", "Test Sine", ""}), sine);
    EXPECT_EQ (list.fileOf (ExportInstrumentChoice {"clap", "", "Test Sine", ""}), sine);
    // The same device counts as installed in the cases above, with its file. Here it gives an
    // empty file because its kind says effect, and this lookup returns instruments only.
    EXPECT_EQ (list.fileOf (ExportInstrumentChoice {"clap", "clap:org.x.delay", "Delay", ""}), juce::File());
}
