// The instruments the export card offers: stock rows of the target, then the
// installed instruments of its family as the plugin tables describe them, the
// use counts of a background job (newest only), and the stored list order.

#include "App/Export/ExportInstrumentLists.h"

#include "App/Export/RecordingInstrumentPanel.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Holds an installed plugin list together with the vendor and descriptor tables that describe its
// files, all kept in one temporary folder. A test adds entries backed by real files, stores what
// the tables know about those files, and then reads the resulting candidates as short strings.
// Entries with an empty id depend on the tables to be offered, so the same list gives different
// rows with and without the readers.
struct Plugins
{
    InstalledPlugin add (const char* format, const char* id, const char* name, const char* vendor, int kind,
                         const char* fileName)
    {
        InstalledPlugin entry;
        entry.format = format;
        entry.pluginId = id;
        entry.name = name;
        entry.vendor = vendor;
        entry.instrumentKind = kind;
        const auto file = temp.file (fileName);
        if (!file.existsAsFile())
            file.replaceWithText (fileName);
        entry.path = file.getFullPathName().toStdString();
        list.entries.push_back (entry);
        return entry;
    }

    // Writes each candidate as "name=id/vendor". Without readers both tables are passed as null,
    // which shows what the list alone can offer. The vendor is the entry's own: Organ ends in a
    // bare "/" although the table knows "Organ Co".
    std::vector<std::string> names (const juce::String& family, bool mergeClap, bool withReaders = true) const
    {
        std::vector<std::string> out;
        for (const auto& entry : instrumentCandidates (list, family, withReaders ? &vendors : nullptr,
                                                       withReaders ? &descriptors : nullptr, mergeClap))
            out.push_back (entry.name + "=" + entry.pluginId + "/" + entry.vendor);
        return out;
    }

    // Must stay above the two readers: members are initialised in the order of declaration, and
    // both readers take their table's path from this folder. It is also destroyed after them.
    TempFolder temp;
    InstalledPluginList list;
    Vst3VendorReader vendors { temp.file ("vst3_vendors.tsv") };
    ClapDescriptorReader descriptors { temp.file ("clap_descriptors.tsv") };
};

// Makes a queued dispatcher the program's message dispatcher for the length of a test and puts the
// earlier one back at the end, so messages run only when the test drains the queue.
struct QueueScope
{
    QueueScope() : previous (platform::setMessageDispatcher (queue)) {}
    ~QueueScope() { platform::setMessageDispatcher (previous); }
    // Must be declared before previous, whose initialiser already hands this queue to
    // setMessageDispatcher. In the other order it would be read before it was constructed.
    std::shared_ptr<platform::QueuedMessageDispatcher> queue = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
};
} // namespace

