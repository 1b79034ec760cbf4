/*
 * Drives a ClapDescriptorReader through its table of tab-separated lines and through the job that
 * runs a child program for each plugin file. Table tests build lines with lineOf() and read them
 * back by file, by whole line or from disk. Job tests put a shell script in place of the program,
 * call refresh(), wait for the job to end and then look at descriptors, failures and the script's
 * own log of runs. They install a QueueScope first, so finished callbacks stay queued until the
 * test drains them. A file's stamp ties the tests together: a descriptor or failure counts only
 * while the file still has the stamp it was stored under.
 */
#include "Core/Plugins/ClapDescriptorReader.h"

#include "Core/Platform/MessageDispatch.h"
#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using sarnik::ClapDescriptorReader;
using sarnik::fileStamp;
using sarnik::test::lineCount;
using sarnik::test::shellScript;
using sarnik::test::TempFolder;

namespace
{
// The answer brings its own tabs, normally between id, name, vendor and instrument flag, so a
// complete line has six columns: path, stamp and those four. A test makes a short line by leaving
// one out of the answer.
std::string lineOf (const juce::File& file, const std::string& stamp, const std::string& answer)
{
    return file.getFullPathName().toStdString() + "\t" + stamp + "\t" + answer;
}

// Keeps the order of the descriptors, so a comparison with a list of ids checks their order as
// well.
std::vector<std::string> idsOf (const std::vector<sarnik::ClapDescriptor>& descriptors)
{
    std::vector<std::string> ids;
    for (const auto& d : descriptors)
        ids.push_back (d.id);
    return ids;
}

// A failed ASSERT_TRUE returns from this helper only, not from the test that called it. The test
// goes on with a job still running, and its later expectations may then fail as a consequence.
void waitForJob (const ClapDescriptorReader& reader)
{
    ASSERT_TRUE (sarnik::test::eventually ([&] { return ! reader.isJobRunning(); })) << "the reader's job did not end";
}

// Puts a queued dispatcher in place for the length of a test and restores the earlier one at its
// end. Callbacks then run when the test calls drain(), whose result tells how many there were.
struct QueueScope
{
    // Members are initialised in the order of their declaration, not of this list. queue has to
    // stay declared above previous, or an unmade pointer would be passed to
    // setMessageDispatcher().
    QueueScope() : previous (sarnik::platform::setMessageDispatcher (queue)) {}
    ~QueueScope() { sarnik::platform::setMessageDispatcher (previous); }
    std::shared_ptr<sarnik::platform::QueuedMessageDispatcher> queue = std::make_shared<sarnik::platform::QueuedMessageDispatcher>();
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
};
} // namespace

TEST (ClapDescriptorReader, linesOfAFileFollowItsStampAndIds)
{
    TempFolder temp;
    const auto synth = temp.file ("Synth.clap");
    const auto other = temp.file ("Other.clap");
    ASSERT_TRUE (synth.replaceWithText ("v1"));
    ASSERT_TRUE (other.replaceWithText ("other"));
    ClapDescriptorReader reader (temp.file ("clap_descriptors.tsv"));
    // Taken before the file changes, so that lines can be compared with a stamp that later goes
    // out of date.
    const auto oldStamp = fileStamp (synth);

    reader.addLine (lineOf (synth, oldStamp, "com.a.one\tOne\tAcme\t1"));
    // Put between the lines of the first file, so a lookup has to pick by path and cannot rely on
    // a file's lines standing together.
    reader.addLine (lineOf (other, fileStamp (other), "com.b.fx\tFx\t-\t0"));
    reader.addLine (lineOf (synth, oldStamp, "com.a.two\tTwo\tAcme\tyes"));
    reader.addLine (lineOf (synth, oldStamp, "com.a.three\tThree\tAcme\t1"));
    reader.addLine (lineOf (synth, oldStamp, "com.a.bad\tOnly three\t1")); // five columns: not stored
    const auto descriptors = reader.descriptorsFor (synth);
    ASSERT_EQ (idsOf (descriptors), (std::vector<std::string> {"com.a.one", "com.a.two", "com.a.three"}));
    EXPECT_EQ (descriptors[0].name, "One");
    EXPECT_EQ (descriptors[0].vendor, "Acme");
    EXPECT_TRUE (descriptors[0].isInstrument);
    EXPECT_FALSE (descriptors[1].isInstrument) << "only \"1\" is an instrument";
    const auto fx = reader.descriptorsFor (other);
    ASSERT_EQ (fx.size(), 1u);
    EXPECT_EQ (fx[0].vendor, "") << "\"-\" names no vendor";

    // The same id again under the same stamp replaces its line and goes to the end.
    reader.addLine (lineOf (synth, oldStamp, "com.a.one\tOne Again\tAcme\t1"));
    EXPECT_EQ (idsOf (reader.descriptorsFor (synth)), (std::vector<std::string> {"com.a.two", "com.a.three", "com.a.one"}));

    // Described again after a change: the old stamp's lines go, the other file's stay in place.
    ASSERT_TRUE (synth.replaceWithText ("version two"));
    EXPECT_TRUE (reader.descriptorsFor (synth).empty()) << "the lines of the old stamp are stale";
    reader.addLine (lineOf (synth, fileStamp (synth), "com.a.four\tFour\tAcme\t1"));
    const auto lines = reader.lines();
    // Three old lines of the synth went and one new line came. The other file's line is now first
    // because the new one was added at the end.
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0], lineOf (other, fileStamp (other), "com.b.fx\tFx\t-\t0"));
    EXPECT_EQ (idsOf (reader.descriptorsFor (synth)), (std::vector<std::string> {"com.a.four"}));
    EXPECT_TRUE (reader.descriptorsFor (temp.folder).empty()) << "a folder has no stamp";
}

