// The export card wired to the instrument logic: what it lists and shows for
// each target, the remembered pick of each family, and what a pick of a row
// does to the settings, the card and the listeners.

#include "App/Export/ExportInstrumentWiring.h"

#include "App/Export/RecordingInstrumentPanel.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/Fifos.h"
#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Runs the real wiring against a recording panel, with a library store, settings, an installed
// list and a shell script in place of the child program. A test stores picks, calls open() to wire
// the panel, then drives the panel's callbacks as the card would and checks the rows, the stored
// choice and the counters. Messages wait in a queue, so background results arrive only when a test
// drains it. The installed list is handed over by pointer, so a change to it is seen by the next
// listing.
class ExportInstrumentWiring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before anything that could post a message, so all of the test's messages land in
        // the queue.
        previous = platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), "");
        list.scanned = true;
        addPlugin ("vst3", "vst3:11111111111111111111111111111111", "Keys", "Acme", "Keys.vst3");
        addPlugin ("clap", "clap:org.lead", "Lead", "Org", "Lead.clap");
        addPlugin ("au", "au:piano", "Apple: Piano", "Apple", "Piano.component");
        // Two files share name and vendor and have no id, so only the file path can tell them
        // apart.
        addPlugin ("vst3", "", "Twin", "Same", "TwinA.vst3");
        addPlugin ("vst3", "", "Twin", "Same", "TwinB.vst3");
        // Logs its arguments, then walks them so that $last ends as the final one, the path of the
        // result file. Only a --vst3-class-id call for TwinA writes an id there; any other call
        // leaves no result, which is how TwinB comes to have no identity.
        shellScript (program, "echo \"$@\" >> '" + data.file ("args.log").getFullPathName() + "'\n"
                              "for last; do :; done\n"
                              "case \"$1 $2\" in --vst3-class-id*TwinA*) printf 'ABCDEFABCDEFABCDEFABCDEFABCDEF12' > \"$last\";; esac\n");
    }

    void TearDown() override
    {
        // The program-wide order and its handler must not outlive this fixture's settings.
        ExportInstrumentPicker::setSortModeHandler (nullptr);
        ExportInstrumentPicker::setSortModeQuietly (ExportInstrumentPicker::alphabetic);
        // The panel goes first, so messages still queued find it gone. The queue is drained while
        // the store is open and again after it closes, and only then does the earlier dispatcher
        // come back.
        panel.reset();
        dispatcher->drain();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    void addPlugin (const char* format, const char* id, const char* name, const char* vendor, const char* file)
    {
        InstalledPlugin entry;
        entry.format = format;
        entry.pluginId = id;
        entry.name = name;
        entry.vendor = vendor;
        entry.instrumentKind = 1;
        entry.path = data.file (file).getFullPathName().toStdString();
        data.file (file).replaceWithText (file);
        list.entries.push_back (entry);
    }

    // With listReady false the wiring gets a null list, as before the scan is ready. The target is
    // set before the wiring, since the first listing is already made for it.
    void open (int target, bool listReady = true)
    {
        panel->target = target;
        ExportInstrumentSetup setup;
        setup.settings = &settings;
        setup.installedPlugins = [this, listReady] { return listReady ? &list : nullptr; };
        setup.dataFolder = data.folder;
        setup.databaseFile = store.databaseFile();
        setup.onInstrumentChanged = [this] { ++instrumentChanges; };
        setup.updateCardSound = [this] (int, bool) { ++soundUpdates; };
        setup.jobProgram = program;
        openExportInstrumentLists (panel, std::move (setup));
    }

    // Also called with the target already shown, to make the card read a setting that the test has
    // just changed.
    void switchTo (int target)
    {
        panel->target = target;
        panel->onTargetChanged (target);
    }

    // Returns the first row of that name, or -1. Of the two Twins it finds whichever is listed
    // first.
    int rowOf (const char* name) const
    {
        for (std::size_t i = 0; i < panel->rows.size(); ++i)
            if (panel->rows[i].name == name)
                return (int) i;
        return -1;
    }

    ExportInstrumentChoice stored (const char* family) { return readExportInstrumentChoice (settings, family); }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    // The order of these members matters: the script path and the store are built from this
    // folder, and the settings from the store.
    TempFolder data;
    juce::File program = data.file ("child.sh");
    LibraryStore store { data.folder };
    AppConfig settings { store };
    InstalledPluginList list;
    std::shared_ptr<RecordingInstrumentPanel> panel = std::make_shared<RecordingInstrumentPanel>();
    int instrumentChanges = 0;
    int soundUpdates = 0;
};

