#pragma once

// A private X server (Xvfb) for a test that needs a display or a clipboard, ended
// with the test.

#include <juce_core/juce_core.h>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sarnik::test
{
/** An Xvfb server started by a test: its process and display number, or a pid of -1. */
struct StartedXvfb
{
    pid_t pid = -1;
    int number = -1;
};

/** Starts Xvfb with `options` on a free display other than 0 and returns once it listens.
    The framework takes display 0 when DISPLAY is unset, so a test program without a display
    would otherwise join whichever test's server holds 0, draw on it, and end with it. Tests
    run side by side: a number already held makes Xvfb end at once, and the next is tried. */
inline StartedXvfb startXvfb (const std::vector<std::string>& options)
{
    const int first = 100 + (int) (getpid() % 20000);
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const int number = 100 + (first - 100 + attempt * 331) % 60000;
        int pipeEnds[2] = { -1, -1 };
        if (pipe (pipeEnds) != 0)
            return {};
        std::vector<std::string> args { "Xvfb", ":" + std::to_string (number), "-displayfd", std::to_string (pipeEnds[1]) };
        args.insert (args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back (arg.data());
        argv.push_back (nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
        pid_t pid = -1;
        const bool spawned = posix_spawnp (&pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        close (pipeEnds[1]);
        std::string said;
        pollfd waitFor { pipeEnds[0], POLLIN, 0 };
        while (spawned && said.find ('\n') == std::string::npos && poll (&waitFor, 1, 20000) > 0)
        {
            char chunk[16];
            const auto got = read (pipeEnds[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            said.append (chunk, (std::size_t) got);
        }
        close (pipeEnds[0]);
        if (! spawned)
            return {};
        if (juce::String (said).trim() == juce::String (number))
            return { pid, number };
        // Held by another server (this one has ended), or no answer in time.
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }
    return {};
}

/** An X server of the test's own; its name is empty when none could be started. */
struct OwnDisplay
{
    pid_t server = -1;
    juce::String name;

    OwnDisplay()
    {
        const auto started = startXvfb ({ "-nolisten", "tcp" });
        server = started.pid;
        if (started.pid > 0)
            name = ":" + juce::String (started.number);
    }

    ~OwnDisplay()
    {
        if (server > 0)
        {
            kill (server, SIGTERM);
            waitpid (server, nullptr, 0);
        }
    }
};
} // namespace sarnik::test
