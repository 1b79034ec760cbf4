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

/** A child started with an argument vector and watched without blocking. The
    framework's own child process on this system reads a death by signal as exit
    code 0 and drops empty arguments; this one keeps both apart. A child still
    running when its handle goes is killed and collected. */
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    /** Starts the program (PATH lookup without a slash) in a process group of its
        own, standard streams inherited; false with the reason when it cannot start. */
    bool start (const juce::StringArray& argv, juce::String* error = nullptr);

    /** Waits up to the time (0: only looks) for the child to end; true once it has. */
    bool waitForEnd (int milliseconds);

    /** Ends a running child and its process group by force and collects it. */
    void kill();

    bool isRunning() const { return pid > 0 && ! ended; }
    bool hasEnded() const { return ended; }
    /** The exit code of a child that ended by itself; -1 otherwise. */
    int exitCode() const { return code; }
    /** The signal that ended the child; 0 when it exited or is running. */
    int endSignal() const { return signalNumber; }
    int processId() const { return pid; }

private:
    bool collect (bool block);

    int pid = -1;
    bool ended = false;
    int code = -1;
    int signalNumber = 0;
};

/** True while a process of that id exists. */
bool processExists (int pid);

/** This process's id. */
int currentProcessId();
} // namespace sarnik
