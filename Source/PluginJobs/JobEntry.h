#pragma once

// The job side of a process started with a plugin job option: the crash filter
// that ends it with 71, and the run of one option with its arguments.

#include <string>
#include <vector>

namespace sarnik
{
inline constexpr int pluginJobCrashExitCode = 71;

/** The exit code of a job whose plugin wanted more memory than the job may have. */
inline constexpr int pluginJobMemoryExitCode = 72;

/** The memory a job may take (its data, heap and anonymous mappings): 2 GiB, or
    the number of bytes in this environment variable when it holds one above 0. */
inline constexpr unsigned long long defaultPluginJobMemoryLimit = 2ull << 30;
inline constexpr const char* pluginJobMemoryLimitVariable = "SARNIK_PLUGIN_MEMORY_LIMIT";

/** Signals of faults (SEGV, BUS, ILL, FPE, ABRT) on an alternate stack, and an
    uncaught exception, end the process at once with 71 and no core file. What the
    plugin starts stays below this process, however it leaves its group. The job's
    memory is limited; an allocation past the limit, or a fault once the memory is
    all but used up, ends it with 72 instead. */
void installPluginJobCrashFilter();

/** The filter itself: ends the process with 71 without unwinding. */
[[noreturn]] void pluginJobCrashFilter (int signalNumber);

/** Ends the job with the code: what the plugin started goes with it. */
[[noreturn]] void endPluginJob (int exitCode);

/** Runs the option (one of the eight) with the texts after it; the exit code.
    A wrong argument count gives 1 before any work. */
int runPluginJob (const std::string& option, const std::vector<std::string>& arguments);
} // namespace sarnik
