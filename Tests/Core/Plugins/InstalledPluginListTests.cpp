// Looking plugins up in the list of installed plugins: by id, by name key with
// the rules that keep two different plugins of one name apart, instruments,
// Audio Units by name, and similar names.

#include "Core/Plugins/InstalledPluginList.h"
#include "Core/Database/Queries/ExportInstrumentChoice.h"
#include "Support/InstalledEntries.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using sarnik::test::installedEntry;

// Two different ids of the same form, the format's prefix and 32 hex digits, for entries and
// references that must not match each other.
const std::string idA = "vst3:0123456789ABCDEF0123456789ABCDEF";
const std::string idB = "vst3:FEDCBA9876543210FEDCBA9876543210";

// Makes a list as if a scan had filled it. indexSimilarNames() works on the entries, so it has to
// come after they are moved in. A test that changed entries later would have to call it again.
InstalledPluginList listOf (std::vector<InstalledPlugin> entries)
{
    InstalledPluginList list;
    list.scanned = true;
    list.entries = std::move (entries);
    list.indexSimilarNames();
    return list;
}
} // namespace

TEST (InstalledPluginList, findByIdThenByNameKey)
{
    // The last argument is the kind, 1 for an instrument and 2 for an effect. Entries without it
    // are still found, whereas Verb with its 2 is not, neither by its id nor by its name.
    const auto list = listOf ({
        installedEntry ("vst3", idA, "Lead.vst3", "Acme", "/a/Lead.vst3", 1),
        installedEntry ("vst3", "", "Pad.vst3", "", "/a/Pad.vst3"),
        installedEntry ("vst3", "", "Pad.vst3", "", "/b/Pad.vst3"),
        installedEntry ("vst3", "", "Twin.vst3", "", "/a/Twin.vst3"),
        installedEntry ("vst3", "", "TWIN.vst3", "", "/b/TWIN.vst3"),
        installedEntry ("vst3", idB, "Verb.vst3", "Acme", "/a/Verb.vst3", 2),
        installedEntry ("vst2", "", "Lead_x64.dll", "acme", "/a/Lead_x64.dll"),
        installedEntry ("clap", "", "Keys.clap", "Other Co", "/a/Keys.clap"),
    });
    // A reference is tried by id first, then by name key within its format. The key ignores case,
    // the file's suffix and an ending such as _x64, so "Lead" reaches Lead_x64.dll. That row also
    // shows a reference with an id matching an entry without one. Lead with idB fails because both
    // sides have an id and they differ. Pad and Twin both have two entries of one key, but only
    // Pad's are spelt alike and so count as copies of one file.
    const struct
    {
        ExportInstrumentChoice reference;
        const char* path; // null: none
    } cases[] = {
        {{"vst3", idA, "Anything", ""}, "/a/Lead.vst3"},
        {{"vst3", idB, "Other", ""}, nullptr},        // an id no entry has, and a name no entry has
        {{"vst3", idB, "Lead", ""}, nullptr},         // the name step needs one side without id
        {{"vst3", "", "Lead", "ACME"}, "/a/Lead.vst3"}, // vendors compare ignoring case
        {{"vst3", "", "Lead", "Someone"}, nullptr},
        {{"vst3", "", "Pad", ""}, "/a/Pad.vst3"},     // the same file in two folders: the first
        {{"vst3", "", "twin", ""}, nullptr},          // two different files of one key: none
        {{"vst3", idB, "Verb", ""}, nullptr},         // no instrument: never found
        {{"vst3", "", "Verb", ""}, nullptr},
        {{"vst2", "vst2:1234", "Lead", "Acme"}, "/a/Lead_x64.dll"},
        {{"clap", "", "Keys", ""}, "/a/Keys.clap"},
        {{"clap", "", "", ""}, nullptr},
        {{"au", "au:aumu:Lead:Acme", "Lead", ""}, nullptr}, // no Audio Units in the list
    };
    for (const auto& c : cases)
    {
        const auto* found = list.find (c.reference);
        // Both sides are turned into text because a null path cannot become a std::string, and
        // comparing two char pointers would compare addresses.
        EXPECT_EQ (found == nullptr ? std::string ("none") : found->path, c.path == nullptr ? "none" : c.path)
            << c.reference.format << " " << c.reference.pluginId << " " << c.reference.name;
        EXPECT_EQ (list.isInstalled (c.reference), c.path != nullptr);
        // fileOf() gives an empty File where find() gives null. For a match it gives the entry's
        // path even when nothing exists there on disk.
        EXPECT_EQ (list.fileOf (c.reference), c.path == nullptr ? juce::File() : juce::File (c.path));
    }

    // A list that was never filled answers every lookup with nothing instead of failing.
    const InstalledPluginList none;
    EXPECT_EQ (none.find (ExportInstrumentChoice {"vst3", idA, "Lead", ""}), nullptr);
    EXPECT_EQ (none.fileOf (ExportInstrumentChoice {"vst3", idA, "Lead", ""}), juce::File());
    EXPECT_TRUE (usableInstalledPlugins (none).empty());
    EXPECT_TRUE (similarInstalledNames (none, "Lead", "").empty());
}