ExportInstrumentChoice choiceOf (const char* format, const char* id, const char* name, const char* vendor = "")
{
    ExportInstrumentChoice c;
    c.format = format;
    c.pluginId = id;
    c.name = name;
    c.vendor = vendor;
    return c;
}
} // namespace

TEST_F (ExportInstrumentWiring, eachTargetListsItsFamilyAndShowsItsPick)
{
    // The "vst3" family also holds CLAP picks; Logic Pro's Audio Units have a family of their own.
    writeExportInstrumentChoice (settings, choiceOf ("clap", "clap:org.lead", "Lead", "Org"), "vst3");
    writeExportInstrumentChoice (settings, choiceOf ("au", "au:piano", "Piano", "Apple"), "au");

    open (1);
    // Only the display is cleared. Since the stored pick survives, it shows again as soon as the
    // card moves to REAPER further down.
    EXPECT_EQ (panel->currentInstrument().pluginId, "") << "no CLAP instrument for Ableton Live";
    EXPECT_EQ (stored ("vst3").pluginId, "clap:org.lead") << "the setting stays";
    EXPECT_EQ (panel->rowIds().front(), "stock:ableton:wavetable");
    EXPECT_EQ (rowOf ("Lead"), -1);

    switchTo (3);
    // The stock rows of the target lead, then the family's installed instruments; the VST3 and
    // CLAP entries are absent.
    EXPECT_EQ (panel->rowIds(), (std::vector<std::string> {"stock:logic:es2", "stock:logic:retrosynth", "au:piano"}));
    EXPECT_EQ (panel->rows[2].name, "Piano");
    EXPECT_EQ (panel->currentInstrument().pluginId, "au:piano");

    switchTo (2);
    EXPECT_GE (rowOf ("Lead"), 0);
    EXPECT_EQ (panel->currentInstrument().pluginId, "clap:org.lead");
    EXPECT_FALSE (panel->currentInstrument().choiceMissing);

    // A stock pick of another workstation is cleared; a plugin that is gone is marked.
    writeExportInstrumentChoice (settings, choiceOf ("vst3", "stock:ableton:operator", "Operator"), "vst3");
    switchTo (2);
    EXPECT_EQ (panel->currentInstrument().pluginId, "");
    // No installed entry has this id. Unlike a foreign stock device it is still shown, but marked
    // as missing.
    writeExportInstrumentChoice (settings, choiceOf ("vst3", "vst3:99999999999999999999999999999999", "Gone"), "vst3");
    switchTo (5);
    EXPECT_TRUE (panel->currentInstrument().choiceMissing);
    EXPECT_EQ (panel->rowIds().front(), "vst3:11111111111111111111111111111111") << "DAWproject has no stock rows";
}

TEST_F (ExportInstrumentWiring, withoutTheInstalledListOnlyStockRowsShow)
{
    // Stock rows do not depend on the installed list, so the card has something to offer before
    // that list is ready.
    open (2, false);
    EXPECT_EQ (panel->rowIds(), (std::vector<std::string> {"stock:reaper:reasynth"}));
}

