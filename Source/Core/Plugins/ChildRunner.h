#pragma once

// The parent side of the long plugin jobs: one child (a render of this program
// or the picture program) started, watched until it ends, is cancelled or runs
// out of time, its progress file read about every 250 ms, and its end summed up
// in one record. The call blocks its worker thread; it never throws.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace sarnik
{

enum class ChildRunOutcome
{
    /** Exit code 0 and the output file exists. */
    done = 0,
    /** No arguments, a time limit not above 0, or the start failed. */
    notStarted = 1,
    /** Another exit code, or 0 without the output file. */
    failed = 2,
    /** The crash code 71, a Windows exception status, or a death by signal. */
    crashed = 3,
    /** The time limit passed; the child was killed. */
    timedOut = 4,
    /** The caller's cancel flag was set; the child was killed. */
    cancelled = 5,
    /** The exit code 72: the plugin wanted more memory than the child may have. */
    outOfMemory = 6,
    /** The child wrote more than a child's output may hold and was ended. */
    endlessOutput = 7
};

struct ChildRunResult
{
    ChildRunOutcome outcome = ChildRunOutcome::notStarted;
    /** The child's own exit code; -1 when it did not end by itself. */
    int exitCode = -1;
    /** The signal that ended the child by itself; 0 otherwise. */
    int signal = 0;
    /** What the child wrote on its standard output and error: the head and the tail of
        it when long (the child never writes into this program's own streams). */
    std::string output;
};

/** The program that a program's plugin jobs start: "SarnikPluginJob" beside it, which
    loads only what hosting needs, or the program itself (it runs every job option
    too) where that file is missing. */
juce::File pluginJobProgramBeside (const juce::File& program);

/** pluginJobProgramBeside this program. */
juce::File pluginJobProgram();

/** The last lines of a child's output, cleaned of control characters, at most the bytes;
    empty when it wrote nothing but white space. For the log. */
std::string outputExcerpt (const std::string& output, std::size_t bytes = 600);

/** The first words of a child's output, cleaned of control characters, whole words up to
    about the characters with "..." when cut; empty when it wrote nothing readable. What a
    child that wrote without end is shown by. */
std::string outputOpening (const std::string& output, int characters = 80);

/** The value of a progress file: a number from 0 to 1 after trimming; none for a
    missing or empty file, text, or a number outside 0 to 1. */
std::optional<double> readProgressFile (const juce::File& progressFile);

/** The calling thread, or the pool job it runs, is asked to end: a wait on children stops. */
bool callerAskedToEnd();

/** Runs the child (the program first, then its arguments) until it ends, the time
    limit (ms from the start) passes or the cancel flag is set. The output file is
    deleted before the start. The callback, when set, gets the progress at the
    start, about every 250 ms and once at the end, on the calling thread. */
ChildRunResult runChildProcess (const juce::StringArray& arguments, const juce::File& outputFile, int timeLimitMs,
                                const std::atomic<bool>* cancel, const juce::File& progressFile,
                                const std::function<void (std::optional<double>)>& progress);

} // namespace sarnik
