#pragma once

// The job side of a process started with a plugin job option: the crash filter
// that ends it with 71, and the run of one option with its arguments.

#include <string>
#include <vector>

namespace sarnik
{
inline constexpr int pluginJobCrashExitCode = 71;

/** Signals of faults (SEGV, BUS, ILL, FPE, ABRT) on an alternate stack, and an
    uncaught exception, end the process at once with 71 and no core file. What the
    plugin starts stays below this process, however it leaves its group. */
void installPluginJobCrashFilter();

/** The filter itself: ends the process with 71 without unwinding. */
[[noreturn]] void pluginJobCrashFilter (int signalNumber);

/** Ends the job with the code: what the plugin started goes with it. */
[[noreturn]] void endPluginJob (int exitCode);

/** Runs the option (one of the eight) with the texts after it; the exit code.
    A wrong argument count gives 1 before any work. */
int runPluginJob (const std::string& option, const std::vector<std::string>& arguments);
} // namespace sarnik