TEST_F (ExportInstrumentWiring, picksAreRememberedPerFamilyAndTold)
{
    // A pick in the other family, there to show that clearing the "vst3" pick further down leaves
    // it alone.
    writeExportInstrumentChoice (settings, choiceOf ("au", "au:piano", "Piano", "Apple"), "au");
    open (1);
    int heard = 0;
    panel->instrumentListener = [&heard] { ++heard; };

    // Row 1 under Live is Operator. A normal pick stores the choice, updates the card, and tells
    // both the setup's callback and the panel's own listener.
    ASSERT_TRUE (panel->onPick (1));
    EXPECT_EQ (stored ("vst3").pluginId, "stock:ableton:operator");
    EXPECT_EQ (panel->currentInstrument().name, "Operator");
    EXPECT_EQ (instrumentChanges, 1);
    EXPECT_EQ (heard, 1);

    switchTo (2);
    // -1 clears the pick instead of choosing a row. It comes under REAPER, yet removes the pick
    // made under Live, because both targets share the "vst3" family.
    ASSERT_TRUE (panel->onQuietPick (-1));
    EXPECT_EQ (stored ("vst3").pluginId, "");
    EXPECT_EQ (stored ("au").pluginId, "au:piano") << "only the family's own pick is cleared";
    EXPECT_EQ (instrumentChanges, 1) << "a quiet pick tells no one but the panel's own listener";
    EXPECT_EQ (heard, 2);
    EXPECT_GE (soundUpdates, 2);

    // An index past the end is refused with false rather than read.
    EXPECT_FALSE (panel->onPick (99)) << "beyond the rows";
    const auto keys = rowOf ("Keys");
    ASSERT_GE (keys, 0);
    ASSERT_TRUE (panel->onPick (keys));
    EXPECT_EQ (stored ("vst3").pluginId, "vst3:11111111111111111111111111111111");
    EXPECT_EQ (panel->flags.back(), std::make_pair (false, false)) << "REAPER needs no VST3 state";
}

TEST_F (ExportInstrumentWiring, aPluginWithoutIdentityIsAskedForItsClassId)
{
    open (2);
    // The two rows stand together, but which file comes first is not assumed: the test looks at
    // the file of the first and derives both indexes from it.
    const auto first = rowOf ("Twin");
    ASSERT_GE (first, 0);
    ASSERT_EQ (panel->rows[(std::size_t) first + 1].name, "Twin");
    const bool aFirst = panel->rows[(std::size_t) first].file.endsWith ("TwinA.vst3");
    const int twinA = aFirst ? first : first + 1;
    const int twinB = aFirst ? first + 1 : first;

    // The child is asked within the call: the id is already stored when onPick returns, with no
    // draining in between.
    ASSERT_TRUE (panel->onPick (twinA));
    EXPECT_EQ (stored ("vst3").pluginId, "vst3:ABCDEFABCDEFABCDEFABCDEFABCDEF12");
    // The row is looked up anew, as a pick may have rebuilt the rows. If TwinA was second, it is
    // one past the first Twin.
    EXPECT_EQ (panel->rows[(std::size_t) rowOf ("Twin") + (aFirst ? 0 : 1)].pluginId, "vst3:ABCDEFABCDEFABCDEFABCDEFABCDEF12");

    // The other file of the same name and vendor does not take that identity; its child gives none.
    EXPECT_FALSE (panel->onPick (twinB));
    EXPECT_EQ (stored ("vst3").pluginId, "vst3:ABCDEFABCDEFABCDEFABCDEFABCDEF12") << "a refused pick changes no setting";
    const auto again = rowOf ("Twin");
    const auto& refusedRow = panel->rows[(std::size_t) (aFirst ? again + 1 : again)];
    EXPECT_TRUE (refusedRow.file.endsWith ("TwinB.vst3"));
    // A row whose file gave no identity stays listed but can no longer be used.
    EXPECT_FALSE (refusedRow.usable);
    // The script logs every run, including other jobs of the card, so only lines that begin with
    // the class id option are counted. TwinA and TwinB account for one each.
    juce::StringArray asked;
    asked.addLines (data.file ("args.log").loadFileAsString());
    int classIdRuns = 0;
    for (const auto& line : asked)
        classIdRuns += line.startsWith ("--vst3-class-id ") ? 1 : 0;
    EXPECT_EQ (classIdRuns, 2) << "one child per plugin file without an identity";
}

