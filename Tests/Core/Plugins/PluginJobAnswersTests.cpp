/*
 * Runs plugin jobs with small shell scripts in the place of the real child, and checks what comes
 * back when the child succeeds, fails, crashes, overruns its time or is cancelled. For the text
 * and class id jobs the runner adds the name of an answer file as the last argument; the script
 * logs that name in runs.log, which is how a test later finds the file and sees that it is gone.
 * The file job instead writes to an output that the caller names in the command and passes again
 * as a parameter. The log also counts the children started, which proves the cache and the refusal
 * to start.
 */
#include "Core/Plugins/PluginJobAnswers.h"

#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using sarnik::pluginJobAnswerValue;
using sarnik::test::lineCount;
using sarnik::test::shellScript;
using sarnik::test::TempFolder;

namespace
{
/** A script that notes every run in the log, keeps its answer file's name and then runs the body;
    the answer file is its last argument. */
juce::File jobScript (const TempFolder& temp, const juce::String& body)
{
    // The shell first turns $# into the argument count and eval then reads that argument: with
    // three arguments it runs answer=${3}. Scripts in one folder share the name job.sh, so a test
    // runs one before it writes the next.
    return shellScript (temp.file ("job.sh"), "eval answer=\\${$#}\n"
                                              "echo \"$answer\" >> \""
                                                  + temp.file ("runs.log").getFullPathName() + "\"\n" + body);
}

// The log grows with each run, so its last line that is not empty belongs to the latest child.
// Without a log the result is an empty File, which callers can tell from a real name.
juce::File lastAnswerFile (const TempFolder& temp)
{
    juce::StringArray lines;
    lines.addLines (temp.file ("runs.log").loadFileAsString());
    lines.removeEmptyStrings();
    return lines.isEmpty() ? juce::File() : juce::File (lines[lines.size() - 1]);
}
} // namespace

TEST (PluginJobAnswers, theLastLineWithThePrefixGivesTheValue)
{
    // White space around the value is cut, so " Acme Audio \r" becomes "Acme Audio". A missing
    // prefix and a prefix without a value both read as an empty text.
    const struct
    {
        const char* answer;
        const char* prefix;
        const char* value;
    } cases[] = {
        {"VENDOR: Acme Audio \r\nCLASSID:0123ABCD\r\n", "VENDOR:", "Acme Audio"},
        {"VENDOR: Acme Audio \r\nCLASSID:0123ABCD\r\n", "CLASSID:", "0123ABCD"},
        {"KIND:effect\nKIND:instrument\n", "KIND:", "instrument"},
        {"KIND:effect\nKIND:instrument", "KIND:", "instrument"}, // the last line needs no line end
        {" VENDOR:Acme", "VENDOR:", ""},                         // the prefix must begin the line
        {"vendor:Acme", "VENDOR:", ""},
        {"CLASSID:\r\n", "CLASSID:", ""},
        {"", "KIND:", ""},
        {"VENDOR:a VENDOR:b", "VENDOR:", "a VENDOR:b"}, // only the first occurrence is the prefix
    };
    for (const auto& c : cases)
        EXPECT_EQ (pluginJobAnswerValue (c.answer, c.prefix), c.value) << c.answer;
}

