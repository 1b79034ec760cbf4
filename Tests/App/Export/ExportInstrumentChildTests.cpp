// The export card's instrument logic with this program's real job child
// answering: the plugin tables filled through the card's own refresh over the
// installed zam-plugins and the test plugins, the test instrument picked for a
// DAWproject export with its default state read, a read that is cancelled, and
// the sound picker listing a library track that plays the test instrument.

#include "App/Export/ExportInstrumentWiring.h"

#include "App/Export/RecordingInstrumentPanel.h"
#include "App/ExportSound/ExportSoundState.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Plugins/PluginFileQuestions.h"
#include "Core/Plugins/PluginScan.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

const juce::File clapFolder ("/usr/lib/clap");
const juce::File vst3Folder ("/usr/lib/vst3");
const juce::File testPlugins (SARNIK_TEST_PLUGINS_DIR);
const juce::File testVst3 (SARNIK_TEST_VST3_BUNDLE);
// The number of zam plugins expected in each of the two formats. The counts of started children
// below are built on it, so another number of installed plugins makes them fail.
constexpr int zamCount = 17;
// An upper limit in milliseconds, not a fixed delay: drainUntil returns as soon as its condition
// holds.
constexpr int childWaitMs = 60000;

// GTEST_SKIP returns from the function it stands in, so this has to be used in the test body
// itself. In a helper it would leave only the helper. One CLAP file stands for the whole package.
#define SKIP_WITHOUT_ZAM()                                                                                             \
    if (!clapFolder.getChildFile ("ZamDelay.clap").existsAsFile()) {                                                  \
    GTEST_SKIP() << "zam-plugins is not installed (scripts/install-deps installs it)"; }

/** The class id the test instrument's factory gives its one class. */
std::string testVst3ClassId()
{
    // Six digits, then four bytes as eight digits and nine bytes as eighteen make the 32 hex
    // digits of a class id. The group size 0 keeps spaces out, and upper case matches the form the
    // ids are compared in.
    return (juce::String ("565354") + juce::String::toHexString ("Tsin", 4, 0) + juce::String::toHexString ("sarnik te", 9, 0))
        .toUpperCase()
        .toStdString();
}

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// Goes by the folder and not by the name, so any plugin in the two system folders counts. The test
// plugins lie elsewhere, and a row without a file gives false.
bool isZam (const juce::String& path)
{
    return path.startsWith (vst3Folder.getFullPathName()) || path.startsWith (clapFolder.getFullPathName());
}

/** The processes started below this one whose command line holds the text. */
std::vector<int> ourProcessesHolding (const std::string& text)
{
    std::vector<int> found;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // Entries of /proc that are no process, such as "self", give 0 here and are passed over.
        const int pid = entry.getFile().getFileName().getIntValue();
        if (pid <= 0 || !processRuns (pid))
            continue;
        // The command line is read to its end as a stream, because files in /proc report no useful
        // size. Its arguments are separated by zero bytes, so the text looked for has to lie
        // within one argument.
        std::ifstream in (entry.getFile().getChildFile ("cmdline").getFullPathName().toStdString(), std::ios::binary);
        const std::string line ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        if (line.find (text) == std::string::npos)
            continue;
        // The text alone could also match a process of another test run on the same machine, so
        // its ancestry is checked as well.
        if (startedBelowUs (pid))
            found.push_back (pid);
    }
    return found;
}

class ExportInstrumentChildren : public ::testing::Test
{
protected:
    // The wrapper script adds its arguments to the start log as one line, then exec puts the job
    // child in the shell's place. The process that the card's logic starts, and may kill, is
    // therefore the child itself, with no shell left between them.
    void SetUp() override
    {
        previous = platform::setMessageDispatcher (dispatcher);
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a store
        // that did not open.
        ASSERT_EQ (store.open(), "");
        // Every child is the real job child; the line before it tells which job it was.
        shellScript (program, "printf '%s\\n' \"$*\" >> '" + startLog.getFullPathName() + "'\n"
                              "DISPLAY=:65533 exec '" + juce::String (SARNIK_JOB_CHILD) + "' \"$@\"\n");
    }

