// The plugin tables filled by their jobs with this program's real job child as the
// child, and the parent's runner seeing how a real job ended.

#include "PluginJobs/JobTestFiles.h"
#include "Support/ShellScripts.h"

#include "Core/Platform/ProcessSpawn.h"
#include "Core/Plugins/ChildRunner.h"
#include "Core/Plugins/ClapDescriptorReader.h"
#include "Core/Plugins/PluginScan.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PluginTableFacts.h"
#include "Core/Plugins/Vst3VendorReader.h"
#include "PluginJobs/JobWatchdog.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <sys/prctl.h>
#include <unistd.h>

namespace sarnik
{
namespace
{
using namespace sarnik::test;

// These are the fixed system folders the installed plugins are read from. The scan test compares
// parent folders with them, so a copy of the same plugin in another folder isn't counted.
const juce::File clapFolder ("/usr/lib/clap");
const juce::File vst3Folder ("/usr/lib/vst3");
const juce::File lv2Folder ("/usr/lib/lv2");
// The build passes the job program's path in as a macro. Each reader gets it through
// setJobProgram, and the runner tests start it directly.
const juce::File jobChild (SARNIK_JOB_CHILD);

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in a
// test body; in a helper it would end only the helper. Only one CLAP file is probed, so an install
// that lacks the VST3 or LV2 part is not skipped and fails in the checks instead.
#define SKIP_WITHOUT_ZAM()                                                                                             \
    if (!clapFolder.getChildFile ("ZamDelay.clap").existsAsFile()) {                                                  \
    GTEST_SKIP() << "zam-plugins is not installed (scripts/install-deps installs it)"; }

// Works for both table readers, as it needs nothing but isJobRunning. A fatal assertion returns
// from this helper only, so after a timeout the calling test still goes on to its own checks.
template <typename Reader>
void waitForJob (const Reader& reader)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 120000;
    while (reader.isJobRunning() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::Thread::sleep (10);
    ASSERT_FALSE (reader.isJobRunning()) << "the reader's job did not end within 120 s";
}

// Sorted because a folder search promises no order. CLAP modules are single files and VST3 plugins
// are folders, so the caller says which kind of entry to look for.
std::vector<juce::File> zamFiles (const juce::File& folder, int what)
{
    auto found = folder.findChildFiles (what, false, "Za*");
    found.sort();
    return {found.begin(), found.end()};
}

/** The framework's id of a VST3 class: the class id's four 32-bit words folded as h = 31 h + w. */
int frameworkUniqueId (const std::string& classId)
{
    // Unsigned arithmetic lets the sum wrap at 32 bits without undefined behaviour; only the
    // result is turned into a signed int. The words 1, 2, 3, 4 give 1, then 33, then 1026, then
    // 31810. Each word is eight hex digits, so the id needs all 32.
    juce::uint32 hash = 0;
    for (int word = 0; word < 4; ++word)
        hash = hash * 31 + static_cast<juce::uint32> (juce::String (classId).substring (word * 8, word * 8 + 8).getHexValue64());
    return static_cast<int> (hash);
}

TEST (PluginTableJobs, theSystemScanFindsEveryZamClapAndVst3)
{
    SKIP_WITHOUT_ZAM();
    const auto list = scanInstalledPlugins();
    int claps = 0;
    int vst3s = 0;
    for (const auto& entry : list.entries)
    {
        const juce::File file (entry.path);
        if (!file.getFileName().startsWith ("Za"))
            continue;
        // The parent folder must match as well as the format, so plugins the scan finds elsewhere
        // don't raise the count.
        if (entry.format == "clap" && file.getParentDirectory() == clapFolder)
            ++claps;
        if (entry.format == "vst3" && file.getParentDirectory() == vst3Folder)
            ++vst3s;
    }
    // The number is fixed on purpose: a scan that loses a plugin, or lists one twice, changes it.
    EXPECT_EQ (claps, 17);
    EXPECT_EQ (vst3s, 17);
}

TEST (PluginTableJobs, theDescriptorJobStoresEachZamClapAsItsLV2DescriptionNamesIt)
{
    SKIP_WITHOUT_ZAM();
    TempFolder temp;
    const auto modules = zamFiles (clapFolder, juce::File::findFiles);
    ASSERT_EQ (modules.size(), 17u);
    ClapDescriptorReader reader (temp.file ("clap_descriptors.tsv"));
    reader.setJobProgram (jobChild);
    reader.refresh (modules, {});
    // The job writes the table while it runs, so the second reader below may only open the file
    // once this returns.
    waitForJob (reader);

    // Only the first match in each description is used, and the quoted text is the first capture
    // group.
    const std::regex nameLine ("doap:name \"([^\"]*)\"");
    const std::regex maintainer ("foaf:name \"([^\"]*)\"");
    // This reader never runs a job. What it answers comes from the file alone, which proves the
    // table survives being written and read back.
    ClapDescriptorReader saved (temp.file ("clap_descriptors.tsv"));
    for (const auto& module : modules)
    {
        const auto stem = module.getFileNameWithoutExtension();
        // The path follows from the module's name: ZamComp.clap leads to
        // ZamComp.lv2/ZamComp_dsp.ttl. A missing file loads as an empty text, so the regex
        // assertions below then fail with the module's name.
        const auto ttl = lv2Folder.getChildFile (stem + ".lv2").getChildFile (stem + "_dsp.ttl").loadFileAsString().toStdString();
        std::smatch name;
        std::smatch vendor;
        ASSERT_TRUE (std::regex_search (ttl, name, nameLine)) << stem;
        ASSERT_TRUE (std::regex_search (ttl, vendor, maintainer)) << stem;
        // What the job kept, and what the saved table gives back.
        for (const auto* table : {&reader, &saved})
        {
            const auto descriptors = table->descriptorsFor (module);
            ASSERT_EQ (descriptors.size(), 1u) << stem;
            EXPECT_EQ (descriptors[0].id, "com.zamaudio." + stem.toStdString());
            EXPECT_EQ (descriptors[0].name, name[1].str()) << stem;
            EXPECT_EQ (descriptors[0].vendor, vendor[1].str()) << stem;
            EXPECT_FALSE (descriptors[0].isInstrument) << stem;
        }
    }
    // What kind of effect each is, as its features say.
    const auto kindOf = [&saved] (const char* stem) {
        const auto descriptors = saved.descriptorsFor (clapFolder.getChildFile (juce::String (stem) + ".clap"));
        // The features are handed over in reverse of their stored order. A module without
        // descriptors gives "-", which matches no expected kind, so the check fails with a
        // readable value instead of reading past an empty list.
        return descriptors.empty() ? std::string ("-") : declaredPluginKind ({descriptors[0].features.rbegin(), descriptors[0].features.rend()});
    };
    EXPECT_EQ (kindOf ("ZamComp"), "compressor");
    EXPECT_EQ (kindOf ("ZamVerb"), "reverb");
}

TEST (PluginTableJobs, theDescriptorJobGoesOnPastModulesThatCrashTheirChild)
{
    TempFolder temp;
    // The working plugin stands last, so it is described only if the job gets past all three that
    // take their child down.
    const std::vector<juce::File> modules {testClapPlugin ("CrashInit"), testClapPlugin ("KillSelf"),
                                           testClapPlugin ("AbortInit"), testClapPlugin ("SineSynth")};
    {
        // The inner scope ends the reader before the table is opened again, so the checks below
        // see only what reached the file.
        ClapDescriptorReader reader (temp.file ("clap_descriptors.tsv"));
        reader.setJobProgram (jobChild);
        reader.refresh (modules, {});
        waitForJob (reader);
    }
    const ClapDescriptorReader saved (temp.file ("clap_descriptors.tsv"));
    // Covers all but the last module. Writing i + 1 on the left avoids subtracting from an
    // unsigned size.
    for (std::size_t i = 0; i + 1 < modules.size(); ++i)
        EXPECT_TRUE (saved.descriptorsFor (modules[i]).empty()) << modules[i].getFileName();
    const auto sine = saved.descriptorsFor (modules.back());
    ASSERT_EQ (sine.size(), 1u);
    EXPECT_EQ (sine[0].id, "org.sarnik.test.sine");
    EXPECT_TRUE (sine[0].isInstrument);
}

TEST (PluginTableJobs, theDescriptorJobRemembersWhyEachHostileModuleFailedAndCleansNames)
{
    TempFolder temp;
    // The chatter's entry prints without end while it loads.
    ::setenv ("SARNIK_TEST_CLAP_CHATTER", "init", 1);
    // The destructor clears the variable even when a fatal assertion leaves the test early;
    // otherwise later tests in this process, and the jobs they start, would still see it.
    struct Unset
    {
        ~Unset() { ::unsetenv ("SARNIK_TEST_CLAP_CHATTER"); }
    } unset;
    // Each reason is compared word for word with what the table gives back. The 2 s of the hang
    // come from the time limit of 2000 ms set below, so the two have to change together. The
    // absurd count is 16 below 2^32, which shows that it is reported as an unsigned number.
    const std::vector<std::pair<juce::File, std::string>> failing {
        {testClapPlugin ("DeepInit"), "crashed"},
        {testClapPlugin ("AbsurdCount"), "the plugin factory reports 4294967280 plugins"},
        {testClapPlugin ("Hang"), "no answer within 2 s"},
        {testClapPlugin ("InitFalse"), "the plugin's entry refused to start"},
        {testClapPlugin ("Chatter"),
         "wrote without end: Chatter tells its whole story once more, from the start Chatter tells its whole..."},
    };
    // The checks below rely on this order: index 0 is the module with the odd names and index 1
    // the one that works. The failing ones follow.
    std::vector<juce::File> modules {testClapPlugin ("OddNames"), testClapPlugin ("SineSynth")};
    for (const auto& [module, reason] : failing)
        modules.push_back (module);
    const auto table = temp.file ("clap_descriptors.tsv");
    {
        ClapDescriptorReader reader (table);
        reader.setJobProgram (jobChild);
        // In milliseconds. Without a short limit the hanging module would hold up the test for the
        // reader's usual limit.
        reader.setDescribeTimeLimit (2000);
        reader.refresh (modules, {});
        waitForJob (reader);
    }
    ClapDescriptorReader saved (table);
    for (const auto& [module, reason] : failing)
        EXPECT_EQ (saved.failureFor (module), reason) << module.getFileName();
    const auto odd = saved.descriptorsFor (modules[0]);
    ASSERT_EQ (odd.size(), 1u);
    EXPECT_EQ (odd[0].name, "OddRed  Synth");
    EXPECT_EQ (odd[0].vendor, "skoobkcaB Tests");
    // Searches the raw text of the whole table, so it covers the failure reasons as well as the
    // names and vendors.
    EXPECT_EQ (table.loadFileAsString().indexOfChar (0x1b), -1) << "an escape character reached the table";
    EXPECT_EQ (saved.descriptorsFor (modules[1]).size(), 1u);
    // Nothing is described again until a file changes: the hang cost its time once.
    saved.setJobProgram (jobChild);
    // The job program is set first, so a missing program can't be the reason that no job runs. The
    // recorded failures have to count as answers just as the descriptors do.
    saved.refresh (modules, {});
    EXPECT_FALSE (saved.isJobRunning());
}

TEST (PluginTableJobs, theVendorJobStoresWhatTheFrameworksOwnHostingFinds)
{
    SKIP_WITHOUT_ZAM();
    // Creates the framework's message manager on this thread before its VST3 hosting is used in
    // this process further down.
    juce::MessageManager::getInstance();
    TempFolder temp;
    const auto bundles = zamFiles (vst3Folder, juce::File::findDirectories);
    ASSERT_EQ (bundles.size(), 17u);
    const auto tableFile = temp.file ("vst3_vendors.tsv");
    {
        Vst3VendorReader reader (tableFile);
        reader.setJobProgram (jobChild);
        reader.refresh (bundles, {});
        waitForJob (reader);
    }
    // Takes the folder and not the file, so the table must have been written under the name that
    // load looks for.
    const auto saved = Vst3VendorReader::load (temp.folder);
    juce::VST3PluginFormat framework;
    for (const auto& bundle : bundles)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        // Loads the bundle in the test process itself, by a path independent of the job child. Its
        // answer is the yardstick for each column of the table.
        framework.findAllTypesForFile (types, bundle.getFullPathName());
        ASSERT_EQ (types.size(), 1) << bundle.getFileName();
        EXPECT_EQ (saved.vendorOf (bundle), types[0]->manufacturerName.toStdString()) << bundle.getFileName();
        const auto classId = saved.classIdOf (bundle);
        // 16 bytes written as hex digits. It is fatal because the fold in the next check cuts the
        // id into four pieces of eight digits.
        ASSERT_EQ (classId.size(), 32u) << bundle.getFileName();
        EXPECT_EQ (frameworkUniqueId (classId), types[0]->uniqueId) << bundle.getFileName();
        EXPECT_EQ (saved.kindOf (bundle), "effect") << bundle.getFileName();
        EXPECT_EQ (saved.categoriesOf (bundle), types[0]->category.toStdString()) << bundle.getFileName();
    }
    // The installed entries take the kind their bundles declare.
    auto list = scanInstalledPlugins ({vst3Folder.getFullPathName().toStdString()});
    // The scan alone is given no table folder; the declared kinds and roles are filled in here
    // from the table the job has just written.
    fillDeclaredKindsFromTables (list, temp.folder);
    for (const auto& entry : list.entries)
        if (entry.name == "ZamVerb.vst3" || entry.name == "ZamComp.vst3")
        {
            EXPECT_EQ (entry.declaredKind, entry.name == "ZamVerb.vst3" ? "reverb" : "compressor") << entry.name;
            EXPECT_EQ (entry.declaredRole, "effect") << entry.name;
        }
}

TEST (PluginTableJobs, theSelfBuiltBundlesClassIdReachesItsScanEntryAndIsRecovered)
{
    juce::MessageManager::getInstance();
    const juce::File bundle (SARNIK_TEST_VST3_BUNDLE);
    // Builds the 32 digits from three pieces of 3, 4 and 9 bytes, which make 16 bytes. A group
    // size of 0 keeps spaces out, and since the framework writes small letters the whole is put
    // into capitals: "Tsin" becomes 5473696E.
    const auto expected = (juce::String ("565354") + juce::String::toHexString ("Tsin", 4, 0)
                           + juce::String::toHexString ("sarnik te", 9, 0))
                              .toUpperCase()
                              .toStdString();
    TempFolder temp;
    {
        Vst3VendorReader reader (temp.file ("vst3_vendors.tsv"));
        reader.setJobProgram (jobChild);
        reader.refresh ({bundle}, {});
        waitForJob (reader);
        EXPECT_EQ (reader.classIdOf (bundle), expected);
        EXPECT_EQ (reader.vendorOf (bundle), "Sarnik Tests");
        EXPECT_EQ (reader.kindOf (bundle), "instrument");
    }

    // The scan takes folders to search, so it is given the folder that holds the bundle.
    auto list = scanInstalledPlugins ({pathOf (bundle.getParentDirectory())});
    fillVst3IdsFromTable (list, temp.folder);
    // Compares as files and not as strings, so the spelling of the path doesn't matter. The
    // assertion after it keeps the end iterator from being dereferenced.
    const auto entry = std::find_if (list.entries.begin(), list.entries.end(),
                                     [&] (const InstalledPlugin& e) { return juce::File (e.path) == bundle; });
    ASSERT_NE (entry, list.entries.end());
    EXPECT_EQ (entry->pluginId, "vst3:" + expected);

    // The framework's two ids of the same class, as a saved song keeps them.
    juce::VST3PluginFormat framework;
    juce::OwnedArray<juce::PluginDescription> types;
    framework.findAllTypesForFile (types, bundle.getFullPathName());
    ASSERT_EQ (types.size(), 1);
    // Writes the 32 bits of the id without leading zeros; a negative id comes out as its two's
    // complement, so -1 gives ffffffff.
    const auto hex = [] (int value) { return juce::String::toHexString (value).toStdString(); };
    // Neither number holds the full class id, so it has to be worked out from both of them and the
    // plugin's name. The result must equal the id the vendor job read from the bundle.
    const auto recovered = recoverVst3ClassId (hex (types[0]->deprecatedUid), hex (types[0]->uniqueId), types[0]->name.toStdString());
    EXPECT_TRUE (recovered.found);
    EXPECT_EQ (recovered.classId, expected);
}

/** Processes whose command line holds the text. */
std::vector<pid_t> processIdsHolding (const std::string& text)
{
    std::vector<pid_t> found;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // The files of /proc tell no size, so they are read to their end.
        std::ifstream in (entry.getFile().getChildFile ("cmdline").getFullPathName().toStdString(), std::ios::binary);
        // The arguments in a command line are separated by zero bytes, so the text is found within
        // one argument but not across two. A process that has just ended, or a folder of /proc
        // that is no process, reads as empty and doesn't match. The text itself must not be empty,
        // as that would match every folder.
        const std::string line ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        if (line.find (text) != std::string::npos)
            found.push_back (entry.getFile().getFileName().getIntValue());
    }
    return found;
}

