#pragma once

// Starting other programs with an argument vector: no shell ever reads the
// arguments, so a file name with quotes, semicolons or "$(...)" stays a name.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** Starts the program (looked up on PATH when it has no slash) with the arguments and
    does not wait for it; a thread of its own collects its exit. With newSession the
    child leaves the process group, so that it outlives this process. Returns the
    empty text, or why it could not be started. */
juce::String spawnDetached (const juce::StringArray& argv, bool newSession = false);

/** Starts the program and waits up to the time for it; the exit code, or -1 when it
    could not be started or did not end in time (it is then left running). */
int spawnAndWait (const juce::StringArray& argv, int timeoutMs);

/** True while a process of that id exists. */
bool processExists (int pid);

/** This process's id. */
int currentProcessId();
} // namespace sarnik