    void TearDown() override
    {
        // Closing comes first, while panel, store and dispatcher are still there. The callback is
        // empty in tests that never opened the lists.
        if (panel->onClosed)
            panel->onClosed();
        // The sort mode and its handler belong to the class and not to one panel, so without this
        // they would carry over into the next test.
        ExportInstrumentPicker::setSortModeHandler (nullptr);
        ExportInstrumentPicker::setSortModeQuietly (ExportInstrumentPicker::alphabetic);
        panel.reset();
        // Queued messages run while the store is still open. The second drain takes what closing
        // it may have posted, before the old dispatcher returns.
        dispatcher->drain();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    /** The installed plugins of the folders, as the program's scan finds them. */
    void scan (const std::vector<juce::File>& folders)
    {
        std::vector<std::string> paths;
        for (const auto& folder : folders)
            paths.push_back (pathOf (folder));
        list = scanInstalledPlugins (paths);
    }

    /** A folder holding a copy of the test CLAP sine. */
    juce::File clapSineFolder()
    {
        // The copy gives the scan a folder with this one plugin. The folder of test plugins also
        // holds modules that hang or crash on loading.
        const auto folder = data.file ("clap");
        folder.createDirectory();
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns a file.
        EXPECT_TRUE (testPlugins.getChildFile ("SineSynth.clap").copyFileTo (folder.getChildFile ("SineSynth.clap")));
        return folder;
    }

    void open (int target, const juce::File& database = {})
    {
        // Set before the lists are opened, so that the first refresh already works for this
        // target.
        panel->target = target;
        ExportInstrumentSetup setup;
        setup.settings = &settings;
        // The setup points at the fixture's own settings and list, which is why TearDown closes
        // the panel before they go.
        setup.installedPlugins = [this] { return &list; };
        setup.dataFolder = data.folder;
        // Without a database of its own a test counts over the fixture's store.
        setup.databaseFile = database == juce::File() ? store.databaseFile() : database;
        setup.jobProgram = program;
        openExportInstrumentLists (panel, std::move (setup));
    }

    void switchTo (int target)
    {
        // The panel's target changes before the callback runs, because the logic can ask the panel
        // for it.
        panel->target = target;
        panel->onTargetChanged (target);
    }

    /** The children started so far with the option. */
    int started (const juce::String& option) const
    {
        juce::StringArray lines;
        lines.addLines (startLog.loadFileAsString());
        int count = 0;
        for (const auto& line : lines)
            count += line.startsWith (option + " ") ? 1 : 0;
        return count;
    }

    int startedInAll() const { return lineCount (startLog); }

    int rowOfFile (const juce::File& file) const
    {
        // Rows without a file, such as the stock instruments, are passed over. Paths are compared
        // as files, and -1 means that no row has this one.
        for (std::size_t i = 0; i < panel->rows.size(); ++i)
            if (panel->rows[i].file.isNotEmpty() && juce::File (panel->rows[i].file) == file)
                return (int) i;
        return -1;
    }

    int rowOfId (const juce::String& id) const
    {
        for (std::size_t i = 0; i < panel->rows.size(); ++i)
            if (panel->rows[i].pluginId == id)
                return (int) i;
        return -1;
    }

    int zamRows() const
    {
        int count = 0;
        for (const auto& row : panel->rows)
            count += isZam (row.file) ? 1 : 0;
        return count;
    }

    /** The default-state reads of the panel, as the card's logic makes them, with the real child. */
    std::shared_ptr<StateReadController> stateReads() const
    {
        // The function passed in answers whether a state is already stored for this plugin: an
        // empty load means that it is not.
        auto reads = std::make_shared<StateReadController> (
            exportInstrumentStateFile (data.folder), [] (const juce::File& file, const juce::String& id)
            { return !loadExportInstrumentState (file, id.toStdString()).empty(); });
        reads->program = program;
        return reads;
    }

    /** The test instrument's row, picked for the panel's target. Its bundle tells no kind, so
        the row comes once the vendor job has read its class, which gives it its id as well. */
    void pickTestInstrument()
    {
        const auto bundle = juce::File (testVst3.getFullPathName());
        EXPECT_EQ (rowOfFile (bundle), -1) << "not offered while its kind is not known";
        // The row is looked up again for the pick, because a refresh can fill the table anew and
        // give the row another index.
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return rowOfFile (bundle) >= 0; }, childWaitMs));
        ASSERT_TRUE (panel->onPick (rowOfFile (bundle)));
        // The pick is checked in the settings, where the vst3 choice must hold the full id read
        // from the bundle.
        EXPECT_EQ (readExportInstrumentChoice (settings, "vst3").pluginId, "vst3:" + testVst3ClassId());
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    // The folders are declared before the script, the log and the store that are made from them.
    // Members are destroyed in reverse order, so the store and the settings go first.
    TempFolder data;
    // The script and its log lie apart from the data folder, where the card's logic keeps its
    // tables and states.
    TempFolder work;
    juce::File program = work.file ("job-child.sh");
    juce::File startLog = work.file ("started.log");
    LibraryStore store { data.folder };
    AppConfig settings { store };
    InstalledPluginList list;
    std::shared_ptr<RecordingInstrumentPanel> panel = std::make_shared<RecordingInstrumentPanel>();
};
} // namespace

