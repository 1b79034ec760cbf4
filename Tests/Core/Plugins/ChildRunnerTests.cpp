#include "Core/Plugins/ChildRunner.h"

#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using sarnik::ChildRunOutcome;
using sarnik::readProgressFile;
using sarnik::runChildProcess;
using sarnik::test::shellScript;
using sarnik::test::TempFolder;

namespace
{
sarnik::ChildRunResult run (const juce::File& script, const juce::File& output, int limitMs = 10000,
                            const std::atomic<bool>* cancel = nullptr, const juce::File& progress = {},
                            std::function<void (std::optional<double>)> callback = {})
{
    return runChildProcess ({script.getFullPathName(), output.getFullPathName()}, output, limitMs, cancel, progress,
                            callback);
}
} // namespace

TEST (ChildRunner, everyEndOfTheChildHasItsOutcome)
{
    TempFolder temp;
    const auto output = temp.file ("out.wav");
    const struct
    {
        const char* what;
        const char* body;
        ChildRunOutcome outcome;
        int exitCode;
        int signal;
    } cases[] = {
        {"output written", "echo x > \"$1\"; exit 0", ChildRunOutcome::done, 0, 0},
        {"no output", "exit 0", ChildRunOutcome::failed, 0, 0},
        {"ended by its watchdog", "echo x > \"$1\"; exit 3", ChildRunOutcome::failed, 3, 0},
        {"refused", "exit 1", ChildRunOutcome::failed, 1, 0},
        {"crash code", "echo x > \"$1\"; exit 71", ChildRunOutcome::crashed, 71, 0},
        // The framework's own runner reads these as exit code 0.
        {"killed by a signal", "echo x > \"$1\"; kill -KILL $$", ChildRunOutcome::crashed, -1, 9},
        {"segmentation fault", "kill -SEGV $$", ChildRunOutcome::crashed, -1, 11},
        {"abort", "kill -ABRT $$", ChildRunOutcome::crashed, -1, 6},
    };
    for (const auto& c : cases)
    {
        const auto script = shellScript (temp.file ("child.sh"), c.body);
        const auto result = run (script, output);
        EXPECT_EQ (result.outcome, c.outcome) << c.what;
        EXPECT_EQ (result.exitCode, c.exitCode) << c.what;
        EXPECT_EQ (result.signal, c.signal) << c.what;
    }
}

TEST (ChildRunner, nothingStartsWithoutTimeOrArguments)
{
    TempFolder temp;
    const auto output = temp.file ("out.wav");
    const auto marker = temp.file ("ran");
    const auto script = shellScript (temp.file ("child.sh"), "touch \"" + marker.getFullPathName() + "\"");
    ASSERT_TRUE (output.replaceWithText ("old"));

    for (const int limit : {0, -5})
    {
        const auto result = run (script, output, limit);
        EXPECT_EQ (result.outcome, ChildRunOutcome::notStarted);
        EXPECT_EQ (result.exitCode, -1);
    }
    EXPECT_EQ (runChildProcess ({}, output, 1000, nullptr, {}, {}).outcome, ChildRunOutcome::notStarted);
    EXPECT_TRUE (output.existsAsFile()) << "the output is left alone when nothing starts";
    EXPECT_FALSE (marker.exists());

    const auto missing = runChildProcess ({temp.file ("no-such-program").getFullPathName()}, output, 1000, nullptr, {}, {});
    EXPECT_EQ (missing.outcome, ChildRunOutcome::notStarted);
}

TEST (ChildRunner, anEmptyArgumentReachesTheChild)
{
    TempFolder temp;
    const auto output = temp.file ("out.txt");
    const auto script = shellScript (temp.file ("child.sh"), "[ $# -eq 3 ] && [ -z \"$2\" ] && echo ok > \"$1\"");
    const auto result = runChildProcess ({script.getFullPathName(), output.getFullPathName(), "", "last"}, output, 10000,
                                         nullptr, {}, {});
    EXPECT_EQ (result.outcome, ChildRunOutcome::done);
}

TEST (ChildRunner, aHangingChildIsKilledWithWhatItStarted)
{
    TempFolder temp;
    const auto output = temp.file ("out.wav");
    const auto pidFile = temp.file ("sleeper.pid");
    const auto script = shellScript (temp.file ("child.sh"),
                                     "sleep 30 & echo $! > \"" + pidFile.getFullPathName() + "\"; echo x > \"$1\"; wait");
    const auto result = run (script, output, 400);
    EXPECT_EQ (result.outcome, ChildRunOutcome::timedOut);
    EXPECT_EQ (result.exitCode, -1);

    const int sleeper = pidFile.loadFileAsString().trim().getIntValue();
    ASSERT_GT (sleeper, 0);
    // What the child started is killed with it.
    for (int i = 0; i < 200 && sarnik::test::processRuns (sleeper); ++i)
        juce::Thread::sleep (10);
    EXPECT_FALSE (sarnik::test::processRuns (sleeper));
}

TEST (ChildRunner, theCancelFlagEndsTheChild)
{
    TempFolder temp;
    const auto output = temp.file ("out.wav");
    const auto script = shellScript (temp.file ("child.sh"), "exec sleep 30");
    std::atomic<bool> cancel {false};
    std::thread stopper ([&cancel] {
        juce::Thread::sleep (150);
        cancel.store (true);
    });
    const auto result = run (script, output, 20000, &cancel);
    stopper.join();
    EXPECT_EQ (result.outcome, ChildRunOutcome::cancelled);
    EXPECT_EQ (result.exitCode, -1);

    // Already set before the start: cancelled at the first pass.
    EXPECT_EQ (run (script, output, 20000, &cancel).outcome, ChildRunOutcome::cancelled);
}

TEST (ChildRunner, progressIsReportedFromTheStartToTheEnd)
{
    TempFolder temp;
    const auto output = temp.file ("out.wav");
    const auto progress = temp.file ("progress.txt");
    const auto script = shellScript (temp.file ("child.sh"), "sleep 0.3; printf '0.5\\r\\n' > \"" + progress.getFullPathName()
                                                                 + "\"; sleep 0.6; echo x > \"$1\"");
    std::vector<std::optional<double>> seen;
    const auto result = run (script, output, 10000, nullptr, progress, [&seen] (std::optional<double> value) { seen.push_back (value); });
    EXPECT_EQ (result.outcome, ChildRunOutcome::done);
    ASSERT_GE (seen.size(), 3u);
    EXPECT_EQ (seen.front(), std::nullopt) << "the file is not written yet at the start";
    EXPECT_EQ (seen.back(), 0.5);
}

TEST (ChildRunner, progressFileValues)
{
    TempFolder temp;
    const auto file = temp.file ("progress.txt");
    const struct
    {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"0.5\r\n", 0.5}, {"  1 ", 1.0}, {"0", 0.0}, {"1.5", std::nullopt}, {"-0.1", std::nullopt},
        {"half", std::nullopt}, {"", std::nullopt}, {"0,5", std::nullopt}, {"nan", std::nullopt},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_EQ (readProgressFile (file), c.value) << c.text;
    }
    EXPECT_EQ (readProgressFile (temp.file ("missing.txt")), std::nullopt);
    EXPECT_EQ (readProgressFile (temp.folder), std::nullopt);
}