TEST (ClapDescriptorReader, theTableKeepsWhatItCannotUseAndDropsBlankLines)
{
    TempFolder temp;
    const auto plugin = temp.file ("Synth.clap");
    ASSERT_TRUE (plugin.replaceWithText ("binary"));
    const auto table = temp.file ("data/clap_descriptors.tsv");
    ASSERT_TRUE (table.getParentDirectory().createDirectory());
    const auto good = lineOf (plugin, fileStamp (plugin), "com.a.one\tOne\tAcme\t1");
    const auto fiveColumns = lineOf (plugin, fileStamp (plugin), "com.a.two\tTwo\tAcme");
    // The mixed line endings are the point: one CRLF, an empty line, a bare LF, then stray CRs
    // before the last LF. Only the two lines with text may come out of it, with no CR left on
    // them.
    ASSERT_TRUE (sarnik::test::writeBytes (table, good + "\r\n\r\n" + fiveColumns + "\n\r" + "\r\n"));

    ClapDescriptorReader reader (table);
    // The five-column line stays among the lines though it yields no descriptor, so saving does
    // not lose it.
    EXPECT_EQ (reader.lines(), (std::vector<std::string> {good, fiveColumns}));
    EXPECT_EQ (idsOf (reader.descriptorsFor (plugin)), (std::vector<std::string> {"com.a.one"}));
    reader.save();
    // Both lines end in CRLF now, also the one that was read with a bare LF, and the blank ones
    // are gone.
    EXPECT_EQ (table.loadFileAsString().toStdString(), good + "\r\n" + fiveColumns + "\r\n");
}

