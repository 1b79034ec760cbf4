#pragma once

// A private X server (Xvfb) for a test that needs a display or a clipboard, ended
// with the test.

#include <juce_core/juce_core.h>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sarnik::test
{
/** An X server of the test's own; its name is empty when none could be started. */
struct OwnDisplay
{
    pid_t server = -1;
    juce::String name;

    OwnDisplay()
    {
        int pipeEnds[2] = { -1, -1 };
        if (pipe (pipeEnds) != 0)
            return;
        std::string args[] = { "Xvfb", "-displayfd", std::to_string (pipeEnds[1]), "-nolisten", "tcp" };
        char* argv[] = { args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
        const bool spawned = posix_spawnp (&server, "Xvfb", &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        close (pipeEnds[1]);
        std::string number;
        pollfd waitFor { pipeEnds[0], POLLIN, 0 };
        while (spawned && number.find ('\n') == std::string::npos && poll (&waitFor, 1, 20000) > 0)
        {
            char chunk[16];
            const auto got = read (pipeEnds[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            number.append (chunk, (std::size_t) got);
        }
        close (pipeEnds[0]);
        if (! spawned)
            server = -1;
        const auto digits = juce::String (number).trim();
        if (digits.isNotEmpty() && digits.containsOnly ("0123456789"))
            name = ":" + digits;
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
