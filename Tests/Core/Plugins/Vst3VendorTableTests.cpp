/*
 * Checks how vendor entries are stored, saved and looked up by a bundle's stamp, and how a job
 * fills them by running a child process for each bundle that is not complete. Shell scripts play
 * the child: they take the answer file's path from their last argument and write lines such as
 * VENDOR: and CLASSID: into it. The job runs beside the test, so results are read only after
 * waiting for it or stopping it. Where a callback is counted, a replaced dispatcher holds the
 * posted calls until the test runs them itself.
 */
#include "Core/Plugins/Vst3VendorReader.h"

#include "Core/Platform/MessageDispatch.h"
#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

using sarnik::bundleStamp;
using sarnik::Vst3VendorReader;
using sarnik::test::lineCount;
using sarnik::test::shellScript;
using sarnik::test::TempFolder;

namespace
{
constexpr const char* classId = "ABCDEF0123456789ABCDEF0123456789";

/** A Linux bundle NAME.vst3 with its binary Contents/x86_64-linux/NAME.so. */
juce::File linuxBundle (const juce::File& folder, const juce::String& name, const char* bytes = "binary")
{
    const auto bundle = folder.getChildFile (name + ".vst3");
    const auto binary = bundle.getChildFile ("Contents/x86_64-linux/" + name + ".so");
    // The folders down to the binary have to exist before the file can be written.
    binary.getParentDirectory().createDirectory();
    binary.replaceWithText (bytes);
    return bundle;
}

/** Stands for this program: answers the vendor option the way the job option does (maker,
    class id and kind in one answer) and notes each run. */
juce::File answeringProgram (const TempFolder& temp, const juce::String& extra = {})
{
    // The escaped dollar makes eval expand twice: with three arguments it sees answer=${3}, so
    // answer is always the last argument. The extra text runs after the run is logged and before
    // the answer is written, so a script that hangs or exits there still counts as a run. The
    // vendor holds a TAB that the reader has to clean.
    return shellScript (temp.file ("sarnik.sh"),
                        "eval answer=\\${$#}\necho \"$1 $2\" >> \"" + temp.file ("runs.log").getFullPathName() + "\"\n" + extra
                            + "\ncase \"$1\" in\n"
                              "  --vst3-vendor) printf 'VENDOR:Acme\\tAudio\\r\\nCLASSID:"
                            + classId
                            + "\\r\\nKIND:instrument\\r\\n' > \"$answer\" ;;\n"
                              "esac");
}

/** Keeps posted calls for the test to run and notes how many lines the table had when each
    was posted (the job posts right after it saved). */
class NotingDispatcher : public sarnik::platform::MessageDispatcher
{
public:
    explicit NotingDispatcher (juce::File tableFile) : table (std::move (tableFile)) {}

    // Calls can arrive while the test thread carries on, so one lock covers both lists. The lines
    // are counted here, at the moment of the post: a job that posted before saving would give a
    // smaller number.
    void post (std::function<void()> call) override
    {
        const std::lock_guard<std::mutex> hold (lock);
        linesAtPost.push_back (lineCount (table));
        calls.push_back (std::move (call));
    }

    int runAll()
    {
        std::vector<std::function<void()>> taken;
        {
            // The calls are taken out under the lock but run without it. A call that posts again
            // would otherwise block on the same mutex; this way its new call waits for the next
            // runAll.
            const std::lock_guard<std::mutex> hold (lock);
            taken.swap (calls);
        }
        for (auto& call : taken)
            call();
        return (int) taken.size();
    }

