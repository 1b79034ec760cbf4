#include "Core/Plugins/PluginTableFacts.h"

#include "Core/Plugins/ClapDescriptorReader.h"
#include "Core/Plugins/Vst3VendorReader.h"
#include "Support/InstalledEntries.h"
#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using sarnik::test::TempFolder;

namespace
{
/** The tables of a data folder as the plugin jobs write them, for files made here. */
struct Tables
{
    TempFolder temp;
    juce::File data = temp.file ("data");
    std::string vst3, clap;

    juce::File vst3File (const char* name, const char* kind, const char* categories)
    {
        const auto file = temp.file (juce::String (name) + ".vst3");
        file.replaceWithText (name);
        vst3 += file.getFullPathName().toStdString() + "\t" + sarnik::bundleStamp (file) + "\tAcme\t" + kind
                + "\t0123456789ABCDEF0123456789ABCDEF\t" + categories + "\r\n";
        return file;
    }

    juce::File clapFile (const char* name, const std::vector<std::pair<std::string, std::string>>& plugins)
    {
        const auto file = temp.file (juce::String (name) + ".clap");
        file.replaceWithText (name);
        const auto prefix = file.getFullPathName().toStdString() + "\t" + sarnik::fileStamp (file) + "\t";
        for (const auto& [id, features] : plugins)
        {
            const bool instrument = features.find ("instrument") != std::string::npos;
            clap += prefix + id + "\t" + id + "\t-\t" + (instrument ? "1" : "0") + "\r\n";
            clap += prefix + "!features\t" + id + "\t" + features + "\r\n";
        }
        return file;
    }

    void write() const
    {
        sarnik::test::writeBytes (data.getChildFile ("vst3_vendors.tsv"), vst3);
        sarnik::test::writeBytes (data.getChildFile ("clap_descriptors.tsv"), clap);
    }
};
} // namespace

TEST (PluginTableFacts, theDeclaredWordsNameACatalogueKind)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases {
        {{"Reverb"}, "reverb"},
        {{"Dynamics", "Fx"}, "compressor"},
        {{"compressor", "stereo", "audio-effect"}, "compressor"},
        {{"Pitch Shift"}, "pitch"},
        {{"EQ"}, "equalizer"},
        {{"Synth", "Instrument"}, "synthesizer"},
        {{"drum-machine"}, "drum-machine"},
        {{"audio-effect", "stereo"}, ""},
        {{"Fx"}, ""},
        {{}, ""},
    };
    for (const auto& [words, kind] : cases)
        EXPECT_EQ (sarnik::declaredPluginKind (words), kind) << (words.empty() ? std::string() : words.front());
}