TEST_F (ExportInstrumentWiring, hidingCancelsTheReadAndShowingStartsItAgain)
{
    // A child that does not answer during the test, so the card stays in the state of reading.
    shellScript (program, "sleep 30\n");
    // DAWproject with an installed VST3 plugin needs the plugin's state, which is what starts the
    // read once the panel is shown.
    writeExportInstrumentChoice (settings, choiceOf ("vst3", "vst3:11111111111111111111111111111111", "Keys", "Acme"), "vst3");
    open (5);
    panel->visible = true;
    panel->onShownOrHidden();
    ASSERT_FALSE (panel->flags.empty());
    EXPECT_EQ (panel->flags.back(), std::make_pair (true, false)) << "reading settings";
    EXPECT_EQ (instrumentChanges, 1) << "showing tells the panel the instrument again";

    panel->visible = false;
    panel->onShownOrHidden(); // cancels: the child is killed and waited for
    panel->visible = true;
    // Cleared so that the last flag below can only come from the second showing, not from the
    // first.
    panel->flags.clear();
    panel->onShownOrHidden();
    EXPECT_EQ (panel->flags.back(), std::make_pair (true, false)) << "the state is still missing";
    // The second read is still waiting for its child, so the panel is closed before the fixture is
    // torn down.
    panel->onClosed();
}

TEST_F (ExportInstrumentWiring, vendorReportsRebuildTheRowsOnlyWhenAnIdentityArrives)
{
    const struct
    {
        const char* id;
        bool rebuilt;
    } cases[] = {
        {"vst3:33333333333333333333333333333333", false}, // only the vendor is learned
        {"", true},                                       // the class id too
    };
    for (const auto& c : cases)
    {
        // The wiring points at this very list, so it is emptied and refilled for each case rather
        // than replaced.
        list.entries.clear();
        // Each case gets a file of its own, because both share the data folder and the second must
        // not profit from what was learned about the first.
        addPlugin ("vst3", c.id, "Plain", "", c.id[0] == 0 ? "Plain1.vst3" : "Plain2.vst3");
        // Answers the vendor and the kind question, each into the file named last. The closing
        // exit 0 is needed: a test in brackets that does not match would otherwise leave a failing
        // status.
        shellScript (program, "for last; do :; done\n"
                              "[ \"$1\" = --vst3-vendor ] && printf 'VENDOR:Plain Co\\nCLASSID:44444444444444444444444444444444\\n' > \"$last\"\n"
                              "[ \"$1\" = --vst3-kind ] && printf 'KIND:instrument\\n' > \"$last\"\n"
                              "exit 0\n");
        // A fresh panel starts its count of shown lists at zero, so the numbers of the two cases
        // do not add up.
        panel = std::make_shared<RecordingInstrumentPanel>();
        open (2); // shows the rows once, and posts the first refresh that shows them again
        ASSERT_TRUE (dispatcher->drainUntil ([&]
                                             {
                                                 const auto row = rowOf ("Plain");
                                                 return row >= 0 && panel->rows[(std::size_t) row].fileVendor == "Plain Co";
                                             }));
        const auto row = rowOf ("Plain");
        // Two showings come from opening, as noted above. A vendor alone is filled into the
        // existing row and adds none; a new class id changes the row's identity and rebuilds the
        // list, which makes three.
        EXPECT_EQ (panel->listsShown, c.rebuilt ? 3 : 2) << c.id;
        if (c.rebuilt)
        {
            EXPECT_EQ (panel->rows[(std::size_t) row].pluginId, "vst3:44444444444444444444444444444444");
        }
        panel->onClosed();
    }
}