TEST (ExportInstrumentLists, vst3AndAudioUnitCandidatesFollowTheirTables)
{
    Plugins plugins;
    plugins.list.scanned = true;
    const auto effect = plugins.add ("vst3", "", "Echo", "", 0, "Echo.vst3");
    const auto midi = plugins.add ("vst3", "", "Arp", "", 0, "Arp.vst3");
    const auto unknown = plugins.add ("vst3", "", "Pad", "", 0, "Pad.vst3");
    // Bundles without a description of their classes, asked only by the vendor job.
    const auto organ = plugins.add ("vst3", "", "Organ", "", 0, "Organ.vst3");
    const auto comp = plugins.add ("vst3", "", "Comp", "", 0, "Comp.vst3");
    // Three files give two rows: the first two agree in id, name and vendor and merge into one,
    // while vendor "B" keeps the third apart.
    plugins.add ("vst3", "vst3:11", "Twin", "A", 1, "Twin1.vst3");
    plugins.add ("vst3", "vst3:11", "Twin", "A", 1, "Twin2.vst3");
    plugins.add ("vst3", "vst3:11", "Twin", "B", 1, "Twin3.vst3");
    // The maker in front of the colon is dropped from an Audio Unit's name, so "Maker: Keys" shows
    // as Keys and ": Lead" as Lead. Unsure has kind 0 and is left out.
    plugins.add ("au", "au:1", "Maker: Keys", "Maker", 1, "Keys.component");
    plugins.add ("au", "au:2", ": Lead", "", 1, "Lead.component");
    plugins.add ("au", "au:3", "Maker: Unsure", "Maker", 0, "Unsure.component");
    plugins.vendors.storeVendor (juce::File (effect.path), "", "");
    plugins.vendors.storeKind (juce::File (effect.path), "effect");
    plugins.vendors.storeVendor (juce::File (midi.path), "", "");
    plugins.vendors.storeKind (juce::File (midi.path), "midi");
    // Pad has a class id but neither a kind nor sub-categories, so it stays out. Organ, next, also
    // lacks a kind, but its "Instrument" sub-category is enough, and its id becomes "vst3:" plus
    // the class id. Comp's kind is "?", and "Fx" does not make it an instrument.
    plugins.vendors.storeVendor (juce::File (unknown.path), "Pads Inc", "0123456789ABCDEF0123456789ABCDEF");
    plugins.vendors.storeVendor (juce::File (organ.path), "Organ Co", "1123456789ABCDEF0123456789ABCDEF", "Instrument|Synth");
    plugins.vendors.storeVendor (juce::File (comp.path), "", "2123456789ABCDEF0123456789ABCDEF", "Fx|Dynamics");
    plugins.vendors.storeKind (juce::File (comp.path), "?");

    // A kind that neither the kind job nor the class's sub-categories tell is no instrument.
    EXPECT_EQ (plugins.names ("vst3", false),
               (std::vector<std::string> {"Organ=vst3:1123456789ABCDEF0123456789ABCDEF/", "Twin=vst3:11/A",
                                          "Twin=vst3:11/B"}));
    EXPECT_EQ (plugins.names ("vst3", false, false), (std::vector<std::string> {"Twin=vst3:11/A", "Twin=vst3:11/B"}))
        << "without the table no kind is known, and nothing is offered on a guess";
    // Lead comes first although Keys was added earlier and sorts before it by the shown name.
    EXPECT_EQ (plugins.names ("au", false), (std::vector<std::string> {"Lead=au:2/", "Keys=au:1/Maker"}));

    // Six rows are three stock devices of Live, then Organ and the two Twins.
    const auto rows = exportInstrumentItems (plugins.list, "vst3", &plugins.vendors, nullptr, "ableton", false);
    ASSERT_EQ (rows.size(), 6u);
    EXPECT_EQ (rows[0].pluginId, "stock:ableton:wavetable");
    EXPECT_EQ (rows[1].name, "Operator");
    EXPECT_EQ (rows[2].vendor, "Ableton");
    EXPECT_TRUE (rows[2].isStock());
    EXPECT_EQ (rows[3].name, "Organ");
    // The table's vendor goes into a field of its own; the entry's vendor is not overwritten.
    EXPECT_EQ (rows[3].fileVendor, "Organ Co") << "the table's vendor of a plugin without one";
    EXPECT_EQ (rows[3].file, juce::String (organ.path));
    // -1 means not counted. A new row starts with it, and only a count job replaces it.
    EXPECT_EQ (rows[3].projectCount, -1);
    // The empty workstation name leaves out the stock rows, and the null reader leaves out Organ,
    // so Twin moves to the front.
    EXPECT_TRUE (exportInstrumentItems (plugins.list, "vst3", nullptr, nullptr, "", false).front().name == "Twin")
        << "DAWproject has no stock rows";
}