TEST_F (ExportInstrumentChildren, linuxBundlesAreStampedByTheirSharedObject)
{
    SKIP_WITHOUT_ZAM();
    for (const auto& bundle : vst3Folder.findChildFiles (juce::File::findDirectories, false, "Za*.vst3"))
    {
        const auto binary = vst3BundleBinary (bundle);
        // For ZamDelay.vst3 this is ZamDelay.vst3/Contents/x86_64-linux/ZamDelay.so.
        EXPECT_EQ (binary, bundle.getChildFile ("Contents/x86_64-linux/" + bundle.getFileNameWithoutExtension() + ".so"));
        EXPECT_TRUE (binary.existsAsFile()) << bundle.getFileName();
        EXPECT_FALSE (bundleStamp (bundle).empty()) << bundle.getFileName();
    }
    EXPECT_TRUE (vst3BundleBinary (testVst3).existsAsFile());
}

TEST_F (ExportInstrumentChildren, theCardsRefreshFillsBothTablesAndASecondRefreshStartsNoChild)
{
    SKIP_WITHOUT_ZAM();
    scan ({ clapFolder, vst3Folder, testVst3.getParentDirectory(), clapSineFolder() });
    const auto sineId = juce::String ("vst3:") + testVst3ClassId();
    // The 17 zam plugins and one test plugin make 18, and this holds for each format: the test
    // bundle for VST3, the copied sine for CLAP.
    const int plugins = zamCount + 1;

    // Reads the saved table from disk at every call, so it turns true when the results are written
    // and not merely when the children have started.
    const auto describedAll = [&]
    {
        const ClapDescriptorReader saved (data.file ("clap_descriptors.tsv"));
        for (const auto& entry : list.entries)
            if (entry.format == "clap" && saved.descriptorsFor (juce::File (entry.path)).empty())
                return false;
        return true;
    };

    const auto askedAll = [&]
    {
        const auto vendors = Vst3VendorReader::load (data.folder);
        for (const auto& entry : list.entries)
            if (entry.format == "vst3" && !vendors.isComplete (juce::File (entry.path)))
                return false;
        return true;
    };

    open (5); // posts the first refresh, which starts both jobs
    EXPECT_EQ (zamRows(), 0) << "no kind known yet: nothing offered on a guess";
    // The count of started children reaches 18 when the last one begins, before it has answered.
    // The rows and both saved tables are therefore waited for as well.
    ASSERT_TRUE (dispatcher->drainUntil (
        [&]
        {
            return started ("--vst3-vendor") == plugins && rowOfId (sineId) >= 0
                   && rowOfId ("clap:org.sarnik.test.sine") >= 0 && describedAll() && askedAll();
        },
        childWaitMs));
    // The condition is never true, so this simply lets messages through for 300 ms. A child too
    // many would have time to show up in the counts below.
    dispatcher->drainUntil ([] { return false; }, 300); // the last report
    EXPECT_EQ (started ("--vst3-vendor"), plugins) << "one vendor child per bundle, which tells its kind too";
    // 18 vendor children and 18 descriptor children make 36 lines in the start log.
    EXPECT_EQ (startedInAll(), 2 * plugins) << "no other child";

    // Both tables as they were saved.
    const auto vendors = Vst3VendorReader::load (data.folder);
    const ClapDescriptorReader descriptors (data.file ("clap_descriptors.tsv"));
    for (const auto& bundle : vst3Folder.findChildFiles (juce::File::findDirectories, false, "Za*.vst3"))
    {
        EXPECT_TRUE (vendors.isComplete (bundle)) << bundle.getFileName();
        EXPECT_FALSE (vendors.vendorOf (bundle).empty()) << bundle.getFileName();
        // A class id is 16 bytes, written as 32 hex digits.
        EXPECT_EQ (vendors.classIdOf (bundle).size(), 32u) << bundle.getFileName();
        EXPECT_EQ (vendors.kindOf (bundle), "effect") << bundle.getFileName();
    }
    EXPECT_EQ (vendors.classIdOf (testVst3), testVst3ClassId());
    EXPECT_EQ (vendors.kindOf (testVst3), "instrument");
    for (const auto& module : clapFolder.findChildFiles (juce::File::findFiles, false, "Za*.clap"))
    {
        const auto found = descriptors.descriptorsFor (module);
        // ASSERT, because the lines below read the first element and must not do so on an empty
        // result.
        ASSERT_EQ (found.size(), 1u) << module.getFileName();
        EXPECT_EQ (found[0].id, "com.zamaudio." + module.getFileNameWithoutExtension().toStdString());
        EXPECT_FALSE (found[0].isInstrument);
    }

    // The card's rows: the two test instruments, no zam plugin, for every target that lists plugins.
    const auto& sineRow = panel->rows[(std::size_t) rowOfId (sineId)];
    EXPECT_EQ (sineRow.fileVendor, "Sarnik Tests");
    // Target 3 is missing here because it lists Audio Units, which have a test of their own.
    for (const int target : { 1, 2, 4, 5 })
    {
        switchTo (target);
        EXPECT_EQ (zamRows(), 0) << target;
        EXPECT_GE (rowOfId (sineId), 0) << target;
        // The rows are counted and not just looked up, so a plugin listed twice fails too. A
        // target that takes no CLAP must show none.
        int clapSines = 0;
        for (const auto& row : panel->rows)
            clapSines += row.pluginId == "clap:org.sarnik.test.sine" ? 1 : 0;
        EXPECT_EQ (clapSines, targetAllowsClap (target) ? 1 : 0) << target;
    }

    // Again shown, again switched: every table entry is fresh, so no job and no child starts.
    const int vendorReports = panel->vendorUpdates;
    panel->onShownOrHidden();
    switchTo (2);
    switchTo (5);
    dispatcher->drainUntil ([] { return false; }, 500);
    EXPECT_EQ (startedInAll(), 2 * plugins);
    EXPECT_EQ (panel->vendorUpdates, vendorReports) << "no vendor report came";
    EXPECT_TRUE (ourProcessesHolding ("--clap-describe").empty());
}

