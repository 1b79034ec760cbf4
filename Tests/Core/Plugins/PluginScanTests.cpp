// The installed-plugin scan over plugin folders built in a temporary folder:
// which children count as plugins, which folders are walked, the VST3 bundle
// descriptions, the search folders of Windows and other systems, and the class
// ids that the VST3 table gives.

#include "Core/Plugins/PluginScan.h"
#include "Core/Plugins/Vst3ModuleInfo.h"
#include "Core/Plugins/Vst3VendorReader.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace
{
using namespace sarnik;
using sarnik::test::TempFolder;

// The mixed case shows which path rewrites the digits: an id from a bundle's description comes out
// in upper case, while one from the vendor table is kept as written.
const char* const cidA = "0123456789abcdef0123456789ABCDEF";
const char* const cidB = "FEDCBA9876543210FEDCBA9876543210";

/** A layer whose registry, environment and other-system folders the test sets. */
struct FakeFolders final : platform::PluginFolderSystem
{
    std::map<std::string, std::vector<std::string>> registry;
    std::map<std::string, std::string> env;
    bool windows = false;
    std::vector<std::string> other;
    // Notes each key asked for, found or not, in the order of the calls. It is mutable because the
    // interface's read method is const.
    mutable std::vector<std::string> keysAsked;

    // Appends to the caller's list and leaves it alone when the key is not set, so the results of
    // several keys add up in the order they are asked. The lookup compares the case of the key
    // exactly.
    void readRegistryPluginFolders (platform::RegistryRoot root, const std::string& subKey,
                                    std::vector<std::string>& folders) const override
    {
        const auto key = std::string (root == platform::RegistryRoot::localMachine ? "HKLM\\" : "HKCU\\") + subKey;
        keysAsked.push_back (key);
        if (const auto found = registry.find (key); found != registry.end())
            folders.insert (folders.end(), found->second.begin(), found->second.end());
    }
    std::optional<std::string> environment (const std::string& name) const override
    {
        if (const auto found = env.find (name); found != env.end())
            return found->second;
        // An unset variable gives nullopt, which differs from one that is set to an empty text.
        return std::nullopt;
    }
    bool usesWindowsFolders() const override { return windows; }
    std::vector<std::string> otherSystemFolders() const override { return other; }
};

// Creates the bundle folder as well when it is not there yet. A failed ASSERT leaves this helper
// only; the calling test goes on.
void writeModuleInfo (const juce::File& bundle, const juce::String& json)
{
    const auto file = bundle.getChildFile ("Contents/Resources/moduleinfo.json");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (json));
}

// subCategories goes in as raw JSON, so a caller can pass an array, a plain string or mixed types.
// A nullptr leaves the whole key out, which is a different case from an empty array.
juce::String classJson (const char* cid, const char* category, const char* subCategories)
{
    juce::String text = "{\"CID\": \"" + juce::String (cid) + "\", \"Category\": \"" + category + "\"";
    if (subCategories != nullptr)
        text << ", \"Sub Categories\": " << subCategories;
    return text + "}";
}

std::string path (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// Drops the order of the walk but keeps repeats, so a plugin listed twice makes a comparison fail.
std::multiset<std::pair<std::string, std::string>> namesAndFormats (const InstalledPluginList& list)
{
    std::multiset<std::pair<std::string, std::string>> out;
    for (const auto& entry : list.entries)
        out.emplace (entry.name, entry.format);
    return out;
}
} // namespace