/** The parent of a process, from the fourth field of its stat line; 0 when it is gone. */
pid_t parentOf (pid_t pid)
{
    std::ifstream in ("/proc/" + std::to_string (pid) + "/stat");
    const std::string line ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces and parentheses, so the
    // fields are counted from the last one. From "42 (a) b) S 7" the rest is " S 7", which gives
    // the state S and the parent 7.
    const auto close = line.rfind (')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields (line.substr (close + 1));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

/** Processes started by this test that hold the text: other tests running at the same time start
    the same plugins. */
std::vector<pid_t> ourProcessIdsHolding (const std::string& text)
{
    std::vector<pid_t> ours;
    // Walks from each match up through its parents until it meets this test. The walk ends at
    // process 1, or at the 0 that parentOf gives for a process that has gone. A job whose runner
    // was killed is still found while this test takes over orphans, as its parent is then the test
    // itself.
    for (const auto pid : processIdsHolding (text))
        for (pid_t up = pid; up > 1; up = parentOf (up))
            if (up == getpid())
            {
                ours.push_back (pid);
                break;
            }
    return ours;
}

int processesHolding (const std::string& text)
{
    return static_cast<int> (ourProcessIdsHolding (text).size());
}

TEST (PluginTableJobs, aClapPluginIsCalledByWhatItDeclaresItself)
{
    // An instrument, an effect of audio, and one that declares itself neither.
    TempFolder temp;
    const auto folder = temp.file ("clap");
    const auto data = temp.file ("data");
    ASSERT_TRUE (folder.createDirectory() && data.createDirectory());
    // Copied into a folder of their own so the scan finds these three plugins and no others. The
    // file names are used again below to ask the tables.
    for (const char* name : {"SineSynth", "Effects", "NoteDetector"})
        ASSERT_TRUE (testClapPlugin (name).copyFileTo (folder.getChildFile (juce::String (name) + ".clap")));
    const auto list = scanAndDescribeInstalledPlugins ({pathOf (folder)}, data, jobChild);
    // Keyed by plugin id, so the order of the scan doesn't matter, while a missing or an
    // additional id still fails the comparison as a whole.
    std::map<std::string, std::pair<std::string, int>> roles;
    for (const auto& entry : list.entries)
        roles[entry.pluginId] = {entry.declaredRole, entry.instrumentKind};
    EXPECT_EQ (roles, (std::map<std::string, std::pair<std::string, int>> {
                          {"clap:org.sarnik.test.sine", {"instrument", 1}},
                          {"clap:org.sarnik.test.effect", {"effect", 2}},
                          {"clap:org.sarnik.test.detector", {"other", 2}},
                      }));
    // What the preview is told before it would start the plugin.
    EXPECT_EQ (tablesKnownNonInstrument (data, "clap", "clap:org.sarnik.test.detector",
                                         folder.getChildFile ("NoteDetector.clap")),
               "other");
    EXPECT_EQ (tablesKnownNonInstrument (data, "clap", "clap:org.sarnik.test.effect", folder.getChildFile ("Effects.clap")),
               "effect");
    // An empty answer means the tables don't rule the plugin out, which is what an instrument must
    // get.
    EXPECT_EQ (tablesKnownNonInstrument (data, "clap", "clap:org.sarnik.test.sine", folder.getChildFile ("SineSynth.clap")),
               "");
}

TEST (PluginTableJobs, theRunnerSeesARealJobCrashAbortAndHang)
{
    TempFolder temp;
    // One answer file serves all cases. The only case that leaves it behind stands last, so an
    // earlier case can't pass or fail because of an older answer.
    const auto answer = temp.file ("a.txt");
    struct Case
    {
        const char* plugin;
        int limitMs;
        ChildRunOutcome outcome;
        int exitCode;
    };
    // A plugin that crashes or aborts is seen as a normal exit with 71 and no signal. SIGKILL
    // can't be caught, so there the runner sees the signal itself and has no exit code. A timeout
    // has neither. The hang's limit is short because it is waited out in full; the others only
    // need room on a slow machine.
    const std::vector<Case> cases {
        {"CrashInit", 30000, ChildRunOutcome::crashed, 71},
        {"AbortInit", 30000, ChildRunOutcome::crashed, 71},
        {"KillSelf", 30000, ChildRunOutcome::crashed, -1},
        {"Hang", 1500, ChildRunOutcome::timedOut, -1},
        {"SineSynth", 30000, ChildRunOutcome::done, 0},
    };
    for (const auto& c : cases)
    {
        const auto plugin = pathOf (testClapPlugin (c.plugin));
        const auto end = runChildProcess ({pathOf (jobChild), "--clap-describe", plugin, pathOf (answer)}, answer,
                                          c.limitMs, nullptr, {}, {});
        EXPECT_EQ (end.outcome, c.outcome) << c.plugin;
        EXPECT_EQ (end.exitCode, c.exitCode) << c.plugin;
        EXPECT_EQ (end.signal, std::string (c.plugin) == "KillSelf" ? SIGKILL : 0) << c.plugin;
        EXPECT_EQ (answer.existsAsFile(), c.outcome == ChildRunOutcome::done) << c.plugin;
        // Looks for the plugin's path in the command lines of this test's descendants. After a
        // timeout this shows that the runner ended the job and didn't just stop waiting for it. A
        // process that has ended but isn't collected has an empty command line and isn't counted.
        EXPECT_EQ (processesHolding (plugin), 0) << c.plugin;
    }
}

// Killing the runner leaves the job without a parent. As a subreaper this test becomes its new
// parent, and only a parent can collect an exit code; without that the job would pass to another
// process and waitForChild could not see the 3.
TEST (PluginTableJobs, aRenderStartedByTheRunnerEndsWithThreeWhenTheRunnerIsKilled)
{
    // The test takes over orphans, so it sees how the job ended once its parent is gone.
    ASSERT_EQ (prctl (PR_SET_CHILD_SUBREAPER, 1), 0);
    TempFolder temp;
    const auto notes = pathOf (writeNotes (temp, {{0.0, 0.5, 69, 100}}));
    const auto out = temp.file ("out.wav");
    // The plugin hangs while it loads: only the job's own watchdog can end it.
    const auto plugin = pathOf (testClapPlugin ("Hang"));
    const pid_t runner = fork();
    ASSERT_GE (runner, 0);
    // The forked copy plays the runner. Its limit of 60 s lies far beyond the 10 s the test waits
    // for the job, so the runner's own timeout can't be what ends it.
    if (runner == 0)
    {
        runChildProcess ({pathOf (jobChild), "--clap-render", plugin, "-", notes, pathOf (out)}, out, 60000, nullptr, {}, {});
        // Leaves without running destructors or the test framework's exit code, which belong to
        // the parent; the copied TempFolder must not act on the folder the parent still uses.
        _exit (0);
    }
    std::vector<pid_t> jobs;
    EXPECT_TRUE (eventually ([&] { return ! (jobs = ourProcessIdsHolding (plugin)).empty(); })) << "the job did not start";
    // Exactly one match is expected. The forked runner doesn't match, since it keeps the test's
    // own command line, which lacks the plugin's path.
    ASSERT_EQ (jobs.size(), 1u);
    // The runner goes once the job hangs in the plugin's entry, its watchdog started.
    ASSERT_TRUE (eventually ([&] { return processHasMapped (jobs[0], testClapPlugin ("Hang")); }))
        << "the job did not load the plugin";
    // SIGKILL gives the runner no chance to end its job or tidy up, so what follows is the job's
    // own doing.
    kill (runner, SIGKILL);
    waitForChild (runner, 5);
    const auto end = waitForChild (jobs[0], 10);
    prctl (PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_FALSE (end.timedOut);
    EXPECT_EQ (end.exitCode, 3);
    EXPECT_FALSE (out.exists());
}

/** The files left in the folder, hidden ones too. */
juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());
    return names;
}

TEST (PluginTableJobs, aTableJobWhoseRunnerIsKilledEndsAndLeavesNoAnswerFile)
{
    // The test takes over orphans, so it sees how each job ended once its runner is gone.
    ASSERT_EQ (prctl (PR_SET_CHILD_SUBREAPER, 1), 0);
    // The flag chooses which reader the forked runner uses; the text names the case in failure
    // messages.
    struct Case
    {
        const char* what;
        juce::File plugin;
        bool vst3;
    };
    // Both plugins hang in their entry: the job is still loading when its runner goes.
    const Case cases[] {
        {"the VST3 vendor job", juce::File (SARNIK_TEST_PLUGINS_DIR).getChildFile ("FactoryHang.vst3"), true},
        {"the CLAP describe job", testClapPlugin ("Hang"), false},
    };
    for (const auto& c : cases)
    {
        TempFolder temp;
        // A folder apart from the one that gets the table, so that the check at the end counts
        // only answer files.
        const auto answers = temp.file ("answers");
        ASSERT_TRUE (answers.createDirectory().wasOk());
        const pid_t runner = fork();
        ASSERT_GE (runner, 0);
        if (runner == 0)
        {
            // The runner makes its answer files where the test sees them.
            ::setenv ("TMPDIR", answers.getFullPathName().toRawUTF8(), 1);
            if (c.vst3)
            {
                Vst3VendorReader reader (temp.file ("vst3_vendors.tsv"));
                reader.setJobProgram (jobChild);
                // The call has to block: the runner must still be inside it, with its job running,
                // when the test kills it.
                reader.refreshAndWait ({c.plugin});
            }
            else
            {
                ClapDescriptorReader reader (temp.file ("clap_descriptors.tsv"));
                reader.setJobProgram (jobChild);
                reader.describeAndWait ({c.plugin});
            }
            // As in the render test, the copy must not unwind into the parent's test state.
            _exit (0);
        }
        std::vector<pid_t> jobs;
        EXPECT_TRUE (eventually ([&] { return ! (jobs = ourProcessIdsHolding (pathOf (c.plugin))).empty(); }))
            << c.what << " did not start";
        ASSERT_EQ (jobs.size(), 1u) << c.what;
        ASSERT_TRUE (eventually ([&] { return processHasMapped (jobs[0], c.plugin); })) << c.what << " loaded nothing";
        kill (runner, SIGKILL);
        waitForChild (runner, 30);
        const auto end = waitForChild (jobs[0], 30);
        EXPECT_FALSE (end.timedOut) << c.what << " outlived its runner";
        EXPECT_EQ (end.exitCode, 3) << c.what;
        // The killed runner could not remove the files it had made, so the folder is empty only if
        // the job's end leaves nothing behind.
        EXPECT_EQ (filesIn (answers), juce::StringArray()) << c.what << ": what the dead runner made stays";
    }
    prctl (PR_SET_CHILD_SUBREAPER, 0);
}

TEST (PluginTableJobs, aJobWhoseStarterEndedBeforeItLookedEndsAtOnce)
{
    // The starter's id as the runner puts it into the job's environment, of a process that
    // has ended and been collected: the job is left to another parent before it first looks.
    const pid_t gone = fork();
    ASSERT_GE (gone, 0);
    if (gone == 0)
        _exit (0);
    // Collecting it matters: an ended child that nobody has waited for still holds its process id,
    // and would look as if it were there.
    waitForChild (gone, 30);
    TempFolder temp;
    const auto answer = temp.file ("answer.txt");
    // Its own limit far beyond the wait: only the starter's end can end it in time.
    const auto end = runJob ({"--clap-describe", pathOf (testClapPlugin ("Hang")), pathOf (answer)},
                             {std::string (startingProcessVariable) + "=" + std::to_string (gone),
                              std::string (pluginJobTimeLimitVariable) + "=600000"});
    // The job is given 600000 as its own limit and its plugin never returns, so an end within the
    // wait can come only from the look at the starter. The exit code 3 is the same as when a
    // runner is killed later on.
    EXPECT_FALSE (end.timedOut) << "the job worked on for a starter that had ended";
    EXPECT_EQ (end.exitCode, 3);
    EXPECT_FALSE (answer.exists());
}

TEST (PluginTableJobs, aJobAloneOnAPluginThatHangsEndsAtItsOwnLimitAndLeavesItsOutputAlone)
{
    TempFolder temp;
    // A bundle, as the framework's hosting of the kind and default-state jobs loads only those.
    const auto bundle = temp.file ("Hang.vst3");
    ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux").createDirectory());
    // The library inside a bundle carries the bundle's name, so Hang.vst3 needs Hang.so in the
    // folder of its architecture. A link is enough, as only its name has to differ from the built
    // file.
    ASSERT_TRUE (juce::File (SARNIK_TEST_PLUGINS_DIR)
                     .getChildFile ("FactoryHang.vst3")
                     .createSymbolicLink (bundle.getChildFile ("Contents/x86_64-linux/Hang.so"), true));
    const auto vst3Hang = pathOf (bundle);
    const auto clapHang = pathOf (testClapPlugin ("Hang"));
    const auto output = temp.file ("output");
    // No parent ends them: only their own limit does, here shortened from a minute.
    const std::vector<std::vector<std::string>> cases {
        {"--vst3-vendor", vst3Hang, pathOf (output)},
        {"--vst3-class-id", vst3Hang, pathOf (output)},
        {"--vst3-kind", vst3Hang, pathOf (output)},
        {"--vst3-default-state", vst3Hang, pathOf (output)},
        {"--clap-describe", clapHang, pathOf (output)},
        {"--clap-default-state", clapHang, "org.sarnik.test.sine", pathOf (output)},
    };
    for (const auto& arguments : cases)
    {
        // Written anew for each case, so that a job which empties, replaces or deletes its output
        // before it has an answer is caught, whichever case came before.
        ASSERT_TRUE (output.replaceWithText ("kept"));
        const auto end = runJob (arguments, {"SARNIK_PLUGIN_TIME_LIMIT=1000"});
        EXPECT_FALSE (end.timedOut) << arguments[0];
        EXPECT_EQ (end.exitCode, 3) << arguments[0];
        EXPECT_EQ (output.loadFileAsString(), "kept") << arguments[0];
    }
}

TEST (PluginTableJobs, theVendorJobKeepsWhyEachBundleThatAnswersNothingFailed)
{
    TempFolder temp;
    // Puts the built file's name together: "NullFactory" gives FactoryNullFactory.vst3.
    const auto module = [] (const char* name) {
        return juce::File (SARNIK_TEST_PLUGINS_DIR).getChildFile (juce::String ("Factory") + name + ".vst3");
    };
    struct Case
    {
        const char* bundle;
        juce::File binary;
        const char* reason;
    };
    const auto notALibrary = temp.file ("not-a-library.so");
    ASSERT_TRUE (notALibrary.replaceWithText ("no library at all"));
    // The order counts twice: the results are matched to the cases by index, and the working
    // bundle must stay last because the final check asks for the last one. Its empty reason means
    // that no failure was recorded.
    const Case cases[] {
        {"NoLibrary", notALibrary, "the file could not be loaded as a library"},
        {"NoFactory", module ("NoFactory"), "the file has no GetPluginFactory"},
        {"NullFactory", module ("NullFactory"), "the plugin offers no plugin factory"},
        {"EntryFalse", module ("EntryFalse"), "the plugin's entry refused to start"},
        {"Plain", module ("LowerCase"), ""},
    };
    std::vector<juce::File> bundles;
    for (const auto& c : cases)
    {
        const auto bundle = temp.file (juce::String (c.bundle) + ".vst3");
        // The binary must be named after its bundle, as in
        // Plain.vst3/Contents/x86_64-linux/Plain.so; with another name each bundle would fail for
        // lack of a library and not for the reason under test.
        const auto binary = bundle.getChildFile ("Contents/x86_64-linux/" + juce::String (c.bundle) + ".so");
        ASSERT_TRUE (binary.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.binary.copyFileTo (binary)) << c.bundle;
        bundles.push_back (bundle);
    }
    const auto table = temp.file ("vst3_vendors.tsv");
    {
        Vst3VendorReader reader (table);
        reader.setJobProgram (jobChild);
        reader.refreshAndWait (bundles);
    }
    const Vst3VendorReader saved (table);
    for (std::size_t i = 0; i < bundles.size(); ++i)
    {
        EXPECT_EQ (saved.failureFor (bundles[i]), cases[i].reason) << cases[i].bundle;
        // A bundle that failed counts as answered too; otherwise each refresh would start a job
        // for it again.
        EXPECT_TRUE (saved.isComplete (bundles[i])) << cases[i].bundle << ": asked again before it changes";
    }
    EXPECT_EQ (saved.vendorOf (bundles.back()), "Plain");
}
} // namespace
} // namespace sarnik