    // Returns a copy, since the list itself may still grow once the lock is released.
    std::vector<int> postedLines()
    {
        const std::lock_guard<std::mutex> hold (lock);
        return linesAtPost;
    }

private:
    juce::File table;
    std::mutex lock;
    std::vector<int> linesAtPost;
    std::vector<std::function<void()>> calls;
};

// Swaps in a dispatcher for the length of a test and puts the earlier one back at the end. Declare
// it before the reader: locals are destroyed in reverse order, so the reader is gone before the
// dispatcher changes back.
struct DispatcherScope
{
    explicit DispatcherScope (std::shared_ptr<sarnik::platform::MessageDispatcher> dispatcher)
        : previous (sarnik::platform::setMessageDispatcher (std::move (dispatcher)))
    {
    }
    ~DispatcherScope() { sarnik::platform::setMessageDispatcher (previous); }
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
};

// A failed ASSERT leaves only this helper, not the calling test, so the checks after a timed-out
// wait still run.
void waitForJob (const Vst3VendorReader& reader)
{
    ASSERT_TRUE (sarnik::test::eventually ([&] { return ! reader.isJobRunning(); })) << "the reader's job did not end";
}
} // namespace

TEST (Vst3VendorTable, storesFollowTheStampOfTheBinary)
{
    TempFolder temp;
    const auto plugin = linuxBundle (temp.folder, "Lead");
    ASSERT_FALSE (bundleStamp (plugin).empty()) << "a Linux bundle has a binary to stamp";
    Vst3VendorReader reader (temp.file ("data/vst3_vendors.tsv"));

    std::string value;
    // No vendor has been stored yet, so there is no entry the kind could join, and the call must
    // not create one.
    reader.storeKind (plugin, "effect");
    EXPECT_FALSE (reader.kindFor (plugin, value)) << "a kind needs an entry of the stamp";

    reader.storeVendor (plugin, " Acme\tAudio\r\n", classId);
    // An empty kind is kept as "?", meaning asked without a result. That is why the entry counts
    // as complete below.
    reader.storeKind (plugin, "");
    EXPECT_EQ (reader.vendorOf (plugin), "Acme Audio") << "a TAB never splits the line";
    EXPECT_EQ (reader.kindOf (plugin), "?");
    EXPECT_TRUE (reader.isComplete (plugin));
    reader.storeKind (plugin, "instrument");
    reader.storeVendor (plugin, "Acme", "?");
    EXPECT_EQ (reader.kindOf (plugin), "instrument") << "the kind of the same stamp stays";
    // classIdOf turns "?" into an empty text, whereas kindOf above hands it out as it is. Use
    // classIdFor to tell a known blank from a missing entry.
    EXPECT_EQ (reader.classIdOf (plugin), "") << "\"?\" is known but no class id";
    EXPECT_TRUE (reader.isComplete (plugin));

    // The binary is rebuilt: every lookup fails until it is stored again, and the old kind goes.
    plugin.getChildFile ("Contents/x86_64-linux/Lead.so").replaceWithText ("a longer binary");
    EXPECT_FALSE (reader.vendorFor (plugin, value));
    EXPECT_FALSE (reader.isComplete (plugin));
    reader.storeVendor (plugin, "Acme", classId);
    // Empty, not "?": the kind has not been asked for this build of the binary yet.
    EXPECT_EQ (reader.kindOf (plugin), "");
    EXPECT_EQ (reader.classIdOf (plugin), classId);

    // Nothing for a missing binary or a path that would break the table.
    const auto missing = temp.folder.getChildFile ("Missing.vst3");
    reader.storeVendor (missing, "Acme", classId);
    EXPECT_FALSE (reader.vendorFor (missing, value));
    const auto tabbed = linuxBundle (temp.folder, "Tab\tName");
    reader.storeVendor (tabbed, "Acme", classId);
    EXPECT_FALSE (reader.vendorFor (tabbed, value));
}

