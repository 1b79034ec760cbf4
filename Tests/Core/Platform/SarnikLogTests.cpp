#include "Core/Platform/BuildInfo.h"
#include "Core/Platform/SarnikLog.h"
#include "Support/ChildRun.h"
#include "Support/SyncCalls.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace
{
juce::StringArray readLines (const juce::File& file)
{
    // Every line ends with CR LF; keep the CR on each line to check it.
    juce::StringArray lines;
    lines.addTokens (file.loadFileAsString(), "\n", "");
    if (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);
    return lines;
}

struct TempFolder
{
    juce::File folder = juce::File::createTempFile ("sarnik-log");
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};
} // namespace

namespace
{
// What git says about the tree the tests were built from; empty when it says nothing.
juce::String askGit (const juce::StringArray& arguments)
{
    juce::StringArray command {"git", "-C", juce::File (SARNIK_TESTS_DIR).getParentDirectory().getFullPathName()};
    command.addArray (arguments);
    juce::ChildProcess git;
    if (!git.start (command, juce::ChildProcess::wantStdOut))
        return {};
    const auto said = git.readAllProcessOutput();
    return git.getExitCode() == 0 ? said.trimEnd() : juce::String();
}
} // namespace

TEST (SarnikLog, TheVersionLineNamesTheCheckedOutCommitAndItsDate)
{
    const auto line = SarnikLog::headerLine (juce::Time::getCurrentTime());
    const auto commit = askGit ({"rev-parse", "--short=8", "HEAD"});
    if (commit.isEmpty())
    {
        EXPECT_TRUE (line.startsWith ("---- Sarnik 1.4.2 (not built from a git checkout) | ")) << line;
        return;
    }
    // The build may be older than the checkout (built, then committed): it names the commit it
    // was built from, which is HEAD or one before it, with that commit's date.
    const juce::String start ("---- Sarnik 1.4.2 (");
    ASSERT_TRUE (line.startsWith (start)) << line;
    const auto inside = line.fromFirstOccurrenceOf (start, false, false).upToFirstOccurrenceOf (")", false, false);
    auto built = inside.upToFirstOccurrenceOf (", ", false, false);
    const auto plus = built.endsWithChar ('+');
    built = built.trimCharactersAtEnd ("+");
    const auto date = inside.fromFirstOccurrenceOf (", ", false, false);
    ASSERT_EQ (built.length(), 8) << line;
    EXPECT_EQ (askGit ({"cat-file", "-t", built}), "commit") << line;
    EXPECT_EQ (askGit ({"log", "-1", "--format=%cs", built}), date) << line;
    const auto full = askGit ({"rev-parse", built + "^{commit}"});
    EXPECT_TRUE (full.isNotEmpty() && askGit ({"merge-base", built, "HEAD"}) == full) << line << " is no commit of HEAD";
    // A clean tree built at HEAD never carries the plus.
    const auto clean = askGit ({"--no-optional-locks", "status", "--porcelain"}).isEmpty();
    if (built == commit && clean)
    {
        EXPECT_FALSE (plus) << line;
    }
}

TEST (SarnikLog, headerAndMessageLinesHaveTheirTimeForms)
{
    const juce::Time evening (2026, 11, 17, 21, 5, 7, 0, true);
    EXPECT_TRUE (SarnikLog::headerLine (evening).endsWith (" | 17 Dec 2026 9:05:07pm"));
    EXPECT_TRUE (SarnikLog::headerLine (evening).startsWith ("---- Sarnik " + sarnik::buildInfoText() + " | "));

    const juce::Time morning (2026, 11, 17, 9, 5, 7, 0, true);
    EXPECT_EQ (SarnikLog::messageLines (morning, "Start | log open"), juce::String ("9:05:07 Start | log open\r\n"));
    // One line whatever the text holds: its control characters are escaped, a tab stays.
    EXPECT_EQ (SarnikLog::messageLines (evening, "a\nb\r\nc\td"), juce::String ("21:05:07 a\\nb\\r\\nc\td\r\n"));
    EXPECT_EQ (SarnikLog::messageLines (evening, juce::String::fromUTF8 ("\x1b[2Jx\x7f\xc2\x9b\xe2\x80\xae\xc3\xa9")),
               juce::String::fromUTF8 ("21:05:07 \\x1b[2Jx\\x7f\\u009b\\u202e\xc3\xa9\r\n"));
    EXPECT_EQ (SarnikLog::messageLines (evening, juce::String::fromUTF8 ("a\xc2\x85" "b\xe2\x80\xa8" "c\xe2\x80\xa9" "d")),
               juce::String ("21:05:07 a\\u0085b\\u2028c\\u2029d\r\n"));
}