TEST_F (ExportInstrumentChildren, logicProGetsItsAudioUnitsAndStopsTheVendorJob)
{
    SKIP_WITHOUT_ZAM();
    // The test plugins are left out, so each job has the 17 zam plugins to ask about.
    scan ({ clapFolder, vst3Folder });
    // Audio Units are read from a list that this system has not; the test gives one.
    for (const auto& [id, name, kind] : { std::tuple { "au:aumu:Tkey:Srnk", "Sarnik Tests: Test Keys", 1 },
                                          std::tuple { "au:aufx:Tfx1:Srnk", "Sarnik Tests: Test Echo", 2 } })
    {
        InstalledPlugin au;
        au.format = "au";
        au.pluginId = id;
        au.name = name;
        au.vendor = "Sarnik Tests";
        // The file is named after the part behind ": ", as in "Test Keys.component". The test only
        // gives the path and does not create the file.
        au.path = pathOf (data.file (juce::String (name).fromFirstOccurrenceOf (": ", false, false) + ".component"));
        // Kind 1 is offered as an instrument and kind 2 is not: Test Echo does not appear in the
        // rows expected below.
        au.instrumentKind = kind;
        list.entries.push_back (au);
    }
    list.auListRead = true;

    open (2);
    dispatcher->drain(); // the first refresh: both jobs start
    // The switch comes right after the jobs were started, while the vendor job still has plugins
    // to ask about. That is the moment this test is about.
    switchTo (3);
    // The order counts as well: the two stock instruments, then the Audio Unit. No VST3 or CLAP
    // row may stand among them.
    const std::vector<std::string> logicRows { "stock:logic:es2", "stock:logic:retrosynth", "au:aumu:Tkey:Srnk" };
    EXPECT_EQ (panel->rowIds(), logicRows);
    EXPECT_EQ (panel->rows.back().name, "Test Keys");

    // The descriptor job goes on; its reports and any late vendor report keep the Logic Pro rows.
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return started ("--clap-describe") == zamCount; }, childWaitMs));
    dispatcher->drainUntil ([] { return false; }, 300);
    EXPECT_EQ (panel->rowIds(), logicRows);
    // Only children started before the switch may appear, at most as many as run side by side. A
    // job that went on would reach 17.
    EXPECT_LE (started ("--vst3-vendor"), pluginFilesAskedAtOnce) << "the vendor job was stopped";
    // The stop must also end the children that were already running, not just start no new ones.
    EXPECT_TRUE (ourProcessesHolding ("--vst3-").empty());

    // Back on REAPER the vendor job asks about the rest.
    switchTo (2);
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return zamRows() == 0; }, childWaitMs));
    // The Audio Unit is in the installed list all the time, but this target does not offer it.
    EXPECT_EQ (rowOfId ("au:aumu:Tkey:Srnk"), -1);
}