TEST (Vst3VendorTable, savedTableReadsBackInPathOrder)
{
    TempFolder temp;
    const auto table = temp.file ("new/data/vst3_vendors.tsv");
    const auto b = linuxBundle (temp.folder, "B");
    const auto a = linuxBundle (temp.folder, "A", "other binary");
    {
        Vst3VendorReader reader (table);
        // B goes in before A, so the expected text can only come from sorting.
        reader.storeVendor (b, "Bee", classId);
        reader.storeKind (b, "effect");
        reader.storeVendor (a, "", "?");
        reader.save();
    }
    const auto text = table.loadFileAsString().toStdString();
    // One line is path, stamp, vendor, kind, class id and sub-categories, parted by TABs and ended
    // by CR LF. The last four are passed in as the rest.
    const auto line = [] (const juce::File& plugin, const std::string& rest) {
        return plugin.getFullPathName().toStdString() + "\t" + bundleStamp (plugin) + "\t" + rest + "\r\n";
    };
    // A's rest reads as an empty vendor, an empty kind because storeKind was not called, "?" as
    // the class id, and "?" for the sub-categories that the call left out.
    EXPECT_EQ (text, line (a, "\t\t?\t?") + line (b, "Bee\teffect\t" + std::string (classId) + "\t?"));

    Vst3VendorReader again (table);
    EXPECT_EQ (again.vendorOf (b), "Bee");
    EXPECT_EQ (again.kindOf (b), "effect");
    EXPECT_EQ (again.classIdOf (b), classId);
    // The start value shows that a known but empty vendor is really written to the output, rather
    // than left as it was.
    std::string vendor = "x";
    EXPECT_TRUE (again.vendorFor (a, vendor));
    EXPECT_EQ (vendor, "");
    EXPECT_FALSE (again.isComplete (a)) << "its kind was never asked";
}

TEST (Vst3VendorTable, theSubCategoriesAreASixthColumnThatOlderLinesLack)
{
    TempFolder temp;
    const auto table = temp.file ("data/vst3_vendors.tsv");
    const auto reverb = linuxBundle (temp.folder, "Reverb");
    const auto older = linuxBundle (temp.folder, "Older", "older binary");
    const auto prefix = [] (const juce::File& plugin) {
        return plugin.getFullPathName() + "\t" + juce::String (bundleStamp (plugin)) + "\t";
    };
    // The second line as a program before the sixth column wrote it.
    ASSERT_TRUE (sarnik::test::writeBytes (table, prefix (reverb) + "Acme\teffect\t" + classId + "\tFx|Reverb\r\n" + prefix (older)
                                                      + "Acme\teffect\t" + classId + "\r\n"));
    Vst3VendorReader reader (table);
    EXPECT_EQ (reader.categoriesOf (reverb), "Fx|Reverb");
    EXPECT_TRUE (reader.isComplete (reverb));
    EXPECT_EQ (reader.categoriesOf (older), "");
    EXPECT_EQ (reader.kindOf (older), "effect");
    EXPECT_FALSE (reader.isComplete (older)) << "asked once more, for its sub-categories";

    // The vendor job's answer carries them; a class that names none is stored as "?".
    reader.setJobProgram (shellScript (temp.file ("sarnik.sh"),
                                       "eval answer=\\${$#}\n[ \"$1\" = --vst3-vendor ] && printf 'VENDOR:Acme\\r\\nCLASSID:"
                                           + juce::String (classId) + "\\r\\nCATEGORIES:Fx|Dynamics\\r\\n' > \"$answer\""));
    // Without a callback the job posts nothing, so this test gets by without replacing the
    // dispatcher.
    reader.refresh ({reverb, older}, {});
    waitForJob (reader);
    EXPECT_EQ (reader.categoriesOf (older), "Fx|Dynamics");
    EXPECT_TRUE (reader.isComplete (older));
    // Storing "?" replaces the earlier "Fx|Reverb"; a known blank is a value like any other, not a
    // request to keep the old one.
    reader.storeVendor (reverb, "Acme", classId, "?");
    EXPECT_EQ (reader.categoriesOf (reverb), "");
    std::string categories;
    EXPECT_TRUE (reader.categoriesFor (reverb, categories));
    EXPECT_EQ (categories, "?") << "none named is known too";
    EXPECT_TRUE (reader.isComplete (reverb));
}

