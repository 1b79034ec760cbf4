// Plugins that misbehave on purpose, run as the program runs its jobs: in a child
// process through the program's own runner, whose output is the child's own.

#include "PluginJobs/JobTestFiles.h"

#include "Core/Platform/ProcessSpawn.h"
#include "Core/Plugins/ChildRunner.h"
#include "Core/Plugins/ClapDescriptorReader.h"
#include "Support/ShellScripts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>

namespace sarnik
{
namespace
{
using namespace sarnik::test;

const std::vector<RenderNote> twoSeconds {{0.0, 1.0, 69, 100}, {1.0, 1.0, 72, 100}};

/** Sets an environment variable of this process (and so of its children) while it lives. */
struct ScopedEnvironment
{
    ScopedEnvironment (const char* variable, const char* value) : name (variable)
    {
        if (value != nullptr)
            ::setenv (name, value, 1);
    }
    ~ScopedEnvironment() { ::unsetenv (name); }
    const char* name;
};

ChildRunResult runJobChild (const juce::StringArray& arguments, const juce::File& output, int limitMs = 30000)
{
    juce::StringArray command {SARNIK_JOB_CHILD};
    command.addArray (arguments);
    return runChildProcess (command, output, limitMs, nullptr, {}, {});
}

/** Waits until the condition holds. The limit only bounds a fault: a machine under a CI's
    load may take seconds for what takes milliseconds alone. */
bool holdsWithin (const std::function<bool()>& condition, int limitMs = 60000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (10);
    }
    return true;
}

bool neuLeft (const TempFolder& temp)
{
    for (const auto& entry : juce::RangedDirectoryIterator (temp.folder, true, "*.neu"))
        if (entry.getFile().exists())
            return true;
    return false;
}

TEST (HostilePlugins, aDescriptionThatFailsSaysWhyOrEndsAsACrash)
{
    TempFolder temp;
    struct Case
    {
        const char* plugin;
        ChildRunOutcome outcome;
        int exitCode;
        const char* reason;
    };
    const std::vector<Case> cases {
        // The stack overflows inside the plugin; the job's handler runs on a stack of its own.
        {"DeepInit", ChildRunOutcome::crashed, 71, nullptr},
        // Without a bound the job would list the same plugin four billion times.
        {"AbsurdCount", ChildRunOutcome::failed, 1, "the plugin factory reports 4294967280 plugins"},
        {"NoEntry", ChildRunOutcome::failed, 1, "the file has no clap_entry"},
        {"InitFalse", ChildRunOutcome::failed, 1, "the plugin's entry refused to start"},
    };
    for (const auto& c : cases)
    {
        const auto answer = temp.file (juce::String (c.plugin) + ".txt");
        const auto end = runJobChild ({"--clap-describe", testClapPlugin (c.plugin).getFullPathName(),
                                       answer.getFullPathName()},
                                      answer);
        EXPECT_EQ (end.outcome, c.outcome) << c.plugin;
        EXPECT_EQ (end.exitCode, c.exitCode) << c.plugin;
        EXPECT_FALSE (answer.exists()) << c.plugin;
        if (c.reason != nullptr)
        {
            EXPECT_NE (end.output.find (std::string (describeReasonPrefix) + c.reason), std::string::npos)
                << c.plugin << ": " << end.output;
        }
    }
}

TEST (HostilePlugins, aRenderEndsWithWhatThePluginDid)
{
    TempFolder temp;
    const auto notes = writeNotes (temp, twoSeconds);
    struct Case
    {
        const char* what;
        const char* plugin;
        const char* bad;
        ChildRunOutcome outcome;
        int exitCode;
        bool wav;
    };
    const std::vector<Case> cases {
        // As 16 bits such values would be full-scale noise: nothing of them is kept.
        {"not a number", "NotANumber", nullptr, ChildRunOutcome::failed, renderInvalidSoundExitCode, false},
        {"infinite", "NotANumber", "inf", ChildRunOutcome::failed, renderInvalidSoundExitCode, false},
        {"exit with 0 while processing", "ExitZero", nullptr, ChildRunOutcome::failed, 0, false},
        {"prints bytes without end", "Chatter", nullptr, ChildRunOutcome::done, 0, true},
        {"the sine as it should be", "SineSynth", nullptr, ChildRunOutcome::done, 0, true},
    };
    for (const auto& c : cases)
    {
        const ScopedEnvironment bad ("SARNIK_TEST_CLAP_BAD", c.bad);
        const auto wav = temp.file (juce::String (c.plugin) + ".wav");
        const auto end = runJobChild ({"--clap-render", testClapPlugin (c.plugin).getFullPathName(), "-",
                                       notes.getFullPathName(), wav.getFullPathName()},
                                      wav);
        EXPECT_EQ (end.outcome, c.outcome) << c.what;
        EXPECT_EQ (end.exitCode, c.exitCode) << c.what;
        EXPECT_EQ (wav.existsAsFile(), c.wav) << c.what;
        EXPECT_LE (end.output.size(), 2 * ChildProcess::outputKeptAtEachEnd + 64) << c.what;
        // A job that refuses what it rendered leaves nothing; one the plugin ended cannot tidy up.
        if (c.exitCode == renderInvalidSoundExitCode)
        {
            EXPECT_FALSE (neuLeft (temp)) << c.what;
        }
    }
}

TEST (HostilePlugins, aProcessThePluginLeftInASessionOfItsOwnEndsWithTheJob)
{
    TempFolder temp;
    const auto notes = writeNotes (temp, twoSeconds);
    const auto pidFile = temp.file ("left.pid");
    const ScopedEnvironment pid ("SARNIK_TEST_CLAP_PIDFILE", pidFile.getFullPathName().toRawUTF8());
    const auto wav = temp.file ("out.wav");
    const auto end = runJobChild ({"--clap-render", testClapPlugin ("Forks").getFullPathName(), "-",
                                   notes.getFullPathName(), wav.getFullPathName()},
                                  wav);
    EXPECT_EQ (end.outcome, ChildRunOutcome::done);
    holdsWithin ([&] { return pidFile.loadFileAsString().trim().isNotEmpty(); });
    const int left = pidFile.loadFileAsString().trim().getIntValue();
    ASSERT_GT (left, 0);
    // The left process would end on its own only after five minutes (its alarm).
    EXPECT_TRUE (holdsWithin ([left] { return ! processRuns (left); })) << "the plugin's process outlived the job";
    if (processRuns (left))
        ::kill (left, SIGKILL);
}
} // namespace
} // namespace sarnik