TEST (ClapDescriptorReader, theJobStoresOnlyAnswersOfChildrenThatSucceeded)
{
    TempFolder temp;
    // Declared before the reader because locals are destroyed in reverse order: the reader goes
    // while the queue is still the installed dispatcher.
    QueueScope scope;
    const auto table = temp.file ("data/clap_descriptors.tsv");
    const auto good = temp.file ("Good.clap");
    const auto refused = temp.file ("Refused.clap");
    const auto crashes = temp.file ("Crashes.clap");
    ASSERT_TRUE (good.replaceWithText ("good"));
    ASSERT_TRUE (refused.replaceWithText ("refused"));
    ASSERT_TRUE (crashes.replaceWithText ("crashes"));
    const auto runs = temp.file ("runs.log");
    // The child gets --clap-describe, the plugin's path and the path its answer goes to, and the
    // script exits with 1 if the first or last is not as expected. It logs each run before
    // anything else, so runs.log counts children whatever becomes of them. All three files get the
    // same complete answer written, and only then does the script fail for two of them. What keeps
    // those answers out of the table is therefore how the child ended, not a lack of text.
    const auto program = shellScript (temp.file ("sarnik.sh"),
                                      "echo \"$2\" >> \"" + runs.getFullPathName() + "\"\n"
                                      "[ \"$1\" = --clap-describe ] || exit 1\n"
                                      "case \"$3\" in *sarnik-clap-description) ;; *) exit 1 ;; esac\n"
                                      "printf 'com.x.a\\tA\\tX\\t1\\r\\n!features\\tcom.x.a\\tinstrument\\r\\n"
                                      "com.x.b\\tB\\t-\\t0\\r\\n!features\\tcom.x.b\\taudio-effect reverb\\r\\n' > \"$3\"\n"
                                      "case \"$2\" in *Refused*) exit 1 ;; *Crashes*) kill -SEGV $$ ;; esac");

    ClapDescriptorReader reader (table);
    reader.setJobProgram (program);
    int rebuilt = 0;
    // A file whose child fails or crashes does not keep the job from the files after it.
    reader.refresh ({refused, crashes, good}, [&rebuilt] { ++rebuilt; });
    waitForJob (reader);
    // The job has ended but its callbacks have not run yet. They run inside drain() on this
    // thread, which is why a plain int can count them.
    EXPECT_EQ (scope.queue->drain(), 3) << "one callback per file";
    EXPECT_EQ (rebuilt, 3);
    const auto described = reader.descriptorsFor (good);
    EXPECT_EQ (idsOf (described), (std::vector<std::string> {"com.x.a", "com.x.b"}));
    ASSERT_EQ (described.size(), 2u);
    // The features come from the "!features" line of the same id and are split at the space:
    // "audio-effect reverb" gives two.
    EXPECT_EQ (described[1].features, (std::vector<std::string> {"audio-effect", "reverb"}));
    EXPECT_TRUE (reader.descriptorsFor (refused).empty()) << "an exit code of 1 stores no plugin";
    EXPECT_TRUE (reader.descriptorsFor (crashes).empty());
    EXPECT_EQ (reader.failureFor (refused), "ended with exit code 1");
    EXPECT_EQ (reader.failureFor (crashes), "ended by signal 11");
    EXPECT_EQ (lineCount (table), 6) << "saved after each file: four lines of the good one, a failure each";

    // Files with fresh lines and files that failed as they are start nothing.
    reader.refresh ({good, refused, crashes}, [&rebuilt] { ++rebuilt; });
    // Checked without waiting: when no file needs describing, refresh() must not even start a job.
    // The log still has its three runs.
    EXPECT_FALSE (reader.isJobRunning());
    EXPECT_EQ (lineCount (runs), 3);
    // A failed file that changed is described again.
    ASSERT_TRUE (refused.replaceWithText ("refused, rebuilt"));
    // The failure belongs to the old stamp, so it no longer applies once the file has other
    // content, even before a new run.
    EXPECT_EQ (reader.failureFor (refused), "");
    // An empty callback is allowed and queues nothing, hence the zero from drain() below. Only the
    // changed file is run, which takes the log from 3 to 4 lines.
    reader.refresh ({good, refused}, {});
    waitForJob (reader);
    EXPECT_EQ (lineCount (runs), 4);
    EXPECT_EQ (reader.failureFor (refused), "ended with exit code 1");
    EXPECT_EQ (scope.queue->drain(), 0);
    EXPECT_EQ (rebuilt, 3);
}