TEST (PluginScan, childrenCountByExtensionInAnyCase)
{
    // An empty format means that the child is no plugin. The endings .dll and .vst3 count for
    // files and folders alike, but .clap counts for files only, so a folder with that ending is
    // left for the walk to enter.
    const struct
    {
        const char* name;
        bool folder;
        const char* format;
    } cases[] = {
        {"Synth.dll", false, "vst2"},   {"Helper.DLL", false, "vst2"}, {"Old.dll", true, "vst2"},
        {"Bass.vst3", true, "vst3"},    {"Pad.Vst3", false, "vst3"},   {"Keys.clap", false, "clap"},
        {"x.CLAP", false, "clap"},      {"X.clap", true, ""},          {".clap", true, ""},
        {"Readme.txt", false, ""},      {"vst3", false, ""},           {"Synth.dll.bak", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (pluginFileFormat (juce::File ("/plugins").getChildFile (c.name), c.folder), c.format) << c.name;
}

TEST (PluginScan, walksFoldersButNotIntoBundles)
{
    TempFolder temp;
    const auto root = temp.file ("VST");
    ASSERT_TRUE (root.getChildFile ("Vendor/Deep/Lead.dll").create());
    ASSERT_TRUE (root.getChildFile ("Support.DLL").create());
    ASSERT_TRUE (root.getChildFile ("notes.txt").create());
    // A bundle's inside is never walked, whatever it holds.
    ASSERT_TRUE (root.getChildFile ("Bass.vst3/Contents/x86_64-win/Inner.dll").create());
    ASSERT_TRUE (root.getChildFile ("Old.dll/Inner.clap").create());
    // A folder that only looks like a CLAP file is walked into.
    ASSERT_TRUE (root.getChildFile ("Pack.clap/Keys.clap").create());
    ASSERT_TRUE (root.getChildFile (".clap/Hidden.CLAP").create());

    const auto list = scanInstalledPlugins ({path (root)});
    EXPECT_TRUE (list.scanned);
    EXPECT_FALSE (list.auListRead);
    EXPECT_EQ (list.searchedFolders, std::vector<std::string> {path (root)});
    // Both Inner files are missing here because they lie inside a .vst3 and a .dll folder, which
    // count as plugins themselves. Keys.clap and Hidden.CLAP are present because their .clap
    // parents are ordinary folders.
    const std::multiset<std::pair<std::string, std::string>> expected {
        {"Lead.dll", "vst2"},  {"Support.DLL", "vst2"}, {"Bass.vst3", "vst3"},
        {"Old.dll", "vst2"},   {"Keys.clap", "clap"},   {"Hidden.CLAP", "clap"}};
    EXPECT_EQ (namesAndFormats (list), expected);

    const auto bass = std::find_if (list.entries.begin(), list.entries.end(), [] (const auto& e) { return e.name == "Bass.vst3"; });
    // Stops the test before the iterator is read, as reading the end iterator is undefined.
    ASSERT_NE (bass, list.entries.end());
    EXPECT_EQ (bass->path, path (root.getChildFile ("Bass.vst3")));
    EXPECT_EQ (bass->nameKey, "bass");
    EXPECT_TRUE (bass->pluginId.empty()) << "a bundle without a description has no id";
    // Kind 0 stands for unknown, 1 for an instrument and 2 for a plugin whose categories do not
    // name one.
    EXPECT_EQ (bass->instrumentKind, 0);
}

TEST (PluginScan, eachFolderIsWalkedOnceAndMissingOnesAddNothing)
{
    TempFolder temp;
    const auto root = temp.file ("Plugins");
    ASSERT_TRUE (root.getChildFile ("Inner/Lead.clap").create());
    // A link back up the tree must not make the walk go round.
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("Inner/Loop"), true));

    // The list holds the same folder twice, once with a slash at its end, then a missing folder, a
    // plugin file in the place of a folder, a Windows path and a folder already covered by the
    // first. Lead.clap must still be listed once.
    const auto list = scanInstalledPlugins ({path (root), path (root) + "/", path (temp.file ("missing")),
                                             path (root.getChildFile ("Inner/Lead.clap")), "C:/Program Files/VST3",
                                             path (root.getChildFile ("Inner"))});
    EXPECT_EQ (namesAndFormats (list), (std::multiset<std::pair<std::string, std::string>> {{"Lead.clap", "clap"}}));
    EXPECT_EQ (list.searchedFolders.front(), path (root));
}