TEST_F (ExportInstrumentWiring, theListOrderIsReadAtOpenAndStoredWhenChanged)
{
    // The comparison is exact, so "MOST_USED" is unknown and falls back to alphabetic. As it
    // follows the case that sets mostUsed, it also shows that the fallback really resets the order
    // instead of leaving it.
    const struct
    {
        const char* stored;
        ExportInstrumentPicker::SortMode mode;
    } cases[] = {
        {"most_used", ExportInstrumentPicker::mostUsed},
        {"MOST_USED", ExportInstrumentPicker::alphabetic},
        {"alphabetic", ExportInstrumentPicker::alphabetic},
        {"", ExportInstrumentPicker::alphabetic},
    };
    for (const auto& c : cases)
    {
        settings.write ("export_instrument_sort", c.stored);
        open (2);
        EXPECT_EQ (ExportInstrumentPicker::sortMode(), c.mode) << c.stored;
    }
    // Unlike setSortModeQuietly, this goes through the handler installed by open(), and the
    // handler writes the setting.
    ExportInstrumentPicker::setSortMode (ExportInstrumentPicker::mostUsed);
    EXPECT_EQ (settings.read ("export_instrument_sort"), "most_used");
    ExportInstrumentPicker::setSortMode (ExportInstrumentPicker::alphabetic);
    EXPECT_EQ (settings.read ("export_instrument_sort"), "alphabetic");
}

TEST_F (ExportInstrumentWiring, aPanelThatGoesLeavesTheClosedLibraryUnread)
{
    // The one count worker is held in the open of a FIFO until the card's panel has gone,
    // so the card's own count job starts only afterwards.
    const auto held = data.file ("held.db");
    // Opening a FIFO for reading blocks until someone opens it for writing, which is what holds
    // the worker in place.
    ASSERT_TRUE (makeFifo (held));
    auto holder = std::make_shared<RecordingInstrumentPanel>();
    // Must start before open(2): counts run one at a time, so the card's own job queues up behind
    // this one.
    startInstrumentCountJob (holder, held);
    open (2);

    store.close();
    // SQLite keeps this file beside a database in WAL mode while a connection is open and removes
    // it when the last one closes. If it comes back, someone has opened the library again.
    const auto shm = juce::File (store.databaseFile().getFullPathName() + "-shm");
    ASSERT_FALSE (shm.exists()) << "the library is closed";

    // A weak pointer lets the other thread see the panel go without keeping it alive.
    const std::weak_ptr<RecordingInstrumentPanel> gone = panel;
    // Runs on its own thread so the worker can be freed even if the panel's destruction waits for
    // it: expired() turns true once the last reference is gone, before the destructor has
    // finished.
    std::thread release (
        [&]
        {
            EXPECT_TRUE (eventually ([&] { return gone.expired(); }));
            EXPECT_TRUE (eventually (
                [&]
                {
                    // With O_NONBLOCK, opening for writing fails while no reader has the FIFO
                    // open, so it is tried again until the worker is there. Closing at once gives
                    // the reader an end of file.
                    const int writer = ::open (held.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                    return writer >= 0 && ::close (writer) == 0;
                }));
        });
    panel.reset();
    release.join();

    // Counts run one after the other: once another library's arrive, the card's job has ended.
    const auto otherFolder = data.file ("other");
    // A library in another folder, so counting in it cannot bring back the first library's -shm
    // file.
    LibraryStore other { otherFolder };
    ASSERT_EQ (other.open(), "");
    auto next = std::make_shared<RecordingInstrumentPanel>();
    next->rows = stockInstrumentItems ("reaper");
    bool counted = false;
    next->onUseCounts = [&counted] (const std::vector<int>&) { counted = true; };
    startInstrumentCountJob (next, other.databaseFile());
    // This count is queued behind the card's, so its arrival makes the check below final rather
    // than merely early.
    EXPECT_TRUE (dispatcher->drainUntil ([&] { return counted; }));
    other.close();

    EXPECT_FALSE (shm.exists()) << "a count job read the library after its panel had gone";
}