TEST (PluginTableFacts, installedEntriesTakeTheKindAndRoleTheirPluginDeclares)
{
    Tables tables;
    const auto verb = tables.vst3File ("ZamVerb", "effect", "Fx|Reverb");
    const auto synth = tables.vst3File ("Lead", "instrument", "Instrument|Synth");
    // The kind job could not tell: the class's own sub-categories do.
    const auto compVst3 = tables.vst3File ("ZamCompX2", "?", "Fx|Dynamics");
    const auto keys = tables.vst3File ("Keys", "?", "Instrument|Piano");
    const auto unknown = tables.vst3File ("Unknown", "?", "?");
    const auto comp = tables.clapFile ("ZamComp", {{"com.zamaudio.ZamComp", "audio-effect stereo compressor"}});
    const auto two = tables.clapFile ("Two", {{"org.x.pad", "instrument synthesizer"}, {"org.x.delay", "audio-effect delay"}});
    tables.write();

    using sarnik::test::installedEntry;
    const auto path = [] (const juce::File& file) { return file.getFullPathName().toStdString(); };
    sarnik::InstalledPluginList list;
    list.entries = {
        installedEntry ("vst3", {}, "ZamVerb.vst3", "", path (verb)),
        installedEntry ("vst3", {}, "Lead.vst3", "", path (synth)),
        installedEntry ("clap", {}, "ZamComp.clap", "", path (comp)),
        installedEntry ("clap", "clap:org.x.delay", "Two.clap", "", path (two)),
        // A file of several plugins without an id says nothing about which one it is.
        installedEntry ("clap", {}, "Two.clap", "", path (two)),
        // A bundle whose own description knows it as an instrument keeps that.
        installedEntry ("vst3", "vst3:X", "ZamVerb.vst3", "", path (verb), 1),
        installedEntry ("vst3", {}, "ZamCompX2.vst3", "", path (compVst3)),
        installedEntry ("vst3", {}, "Keys.vst3", "", path (keys)),
        installedEntry ("vst3", {}, "Unknown.vst3", "", path (unknown)),
    };
    sarnik::fillDeclaredKindsFromTables (list, tables.data);
    const std::vector<std::pair<std::string, std::string>> expected {
        {"reverb", "effect"}, {"synthesizer", "instrument"}, {"compressor", "effect"},
        {"delay", "effect"},  {"", ""},                      {"reverb", "instrument"},
        {"compressor", "effect"}, {"piano", "instrument"},   {"", ""},
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (list.entries[i].declaredKind, expected[i].first) << i;
        EXPECT_EQ (list.entries[i].declaredRole, expected[i].second) << i;
    }
    // A bundle that told no kind takes the one its plugin declared; one nobody knows stays unknown.
    EXPECT_EQ (list.entries[6].instrumentKind, 2);
    EXPECT_EQ (list.entries[7].instrumentKind, 1);
    EXPECT_EQ (list.entries[8].instrumentKind, 0);
    EXPECT_FALSE (list.isInstrument (list.entries[8], "?"));

    // Whether a render can play a plugin with notes.
    EXPECT_EQ (sarnik::tablesKnownNonInstrument (tables.data, "vst3", "", verb), "effect");
    EXPECT_EQ (sarnik::tablesKnownNonInstrument (tables.data, "vst3", "", synth), "");
    EXPECT_EQ (sarnik::tablesKnownNonInstrument (tables.data, "clap", "", comp), "effect");
    EXPECT_EQ (sarnik::tablesKnownNonInstrument (tables.data, "clap", "clap:org.x.delay", two), "effect");
    EXPECT_EQ (sarnik::tablesKnownNonInstrument (tables.data, "clap", "clap:org.x.pad", two), "");
    EXPECT_EQ (sarnik::tablesKnownNonInstrument (tables.data, "clap", "", two), "") << "the file has an instrument";
    EXPECT_EQ (sarnik::tablesKnownNonInstrument ({}, "vst3", "", verb), "") << "no tables, nothing known";
    // A file changed since it was asked about is not known.
    verb.replaceWithText ("rebuilt ZamVerb");
    EXPECT_EQ (sarnik::tablesKnownNonInstrument (tables.data, "vst3", "", verb), "");
}

// The scan's own description of its CLAP files: a child each, once, and the entries then
// take their descriptors' names and ids, whatever the files are called.
TEST (PluginTableFacts, theInstalledClapFilesAreDescribedOnceAndTakeTheirDescriptors)
{
    TempFolder temp;
    const auto data = temp.file ("data");
    const auto renamed = temp.file ("Renamed.clap");
    ASSERT_TRUE (renamed.replaceWithText ("module"));
    const auto runs = temp.file ("runs.log");
    const auto program = sarnik::test::shellScript (
        temp.file ("sarnik.sh"), "echo \"$2\" >> \"" + runs.getFullPathName() + "\"\n"
                                 "[ \"$1\" = --clap-describe ] || exit 1\n"
                                 "printf 'org.sarnik.test.sine\\tTest Sine\\tSarnik Tests\\t1\\r\\n"
                                 "!features\\torg.sarnik.test.sine\\tinstrument\\r\\n' > \"$3\"\n");
    using sarnik::test::installedEntry;
    sarnik::InstalledPluginList list;
    list.entries = {installedEntry ("clap", {}, "Renamed.clap", "", renamed.getFullPathName().toStdString())};

    sarnik::describeInstalledClapFiles (list, data, program);
    EXPECT_EQ (runs.loadFileAsString().trim(), renamed.getFullPathName()) << "one child, and it has ended";
    sarnik::fillClapEntriesFromTable (list, data);
    ASSERT_EQ (list.entries.size(), 1u);
    EXPECT_EQ (list.entries[0].pluginId, "clap:org.sarnik.test.sine");
    EXPECT_EQ (list.entries[0].name, "Test Sine");
    EXPECT_EQ (list.entries[0].nameKey, sarnik::pluginBundleName ("Test Sine"));
    EXPECT_EQ (list.entries[0].instrumentKind, 1);

    // Known as it is now: no child again, and an entry that has its id asks for none either.
    sarnik::describeInstalledClapFiles (list, data, program);
    list.entries.push_back (installedEntry ("clap", {}, "Renamed.clap", "", renamed.getFullPathName().toStdString()));
    sarnik::describeInstalledClapFiles (list, data, program);
    juce::StringArray lines;
    lines.addLines (runs.loadFileAsString().trim());
    EXPECT_EQ (lines.size(), 1);
}

