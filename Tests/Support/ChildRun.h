/*
 * Runs a program and reports how it ended. spawnChild hands out a process id, waitForChild polls
 * and collects that process, and runChild does both in one call. A failed start travels as -1 and
 * comes out as a ChildEnd with started false. Whoever calls spawnChild directly has to wait for
 * the id once, or the ended child stays a zombie.
 */
#pragma once

// Starts a child process with posix_spawn and waits for its end, telling an exit
// code from a death by signal, and kills it when it outlives its time.

#include <csignal>
#include <chrono>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sarnik::test
{
// exitCode means something only when exited is true, and signal only when it is not 0.
struct ChildEnd
{
    bool started = false;
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    bool timedOut = false;
};

/** The process id, or -1; extra environment entries ("NAME=value") come first. */
inline pid_t spawnChild (const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
{
    // The pointers refer to the caller's strings, which outlive the call. argv[0] must be a path,
    // as posix_spawn does not search PATH.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);
    std::vector<char*> envp;
    for (const auto& entry : environment)
        envp.push_back (const_cast<char*> (entry.c_str()));
    for (char** entry = environ; *entry != nullptr; ++entry)
        envp.push_back (*entry);
    envp.push_back (nullptr);
    pid_t pid = -1;
    if (posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

inline ChildEnd waitForChild (pid_t pid, double seconds = 60.0)
{
    ChildEnd end;
    // Must come before waitpid, which would take -1 as any child.
    if (pid <= 0)
        return end;
    end.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    int status = 0;
    for (;;)
    {
        const auto done = waitpid (pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0)
            return end;
        if (std::chrono::steady_clock::now() >= deadline)
        {
            end.timedOut = true;
            kill (pid, SIGKILL);
            // Waits without a limit, since SIGKILL cannot be caught, and collects the child.
            waitpid (pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    if (WIFEXITED (status))
    {
        end.exited = true;
        end.exitCode = WEXITSTATUS (status);
    }
    else if (WIFSIGNALED (status))
        end.signal = WTERMSIG (status);
    return end;
}

inline ChildEnd runChild (const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                          double seconds = 60.0)
{
    return waitForChild (spawnChild (arguments, environment), seconds);
}
} // namespace sarnik::test