TEST_F (ExportInstrumentChildren, theTestInstrumentPickedForDawprojectGetsItsDefaultStateRead)
{
    scan ({ testVst3.getParentDirectory() });
    open (5);
    pickTestInstrument();
    // A class id child would be a second load of the same bundle for something already known.
    EXPECT_EQ (started ("--vst3-class-id"), 0) << "the vendor job gave the id";
    ASSERT_FALSE (panel->flags.empty());
    // The panel records each pair of busy and failed it is given, and the last one is what the
    // card shows now. True and false mean a read that is under way.
    EXPECT_EQ (panel->flags.back(), std::make_pair (true, false)) << "reading settings";

    // Waits for the end without failure. A failed read would give false and true, and the wait
    // would run out.
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return panel->flags.back() == std::make_pair (false, false); }, childWaitMs));
    const auto id = "vst3:" + testVst3ClassId();
    const auto stateFile = exportInstrumentStateFile (data.folder);
    const auto state = loadExportInstrumentState (stateFile, id);
    ASSERT_FALSE (state.empty()) << "the export takes the state of exactly this plugin";
    Vst3State read;
    // The stored bytes are a complete preset file that names its own class, so the plugin it
    // belongs to can be checked from the content too.
    ASSERT_TRUE (readVstPresetFile (state.data(), state.size(), read));
    EXPECT_EQ (juce::String (read.classId).toUpperCase().toStdString(), testVst3ClassId());
    EXPECT_GE (started ("--vst3-default-state"), 1);

    // Stored: showing the card again or coming back to DAWproject reads nothing more.
    const int reads = started ("--vst3-default-state");
    switchTo (2);
    EXPECT_EQ (panel->flags.back(), std::make_pair (false, false)) << "REAPER needs no VST3 state";
    switchTo (5);
    panel->onShownOrHidden();
    dispatcher->drainUntil ([] { return false; }, 300);
    EXPECT_EQ (started ("--vst3-default-state"), reads);
    EXPECT_EQ (panel->flags.back(), std::make_pair (false, false));
    EXPECT_EQ (loadExportInstrumentState (stateFile, "vst3:00000000000000000000000000000000"), std::vector<std::uint8_t>())
        << "another plugin's id finds no state";

    // The DAWproject export of a note track without an instrument carries the plugin with that state.
    ExportLibrary library;
    // The track has notes but no instrument, so the export has a place for the chosen one. An id
    // of 0 would mean that the project was not stored.
    const auto song = library.storeReaper ("song", reaperText ("TEMPO 120 4 4", reaperMidiTrack ("Lead")));
    ASSERT_NE (song, 0);
    auto request = library.request (song, "song", ExportFormat::dawProject);
    // The export library has folders of its own. The request is pointed at the card's data folder,
    // where the state was stored.
    request.dataFolder = data.folder;
    request.instrument = dawExportInstrument (readExportInstrumentChoice (settings, "vst3"));
    const auto result = library.run (request);
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.pluginsIncluded, 1);
    const auto written = library.target().findChildFiles (juce::File::findFiles, true, "*.dawproject");
    ASSERT_EQ (written.size(), 1);
    // A .dawproject file is a zip archive, and the plugin's state lies in it as a .vstpreset
    // entry.
    juce::ZipFile archive (written[0]);
    int presets = 0;
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        if (!archive.getEntry (i)->filename.endsWithIgnoreCase (".vstpreset"))
            continue;
        ++presets;
        std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (i));
        ASSERT_NE (in, nullptr);
        juce::MemoryBlock bytes;
        in->readIntoMemoryBlock (bytes);
        Vst3State carried;
        ASSERT_TRUE (readVstPresetFile (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), carried));
        // The state in the archive is compared with the one the card stored, so a state of another
        // plugin or an empty one fails.
        EXPECT_EQ (carried.componentState, read.componentState);
        EXPECT_EQ (juce::String (carried.classId).toUpperCase().toStdString(), testVst3ClassId());
    }
    // One track without an instrument takes one preset. This also fails when the loop found none
    // and checked nothing.
    EXPECT_EQ (presets, 1);
}