TEST (ExportInstrumentLists, clapFilesJoinThroughTheirInstrumentDescriptors)
{
    Plugins plugins;
    plugins.list.scanned = true;
    // One file that holds several plugins: its entry has no id of its own and is offered only
    // through its descriptors.
    const auto multi = plugins.add ("clap", "", "Multi.clap", "", 0, "Multi.clap");
    plugins.add ("clap", "clap:org.single", "Single", "Org", 1, "Single.clap");
    // The lines carry the file's current stamp, as the table ties a description to one state of
    // the file.
    const auto stamp = fileStamp (juce::File (multi.path));
    // The tab-separated fields after the path and stamp are id, name, vendor and an instrument
    // flag. "-" stands for no vendor, so Beta ends in a bare "/", and the 0 keeps Verb out.
    for (const auto* line : {"org.a\tAlpha\tOrg\t1", "org.fx\tVerb\tOrg\t0", "org.b\tBeta\t-\t1"})
        plugins.descriptors.addLine (multi.path + "\t" + stamp + "\t" + line);

    EXPECT_EQ (plugins.names ("vst3", true),
               (std::vector<std::string> {"Alpha=clap:org.a/Org", "Beta=clap:org.b/", "Single=clap:org.single/Org"}));
    EXPECT_TRUE (plugins.names ("vst3", false).empty()) << "no CLAP rows for Ableton Live";

    // Run twice on purpose. Two entries plus the two instrument descriptors make four, and the
    // second run must add nothing; the effect never joins.
    expandClapInstruments (plugins.list, plugins.descriptors);
    expandClapInstruments (plugins.list, plugins.descriptors);
    ASSERT_EQ (plugins.list.entries.size(), 4u) << "each descriptor joins the list once";
    EXPECT_EQ (plugins.list.entries[2].pluginId, "clap:org.a");
    EXPECT_EQ (plugins.list.entries[3].name, "Beta");
    EXPECT_EQ (plugins.list.entries[3].instrumentKind, 1);
    EXPECT_EQ (plugins.list.entries[3].path, multi.path);
}

TEST (ExportInstrumentLists, onlyTheNewestCountReachesThePanel)
{
    // Comes first so the queue is in place before a job can post to it, and is taken down after
    // the panel and the library.
    QueueScope messages;
    StoreLibrary library;
    auto project = smallProject ("/m/a.dawproject");
    ProjectDevice device;
    device.track = std::string ("t1");
    device.format = "vst3";
    device.pluginId = "vst3:AA";
    device.name = "Synth";
    device.role = std::string ("instrument");
    // One project with one instrument device whose id equals the plugin row's below, which is
    // where the count of 1 comes from.
    project.devices = {device};
    library.store (project);

    auto panel = std::make_shared<RecordingInstrumentPanel>();
    ExportInstrumentItem plugin;
    plugin.name = "Synth";
    plugin.pluginId = "vst3:AA";
    plugin.format = "vst3";
    panel->rows = stockInstrumentItems ("reaper");
    panel->rows.push_back (plugin);
    std::vector<std::vector<int>> heard;
    panel->onUseCounts = [&heard] (const std::vector<int>& counts) { heard.push_back (counts); };

    const auto database = library.temp.file ("library.db");
    // Two jobs for one panel: the second makes the first outdated, so the listener must hear a
    // single result.
    startInstrumentCountJob (panel, database);
    startInstrumentCountJob (panel, database);
    // Waiting for an empty queue as well as for a result makes sure that a second delivery already
    // queued would be heard too.
    ASSERT_TRUE (messages.queue->drainUntil ([&] { return messages.queue->pending() == 0 && !heard.empty(); }));
    // The stock row keeps -1, as it is not counted; the plugin row has its one project.
    EXPECT_EQ (heard, (std::vector<std::vector<int>> {{-1, 1}}));
    EXPECT_EQ (panel->rows[1].projectCount, 1);

    // A panel that is gone gets nothing; the next panel's count runs after its job.
    startInstrumentCountJob (panel, database);
    // The job started just above now has no panel to report to; heard must still hold one result
    // at the end.
    panel.reset();
    auto next = std::make_shared<RecordingInstrumentPanel>();
    next->rows = {plugin};
    std::vector<std::vector<int>> nextHeard;
    next->onUseCounts = [&nextHeard] (const std::vector<int>& counts) { nextHeard.push_back (counts); };
    startInstrumentCountJob (next, database);
    ASSERT_TRUE (messages.queue->drainUntil ([&] { return !nextHeard.empty(); }));
    EXPECT_EQ (nextHeard, (std::vector<std::vector<int>> {{1}}));
    EXPECT_EQ (heard.size(), 1u);
}
