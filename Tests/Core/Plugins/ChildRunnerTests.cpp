/*
 * Starts real shell scripts through runChildProcess and checks how their end is reported: outcome,
 * exit code, signal, captured output and progress. Most tests write a script into a temporary
 * folder, run it with the output file as its first argument and compare the result. Where timing
 * matters, script and test signal each other through small files, such as a written process id or
 * a marker, so that a cancel or a progress value comes at a known point. The tests that end a
 * child early also check that the processes it started are gone.
 */
#include "Core/Plugins/ChildRunner.h"

#include "Core/Platform/ProcessSpawn.h"

#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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
// The output path is passed twice: as the script's "$1", and to the runner as the file it has to
// find afterwards. The defaults give ten seconds, no cancel flag and no progress.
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
    // Done needs both exit code 0 and the output file: the second row lacks the file, the third
    // has it but exits with 3. A child that exits reports signal 0, one killed by a signal reports
    // exit code -1. The scripts signal "$$", the shell itself, so it is the child that dies and
    // not a process below it.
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
        {"memory code", "echo x > \"$1\"; exit 72", ChildRunOutcome::outOfMemory, 72, 0},
        // The framework's own runner reads these as exit code 0.
        {"killed by a signal", "echo x > \"$1\"; kill -KILL $$", ChildRunOutcome::crashed, -1, 9},
        {"segmentation fault", "kill -SEGV $$", ChildRunOutcome::crashed, -1, 11},
        {"abort", "kill -ABRT $$", ChildRunOutcome::crashed, -1, 6},
    };
    // The cases share one output path and the first leaves a file there. "No output" can fail as
    // expected only if a file from an earlier run doesn't count.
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
    // The script's one effect is the marker, so its absence at the end proves that the script
    // never ran.
    const auto script = shellScript (temp.file ("child.sh"), "touch \"" + marker.getFullPathName() + "\"");
    ASSERT_TRUE (output.replaceWithText ("old"));

    // Zero and a negative limit are both refused before the start, with -1 because there is no
    // exit code.
    for (const int limit : {0, -5})
    {
        const auto result = run (script, output, limit);
        EXPECT_EQ (result.outcome, ChildRunOutcome::notStarted);
        EXPECT_EQ (result.exitCode, -1);
    }
    EXPECT_EQ (runChildProcess ({}, output, 1000, nullptr, {}, {}).outcome, ChildRunOutcome::notStarted);
    EXPECT_TRUE (output.existsAsFile()) << "the output is left alone when nothing starts";
    EXPECT_FALSE (marker.exists());

    // A program that can't be found counts as not started, which keeps it apart from a child that
    // ran and failed.
    const auto missing = runChildProcess ({temp.file ("no-such-program").getFullPathName()}, output, 1000, nullptr, {}, {});
    EXPECT_EQ (missing.outcome, ChildRunOutcome::notStarted);
}