TEST (PluginJobAnswers, onlyAChildThatExitsWithZeroAnswers)
{
    TempFolder temp;
    const auto answered = jobScript (temp, "printf 'VENDOR: Acme\\r\\nKIND:effect\\r\\n' > \"$answer\"");
    EXPECT_EQ (sarnik::runPluginJobForAnswer ({answered.getFullPathName(), "--vst3-vendor", "/p.vst3"}, 10000),
               "VENDOR: Acme\r\nKIND:effect\r\n");
    EXPECT_FALSE (lastAnswerFile (temp).exists()) << "the answer file is deleted";
    EXPECT_EQ (sarnik::runPluginJobForLine ({answered.getFullPathName(), "--vst3-kind", "/p.vst3"}, "KIND:", 10000), "effect");

    // The answer is written in full before the exit, so the empty result comes from the exit code
    // and not from a missing file.
    const auto refused = jobScript (temp, "printf 'VENDOR: Acme\\r\\n' > \"$answer\"; exit 1");
    EXPECT_EQ (sarnik::runPluginJobForAnswer ({refused.getFullPathName(), "/p.vst3"}, 10000), "");
    EXPECT_FALSE (lastAnswerFile (temp).exists());

    // $$ is the shell's own process id, so the child ends by a signal after it has written a
    // complete answer.
    const auto crashed = jobScript (temp, "printf 'VENDOR: Acme\\r\\n' > \"$answer\"; kill -SEGV $$");
    EXPECT_EQ (sarnik::runPluginJobForAnswer ({crashed.getFullPathName(), "/p.vst3"}, 10000), "");

    const auto missing = sarnik::runPluginJob ({temp.file ("none").getFullPathName()}, 10000);
    EXPECT_FALSE (missing.started);
    // started tells whether the child could be launched, not whether it ended well.
    EXPECT_TRUE (sarnik::runPluginJob ({refused.getFullPathName()}, 10000).started);
}

TEST (PluginJobAnswers, noTimeStartsNothing)
{
    TempFolder temp;
    const auto script = jobScript (temp, "printf 'KIND:effect' > \"$answer\"");
    const juce::StringArray command {script.getFullPathName(), "/p.vst3"};
    EXPECT_EQ (sarnik::runPluginJobForAnswer (command, 0), "");
    EXPECT_FALSE (sarnik::runPluginJobForFile (command, temp.file ("out"), 0));
    EXPECT_EQ (sarnik::queryVst3ClassIdCached (command, 0), "");
    EXPECT_EQ (sarnik::runPluginJobForAnswer ({}, 1000), "");
    // An empty result alone could also come from a child that failed; the empty log shows that no
    // script ran at all.
    EXPECT_EQ (lineCount (temp.file ("runs.log")), 0);
}

TEST (PluginJobAnswers, aCancelEndsTheChildAndRemovesTheAnswerFile)
{
    TempFolder temp;
    // exec puts sleep in the place of the shell under the same process id, so ending the child
    // ends the sleep too and leaves no grandchild behind.
    const auto script = jobScript (temp, "printf 'KIND:effect' > \"$answer\"; exec sleep 30");
    std::atomic<bool> cancel {false};
    // The cancel comes once the child has written its answer.
    std::thread stopper ([&cancel, &temp] {
        EXPECT_TRUE (sarnik::test::eventually ([&] { return lastAnswerFile (temp).getSize() > 0; }))
            << "the child wrote no answer";
        cancel.store (true);
    });
    EXPECT_EQ (sarnik::runPluginJobForAnswer ({script.getFullPathName()}, 20000, &cancel), "");
    stopper.join();
    EXPECT_FALSE (lastAnswerFile (temp).exists());

    // An overrun reads the same.
    EXPECT_EQ (sarnik::runPluginJobForAnswer ({script.getFullPathName()}, 300), "");
    EXPECT_FALSE (lastAnswerFile (temp).exists());
}

TEST (PluginJobAnswers, aChildEndedWhileItWritesLeavesNoTemporary)
{
    // A job writes its answer into the answer's ".neu" first; one ended there leaves it half done.
    TempFolder temp;
    const auto halfWay = jobScript (temp, "printf 'KIND:eff' > \"$answer.neu\"; exec sleep 30");
    const auto output = temp.file ("state.vstpreset");
    const auto fileHalfWay = shellScript (temp.file ("file.sh"), "printf 'VST3' > \"$1.neu\"; exec sleep 30");
    struct Case
    {
        const char* what;
        std::function<void()> run;
        std::function<juce::File()> answer;
    };
    // The answer is a function because the name of an answer file is known only from the log,
    // after the job has run.
    const Case cases[] {
        {"the text job", [&] { EXPECT_EQ (sarnik::runPluginJobForAnswer ({halfWay.getFullPathName()}, 300), ""); },
         [&] { return lastAnswerFile (temp); }},
        {"the class-id job", [&] { EXPECT_EQ (sarnik::runClassIdJob ({halfWay.getFullPathName()}, 300), ""); },
         [&] { return lastAnswerFile (temp); }},
        {"the file job",
         [&] { EXPECT_FALSE (sarnik::runPluginJobForFile ({fileHalfWay.getFullPathName(), output.getFullPathName()}, output, 300)); },
         [&] { return output; }},
    };
    for (const auto& c : cases)
    {
        c.run();
        const auto answer = c.answer();
        // An empty File would mean that the script never logged its run, and the two checks below
        // would then pass without proving anything.
        ASSERT_NE (answer, juce::File()) << c.what;
        EXPECT_FALSE (sarnik::temporaryFileFor (answer).exists()) << c.what;
        EXPECT_FALSE (answer.exists()) << c.what;
    }
}

