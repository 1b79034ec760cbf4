#pragma once

// Starting other programs with an argument vector: no shell ever reads the
// arguments, so a file name with quotes, semicolons or "$(...)" stays a name.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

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
    code 0 and drops empty arguments; this one keeps both apart. The child reads
    nothing and writes its standard output and error into a pipe that every wait
    drains; of what it writes only the first and the last bytes are kept, so a
    child that prints a lot costs no memory and blocks on nothing, and one that
    prints without end is ended once its output passes a bound. A child still
    running when its handle goes is killed and collected. */
class ChildProcess
{
public:
    /** The bytes kept from each end of the child's output. */
    static constexpr std::size_t outputKeptAtEachEnd = 8192;
    /** A child that has written more than this in all is ended at the next wait, as by
        kill: no job says that much, and a plugin caught in a loop that prints would
        otherwise fill its whole time limit with it. */
    static constexpr std::uint64_t outputBound = std::uint64_t (16) << 20;

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    /** Starts the program (PATH lookup without a slash) in a process group of its
        own, with this process's id in startingProcessVariable of its environment;
        false with the reason when it cannot start. */
    bool start (const juce::StringArray& argv, juce::String* error = nullptr);

    /** Waits up to the time (0: only looks) for the child to end; true once it has, also
        when the wait ended it for its output. */
    bool waitForEnd (int milliseconds);

    /** Ends a running child, its process group and every process below it by force
        (also those that left the group), and collects it. */
    void kill();

    bool isRunning() const { return pid > 0 && ! ended; }
    bool hasEnded() const { return ended; }
    /** The exit code of a child that ended by itself; -1 otherwise. */
    int exitCode() const { return code; }
    /** The signal that ended the child; 0 when it exited or is running. */
    int endSignal() const { return signalNumber; }
    int processId() const { return pid; }
    /** True when a wait ended the child because its output passed the bound. */
    bool endedForOutput() const { return outputEnded; }

    /** What the child wrote so far: all of it when short, else its head, a line
        that tells how many bytes were left out, and its tail. Raw bytes. */
    std::string output() const;
    /** Every byte the child wrote so far, kept or not. */
    std::uint64_t outputBytes() const { return written; }

private:
    bool collect (bool block);
    void drainOutput();
    /** Ends the child when its output passed the bound; whether it did. */
    bool endIfOutputPassedBound();
    void closeOutput();

    int pid = -1;
    bool ended = false;
    bool outputEnded = false;
    int code = -1;
    int signalNumber = 0;
    int outputPipe = -1;
    std::string head, tail;
    std::uint64_t written = 0;
};

/** Stops and then kills, by force, every process below the given one (children,
    theirs, and so on, in whatever group or session), not the process itself.
    Needs no memory of its own, so that a crash handler may call it. */
void endDescendants (int pid);

/** The processes below the given one (children, theirs, and so on), at most `most` of them:
    read from each thread's list of children, or where the system keeps no such list, from
    the parents of all processes. For a watch, not for a crash handler. */
std::vector<int> descendantsOf (int pid, std::size_t most = 1024);

/** Makes this process the one that orphans below it are handed to, so that
    endDescendants still reaches what a child started and left behind. */
void adoptOrphansBelow();

/** True while a process of that id exists. */
bool processExists (int pid);

/** True while the process runs: it exists and has not ended (one that ended and waits to be
    collected has). */
bool processLives (int pid);

/** The variable of a ChildProcess's environment that holds the id of the process that started
    it: a child learns so whom it works for, also when that process ended before it looked. */
inline constexpr const char* startingProcessVariable = "SARNIK_STARTED_BY";

/** The process that started this one as a ChildProcess, as the environment tells; 0 when none did. */
int startingProcessId();

/** This process's id. */
int currentProcessId();
} // namespace sarnik
