#pragma once

// The signals that ask the program to quit (SIGTERM when the system shuts down,
// SIGINT from a terminal) and the one with which a second start asks the running
// one to show its window (SIGUSR1). The handler only writes a byte into a pipe;
// the message thread reads it and calls the matching function.

#include <functional>

namespace sarnik
{
/** Installs the handlers; the calls run on the message thread. Call once, after the
    message loop exists. */
void installQuitSignals (std::function<void()> onQuit, std::function<void()> onShowRequest);

/** Restores the default handlers and stops listening. */
void removeQuitSignals();
} // namespace sarnik
