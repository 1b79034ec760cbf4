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

/** The memory a job may take (its data, heap and anonymous mappings, and what it holds of
    shared memory): 2 GiB, or the number of bytes in this environment variable when it holds
    one above 0; any other value is said on the error output and the default holds. */
inline constexpr unsigned long long defaultPluginJobMemoryLimit = 2ull << 30;
inline constexpr const char* pluginJobMemoryLimitVariable = "SARNIK_PLUGIN_MEMORY_LIMIT";

/** Signals of faults (SEGV, BUS, ILL, FPE, ABRT) on an alternate stack, and an
    uncaught exception, end the process at once with 71 and no core file. What the
    plugin starts stays below this process, however it leaves its group. The job's
    memory is limited; an allocation past the limit, a fault after a refused request
    for memory (the job's own record of it) or once the memory is all but used up,
    and holding more than the limit in memory (shared memory too, and with what the
    processes it started hold) end it with 72 instead. */
void installPluginJobCrashFilter();

/** False only when this process adopts the orphans below it and has no child, not even
    one that has ended: then no process below it lives and none needs to be ended. */
bool pluginJobDescendantsMayLive();

/** The filter itself: ends the process with 71 without unwinding. */
[[noreturn]] void pluginJobCrashFilter (int signalNumber);

/** Ends the job with the code: what the plugin started goes with it. */
[[noreturn]] void endPluginJob (int exitCode);

/** Runs the option (one of the eight) with the texts after it; the exit code.
    A wrong argument count gives 1 before any work. Before the plugin loads, the job
    starts its watch: it ends with watchdogExitCode when its parent ends (taking away
    what it wrote) or after its own limit (pluginJobTimeLimitMs; a render's own). */
int runPluginJob (const std::string& option, const std::vector<std::string>& arguments);
} // namespace sarnik