TEST (ClapDescriptorReader, aFailureIsLoggedWithItsFileAndReasonAndKeptUntilTheFileChanges)
{
    TempFolder temp;
    QueueScope scope;
    const auto table = temp.file ("data/clap_descriptors.tsv");
    // One file for each way to fail. files is filled in the same order, so one index serves both
    // lists below.
    const std::vector<std::pair<const char*, const char*>> cases {
        // The reason the job gives on its last line of error output.
        {"Says.clap", "the plugin factory reports 4294967280 plugins"},
        {"Crashes.clap", "crashed"},
        {"Hangs.clap", "no answer within 700 ms"},
        {"Silent.clap", "no plugin in its answer"},
    };
    std::vector<juce::File> files;
    for (const auto& [name, reason] : cases)
    {
        files.push_back (temp.file (name));
        ASSERT_TRUE (files.back().replaceWithText (name));
    }
    const auto runs = temp.file ("runs.log");
    // Says prints noise first, and only the text after "CLAP describe | " on its last line becomes
    // the reason. Exit code 71 is reported as a crash, not as a number. exec turns the shell
    // itself into sleep, so the process that is ended at the time limit is the one that hangs.
    // Silent leaves with 0 and writes no answer, which still counts as a failure.
    const auto program = shellScript (temp.file ("sarnik.sh"),
                                      "echo \"$2\" >> \"" + runs.getFullPathName() + "\"\n"
                                      "case \"$2\" in\n"
                                      "  *Says*) printf 'noise\\nCLAP describe | the plugin factory reports 4294967280 plugins\\n' >&2; exit 1 ;;\n"
                                      "  *Crashes*) exit 71 ;;\n"
                                      "  *Hangs*) exec sleep 30 ;;\n"
                                      "esac\nexit 0");
    ClapDescriptorReader reader (table);
    reader.setJobProgram (program);
    reader.setDescribeTimeLimit (700);
    // Has to exist before refresh(), or the lines logged by the job would be missed.
    sarnik::test::LogCapture log;
    reader.refresh (files, {});
    waitForJob (reader);
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        EXPECT_EQ (reader.failureFor (files[i]), cases[i].second) << cases[i].first;
        EXPECT_TRUE (log.contains ("Plugins | describe failed | " + files[i].getFullPathName() + " | " + cases[i].second))
            << cases[i].first;
        EXPECT_TRUE (reader.descriptorsFor (files[i]).empty());
    }
    // Remembered in the table: a hang costs its time once, not at every refresh.
    ClapDescriptorReader saved (table);
    saved.setJobProgram (program);
    saved.refresh (files, {});
    EXPECT_FALSE (saved.isJobRunning());
    // Still the four runs of the first reader: the second one took the failures from the table and
    // started no child.
    EXPECT_EQ (lineCount (runs), 4);
    EXPECT_EQ (saved.failureFor (files[2]), "no answer within 700 ms");
}

TEST (ClapDescriptorReader, severalFilesAreDescribedAtOnce)
{
    TempFolder temp;
    QueueScope scope;
    std::vector<juce::File> files;
    for (const char* name : {"A.clap", "B.clap", "C.clap", "D.clap"})
    {
        files.push_back (temp.file (name));
        ASSERT_TRUE (files.back().replaceWithText (name));
    }
    // Each child answers only once all four have started: one at a time, the first would
    // wait until its time is up.
    const auto started = temp.file ("started");
    ASSERT_TRUE (started.createDirectory());
    // Each child leaves a marker named after its plugin, then loops until four markers are there.
    // Its id carries the file name, so A.clap must end up with com.x.A.clap and an answer given to
    // the wrong file would show.
    const auto program = shellScript (
        temp.file ("sarnik.sh"),
        "touch \"" + started.getFullPathName() + "/$(basename \"$2\")\"\n"
        "while [ $(ls \"" + started.getFullPathName() + "\" | wc -l) -lt 4 ]; do sleep 0.02; done\n"
        "printf 'com.x.%s\\tX\\t-\\t1\\r\\n!features\\tcom.x.%s\\tinstrument\\r\\n' \"$(basename \"$2\")\" \"$(basename \"$2\")\" > \"$3\"");
    ClapDescriptorReader reader (temp.file ("clap_descriptors.tsv"));
    reader.setJobProgram (program);
    // Bounds a failing run: with fewer than four children at once, those waiting in the loop are
    // ended after 5 s and failureFor() gives a reason instead of "".
    reader.setDescribeTimeLimit (5000);
    reader.refresh (files, {});
    waitForJob (reader);
    for (const auto& file : files)
    {
        EXPECT_EQ (reader.failureFor (file), "") << file.getFileName();
        EXPECT_EQ (idsOf (reader.descriptorsFor (file)), (std::vector<std::string> {"com.x." + file.getFileName().toStdString()}));
    }
}

