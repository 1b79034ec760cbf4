// Plugins that misbehave on purpose, run as the program runs its jobs: in a child
// process through the program's own runner, whose output is the child's own.

#include "PluginJobs/JobTestFiles.h"

#include "Core/Platform/ProcessSpawn.h"
#include "Core/Plugins/ChildRunner.h"
#include "Core/Plugins/ClapDescriptorReader.h"
#include "PluginJobs/JobEntry.h"
#include "Support/ShellScripts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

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

/** What the endless chatter is known by: its first words, whole, up to 80 characters. */
constexpr const char* chatterOpening = "Chatter tells its whole story once more, from the start Chatter tells its whole...";

TEST (HostilePlugins, aDescriptionThatFailsSaysWhyOrEndsAsACrash)
{
    TempFolder temp;
    struct Case
    {
        const char* plugin;
        ChildRunOutcome outcome;
        int exitCode;
        const char* reason;
        const char* chatter = nullptr;
    };
    const std::vector<Case> cases {
        // The stack overflows inside the plugin; the job's handler runs on a stack of its own.
        {"DeepInit", ChildRunOutcome::crashed, 71, nullptr},
        // Without a bound the job would list the same plugin four billion times.
        {"AbsurdCount", ChildRunOutcome::failed, 1, "the plugin factory reports 4294967280 plugins"},
        {"NoEntry", ChildRunOutcome::failed, 1, "the file has no clap_entry"},
        {"InitFalse", ChildRunOutcome::failed, 1, "the plugin's entry refused to start"},
        // Its entry prints without end: ended once its output passes the bound, not when its time is up.
        {"Chatter", ChildRunOutcome::endlessOutput, -1, nullptr, "init"},
    };
    for (const auto& c : cases)
    {
        const ScopedEnvironment chatter ("SARNIK_TEST_CLAP_CHATTER", c.chatter);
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
        if (c.chatter != nullptr)
        {
            EXPECT_EQ (outputOpening (end.output), chatterOpening);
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
        const char* chatter = nullptr;
    };
    const std::vector<Case> cases {
        // As 16 bits such values would be full-scale noise: nothing of them is kept.
        {"not a number", "NotANumber", nullptr, ChildRunOutcome::failed, renderInvalidSoundExitCode, false},
        {"infinite", "NotANumber", "inf", ChildRunOutcome::failed, renderInvalidSoundExitCode, false},
        {"exit with 0 while processing", "ExitZero", nullptr, ChildRunOutcome::failed, 0, false},
        // Megabytes of random bytes, control characters among them, within the bound: rendered.
        {"prints many bytes", "Chatter", nullptr, ChildRunOutcome::done, 0, true},
        // Ended once its output passes the bound, in the first blocks, long before its time is up.
        {"prints without end while it plays", "Chatter", nullptr, ChildRunOutcome::endlessOutput, -1, false, "play"},
        {"prints without end while it loads", "Chatter", nullptr, ChildRunOutcome::endlessOutput, -1, false, "init"},
        {"the sine as it should be", "SineSynth", nullptr, ChildRunOutcome::done, 0, true},
    };
    for (const auto& c : cases)
    {
        const ScopedEnvironment bad ("SARNIK_TEST_CLAP_BAD", c.bad);
        const ScopedEnvironment chatter ("SARNIK_TEST_CLAP_CHATTER", c.chatter);
        const auto wav = temp.file (juce::String (c.plugin) + ".wav");
        const auto end = runJobChild ({"--clap-render", testClapPlugin (c.plugin).getFullPathName(), "-",
                                       notes.getFullPathName(), wav.getFullPathName()},
                                      wav);
        EXPECT_EQ (end.outcome, c.outcome) << c.what;
        EXPECT_EQ (end.exitCode, c.exitCode) << c.what;
        EXPECT_EQ (wav.existsAsFile(), c.wav) << c.what;
        EXPECT_LE (end.output.size(), 2 * ChildProcess::outputKeptAtEachEnd + 64) << c.what;
        if (c.chatter != nullptr)
        {
            EXPECT_EQ (outputOpening (end.output), chatterOpening) << c.what;
        }
        // A job that refuses what it rendered leaves nothing; one the plugin ended cannot tidy up.
        if (c.exitCode == renderInvalidSoundExitCode)
        {
            EXPECT_FALSE (neuLeft (temp)) << c.what;
        }
    }
}

TEST (HostilePlugins, aJobEndsWithWhatItsPluginDidAndOnlyThatJobEnds)
{
    TempFolder temp;
    const auto notes = writeNotes (temp, twoSeconds);
    // A small limit keeps the children light; without the variable it is 2 GiB.
    const auto limit = std::to_string (256 << 20);
    const ScopedEnvironment bound (pluginJobMemoryLimitVariable, limit.c_str());
    struct Case
    {
        const char* plugin;
        const char* way;
        bool render;
        ChildRunOutcome outcome;
        int exitCode;
    };
    const auto answer = temp.file ("answer.txt");
    const auto wav = temp.file ("out.wav");
    // Small blocks until the limit, through malloc and through new; one large request far
    // below the limit that fails, also when errno says something else by the time it faults;
    // shared memory, which the data limit does not reach; a forked process that holds four
    // times the limit in shared memory, and four that each hold a third of it in data, which
    // together pass it; a crash.
    const Case cases[] {
        {"Hungry", "malloc", false, ChildRunOutcome::outOfMemory, pluginJobMemoryExitCode},
        {"Hungry", "new", false, ChildRunOutcome::outOfMemory, pluginJobMemoryExitCode},
        {"Hungry", "malloc", true, ChildRunOutcome::outOfMemory, pluginJobMemoryExitCode},
        {"Hungry", "new", true, ChildRunOutcome::outOfMemory, pluginJobMemoryExitCode},
        {"Hungry", "large", false, ChildRunOutcome::outOfMemory, pluginJobMemoryExitCode},
        {"Hungry", "large", true, ChildRunOutcome::outOfMemory, pluginJobMemoryExitCode},
        {"Hungry", "errno", false, ChildRunOutcome::outOfMemory, pluginJobMemoryExitCode},
        {"Hungry", "errno", true, ChildRunOutcome::outOfMemory, pluginJobMemoryExitCode},
        {"Hungry", "shared", false, ChildRunOutcome::outOfMemory, pluginJobMemoryExitCode},
        {"Hungry", "fork", false, ChildRunOutcome::outOfMemory, pluginJobMemoryExitCode},
        {"Hungry", "forks", false, ChildRunOutcome::outOfMemory, pluginJobMemoryExitCode},
        {"Hungry", "forks", true, ChildRunOutcome::outOfMemory, pluginJobMemoryExitCode},
        {"CrashInit", nullptr, false, ChildRunOutcome::crashed, pluginJobCrashExitCode},
        {"CrashInit", nullptr, true, ChildRunOutcome::crashed, pluginJobCrashExitCode},
    };
    const auto pidFile = temp.file ("children.pid");
    const ScopedEnvironment pids ("SARNIK_TEST_CLAP_PIDFILE", pidFile.getFullPathName().toRawUTF8());
    for (const auto& c : cases)
    {
        const auto plugin = testClapPlugin (c.plugin).getFullPathName();
        const auto& output = c.render ? wav : answer;
        const auto arguments = c.render ? juce::StringArray {"--clap-render", plugin, "-", notes.getFullPathName(),
                                                             wav.getFullPathName()}
                                        : juce::StringArray {"--clap-describe", plugin, answer.getFullPathName()};
        const auto what = std::string (c.plugin) + " " + (c.way != nullptr ? c.way : "") + " " + arguments[0].toStdString();
        const ScopedEnvironment way ("SARNIK_TEST_CLAP_HUNGRY", c.way);
        pidFile.deleteFile();
        const auto end = runJobChild (arguments, output, 20000);
        EXPECT_EQ (end.outcome, c.outcome) << what;
        EXPECT_EQ (end.exitCode, c.exitCode) << what;
        EXPECT_FALSE (output.exists()) << what;
        // What the plugin started ends with the job.
        juce::StringArray started;
        started.addLines (pidFile.loadFileAsString());
        started.removeEmptyStrings();
        const bool forks = c.way != nullptr && juce::String (c.way).startsWith ("fork");
        EXPECT_EQ (started.isEmpty(), ! forks) << what;
        for (const auto& pid : started)
        {
            EXPECT_TRUE (holdsWithin ([&pid] { return ! processRuns (pid.getIntValue()); })) << what << " " << pid;
            if (processRuns (pid.getIntValue()))
                ::kill (pid.getIntValue(), SIGKILL);
        }
    }

    // The next job, under the same limit, renders as it should.
    const auto end = runJobChild ({"--clap-render", testClapPlugin ("SineSynth").getFullPathName(), "-",
                                   notes.getFullPathName(), wav.getFullPathName()},
                                  wav);
    EXPECT_EQ (end.outcome, ChildRunOutcome::done);
    EXPECT_TRUE (wav.existsAsFile());
}

TEST (HostilePlugins, aMemoryLimitThatIsNoNumberOfBytesGivesTheDefaultAndSaysSo)
{
    TempFolder temp;
    const auto limitFile = temp.file ("limit.txt");
    const ScopedEnvironment told ("SARNIK_TEST_CLAP_LIMITFILE", limitFile.getFullPathName().toRawUTF8());
    const auto answer = temp.file ("answer.txt");
    const auto fallback = std::to_string (defaultPluginJobMemoryLimit);
    struct Case
    {
        const char* value;
        std::string limit;
        bool said;
    };
    const Case cases[] {
        {"536870912", "536870912", false},
        {nullptr, fallback, false},
        {"-5", fallback, true},
        {"+536870912", fallback, true},
        {"0", fallback, true},
        {"99999999999999999999999", fallback, true},
        {"18446744073709551616", fallback, true},
        {"512MB", fallback, true},
        {"", fallback, true},
    };
    for (const auto& c : cases)
    {
        const auto what = c.value != nullptr ? std::string ("\"") + c.value + "\"" : std::string ("not set");
        limitFile.deleteFile();
        const ScopedEnvironment bound (pluginJobMemoryLimitVariable, c.value);
        const auto end = runJobChild ({"--clap-describe", testClapPlugin ("SineSynth").getFullPathName(),
                                       answer.getFullPathName()},
                                      answer);
        EXPECT_EQ (end.outcome, ChildRunOutcome::done) << what;
        EXPECT_EQ (limitFile.loadFileAsString().toStdString(), c.limit) << what;
        EXPECT_EQ (end.output.find ("is no number of bytes") != std::string::npos, c.said) << what << "\n" << end.output;
    }
}

TEST (HostilePlugins, aJobWithoutChildrenKnowsThatNoProcessBelowItLives)
{
    // In a child of this test, which adopts its orphans as a job does; each wrong answer sets a bit.
    const pid_t tester = ::fork();
    ASSERT_GE (tester, 0);
    if (tester == 0)
    {
        int wrong = 0;
        if (! pluginJobDescendantsMayLive())
            wrong |= 1; // not yet adopting: it cannot know
        adoptOrphansBelow();
        if (pluginJobDescendantsMayLive())
            wrong |= 2;
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::pause();
            ::_exit (0);
        }
        if (! pluginJobDescendantsMayLive())
            wrong |= 4;
        ::kill (child, SIGKILL);
        // Ended but not yet waited for, the child still counts.
        siginfo_t info {};
        ::waitid (P_PID, (id_t) child, &info, WEXITED | WNOWAIT);
        if (! pluginJobDescendantsMayLive())
            wrong |= 8;
        ::waitpid (child, nullptr, 0);
        if (pluginJobDescendantsMayLive())
            wrong |= 16;
        // A grandchild whose parent ended is adopted, and counts.
        const pid_t middle = ::fork();
        if (middle == 0)
        {
            if (::fork() == 0)
                ::pause();
            ::_exit (0);
        }
        ::waitpid (middle, nullptr, 0);
        if (! pluginJobDescendantsMayLive())
            wrong |= 32;
        endDescendants (::getpid());
        while (::waitpid (-1, nullptr, 0) > 0)
            ;
        if (pluginJobDescendantsMayLive())
            wrong |= 64;
        ::_exit (wrong);
    }
    int status = 0;
    ASSERT_EQ (::waitpid (tester, &status, 0), tester);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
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
    ASSERT_TRUE (holdsWithin ([&] { return pidFile.loadFileAsString().trim().isNotEmpty(); }))
        << "the plugin's process wrote no id";
    const int left = pidFile.loadFileAsString().trim().getIntValue();
    ASSERT_GT (left, 0);
    // The left process would end on its own only after five minutes (its alarm).
    EXPECT_TRUE (holdsWithin ([left] { return ! processRuns (left); })) << "the plugin's process outlived the job";
    if (processRuns (left))
        ::kill (left, SIGKILL);
}
} // namespace
} // namespace sarnik