TEST (InstalledPluginList, audioUnitsDecideInstrumentsByName)
{
    // Audio Units are listed with an empty path and with the maker in front of the name, as in
    // "Acme: Bass".
    auto auEntry = [] (const char* name, const char* vendor, int kind, const char* id) {
        auto entry = installedEntry ("au", id, name, vendor, "", kind);
        return entry;
    };
    // Bass has one Audio Unit, Verb has two of different kinds. The VST3 Bass is marked an effect,
    // so it would change the answer for "bass" if auKindByName() counted entries of other formats.
    const auto list = listOf ({
        auEntry ("Acme: Bass", "Acme", 1, "au:aumu:Bass:Acme"),
        auEntry ("Acme: Verb", "Acme", 2, "au:aufx:Verb:Acme"),
        auEntry ("Other: Verb", "Other", 1, "au:aumu:Verb:Othr"),
        installedEntry ("vst3", idA, "Bass.vst3", "Acme", "/a/Bass.vst3", 2),
    });
    const auto plain = [] (const char* name, const char* vendor, int kind) {
        return installedEntry ("vst3", "", name, vendor, "/x", kind);
    };
    // The sources are asked in order: the kind of the Audio Unit with this name, then the entry's
    // own kind, then the kind text. auKind 0 means that no Audio Unit settled it. Verb without a
    // vendor finds kinds 2 and 1 and gets 0; with the vendor Acme only the 2 is left. Keys with
    // its own kind 1 stays an instrument although the text says "effect".
    const struct
    {
        InstalledPlugin entry;
        const char* kindText;
        int auKind;
        bool instrument;
    } cases[] = {
        {plain ("bass", "", 2), "effect", 1, true},  // the Audio Unit of the name decides
        {plain ("Verb", "", 0), "instrument", 0, true}, // two Audio Units disagree: the kind text decides
        {plain ("Verb", "", 0), "", 0, false},       // a kind not known is no instrument
        {plain ("Keys", "", 0), "?", 0, false},      // nor one the kind job could not tell
        {plain ("Verb", "Acme", 0), "", 2, false},   // the vendor picks one
        {plain ("Keys", "", 2), "", 0, false},       // else the entry's own kind
        {plain ("Keys", "", 1), "effect", 0, true},
        {plain ("Keys", "", 0), "midi", 0, false},
        {plain ("Keys", "", 0), "effect", 0, false},
        {plain ("Keys", "", 0), "instrument", 0, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (list.auKindByName (c.entry), c.auKind) << c.entry.name << " " << c.entry.vendor;
        EXPECT_EQ (list.isInstrument (c.entry, c.kindText), c.instrument) << c.entry.name << " " << c.kindText;
    }
    // What the plugin declares of itself (its class's sub-categories, its descriptor) stands in.
    for (const auto& [role, instrument] : {std::pair ("instrument", true), std::pair ("effect", false)})
    {
        // The same entry with the text "?" was no instrument in the table above, so the true
        // result here comes from the declared role alone.
        auto declared = plain ("Keys", "", 0);
        declared.declaredRole = role;
        EXPECT_EQ (list.isInstrument (declared, "?"), instrument) << role;
    }
    // Addresses are compared: find() points into the list's own entries, so the result lasts no
    // longer than the list and its vector.
    EXPECT_EQ (list.find (ExportInstrumentChoice {"au", "au:aumu:Bass:Acme", "Bass", ""}), &list.entries[0]);
    EXPECT_EQ (list.find (ExportInstrumentChoice {"au", "au:aufx:Verb:Acme", "Verb", ""}), nullptr)
        << "an Audio Unit answers only as an instrument";
    EXPECT_EQ (list.find (ExportInstrumentChoice {"au", "", "Bass", ""}), nullptr) << "and only by id";
}

TEST (InstalledPluginList, usablePluginsSortByNameIgnoringCase)
{
    const auto list = listOf ({
        installedEntry ("vst3", "", "beta.vst3", "", "/1"),
        installedEntry ("vst3", "", "Alpha.vst3", "", "/2"),
        installedEntry ("vst3", "", "Effect.vst3", "", "/3", 2),
        installedEntry ("clap", "", "BETA.vst3", "", "/4"),
        installedEntry ("clap", "", "alpha.clap", "", "/5", 1),
    });
    std::vector<std::string> names;
    for (const auto& entry : usableInstalledPlugins (list))
        names.push_back (entry.name);
    // The effect is left out, while entries without a kind stay. The names keep their suffixes,
    // which puts alpha.clap before Alpha.vst3. BETA.vst3 and beta.vst3 are equal when case is
    // ignored, and their order here is not that of the list, where beta.vst3 comes first.
    EXPECT_EQ (names, (std::vector<std::string> {"alpha.clap", "Alpha.vst3", "BETA.vst3", "beta.vst3"}));
}

TEST (InstalledPluginList, displayNamesAndSimilarNames)
{
    // Only the first "Maker: " goes, so "A: B: C.clap" keeps "B: C", and only one suffix goes,
    // whatever its case. A name that is nothing but a suffix stays whole, since no text would be
    // left to show.
    const std::pair<const char*, const char*> displays[] = {
        {"Maker: Bass.VST3", "Bass"}, {"Lead.dll", "Lead"},   {"Pad.component", "Pad"},
        {".vst3", ".vst3"},           {"Keys.clap.vst3", "Keys.clap"}, {"A: B: C.clap", "B: C"},
    };
    for (const auto& [name, display] : displays)
        EXPECT_EQ (installedDisplayName (installedEntry ("vst3", "", name, "", "")), display) << name;

    // Serum 2 is listed in two formats, once without a vendor, to show that one display name is
    // given once.
    const auto list = listOf ({
        installedEntry ("vst3", "", "Serum.vst3", "Xfer", "/1"),
        installedEntry ("vst2", "", "Serum 2.dll", "", "/2"),
        installedEntry ("clap", "", "Serum_v1.2.clap", "Other", "/3"),
        installedEntry ("vst3", "", "Serum 2.vst3", "Xfer", "/4"),
        installedEntry ("vst3", "", "V2.vst3", "", "/5"),
    });
    // Names are similar when they agree after a version is dropped: Serum, Serum 2 and Serum_v1.2
    // all answer to "Serum 3". With the vendor Xfer, the VST3 Serum 2 remains, and the entry of
    // another vendor drops out. V2 without its number is a single letter, too short to compare.
    const struct
    {
        const char* name;
        const char* vendor;
        std::vector<std::string> similar;
    } cases[] = {
        {"Serum", "", {"Serum 2", "Serum_v1.2"}},           // its own key left out, duplicates once
        {"Serum", "Xfer", {"Serum 2"}},                      // a known vendor must match exactly
        {"Serum 3", "", {"Serum", "Serum 2", "Serum_v1.2"}},
        {"V2", "", {}},                                      // a loose key under 3 bytes
        {"Nothing", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (similarInstalledNames (list, c.name, c.vendor), c.similar) << c.name << " " << c.vendor;
}

TEST (InstalledPluginList, aCopyDeletedSinceTheScanGivesWayToAnotherCopy)
{
    sarnik::test::TempFolder temp;
    const auto user = temp.file ("home/.vst3/ZamVerb.vst3");
    const auto system = temp.file ("usr/lib/vst3/ZamVerb.vst3");
    // The copies are folders, which is enough for them to exist on disk. Other.vst3 is never
    // created.
    ASSERT_TRUE (user.createDirectory());
    ASSERT_TRUE (system.createDirectory());
    const auto other = temp.file ("usr/lib/vst3/Other.vst3");
    // Runs once without ids, where the name key finds the copies, and once with an id, where the
    // id does. Each step has to look past a deleted copy.
    for (const auto& id : {std::string(), idA})
    {
        // The user's copy comes first in the scan, as its folder does.
        const auto list = listOf ({
            installedEntry ("vst3", id, "ZamVerb.vst3", "", user.getFullPathName().toStdString()),
            installedEntry ("vst3", id.empty() ? id : idB, "Other.vst3", "", other.getFullPathName().toStdString()),
            installedEntry ("vst3", id, "ZamVerb.vst3", "", system.getFullPathName().toStdString()),
        });
        const ExportInstrumentChoice verb {"vst3", id, "ZamVerb", ""};
        // The round before deleted the user's copy, so it is made again before the first check.
        ASSERT_TRUE (user.createDirectory());
        EXPECT_EQ (list.fileOf (verb), user) << id;
        ASSERT_TRUE (user.deleteRecursively());
        EXPECT_TRUE (list.isInstalled (verb)) << id;
        // The list was built before the deletion and has not changed since, so fileOf() has to
        // look at the disk when it is called.
        EXPECT_EQ (list.fileOf (verb), system) << id << ": the system's copy is still there";
        ASSERT_TRUE (system.deleteRecursively());
        EXPECT_EQ (list.fileOf (verb), user) << id << ": with no copy left, the list's own answer";
        // Restored for the next round, whose first deletion relies on this copy being there.
        ASSERT_TRUE (system.createDirectory());
    }
}