TEST (Vst3VendorTable, namesAreCleanedOfWhatWouldDriveATerminalOrTurnText)
{
    // Escape sequences go as a whole: from "\x1b[1;31m" nothing is left, and a title sequence is
    // dropped up to its BEL or its "\x1b\\". One that has no end stops at the line break, so
    // "Next" survives. A lone control character becomes a space, while characters that turn the
    // text direction vanish without one. Some literals are split because a hex escape would
    // swallow following letters such as "b" or "e", and the length 9 keeps the text from ending at
    // its zero byte.
    const std::vector<std::pair<std::string, std::string>> cases {
        {" Acme\tAudio\r\n", "Acme Audio"},
        {"Red\x1b[1;31mText\x1b[0m", "RedText"},
        {"Title\x1b]0;owned\x07 Tail", "Title Tail"},
        {"Title\x1b]2;owned\x1b\\ Tail", "Title Tail"},
        {"Bell\x07Here", "Bell Here"},
        {"\xe2\x80\xaeskoobkcaB", "skoobkcaB"},
        {"a\xe2\x81\xa6" "b\xe2\x81\xa9" "c\xe2\x80\x8f", "abc"},
        {"C1\xc2\x9b" "31mcsi", "C1csi"},
        {"Key\x1b" "cReset", "KeyReset"},
        {"Stra\xc3\x9f" "e \xe9\x9f\xb3", "Stra\xc3\x9f" "e \xe9\x9f\xb3"},
        {"Open\x1b]0;never ended\nNext", "Open Next"},
        {"\x1b[", ""},
        {std::string ("Zero\0Byte", 9), "Zero Byte"},
        // A lead byte without its continuation takes nothing after it along.
        {"Broken\xf0\nlast", "Broken\xef\xbf\xbd last"},
    };
    for (const auto& [raw, clean] : cases)
        EXPECT_EQ (sarnik::cleanTableField (raw), clean) << raw;
}

TEST (Vst3VendorTable, twentyPluginsGiveThreeSavesAndASecondRefreshStartsNothing)
{
    TempFolder temp;
    const auto tableFile = temp.file ("data/vst3_vendors.tsv");
    auto dispatcher = std::make_shared<NotingDispatcher> (tableFile);
    DispatcherScope scope (dispatcher);
    std::vector<juce::File> plugins;
    for (int i = 0; i < 20; ++i)
        plugins.push_back (linuxBundle (temp.folder, "Plugin" + juce::String (i)));

    Vst3VendorReader reader (tableFile);
    reader.setJobProgram (answeringProgram (temp));
    int rebuilt = 0;
    // The counter is a plain int changed only through the callback, which runs inside runAll on
    // this thread and not in the job.
    reader.refresh (plugins, [&rebuilt] { ++rebuilt; });
    waitForJob (reader);
    // The table is saved after every eighth answer and once more at the end: 20 plugins give saves
    // at 8, 16 and 20 lines, each followed by one post.
    EXPECT_EQ (dispatcher->postedLines(), (std::vector<int> {8, 16, 20}));
    EXPECT_EQ (dispatcher->runAll(), 3);
    EXPECT_EQ (rebuilt, 3);
    EXPECT_EQ (lineCount (temp.file ("runs.log")), 20) << "one run per plugin";
    for (const auto& plugin : plugins)
    {
        EXPECT_EQ (reader.vendorOf (plugin), "Acme Audio");
        EXPECT_EQ (reader.kindOf (plugin), "instrument");
        EXPECT_EQ (reader.classIdOf (plugin), classId);
    }

    reader.refresh (plugins, [&rebuilt] { ++rebuilt; });
    // Checked without waiting: with every plugin complete, refresh must not start a job at all.
    EXPECT_FALSE (reader.isJobRunning());
    EXPECT_EQ (dispatcher->runAll(), 0);
    EXPECT_EQ (lineCount (temp.file ("runs.log")), 20);

    // A touched binary is stale: only that plugin is asked again.
    plugins[5].getChildFile ("Contents/x86_64-linux/Plugin5.so").replaceWithText ("rebuilt binary");
    reader.refresh (plugins, [&rebuilt] { ++rebuilt; });
    waitForJob (reader);
    EXPECT_EQ (lineCount (temp.file ("runs.log")), 21);
    // A single answer is far from the eighth, so this post comes from the save at the end of the
    // job.
    EXPECT_EQ (dispatcher->runAll(), 1);
    EXPECT_TRUE (reader.isComplete (plugins[5]));
}