TEST (ChildRunner, theJobsStartTheJobChildBesideTheProgramWhereItIsThere)
{
    TempFolder temp;
    const auto program = temp.file ("bin/Sarnik");
    ASSERT_TRUE (program.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (program.replaceWithText ("program"));
    EXPECT_EQ (sarnik::pluginJobProgramBeside (program), program) << "the program runs the jobs itself";
    const auto jobs = temp.file ("bin/SarnikPluginJob");
    ASSERT_TRUE (jobs.replaceWithText ("jobs"));
    EXPECT_EQ (sarnik::pluginJobProgramBeside (program), jobs);
    // The file has to go first, since the folder takes the same name. The && creates the folder
    // only once the deletion has worked.
    ASSERT_TRUE (jobs.deleteFile() && jobs.createDirectory().wasOk());
    EXPECT_EQ (sarnik::pluginJobProgramBeside (program), program) << "a folder of that name is no program";
}

TEST (ChildRunner, anEmptyArgumentReachesTheChild)
{
    TempFolder temp;
    const auto output = temp.file ("out.txt");
    // The three arguments are the output path, the empty one and "last". Were the empty one
    // dropped, $# would be 2, the chain would stop before the echo, and the missing output would
    // make the run fail.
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
    // The shell notes the id of its background sleep, writes the output and then waits, so it is
    // still alive when the 400 ms are over. The outcome has to be timedOut although the output
    // file exists.
    const auto script = shellScript (temp.file ("child.sh"),
                                     "sleep 30 & echo $! > \"" + pidFile.getFullPathName() + "\"; echo x > \"$1\"; wait");
    const auto result = run (script, output, 400);
    EXPECT_EQ (result.outcome, ChildRunOutcome::timedOut);
    EXPECT_EQ (result.exitCode, -1);

    const int sleeper = pidFile.loadFileAsString().trim().getIntValue();
    // A missing or empty pid file reads as 0, which is no process to ask about.
    ASSERT_GT (sleeper, 0);
    // What the child started is killed with it.
    EXPECT_TRUE (sarnik::test::eventually ([&] { return ! sarnik::test::processRuns (sleeper); }))
        << "what the child started still runs";
}

TEST (ChildRunner, whatTheChildStartedInASessionOfItsOwnEndsWithIt)
{
    TempFolder temp;
    const auto output = temp.file ("out.wav");
    for (const bool cancelled : {false, true})
    {
        // Each pass has a pid file of its own. With a shared one, the second pass would find the
        // first sleeper's id and cancel before its own child had started anything.
        const auto pidFile = temp.file (cancelled ? "cancelled.pid" : "timed-out.pid");
        // setsid moves the sleeper into a new session and with that into a new process group, so a
        // kill sent to the child's group alone would not reach it.
        const auto script = shellScript (temp.file ("child.sh"), "setsid sleep 30 & echo $! > \"" + pidFile.getFullPathName()
                                                                     + "\"; wait");
        std::atomic<bool> cancel {false};
        // The cancel comes once the child has started its sleeper.
        std::thread stopper ([&cancel, &pidFile, cancelled] {
            if (cancelled)
                EXPECT_TRUE (sarnik::test::eventually ([&] { return pidFile.loadFileAsString().trim().isNotEmpty(); }))
                    << "the child did not start its sleeper";
            // In the timeout pass this stores false, so the flag stays clear and the limit ends
            // the child.
            cancel.store (cancelled);
        });
        // The cancelled pass gets 20 seconds so that the limit doesn't come before the cancel. The
        // other pass has only 300 ms and never sees the flag set.
        const auto result = run (script, output, cancelled ? 20000 : 300, &cancel);
        // The thread uses the flag and the pid file by reference, so it has to end before they go
        // out of scope. Joining ahead of the ASSERT below matters too: leaving with a joinable
        // thread would terminate the program.
        stopper.join();
        EXPECT_EQ (result.outcome, cancelled ? ChildRunOutcome::cancelled : ChildRunOutcome::timedOut);
        const int sleeper = pidFile.loadFileAsString().trim().getIntValue();
        ASSERT_GT (sleeper, 0) << cancelled;
        // Neither its process group nor its session is the child's any more.
        EXPECT_TRUE (sarnik::test::eventually ([&] { return ! sarnik::test::processRuns (sleeper); }))
            << "the sleeper still runs, cancelled " << cancelled;
        // Reached with a live sleeper only when the expectation above has failed. It is killed
        // here so that it doesn't outlast the test.
        if (sarnik::test::processRuns (sleeper))
            ::kill (sleeper, SIGKILL);
    }
}

TEST (ChildRunner, theChildWritesIntoABoundedLogOfItsOwn)
{
    TempFolder temp;
    const auto output = temp.file ("out.wav");
    // Three million bytes go to each stream, far more than is kept. The commands run one after the
    // other, so "last words" is the end of what the child writes.
    const auto script = shellScript (temp.file ("child.sh"), "head -c 3000000 /dev/urandom; head -c 3000000 /dev/urandom >&2\n"
                                                             "printf '\\nlast words\\n' >&2; echo x > \"$1\"");
    // What reaches this process's own streams while the child runs.
    const auto ours = temp.file ("ours.txt");
    // Text still buffered here would otherwise be written into the file later and count as the
    // child's.
    std::fflush (nullptr);
    // Copies of the real streams, needed to put them back after the run.
    const int saved[2] = {::dup (1), ::dup (2)};
    const int file = ::open (ours.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2 (file, 1);
    ::dup2 (file, 2);
    // Nothing may leave the test between the redirection and the restoring below, or the later
    // output of the test program would go on into the file. The checks therefore wait until both
    // streams are back.
    const auto result = run (script, output);
    // Flushes while the streams still point at the file, so whatever the program itself buffered
    // during the run shows up in the size checked below.
    std::fflush (nullptr);
    ::dup2 (saved[0], 1);
    ::dup2 (saved[1], 2);
    for (const int fd : {saved[0], saved[1], file})
        ::close (fd);

    EXPECT_EQ (result.outcome, ChildRunOutcome::done);
    EXPECT_EQ (ours.getSize(), 0) << "the child's bytes went into the program's own streams";
    // The start and the end are each kept up to the limit. The 64 bytes leave room for the note
    // between them that says how much was left out.
    EXPECT_LE (result.output.size(), 2 * sarnik::ChildProcess::outputKeptAtEachEnd + 64);
    EXPECT_NE (result.output.find ("bytes left out"), std::string::npos);
    // "last words" and its newline are 11 bytes.
    EXPECT_EQ (result.output.substr (result.output.size() - 11), "last words\n") << "the tail is kept";
    // For the log: the end of it, on one line, without what would drive a terminal.
    const auto excerpt = sarnik::outputExcerpt (result.output);
    EXPECT_LE (excerpt.size(), 600u);
    EXPECT_TRUE (juce::String::fromUTF8 (excerpt.c_str()).endsWith ("last words")) << excerpt;
    EXPECT_EQ (excerpt.find_first_of ("\x1b\r\n\x07"), std::string::npos);
    // The whole colour sequence goes, not just its escape byte, and so does the bell. The line
    // break between the words becomes a single space and the one at the end is dropped.
    EXPECT_EQ (sarnik::outputExcerpt ("a\x1b[31mb\x07\r\nlast words\n"), "ab last words");
    EXPECT_EQ (sarnik::outputExcerpt (" \r\n\t"), "");
}

TEST (ChildRunner, theCancelFlagEndsTheChild)
{
    TempFolder temp;
    const auto output = temp.file ("out.wav");
    const auto started = temp.file ("started");
    // The marker is created before the exec, which then turns the shell itself into the sleep, so
    // the process to be ended is the child.
    const auto script = shellScript (temp.file ("child.sh"), ": > \"" + started.getFullPathName() + "\"; exec sleep 30");
    std::atomic<bool> cancel {false};
    // The cancel comes while the child runs.
    std::thread stopper ([&cancel, &started] {
        EXPECT_TRUE (sarnik::test::eventually ([&] { return started.exists(); })) << "the child did not start";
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
    // The child goes on only once the runner has told what it saw: nothing at the start, then the half.
    const auto sawNothing = temp.file ("saw-nothing");
    const auto sawHalf = temp.file ("saw-half");
    // Builds a shell loop that looks for the file every 10 ms and so holds the script until the
    // callback has created it.
    const auto waitFor = [] (const juce::File& file)
    { return "while [ ! -e \"" + file.getFullPathName() + "\" ]; do sleep 0.01; done; "; };
    // The script waits for the first empty report, writes 0.5, waits until that value has been
    // reported and only then writes the output. If a report never came, the script would loop
    // until the limit and the outcome would not be done.
    const auto script = shellScript (temp.file ("child.sh"), waitFor (sawNothing) + "printf '0.5\\r\\n' > \""
                                                                 + progress.getFullPathName() + "\"; " + waitFor (sawHalf)
                                                                 + "echo x > \"$1\"");
    std::vector<std::optional<double>> seen;
    const auto result = run (script, output, 30000, nullptr, progress,
                             [&] (std::optional<double> value)
                             {
                                 seen.push_back (value);
                                 (value.has_value() ? sawHalf : sawNothing).create();
                             });
    EXPECT_EQ (result.outcome, ChildRunOutcome::done);
    // How often the runner looks is not fixed, so only a lower bound and the two ends are checked.
    // The last value has to be 0.5, as the script writes no other.
    ASSERT_GE (seen.size(), 3u);
    EXPECT_EQ (seen.front(), std::nullopt) << "the file is not written yet at the start";
    EXPECT_EQ (seen.back(), 0.5);
}

TEST (ChildRunner, progressFileValues)
{
    TempFolder temp;
    const auto file = temp.file ("progress.txt");
    // Spaces and line ends around the number are ignored, and both 0 and 1 are inside the range.
    // Anything else gives no value instead of a clamped or partly read one: 1.5 doesn't become 1,
    // and "0,5" is not read as 0.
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
    // A missing file is normal while the child has not written yet, so it gives no value, and so
    // does a folder.
    EXPECT_EQ (readProgressFile (temp.file ("missing.txt")), std::nullopt);
    EXPECT_EQ (readProgressFile (temp.folder), std::nullopt);
}