TEST (ClapDescriptorReader, namesAreStoredAndGivenCleaned)
{
    TempFolder temp;
    const auto plugin = temp.file ("Odd.clap");
    ASSERT_TRUE (plugin.replaceWithText ("odd"));
    const auto stamp = fileStamp (plugin);
    // A terminal's colour and title, a bell, and U+202E that turns what follows around.
    const std::string raw = lineOf (plugin, stamp, "org.x.odd\tOdd\x1b[31mRed\x1b[0m\x07 Synth\t\xe2\x80\xaeskoobkcaB\x1b]0;title\x07 Tests\t1");
    const auto table = temp.file ("clap_descriptors.tsv");
    // Stored so by an earlier program: cleaned as it is read.
    ASSERT_TRUE (sarnik::test::writeBytes (table, raw + "\r\n"));
    ClapDescriptorReader earlier (table);
    ClapDescriptorReader fresh (temp.file ("fresh.tsv"));
    fresh.addLine (raw);
    // One reader cleaned the line while loading its table, the other in addLine(). Both ways have
    // to give the same result.
    for (const auto* reader : {&earlier, &fresh})
    {
        const auto descriptors = reader->descriptorsFor (plugin);
        ASSERT_EQ (descriptors.size(), 1u);
        // The two colour sequences vanish without a trace, while the lone bell turns into a space.
        // Together with the space that follows it, that makes two between the words.
        EXPECT_EQ (descriptors[0].name, "OddRed  Synth");
        // Here the bell closes the title sequence and goes with it, so a single space is left. The
        // letters keep their stored order once the turning character is dropped.
        EXPECT_EQ (descriptors[0].vendor, "skoobkcaB Tests");
        EXPECT_EQ (descriptors[0].id, "org.x.odd");
    }
    // The stored line is compared too: cleaning only what descriptorsFor() returns would leave the
    // raw bytes in the table.
    EXPECT_EQ (fresh.lines(), (std::vector<std::string> {lineOf (plugin, stamp, "org.x.odd\tOddRed  Synth\tskoobkcaB Tests\t1")}));
    // A vendor of nothing but what cleaning drops is no vendor.
    fresh.addLine (lineOf (plugin, stamp, "org.x.two\tTwo\t\x1b[0m\t0"));
    EXPECT_EQ (fresh.descriptorsFor (plugin).back().vendor, "");
}

TEST (ClapDescriptorReader, aStopEndsTheChildTheJobWaitsFor)
{
    TempFolder temp;
    QueueScope scope;
    const auto plugin = temp.file ("Hangs.clap");
    ASSERT_TRUE (plugin.replaceWithText ("hangs"));
    const auto started = temp.file ("started");
    const auto answerPath = temp.file ("answer path");
    // The order of the script's steps matters. The answer is written first, then its path, and the
    // process id last, so once the id can be read the other two files are complete. exec keeps the
    // process id, so the number written by the shell is also that of the sleep.
    const auto program = shellScript (temp.file ("sarnik.sh"), "printf 'com.x.a\\tA\\tX\\t1\\r\\n' > \"$3\"\necho \"$3\" > \""
                                                                   + answerPath.getFullPathName() + "\"\necho $$ > \""
                                                                   + started.getFullPathName() + "\"\nexec sleep 30");
    ClapDescriptorReader reader (temp.file ("clap_descriptors.tsv"));
    reader.setJobProgram (program);
    reader.refresh ({plugin}, [] {});
    // The shell creates the file before it writes to it, so the test waits for text and not just
    // for the file.
    ASSERT_TRUE (sarnik::test::eventually ([&] { return started.loadFileAsString().trim().isNotEmpty(); }))
        << "the child did not start";
    const int child = started.loadFileAsString().trim().getIntValue();
    // Without this, a child that had ended by itself would satisfy the check after the stop.
    ASSERT_TRUE (sarnik::test::processRuns (child));
    // A stop that left the child running would leave the job waiting for it for 15 s.
    reader.stopJob();
    // No wait comes before this: stopJob() returns only after the job and its child have ended.
    EXPECT_FALSE (reader.isJobRunning());
    EXPECT_FALSE (sarnik::test::processRuns (child));
    // The child had already written a usable line, but a stopped run stores nothing and queues no
    // callback.
    EXPECT_TRUE (reader.descriptorsFor (plugin).empty());
    EXPECT_EQ (scope.queue->drain(), 0);
    const juce::File answer (answerPath.loadFileAsString().trim());
    // Guards the next check, which an empty path would pass without showing anything.
    EXPECT_TRUE (juce::File::isAbsolutePath (answer.getFullPathName()));
    EXPECT_FALSE (answer.exists()) << "the answer file of the stopped child is left behind";
}