TEST (Vst3VendorTable, aChildThatRanButAnsweredNothingIsStoredOneThatCouldNotStartIsNot)
{
    TempFolder temp;
    const auto tableFile = temp.file ("data/vst3_vendors.tsv");
    auto dispatcher = std::make_shared<NotingDispatcher> (tableFile);
    DispatcherScope scope (dispatcher);
    const auto plugin = linuxBundle (temp.folder, "Mute");

    Vst3VendorReader reader (tableFile);
    // The job itself runs and ends, but its child cannot be started. Storing a blank here would
    // mark the plugin as answered and keep the next refresh from asking it.
    reader.setJobProgram (temp.file ("no-such-program"));
    reader.refresh ({plugin}, {});
    waitForJob (reader);
    std::string value;
    EXPECT_FALSE (reader.vendorFor (plugin, value)) << "no child ran, so nothing was learned";
    EXPECT_FALSE (reader.classIdFor (plugin, value));

    // This child starts and ends without writing an answer. That counts as a result: blanks are
    // stored together with the reason.
    reader.setJobProgram (shellScript (temp.file ("refuses.sh"), "exit 1"));
    reader.refresh ({plugin}, {});
    waitForJob (reader);
    EXPECT_TRUE (reader.classIdFor (plugin, value));
    EXPECT_EQ (value, "?");
    EXPECT_EQ (reader.vendorOf (plugin), "");
    EXPECT_EQ (reader.kindOf (plugin), "?");
    EXPECT_EQ (reader.failureFor (plugin), "ended with exit code 1");
    EXPECT_TRUE (reader.isComplete (plugin)) << "not asked again until the plugin changes";
    EXPECT_EQ (dispatcher->runAll(), 0) << "no callback was given";
}

TEST (Vst3VendorTable, aStopKillsTheRunningChildAndItsCallbackDoesNothing)
{
    TempFolder temp;
    const auto tableFile = temp.file ("data/vst3_vendors.tsv");
    auto dispatcher = std::make_shared<NotingDispatcher> (tableFile);
    DispatcherScope scope (dispatcher);
    const auto first = linuxBundle (temp.folder, "First");
    const auto hanging = linuxBundle (temp.folder, "Hanging");

    Vst3VendorReader reader (tableFile);
    const auto pidFile = temp.file ("hanging.pid");
    // exec replaces the shell with sleep under the same process id, so the id written to the file
    // is that of the process that hangs. Without exec the sleep would be a separate process, and
    // ending the shell would not prove that it is gone.
    reader.setJobProgram (answeringProgram (temp, "case \"$2\" in *Hanging*) echo $$ > \"" + pidFile.getFullPathName()
                                                      + "\"; exec sleep 30 ;; esac"));
    int rebuilt = 0;
    reader.refresh ({first, hanging}, [&rebuilt] { ++rebuilt; });
    // Both conditions are needed: the stop must find one finished answer to save and one child
    // still running.
    ASSERT_TRUE (sarnik::test::eventually ([&]
                                           { return pidFile.loadFileAsString().trim().isNotEmpty() && reader.isComplete (first); }))
        << "the first bundle's answer and the hanging bundle's child";
    ASSERT_EQ (lineCount (temp.file ("runs.log")), 2) << "the job waits in the hanging plugin's child";
    const int child = pidFile.loadFileAsString().trim().getIntValue();
    reader.stopJob();
    EXPECT_FALSE (reader.isJobRunning());
    EXPECT_FALSE (sarnik::test::processRuns (child)) << "the stop kills the child";
    std::string value;
    EXPECT_FALSE (reader.vendorFor (hanging, value));
    EXPECT_TRUE (reader.isComplete (first));
    EXPECT_EQ (dispatcher->postedLines(), (std::vector<int> {1})) << "the table is saved at the stop";
    // One call was posted at the stop, and it is run here on purpose: after stopJob it must no
    // longer reach the callback given to refresh.
    dispatcher->runAll();
    EXPECT_EQ (rebuilt, 0);
}