TEST_F (ExportInstrumentChildren, aBundleWithoutADescriptionIsOfferedOnceItsClassIsReadAndOneThatGivesNoneNever)
{
    // A folder with just these two modules keeps the other test plugins, which crash or hang, out
    // of the scan.
    const auto folder = data.file ("vst3");
    folder.createDirectory();
    for (const char* module : { "FactoryInstrumentSecond.vst3", "FactoryEntryFalse.vst3" })
        ASSERT_TRUE (testPlugins.getChildFile (module).copyFileTo (folder.getChildFile (module)));
    scan ({ folder });
    open (1);
    const auto secondFile = folder.getChildFile ("FactoryInstrumentSecond.vst3");
    const auto brokenFile = folder.getChildFile ("FactoryEntryFalse.vst3");
    EXPECT_EQ (rowOfFile (secondFile), -1) << "no kind known before the vendor job asked";
    EXPECT_EQ (rowOfFile (brokenFile), -1);

    // The vendor job reads each factory's classes: the instrument class, the module's second, is offered.
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return rowOfFile (secondFile) >= 0 && started ("--vst3-vendor") == 2; },
                                         childWaitMs));
    dispatcher->drainUntil ([] { return false; }, 300); // the last report
    // Looked up again after the drain, since a late report can have filled the rows anew.
    const auto second = rowOfFile (secondFile);
    ASSERT_GE (second, 0);
    EXPECT_EQ (panel->rows[(std::size_t) second].pluginId, "vst3:A20102030405060708090A0B0C0D0EFF")
        << "the module's instrument class, its second";
    ASSERT_TRUE (panel->onPick (second));
    EXPECT_EQ (readExportInstrumentChoice (settings, "vst3").pluginId, "vst3:A20102030405060708090A0B0C0D0EFF");
    // The pick must reach the panel's own selection as well as the settings.
    EXPECT_EQ (panel->currentInstrument().pluginId, "vst3:A20102030405060708090A0B0C0D0EFF");
    // A module whose entry refuses to load tells no kind: it is never offered.
    EXPECT_EQ (rowOfFile (brokenFile), -1);
    // Even a module whose classes could not be read leads to no separate question for its class
    // id.
    EXPECT_EQ (started ("--vst3-class-id"), 0);
}

TEST_F (ExportInstrumentChildren, aCancelledReadKillsItsChild)
{
    // A plugin that never finishes loading: only the cancel ends its child.
    const auto reads = stateReads();
    const auto hang = testPlugins.getChildFile ("Hang.clap");
    reads->start (panel, hang, "clap:org.sarnik.test.sine");
    std::vector<int> children;
    // The child is found by the plugin's path on its command line, and it takes a moment to start.
    EXPECT_TRUE (eventually ([&] { return ! (children = ourProcessesHolding (pathOf (hang))).empty(); }))
        << "the read's child did not start";
    // One process and not two, because the wrapper's exec leaves no shell beside the child.
    ASSERT_EQ (children.size(), 1u);
    EXPECT_EQ (started ("--clap-default-state"), 1);

    reads->cancel();
    EXPECT_FALSE (processRuns (children[0])) << "killed before the cancel returns";
    // A killed process keeps its entry in /proc until its parent has collected its exit status. An
    // entry that is gone shows that the cancel waited for the child.
    EXPECT_FALSE (juce::File ("/proc/" + juce::String (children[0])).exists()) << "and collected";
    EXPECT_FALSE (reads->isReading());
    // The cancel ended the read's thread: whatever it posted is queued by now.
    dispatcher->drain();
    // The one pair is the busy mark set at the start. A failure reported after the cancel would
    // add a second.
    EXPECT_EQ (panel->flags, (std::vector<std::pair<bool, bool>> { { true, false } })) << "the ended read tells nothing";
}

