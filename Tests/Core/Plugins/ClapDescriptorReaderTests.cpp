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
std::string lineOf (const juce::File& file, const std::string& stamp, const std::string& answer)
{
    return file.getFullPathName().toStdString() + "\t" + stamp + "\t" + answer;
}

std::vector<std::string> idsOf (const std::vector<sarnik::ClapDescriptor>& descriptors)
{
    std::vector<std::string> ids;
    for (const auto& d : descriptors)
        ids.push_back (d.id);
    return ids;
}

void waitForJob (const ClapDescriptorReader& reader)
{
    for (int i = 0; i < 3000 && reader.isJobRunning(); ++i)
        juce::Thread::sleep (10);
    ASSERT_FALSE (reader.isJobRunning());
}

struct QueueScope
{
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
    const auto oldStamp = fileStamp (synth);

    reader.addLine (lineOf (synth, oldStamp, "com.a.one\tOne\tAcme\t1"));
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
    ASSERT_TRUE (sarnik::test::writeBytes (table, good + "\r\n\r\n" + fiveColumns + "\n\r" + "\r\n"));

    ClapDescriptorReader reader (table);
    EXPECT_EQ (reader.lines(), (std::vector<std::string> {good, fiveColumns}));
    EXPECT_EQ (idsOf (reader.descriptorsFor (plugin)), (std::vector<std::string> {"com.a.one"}));
    reader.save();
    EXPECT_EQ (table.loadFileAsString().toStdString(), good + "\r\n" + fiveColumns + "\r\n");
}

TEST (ClapDescriptorReader, theJobStoresOnlyAnswersOfChildrenThatSucceeded)
{
    TempFolder temp;
    QueueScope scope;
    const auto table = temp.file ("data/clap_descriptors.tsv");
    const auto good = temp.file ("Good.clap");
    const auto refused = temp.file ("Refused.clap");
    const auto crashes = temp.file ("Crashes.clap");
    ASSERT_TRUE (good.replaceWithText ("good"));
    ASSERT_TRUE (refused.replaceWithText ("refused"));
    ASSERT_TRUE (crashes.replaceWithText ("crashes"));
    const auto runs = temp.file ("runs.log");
    const auto program = shellScript (temp.file ("sarnik.sh"),
                                      "echo \"$2\" >> \"" + runs.getFullPathName() + "\"\n"
                                      "[ \"$1\" = --clap-describe ] || exit 1\n"
                                      "case \"$3\" in *sarnik-clap-description) ;; *) exit 1 ;; esac\n"
                                      "printf 'com.x.a\\tA\\tX\\t1\\r\\ncom.x.b\\tB\\t-\\t0\\r\\n' > \"$3\"\n"
                                      "case \"$2\" in *Refused*) exit 1 ;; *Crashes*) kill -SEGV $$ ;; esac");

    ClapDescriptorReader reader (table);
    reader.setJobProgram (program);
    int rebuilt = 0;
    // A file whose child fails or crashes does not keep the job from the files after it.
    reader.refresh ({refused, crashes, good}, [&rebuilt] { ++rebuilt; });
    waitForJob (reader);
    EXPECT_EQ (scope.queue->drain(), 3) << "one callback per file";
    EXPECT_EQ (rebuilt, 3);
    EXPECT_EQ (idsOf (reader.descriptorsFor (good)), (std::vector<std::string> {"com.x.a", "com.x.b"}));
    EXPECT_TRUE (reader.descriptorsFor (refused).empty()) << "an exit code of 1 stores nothing";
    EXPECT_TRUE (reader.descriptorsFor (crashes).empty());
    EXPECT_EQ (lineCount (table), 2) << "saved after each file";

    // Files with fresh lines start nothing; the refused one is described again.
    reader.refresh ({good}, [&rebuilt] { ++rebuilt; });
    EXPECT_FALSE (reader.isJobRunning());
    reader.refresh ({good, refused}, {});
    waitForJob (reader);
    EXPECT_EQ (lineCount (runs), 4);
    EXPECT_EQ (scope.queue->drain(), 0);
    EXPECT_EQ (rebuilt, 3);
}

TEST (ClapDescriptorReader, aStopEndsTheChildTheJobWaitsFor)
{
    TempFolder temp;
    QueueScope scope;
    const auto plugin = temp.file ("Hangs.clap");
    ASSERT_TRUE (plugin.replaceWithText ("hangs"));
    const auto started = temp.file ("started");
    const auto program = shellScript (temp.file ("sarnik.sh"), "printf 'com.x.a\\tA\\tX\\t1\\r\\n' > \"$3\"\necho $$ > \""
                                                                   + started.getFullPathName() + "\"\nexec sleep 30");
    ClapDescriptorReader reader (temp.file ("clap_descriptors.tsv"));
    reader.setJobProgram (program);
    reader.refresh ({plugin}, [] {});
    for (int i = 0; i < 1000 && started.loadFileAsString().trim().isEmpty(); ++i)
        juce::Thread::sleep (10);
    const int child = started.loadFileAsString().trim().getIntValue();
    ASSERT_TRUE (sarnik::test::processRuns (child));
    // A stop that left the child running would leave the job waiting for it for 15 s.
    reader.stopJob();
    EXPECT_FALSE (reader.isJobRunning());
    EXPECT_FALSE (sarnik::test::processRuns (child));
    EXPECT_TRUE (reader.descriptorsFor (plugin).empty());
    EXPECT_EQ (scope.queue->drain(), 0);
}
