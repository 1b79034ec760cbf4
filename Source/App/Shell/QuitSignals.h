#pragma once

// The signals that ask the program to quit (SIGTERM when the system shuts down,
// SIGINT from a terminal) and the one with which a second start asks the running
// one to show its window (SIGUSR1). The handler only writes the signal and its
// sender into a pipe; the message thread reads them and calls the matching function.

#include <functional>

namespace sarnik
{
/** Installs the handlers; the calls run on the message thread, a show request with the id
    of the process that asked (0 when not known). Call once, after the message loop exists. */
void installQuitSignals (std::function<void()> onQuit, std::function<void (int)> onShowRequest);

/** Restores the default handlers and stops listening. */
void removeQuitSignals();
} // namespace sarnik