TEST (Vst3VendorTable, eachBundleIsAskedOnceSideBySideAndOneThatAnswersNothingKeepsWhy)
{
    TempFolder temp;
    const auto tableFile = temp.file ("data/vst3_vendors.tsv");
    auto dispatcher = std::make_shared<NotingDispatcher> (tableFile);
    DispatcherScope scope (dispatcher);
    // The field does holds shell text run before the answer is written. An empty failure marks a
    // bundle that answers normally, and the checks below derive the vendor and class id from that.
    // The order of the rows matters, because bundles are matched to them by index.
    struct Case
    {
        const char* bundle;
        const char* does;
        const char* failure;
        const char* kind;
    };
    // A folder in which each child leaves a file named after its bundle; Patient watches it for
    // Hanging's file.
    const auto started = temp.file ("started");
    const Case cases[] {
        // It answers only once the last one has started: asked one after the other, it would wait in vain.
        {"Patient", "while [ ! -e \"$started/Hanging\" ]; do sleep 0.01; done", "", "instrument"},
        {"Plain", "", "", "instrument"},
        {"Crashing", "exit 71", "crashed", "?"},
        {"Refusing", "exit 1", "ended with exit code 1", "?"},
        {"Talking", "yes 'Talking about itself'", "wrote without end: Talking about itself Talking about itself Talking "
                                                   "about itself Talking about...", "?"},
        {"Hanging", "exec sleep 60", "no answer within 2 s", "?"},
    };
    // The marker is written before the case is entered, so Hanging is seen as started although it
    // goes on to sleep.
    juce::String script = "eval answer=\\${$#}\nstarted=\"" + started.getFullPathName() + "\"\nname=$(basename \"$2\" .vst3)\n"
                          "echo \"$1 $name\" >> \"" + temp.file ("runs.log").getFullPathName() + "\"\n"
                          "mkdir -p \"$started\"; : > \"$started/$name\"\ncase \"$name\" in\n";
    std::vector<juce::File> bundles;
    for (const auto& c : cases)
    {
        bundles.push_back (linuxBundle (temp.folder, c.bundle, c.bundle));
        script << "  " << c.bundle << ") " << (*c.does != 0 ? juce::String (c.does) + " ;;" : juce::String (";;")) << "\n";
    }
    script << "esac\nprintf 'VENDOR:Acme\\r\\nCLASSID:" << classId << "\\r\\nKIND:instrument\\r\\n' > \"$answer\"";

    Vst3VendorReader reader (tableFile);
    reader.setJobProgram (shellScript (temp.file ("sarnik.sh"), script));
    // Far shorter than Hanging's 60 seconds. The limit is given in milliseconds, and 2000 appears
    // in the failure text as "2 s".
    reader.setAskTimeLimit (2000);
    // Created before the refresh, so that it catches the lines logged while the job runs.
    sarnik::test::LogCapture log;
    reader.refresh (bundles, {});
    waitForJob (reader);
    juce::StringArray runs;
    runs.addLines (temp.file ("runs.log").loadFileAsString());
    runs.removeEmptyStrings();
    // The children run at the same time, so the order of their log lines is not fixed. Both lists
    // are sorted before they are compared.
    runs.sort (false);
    juce::StringArray once;
    for (const auto& c : cases)
        once.add (juce::String ("--vst3-vendor ") + c.bundle);
    once.sort (false);
    EXPECT_EQ (runs, once) << "one child per bundle, also for those that answer nothing";

    // A second reader loads the file, so failures and blanks must have reached the saved table and
    // not only the first reader's memory.
    Vst3VendorReader again (tableFile);
    for (std::size_t i = 0; i < bundles.size(); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ (again.failureFor (bundles[i]), c.failure) << c.bundle;
        EXPECT_EQ (again.kindOf (bundles[i]), c.kind) << c.bundle;
        EXPECT_EQ (again.vendorOf (bundles[i]), *c.failure == 0 ? "Acme" : "") << c.bundle;
        EXPECT_EQ (again.classIdOf (bundles[i]), *c.failure == 0 ? classId : "") << c.bundle;
        EXPECT_TRUE (again.isComplete (bundles[i])) << c.bundle << ": not asked again until it changes";
        if (*c.failure != 0)
        {
            EXPECT_TRUE (log.contains ("Plugins | VST3 answer failed | " + bundles[i].getFullPathName() + " | " + c.failure))
                << c.bundle;
        }
    }
    // Asked again once it changed, and its answer takes the failure's place.
    bundles[2].getChildFile ("Contents/x86_64-linux/Crashing.so").replaceWithText ("a rebuilt binary");
    // This program answers "Acme Audio" where the earlier script said "Acme", so the vendor
    // checked below can only come from the new run.
    again.setJobProgram (answeringProgram (temp));
    again.refresh ({bundles[2]}, {});
    waitForJob (again);
    EXPECT_EQ (again.failureFor (bundles[2]), "");
    EXPECT_EQ (again.vendorOf (bundles[2]), "Acme Audio");
}

