/*
 * Runs a program without a shell and gathers its standard output through a pipe until the output
 * ends, the deadline passes or the cap is reached. After a timeout or too much output the whole
 * process group is killed. In each case where the tool was started, the process is then waited
 * for, so that no zombie stays behind. The exit status is not reported.
 */
#include "App/Service/ToolOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace sarnik
{
ToolOutput readToolOutput (const juce::StringArray& argv, int timeoutMs, size_t outputCap)
{
    ToolOutput result;
    if (argv.isEmpty())
        return result;
    int pipeEnds[2];
    // Close-on-exec keeps the pipe ends out of other processes started meanwhile; the tool's copy
    // made by dup2 does not have the flag.
    if (pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    // A group of its own, so that ending it ends whatever the tool started too.
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group with the tool's own pid as its id, which is what kill with -pid
    // relies on below.
    posix_spawnattr_setpgroup (&attributes, 0);

    std::vector<std::string> texts;
    for (const auto& a : argv)
        texts.push_back (a.toStdString());
    std::vector<char*> args;
    // Pointers are taken only once all texts are in place, as a growing vector would move them.
    for (auto& t : texts)
        args.push_back (t.data());
    args.push_back (nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawnp (&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    // While this write end stayed open, read would never report the end of the output.
    close (pipeEnds[1]);
    if (spawned != 0)
    {
        close (pipeEnds[0]);
        return result;
    }
    result.started = true;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    char buffer[16384];
    for (;;)
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
        if (left <= 0)
        {
            result.timedOut = true;
            break;
        }
        pollfd wait { pipeEnds[0], POLLIN, 0 };
        // The added 1 rounds up: with 0.4 ms left, poll waits 1 ms instead of spinning with 0.
        const int ready = poll (&wait, 1, (int) juce::jmin (left, 1000.0) + 1);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const auto got = read (pipeEnds[0], buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // With a cap of 10 and 8 bytes held, a read of 5 keeps 2 and counts as truncated; output
        // of exactly 10 does not.
        const auto room = outputCap - result.output.size();
        result.output.append (buffer, juce::jmin ((size_t) got, room));
        if ((size_t) got > room)
        {
            result.truncated = true;
            break;
        }
    }
    close (pipeEnds[0]);
    if (result.timedOut || result.truncated)
        kill (-pid, SIGKILL);
    int status = 0;
    // The output ended: the tool ends soon; a tool that stays after closing its output is ended.
    for (int i = 0; i < 200 && waitpid (pid, &status, WNOHANG) == 0; ++i)
    {
        // After about one second of waiting in 10 ms steps.
        if (i == 100)
            kill (-pid, SIGKILL);
        juce::Thread::sleep (10);
    }
    // Gives 0 only while the tool still runs; once the loop has reaped it, the call fails with -1.
    if (waitpid (pid, &status, WNOHANG) == 0)
    {
        kill (-pid, SIGKILL);
        waitpid (pid, &status, 0);
    }
    return result;
}
} // namespace sarnik