TEST (PluginScan, bundleDescriptionsGiveOneEntryPerAudioClass)
{
    TempFolder temp;
    const auto root = temp.file ("VST3");
    const auto suite = root.getChildFile ("Suite.vst3");
    // The description has commas before closing brackets, which strict JSON forbids, so it is
    // readable only once they are dropped. Of its three classes the controller gives no entry,
    // although it shares its id with the second audio class.
    writeModuleInfo (suite, "{\"Name\": \"Suite\", \"Factory Info\": {\"Vendor\": \"Acme\",},\n \"Classes\": ["
                                + classJson (cidA, "Audio Module Class", "[\"Fx\", \"Instrument\"]") + ","
                                + classJson (cidB, "Component Controller Class", nullptr) + ","
                                + classJson (cidB, "Audio Module Class", "[\"Fx\", \"Delay\"]") + ",\n]}");
    // Cut off in the middle of the array: the bundle must still be listed, but without an id and a
    // vendor.
    writeModuleInfo (root.getChildFile ("Broken.vst3"), "{\"Classes\": [");
    // Written as UTF-16 with its byte order mark.
    const auto wide = root.getChildFile ("Wide.vst3/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE (wide.getParentDirectory().createDirectory());
    ASSERT_TRUE (wide.replaceWithText ("{\"Factory Info\": {\"Vendor\": \"Wide Co\"}, \"Classes\": ["
                                           + classJson (cidA, "Audio Module Class", nullptr) + "]}",
                                       true, true, "\n"));

    const auto list = scanInstalledPlugins ({path (root)});
    // The pointers refer into list.entries, so they hold only while that list is not changed.
    std::vector<const InstalledPlugin*> suiteEntries;
    for (const auto& entry : list.entries)
        if (entry.name == "Suite.vst3")
            suiteEntries.push_back (&entry);
    ASSERT_EQ (suiteEntries.size(), 2u);
    EXPECT_EQ (suiteEntries[0]->pluginId, "vst3:0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ (suiteEntries[1]->pluginId, "vst3:FEDCBA9876543210FEDCBA9876543210");
    EXPECT_EQ (suiteEntries[0]->instrumentKind, 1);
    EXPECT_EQ (suiteEntries[1]->instrumentKind, 2);
    for (const auto* entry : suiteEntries)
    {
        EXPECT_EQ (entry->vendor, "Acme");
        EXPECT_EQ (entry->path, path (suite));
        // The entries of one bundle all carry the ids of the whole bundle, not just their own.
        EXPECT_EQ (entry->bundleInfo.classIds.size(), 2u);
    }
    const auto broken = std::find_if (list.entries.begin(), list.entries.end(), [] (const auto& e) { return e.name == "Broken.vst3"; });
    ASSERT_NE (broken, list.entries.end());
    EXPECT_TRUE (broken->pluginId.empty());
    EXPECT_TRUE (broken->vendor.empty());
    const auto wideEntry = std::find_if (list.entries.begin(), list.entries.end(), [] (const auto& e) { return e.name == "Wide.vst3"; });
    ASSERT_NE (wideEntry, list.entries.end());
    EXPECT_EQ (wideEntry->vendor, "Wide Co");
    EXPECT_EQ (wideEntry->pluginId, "vst3:0123456789ABCDEF0123456789ABCDEF");
    // Two entries for Suite and one each for Broken and Wide.
    EXPECT_EQ (list.entries.size(), 4u);
}

TEST (PluginScan, moduleInfoClassesAndKinds)
{
    // The kind is 1 when the array holds "Instrument", 2 when it holds other words only, and 0
    // when nothing can be said: no key, an empty array, a plain string or a member that is not a
    // text. Ids of 31 or 33 digits, or with a G, drop the class altogether.
    const struct
    {
        const char* cid;
        const char* subCategories;
        bool kept;
        int kind;
    } cases[] = {
        {cidA, "[\"Fx\", \"Instrument\"]", true, 1},
        {cidA, "[\"Fx\", \"Delay\"]", true, 2},
        {cidA, "[\"Instrument\", 5]", true, 0},
        {cidA, nullptr, true, 0},
        {cidA, "[]", true, 0},
        {cidA, "\"Instrument\"", true, 0},
        {cidA, "[\"instrument\"]", true, 2}, // the word must match exactly
        {"0123456789ABCDEF0123456789ABCDE", "[\"Instrument\"]", false, 0},
        {"0123456789ABCDEF0123456789ABCDEG", "[\"Instrument\"]", false, 0},
        {"0123456789ABCDEF0123456789ABCDEF0", "[\"Instrument\"]", false, 0},
    };
    for (const auto& c : cases)
    {
        const auto text = "{\"Classes\": [" + classJson (c.cid, "Audio Module Class", c.subCategories) + "]}";
        const auto info = parseVst3ModuleInfo (text.toStdString());
        // The size is asserted first because classes[0] is read below; for a dropped class there
        // is nothing to read.
        ASSERT_EQ (info.classes.size(), c.kept ? 1u : 0u) << c.cid << " " << (c.subCategories ? c.subCategories : "-");
        if (c.kept)
        {
            EXPECT_EQ (info.classes[0].first, "vst3:0123456789ABCDEF0123456789ABCDEF");
            EXPECT_EQ (info.classes[0].second, c.kind) << (c.subCategories ? c.subCategories : "-");
            EXPECT_EQ (info.classIds, std::vector<std::string> {info.classes[0].first});
        }
    }
}

TEST (PluginScan, brokenModuleInfoGivesAnEmptyDescription)
{
    // The third text lacks just its last brace, yet the vendor already read is not kept: a text is
    // taken whole or not at all. The fourth and the last are valid JSON with wrong types, which
    // must be passed over without an error.
    const char* const texts[] = {
        "",
        "[1, 2]",
        "{\"Factory Info\": {\"Vendor\": \"Acme\"}",
        "{\"Factory Info\": \"Acme\", \"Classes\": {\"CID\": 1}}",
        "\xff\xfe{",
        "{\"Classes\": [1, null, \"x\", {\"Category\": 7, \"CID\": 3}]}",
    };
    for (const auto* text : texts)
    {
        const auto info = parseVst3ModuleInfo (text);
        EXPECT_TRUE (info.vendor.empty()) << text;
        EXPECT_TRUE (info.classes.empty()) << text;
    }
    // Deep nesting is refused, not followed down the stack.
    EXPECT_TRUE (parseVst3ModuleInfo (std::string (100000, '[')).classes.empty());
    // The three bytes EF BB BF are the UTF-8 byte order mark and are skipped before the JSON is
    // read.
    EXPECT_EQ (parseVst3ModuleInfo ("\xEF\xBB\xBF{\"Factory Info\": {\"Vendor\": \"Acme\"}}").vendor, "Acme");
}

TEST (PluginScan, trailingCommasGoOutsideStringsOnly)
{
    // A comma goes when the next character after white space is a closing bracket or brace. In
    // "[1,,]" the first comma is followed by another comma and stays, so one pass leaves "[1,]".
    // The fourth case has an escaped quote, which must not end the string before its inner ",]".
    const std::pair<const char*, const char*> cases[] = {
        {"[1, 2,]", "[1, 2]"},
        {"{\"a\": 1 ,\n\t}", "{\"a\": 1 \n\t}"},
        {"[[1,],]", "[[1]]"},
        {"[\"a,]\", \"b\\\",]\",]", "[\"a,]\", \"b\\\",]\"]"},
        {"[1, 2],", "[1, 2],"},       // a comma at the end stays
        {"[1, 2],  \n", "[1, 2],  \n"}, // so does one before white space only
        {"[1,,]", "[1,]"},
        {"\"open,]", "\"open,]"},     // an unended string keeps the rest
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (dropTrailingCommas (in), out) << in;
}

TEST (PluginScan, searchFoldersComeInTheirOrder)
{
    FakeFolders windows;
    windows.windows = true;
    windows.registry["HKLM\\SOFTWARE\\VST"] = {"D:/VstPlugins"};
    windows.registry["HKCU\\Software\\Image-Line\\Shared\\Plugins\\FL Studio"] = {"E:/FL"};
    windows.env["LOCALAPPDATA"] = "C:/Users/a/AppData/Local";
    windows.env["ProgramFiles"] = "F:/Programs/";
    // Registry folders come first, then those of the user and then the shared ones. The slash at
    // the end of "F:/Programs/" does not double in the joined path, and the Common Files folders
    // stay on C: although ProgramFiles names another drive.
    const std::vector<std::string> expected {
        "D:/VstPlugins",
        "E:/FL",
        "C:/Users/a/AppData/Local/Programs/Common/VST3",
        "C:/Users/a/AppData/Local/Programs/Common/VST2",
        "C:/Users/a/AppData/Local/Programs/Common/CLAP",
        "C:/Program Files/Common Files/VST3",
        "C:/Program Files/Common Files/CLAP",
        "F:/Programs/VSTPlugins",
        "C:/Program Files (x86)/VSTPlugins",
        "C:/Program Files/Common Files/VST2",
        "F:/Programs/Steinberg/VSTPlugins",
    };
    EXPECT_EQ (pluginSearchFolders (windows), expected);
    // All five keys are asked although two of them have folders, and the order here is the order
    // in which their folders join the list.
    EXPECT_EQ (windows.keysAsked, (std::vector<std::string> {"HKLM\\SOFTWARE\\VST", "HKLM\\SOFTWARE\\WOW6432Node\\VST",
                                                             "HKCU\\SOFTWARE\\VST", "HKCU\\SOFTWARE\\WOW6432Node\\VST",
                                                             "HKCU\\Software\\Image-Line\\Shared\\Plugins\\FL Studio"}));

    FakeFolders other;
    // With usesWindowsFolders false and nothing in the registry or the environment, the result is
    // the layer's own list, unchanged.
    other.other = {"/home/a/.vst3", "/usr/lib/clap"};
    EXPECT_EQ (pluginSearchFolders (other), other.other);
    // This computer's own layer names folders of its own kind only.
    for (const auto& folder : pluginSearchFolders (platform::systemPluginFolders()))
        EXPECT_TRUE (juce::File::isAbsolutePath (folder)) << folder;
}

TEST (PluginScan, theFoldersOfClapPathComeBeforeTheUsualOnes)
{
    struct Case
    {
        bool windows;
        const char* value;
        std::vector<std::string> folders;
    };
    // The separator is a colon, or a semicolon with Windows folders, where a colon belongs to the
    // drive: "D:/CLAP;E:/More CLAP" splits in two. Empty pieces are dropped, so ":/opt/clap::"
    // gives one folder.
    const std::vector<Case> cases {
        {false, "/opt/clap:/home/a/my clap", {"/opt/clap", "/home/a/my clap"}},
        {false, ":/opt/clap::", {"/opt/clap"}},
        {false, "", {}},
        {true, "D:/CLAP;E:/More CLAP", {"D:/CLAP", "E:/More CLAP"}},
    };
    for (const auto& c : cases)
    {
        FakeFolders system;
        system.windows = c.windows;
        system.env["CLAP_PATH"] = c.value;
        system.registry["HKLM\\SOFTWARE\\VST"] = {"R:/Vst"};
        system.other = {"/usr/lib/clap"};
        EXPECT_EQ (clapPathFolders (system), c.folders) << c.value;
        const auto all = pluginSearchFolders (system);
        auto expected = std::vector<std::string> {"R:/Vst"};
        expected.insert (expected.end(), c.folders.begin(), c.folders.end());
        // The extra one stands for at least one usual folder after those of CLAP_PATH. The check
        // also keeps the range taken from all below within its bounds.
        ASSERT_GE (all.size(), expected.size() + 1) << c.value;
        EXPECT_EQ (std::vector<std::string> (all.begin(), all.begin() + (std::ptrdiff_t) expected.size()), expected) << c.value;
    }
    FakeFolders unset;
    EXPECT_TRUE (clapPathFolders (unset).empty());

    // A plugin in a folder that only CLAP_PATH names is found.
    TempFolder temp;
    const auto own = temp.file ("own clap");
    ASSERT_TRUE (own.createDirectory());
    ASSERT_TRUE (own.getChildFile ("Mine.clap").replaceWithText ("module"));
    FakeFolders system;
    system.env["CLAP_PATH"] = path (own);
    // The registry and the other folders of this layer are empty, so the plugin can be found
    // through CLAP_PATH alone.
    const auto list = scanInstalledPlugins (pluginSearchFolders (system));
    EXPECT_EQ (namesAndFormats (list), (std::multiset<std::pair<std::string, std::string>> {{"Mine.clap", "clap"}}));
}

TEST (PluginScan, theVst3TableFillsMissingIdsOfFreshPluginsOnly)
{
    TempFolder temp;
    const auto root = temp.file ("VST3");
    // Puts the binary where a bundle keeps it on the system of the build: under its own full name
    // on Windows, elsewhere as a .so without the .vst3 ending.
    const auto writeBinary = [] (const juce::File& bundle, const char* bytes) {
#if JUCE_WINDOWS
        const auto binary = bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
#else
        const auto binary = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (
            bundle.getFileNameWithoutExtension() + ".so");
#endif
        EXPECT_TRUE (binary.getParentDirectory().createDirectory());
        EXPECT_TRUE (binary.replaceWithText (bytes));
    };
    const auto known = root.getChildFile ("Known.vst3");
    const auto unknown = root.getChildFile ("Unknown.vst3");
    const auto stale = root.getChildFile ("Stale.vst3");
    const auto described = root.getChildFile ("Described.vst3");
    const auto single = root.getChildFile ("Single.vst3");
    writeBinary (known, "abc");
    writeBinary (unknown, "abc");
    writeBinary (stale, "abc");
    writeBinary (described, "abc");
    writeModuleInfo (described, "{\"Classes\": [" + classJson (cidB, "Audio Module Class", nullptr) + "]}");
    ASSERT_TRUE (single.replaceWithText ("single file"));
    ASSERT_TRUE (root.getChildFile ("Plain.clap").create());

    const auto line = [] (const juce::File& plugin, const std::string& stamp, const std::string& rest) {
        return plugin.getFullPathName().toStdString() + "\t" + stamp + rest;
    };
    const auto data = temp.file ("data");
    ASSERT_TRUE (data.createDirectory());
    // The columns are path, stamp, vendor, kind and class id. The stamps are taken after the
    // binaries are written, because a line counts only while its stamp equals the present one;
    // "1:2" stands for an older binary. The line ends mix CR LF, LF and a lone CR, and the last
    // line has too few columns to give an entry.
    const std::string table = line (known, bundleStamp (known), "\tAcme\tinstrument\t" + std::string (cidA) + "\r\n")
                              + line (unknown, bundleStamp (unknown), "\tAcme\teffect\t?\r\n")
                              + line (stale, "1:2", "\tAcme\teffect\t" + std::string (cidA) + "\n")
                              + line (described, bundleStamp (described), "\t\t\t" + std::string (cidA) + "\r")
                              + line (single, "x", "\r\n") // replaced by the next line of the same path
                              + line (single, bundleStamp (single), "\tAcme\t\tABCDEF\r\n") + "only one column\r\n";
    ASSERT_TRUE (data.getChildFile ("vst3_vendors.tsv").replaceWithText (table));

    auto list = scanInstalledPlugins ({path (root)});
    // Changes the list in place and touches only entries whose id is still empty, so the scan has
    // to come first.
    fillVst3IdsFromTable (list, data);
    std::map<std::string, std::string> ids;
    for (const auto& entry : list.entries)
        ids[entry.name] = entry.pluginId;
    const std::map<std::string, std::string> expected {
        {"Known.vst3", std::string ("vst3:") + cidA},
        {"Unknown.vst3", ""}, // the table knows it has no class id
        {"Stale.vst3", ""},   // the binary changed since
        {"Described.vst3", std::string ("vst3:") + cidB}, // its own description wins
        {"Single.vst3", "vst3:ABCDEF"},
        {"Plain.clap", ""},
    };
    EXPECT_EQ (ids, expected);

    // Without a table nothing changes.
    auto again = scanInstalledPlugins ({path (root)});
    fillVst3IdsFromTable (again, temp.file ("nowhere"));
    // Described.vst3 has its id from its own description; the ids of the other bundles came from
    // the table and must now be empty.
    for (const auto& entry : again.entries)
        EXPECT_EQ (entry.pluginId.empty(), entry.name != "Described.vst3") << entry.name;
}