TEST_F (ExportInstrumentChildren, aChildThatDiesGivesNoState)
{
    // Each dies while the plugin loads: by a fault, by abort, by SIGKILL (which the
    // framework's own child process would read as exit code 0).
    for (const char* plugin : { "CrashInit", "AbortInit", "KillSelf" })
        for (const int target : { 5, 2 })
        {
            panel->target = target;
            // Emptied in each round, so the last pair cannot be left over from the plugin before.
            panel->flags.clear();
            const auto reads = stateReads();
            reads->start (panel, testPlugins.getChildFile (juce::String (plugin) + ".clap"), "clap:org.sarnik.test.sine");
            ASSERT_TRUE (dispatcher->drainUntil ([&] { return !reads->isReading(); }, childWaitMs)) << plugin;
            // Both targets end the busy state. The failed mark is true for target 5 and false for
            // target 2.
            EXPECT_EQ (panel->flags.back(), std::make_pair (false, target == 5))
                << plugin << ": only DAWproject says the plugin is left out";
            // The data folder is the same for all rounds, so a state written by any earlier one
            // would still be found here.
            EXPECT_FALSE (exportInstrumentStateFile (data.folder).exists()) << plugin;
        }
    // Three plugins for two targets make six children, so a child that died was not started a
    // second time.
    EXPECT_EQ (started ("--clap-default-state"), 6);
}

namespace
{
/** The sound picker as the export sound state fills it. */
struct ListingPicker : ExportSoundPicker
{
    void previewStatus (std::int64_t, const juce::String&, bool) override {}
    void previewProgress (std::int64_t, double) override {}
    void setProjectRows (std::vector<SoundProjectRow> shown) override { rows = std::move (shown); }
    int projectRowCount() const override { return (int) rows.size(); }
    // The index has to lie below projectRowCount(), since the rows are read without a check.
    std::int64_t projectRowId (int index) const override { return rows[(std::size_t) index].projectId; }
    void setStatusText (const juce::String& text) override { status = text; }
    void setProjectListShown (bool shown) override { listShown = shown; }

    std::vector<SoundProjectRow> rows;
    juce::String status;
    bool listShown = false;
};

/** The export panel as the sound state sees it: the card of the instrument logic's panel. */
struct CardSoundPanel : ExportSoundPanel
{
    // The panel is held by reference and has to outlive this object. The test ends the sound panel
    // itself, before TearDown lets the card's panel go.
    explicit CardSoundPanel (RecordingInstrumentPanel& shown) : card (shown) {}
    ~CardSoundPanel() override
    {
        // Tells the sound state that its panel is going. The callback belongs to the base class,
        // which is still whole while this body runs.
        if (onDestroyed)
            onDestroyed();
    }
    int exportTarget() const override { return card.exportTarget(); }
    bool isPanelVisible() const override { return card.isPanelVisible(); }
    // The rows are the card's own and not a copy, so the instrument logic and the sound state work
    // on one table.
    const std::vector<ExportInstrumentItem>& instrumentRows() const override { return card.instrumentRows(); }
    void showInstruments (std::vector<ExportInstrumentItem> rows) override { card.showInstruments (std::move (rows)); }
    void setInstrumentUses (const std::vector<int>& counts) override { card.setInstrumentUses (counts); }
    void setReaderVendors (const juce::StringArray& vendors) override { card.setReaderVendors (vendors); }
    ExportInstrumentSelection currentInstrument() const override { return card.currentInstrument(); }
    void setCurrentInstrument (const juce::String& pluginId, const juce::String& name, const juce::String& vendor,
                               bool notFound) override
    {
        card.setCurrentInstrument (pluginId, name, vendor, notFound);
    }
    void setInstrumentFlags (bool busy, bool failed) override { card.setInstrumentFlags (busy, failed); }
    void setSoundText (const juce::String&) override {}
    void setSoundShown (bool) override {}