// The first scan asks its VST3 bundles and its CLAP files at the same time: each child here
// answers only once the other one has started, so one after the other the first would wait
// until its time is up and be kept as a failure.
TEST (PluginTableFacts, theFirstScanAsksBundlesAndClapFilesSideBySide)
{
    TempFolder temp;
    const auto data = temp.file ("data");
    const auto bundle = temp.file ("Lead.vst3");
    ASSERT_TRUE (sarnik::test::writeBytes (temp.file ("Lead.vst3/Contents/x86_64-linux/Lead.so"), std::string ("module")));
    const auto clap = temp.file ("Pad.clap");
    ASSERT_TRUE (clap.replaceWithText ("module"));
    const auto started = temp.file ("started");
    ASSERT_TRUE (started.createDirectory());
    const auto program = sarnik::test::shellScript (
        temp.file ("sarnik.sh"),
        "started=\"" + started.getFullPathName() + "\"\n"
        "case \"$1\" in\n"
        "  --vst3-vendor) : > \"$started/vst3\"; while [ ! -e \"$started/clap\" ]; do sleep 0.01; done\n"
        "    printf 'VENDOR:Acme\\r\\nCLASSID:0123456789ABCDEF0123456789ABCDEF\\r\\nKIND:instrument\\r\\n' > \"$3\" ;;\n"
        "  --clap-describe) : > \"$started/clap\"; while [ ! -e \"$started/vst3\" ]; do sleep 0.01; done\n"
        "    printf 'org.x.pad\\tPad\\tAcme\\t1\\r\\n!features\\torg.x.pad\\tinstrument\\r\\n' > \"$3\" ;;\n"
        "esac\n");
    using sarnik::test::installedEntry;
    sarnik::InstalledPluginList list;
    list.entries = {installedEntry ("vst3", {}, "Lead.vst3", "", bundle.getFullPathName().toStdString()),
                    installedEntry ("clap", {}, "Pad.clap", "", clap.getFullPathName().toStdString())};

    sarnik::learnInstalledPluginFacts (list, data, program);
    const auto vendors = sarnik::Vst3VendorReader::load (data);
    EXPECT_EQ (vendors.failureFor (bundle), "");
    EXPECT_EQ (vendors.kindOf (bundle), "instrument");
    const sarnik::ClapDescriptorReader descriptors (data.getChildFile ("clap_descriptors.tsv"));
    EXPECT_EQ (descriptors.failureFor (clap), "");
    ASSERT_EQ (descriptors.descriptorsFor (clap).size(), 1u);
    EXPECT_EQ (descriptors.descriptorsFor (clap)[0].name, "Pad");
}

// The first scan saves both tables at once into a data folder that may not be there yet: the
// table whose save finds the folder made a moment before by the other is kept all the same.
TEST (PluginTableFacts, bothTablesSavedAtOnceIntoANewDataFolderAreKept)
{
    TempFolder temp;
    const auto bundle = temp.file ("Lead.vst3");
    ASSERT_TRUE (bundle.replaceWithText ("module"));
    const auto clap = temp.file ("Pad.clap");
    ASSERT_TRUE (clap.replaceWithText ("module"));
    for (int round = 0; round < 50; ++round)
    {
        const auto data = temp.file ("data" + juce::String (round));
        sarnik::Vst3VendorReader vendors (data.getChildFile ("vst3_vendors.tsv"));
        vendors.storeVendor (bundle, "Acme", "0123456789ABCDEF0123456789ABCDEF");
        sarnik::ClapDescriptorReader descriptors (data.getChildFile ("clap_descriptors.tsv"));
        descriptors.addLine (clap.getFullPathName().toStdString() + "\t" + sarnik::fileStamp (clap) + "\torg.x.pad\tPad\tAcme\t1");
        std::latch ready (2);
        std::thread first ([&] { ready.arrive_and_wait(); vendors.save(); });
        std::thread second ([&] { ready.arrive_and_wait(); descriptors.save(); });
        first.join();
        second.join();
        ASSERT_EQ (sarnik::Vst3VendorReader (data.getChildFile ("vst3_vendors.tsv")).vendorOf (bundle), "Acme") << round;
        ASSERT_EQ (sarnik::ClapDescriptorReader (data.getChildFile ("clap_descriptors.tsv")).descriptorsFor (clap).size(), 1u)
            << round;
    }
}