TEST (SarnikLog, freshFileStartsWithHeaderThenLogOpen)
{
    TempFolder temp;
    {
        SarnikLog log (temp.folder);
        log.logMessage ("Database | open");
    }
    const auto lines = readLines (temp.folder.getChildFile ("logs/sarnik.log"));
    ASSERT_EQ (lines.size(), 4);
    EXPECT_TRUE (lines[0].startsWith ("---- Sarnik "));
    EXPECT_TRUE (lines[1].endsWith (" Start | log open\r"));
    EXPECT_TRUE (lines[2].endsWith (" Database | open\r"));
    EXPECT_TRUE (lines[3].endsWith (" ---- end of session\r"));
}

TEST (SarnikLog, fileAboveTenMebibytesStartsAgainWithHeader)
{
    TempFolder temp;
    SarnikLog log (temp.folder);
    const auto file = log.getLogFile();

    // Exactly the limit is kept and appended to.
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        juce::MemoryBlock block ((size_t) SarnikLog::maximumFileSize, true);
        out.write (block.getData(), block.getSize());
    }
    log.logMessage ("kept");
    EXPECT_GT (file.getSize(), SarnikLog::maximumFileSize);

    // Now above the limit: the next message deletes the file first.
    log.logMessage ("restart");
    const auto lines = readLines (file);
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[0].startsWith ("---- Sarnik "));
    EXPECT_TRUE (lines[1].endsWith (" restart\r"));
}

TEST (SarnikLog, aLineAsksNoSyncOfTheDiskAndIsKeptWhenTheProcessIsKilledRightAfter)
{
    constexpr const char* killedLogFolder = "SARNIK_TEST_KILLED_LOG";
    if (const char* folder = std::getenv (killedLogFolder))
    {
        // Nothing of the log is closed or destroyed: the process ends at once.
        auto* log = new SarnikLog (juce::File (juce::String::fromUTF8 (folder)));
        log->logMessage ("Scan | last line");
        ::kill (::getpid(), SIGKILL);
        ::_exit (1);
    }

    // A read of many unreadable files logs a line for each: a sync per line would cost the
    // disk's round trip every time. The bytes handed to the system stay when the process dies.
    TempFolder temp;
    {
        SarnikLog log (temp.folder);
        const auto before = sarnik::test::syncCallsOfThisThread();
        for (int i = 0; i < 20; ++i)
            log.logMessage ("Scan | not readable | file " + juce::String (i));
        EXPECT_EQ (sarnik::test::syncCallsOfThisThread() - before, 0);
    }
    const auto lines = readLines (temp.folder.getChildFile ("logs/sarnik.log"));
    ASSERT_EQ (lines.size(), 23);
    EXPECT_TRUE (lines[0].startsWith ("---- Sarnik "));
    EXPECT_TRUE (lines[21].endsWith (" Scan | not readable | file 19\r"));

    // The killed process is this test program started afresh, which finds its part here: a
    // copy made by fork alone would inherit the locks of this process's threads as they stood.
    const auto killed = temp.folder.getChildFile ("killed");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto filter = (juce::String ("--gtest_filter=") + test->test_suite_name() + "." + test->name()).toStdString();
    const auto given = (juce::String (killedLogFolder) + "=" + killed.getFullPathName()).toStdString();
    const auto end = sarnik::test::runChild ({ "/proc/self/exe", filter }, { given });
    ASSERT_TRUE (end.started);
    ASSERT_FALSE (end.timedOut);
    ASSERT_EQ (end.signal, SIGKILL);
    const auto kept = readLines (killed.getChildFile ("logs/sarnik.log"));
    ASSERT_EQ (kept.size(), 3);
    EXPECT_TRUE (kept[1].endsWith (" Start | log open\r"));
    EXPECT_TRUE (kept[2].endsWith (" Scan | last line\r"));
}