    RecordingInstrumentPanel& card;
};
} // namespace

TEST_F (ExportInstrumentChildren, theSoundPickerListsTheLibraryTrackThatPlaysTheTestInstrument)
{
    // A library of two projects: one plays the test instrument on its second track.
    StoreLibrary library;
    auto song = smallProject ("/music/test-sine.dawproject", "sum-sine");
    song.title = "Sine Song";
    ProjectDevice device;
    device.track = "t2";
    device.format = "vst3";
    device.role = "instrument";
    device.name = "SarnikTestSine";
    device.vendor = "Sarnik Tests";
    // The same id the card's row gets from the vendor job. This is what ties the library's track
    // to that row.
    device.pluginId = "vst3:" + testVst3ClassId();
    song.devices = { device };
    library.store (song);
    auto other = smallProject ("/music/other.dawproject", "sum-other");
    // The second project keeps the format, role, track and vendor and differs in id and name. It
    // must not be counted for the test instrument.
    device.pluginId = "vst3:0123456789ABCDEF0123456789ABCDEF";
    device.name = "Other";
    other.devices = { device };
    library.store (other);
    // The store gives out the id, so it is asked for by path and not assumed.
    const auto songId = library.integer ("SELECT id FROM projects WHERE path='/music/test-sine.dawproject'");
    const auto libraryFile = library.temp.file ("library.db");

    scan ({ testVst3.getParentDirectory() });
    open (5, libraryFile);
    pickTestInstrument();
    // Counted once the vendor table has given the row its identity.
    const auto sineId = juce::String ("vst3:") + testVst3ClassId();
    // A project count below 0 means not counted yet. The row index is tested first, because it is
    // -1 as long as the row has no id.
    ASSERT_TRUE (dispatcher->drainUntil (
        [&]
        {
            const auto row = rowOfId (sineId);
            return row >= 0 && panel->rows[(std::size_t) row].projectCount >= 0
                   && Vst3VendorReader::load (data.folder).isComplete (testVst3);
        },
        childWaitMs));
    EXPECT_EQ (panel->rows[(std::size_t) rowOfId (sineId)].projectCount, 1) << "one library project uses it";

    // Points at a picker that someone else owns. It is set when the sound state asks for one and
    // must not be used after the sound panel has ended.
    ListingPicker* picker = nullptr;
    auto sound = std::make_unique<CardSoundPanel> (*panel);
    ExportSoundSetup setup;
    setup.databaseFile = libraryFile;
    setup.installedListKnown = true;
    setup.installedPlugins = &list;
    setup.makePicker = [&picker]
    {
        auto made = std::make_unique<ListingPicker>();
        picker = made.get();
        return made;
    };
    openExportSoundState (*sound, std::move (setup));
    // Opening the sound state puts the callback in place, and calling it stands for the click.
    ASSERT_TRUE (sound->onChange);
    sound->onChange(); // the card's "Change..."
    ASSERT_NE (picker, nullptr);
    EXPECT_TRUE (picker->listShown);
    const auto state = exportSoundStateOf (*sound);
    ASSERT_TRUE (dispatcher->drainUntil ([&]
                                         {
                                             // Finished jobs are taken out in each round, so that
                                             // the list can become empty and the wait can end.
                                             // Waiting for both conditions means that no job is
                                             // still at work when the rows are checked.
                                             pruneSoundJobs (*state);
                                             return !picker->rows.empty() && state->jobs.empty();
                                         }));
    EXPECT_TRUE (picker->status.isEmpty()) << picker->status;
    ASSERT_EQ (picker->rows.size(), 1u);
    EXPECT_EQ (picker->rows[0].projectId, songId);
    EXPECT_EQ (picker->rows[0].title, "Sine Song");
    // The track t2 alone carries the device, so the project's other tracks must not be listed.
    ASSERT_EQ (picker->rows[0].tracks.size(), 1u);
    EXPECT_EQ (picker->rows[0].tracks[0].name, "Track t2");

    // The sound panel ends while the card's panel and the library file still exist. The drain
    // after it runs what its end left in the queue, before the locals it might use are destroyed.
    sound.reset();
    dispatcher->drainUntil ([&] { return dispatcher->pending() == 0; }, 1000);
}