TEST (PluginJobAnswers, theFileJobNeedsAFreshOutput)
{
    TempFolder temp;
    const auto output = temp.file ("state.vstpreset");
    const auto writes = shellScript (temp.file ("writes.sh"), "echo state > \"$1\"");
    const auto writesNothing = shellScript (temp.file ("nothing.sh"), "exit 0");
    const auto failsAfterWriting = shellScript (temp.file ("fails.sh"), "echo state > \"$1\"; exit 1");

    EXPECT_TRUE (sarnik::runPluginJobForFile ({writes.getFullPathName(), output.getFullPathName()}, output, 10000));
    // The file of the run before never passes for this run's.
    EXPECT_FALSE (sarnik::runPluginJobForFile ({writesNothing.getFullPathName(), output.getFullPathName()}, output, 10000));
    // The output of the first run was still there when this job began and its child wrote nothing,
    // so the runner itself removed the old file.
    EXPECT_FALSE (output.exists());
    // Here a fresh output is written, yet the exit code 1 makes the job fail.
    EXPECT_FALSE (sarnik::runPluginJobForFile ({failsAfterWriting.getFullPathName(), output.getFullPathName()}, output, 10000));
}

TEST (PluginJobAnswers, classIdsAreCheckedUpperCasedAndCached)
{
    TempFolder temp;
    const auto runs = temp.file ("runs.log");
    // The class id job's exit code is not consulted.
    const auto lower = jobScript (temp, "printf '0123456789abcdef0123456789abcdef\\n' > \"$answer\"; exit 1");
    const juce::StringArray first {lower.getFullPathName(), "--vst3-class-id", "/a.vst3"};
    EXPECT_EQ (sarnik::queryVst3ClassIdCached (first, 5000), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ (sarnik::queryVst3ClassIdCached (first, 5000), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ (lineCount (runs), 1) << "a repeated query starts no child";
    const juce::StringArray second {lower.getFullPathName(), "--vst3-class-id", "/b.vst3"};
    EXPECT_EQ (sarnik::queryVst3ClassIdCached (second, 5000), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ (lineCount (runs), 2) << "another plugin is another key";

    // Writes 31 digits, one too few, and logs to the same runs.log. Two queries on top of the two
    // runs before make four lines, so a refused id is not cached.
    const auto shortId = shellScript (temp.file ("short.sh"), "eval answer=\\${$#}\necho run >> \"" + runs.getFullPathName()
                                                                   + "\"\nprintf '0123456789ABCDEF0123456789ABCDE' > \"$answer\"");
    const juce::StringArray third {shortId.getFullPathName(), "--vst3-class-id", "/c.vst3"};
    EXPECT_EQ (sarnik::queryVst3ClassIdCached (third, 5000), "");
    EXPECT_EQ (sarnik::queryVst3ClassIdCached (third, 5000), "");
    EXPECT_EQ (lineCount (runs), 4) << "an empty answer is asked again";

    // Upper, lower and mixed case all count as hex here; the upper casing is a step of the query,
    // not a condition of this check.
    for (const auto* text : {"0123456789ABCDEF0123456789ABCDEF", "0123456789abcdefABCDEF0123456789"})
        EXPECT_TRUE (sarnik::isHexClassId (text)) << text;
    for (const auto* text : {"", "0123456789ABCDEF0123456789ABCDE", "0123456789ABCDEF0123456789ABCDEFA",
                             "0123456789ABCDEF0123456789ABCDEG", "CLASSID:0123456789ABCDEF012345678"})
        EXPECT_FALSE (sarnik::isHexClassId (text)) << text;
}