TEST (Vst3VendorTable, aChildEndedWhileItWritesLeavesNothingInTheTemporaryFolder)
{
    TempFolder temp;
    const auto answers = temp.file ("answers");
    ASSERT_TRUE (answers.createDirectory().wasOk());
    // The answer files are made where the test sees them.
    ::setenv ("TMPDIR", answers.getFullPathName().toRawUTF8(), 1);
    // The variable belongs to the whole process, so it must not outlive this test. The destructor
    // clears it even when an ASSERT leaves early.
    struct Unset
    {
        ~Unset() { ::unsetenv ("TMPDIR"); }
    } unset;
    auto dispatcher = std::make_shared<NotingDispatcher> (temp.file ("data/vst3_vendors.tsv"));
    DispatcherScope scope (dispatcher);
    const auto plugin = linuxBundle (temp.folder, "HalfWay");
    Vst3VendorReader reader (temp.file ("data/vst3_vendors.tsv"));
    // The job writes its answer into the answer's ".neu" first: this one is ended half way.
    reader.setJobProgram (shellScript (temp.file ("half.sh"), "eval answer=\\${$#}\nprintf 'VENDOR:Ac' > \"$answer.neu\"\nexec sleep 30"));
    reader.setAskTimeLimit (500);
    reader.refresh ({plugin}, {});
    waitForJob (reader);
    // Half a second is not a whole number of seconds, so the text gives milliseconds here, unlike
    // the "2 s" of the test before.
    EXPECT_EQ (reader.failureFor (plugin), "no answer within 500 ms");
    juce::StringArray left;
    for (const auto& entry : juce::RangedDirectoryIterator (answers, false, "*", juce::File::findFiles))
        left.add (entry.getFile().getFileName());
    // Comparing the names rather than a count makes a failure show which file was left behind.
    EXPECT_EQ (left, juce::StringArray());
}
