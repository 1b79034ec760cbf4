#include "PluginJobs/JobWatchdog.h"

#include "Core/Platform/ProcessSpawn.h"
#include "PluginJobs/JobEntry.h"
#include "PluginJobs/JobFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace sarnik
{
int pluginJobTimeLimitMs()
{
    const char* text = std::getenv (pluginJobTimeLimitVariable);
    if (text == nullptr)
        return defaultPluginJobTimeLimitMs;
    errno = 0;
    char* end = nullptr;
    const auto value = std::strtol (text, &end, 10);
    if (*text >= '0' && *text <= '9' && errno == 0 && end != text && *end == 0 && value > 0 && value <= 0x7fffffff)
        return (int) value;
    std::fprintf (stderr, "Plugin job | %s is no number of milliseconds; the default limit is used\n",
                  pluginJobTimeLimitVariable);
    return defaultPluginJobTimeLimitMs;
}

ParentWatch::ParentWatch() : parentAtStart ((int) getppid()), startedBy (startingProcessId()) {}

bool ParentWatch::parentEnded() const
{
    // A parent that ended leaves this process to another one.
    if (parentAtStart > 1 && (int) getppid() != parentAtStart)
        return true;
    // A wrapper stands between the starter and this job, or the starter ended before the job looked.
    return startedBy > 0 && startedBy != parentAtStart && ! processLives (startedBy);
}

JobWatchdog::JobWatchdog (std::chrono::milliseconds limitToKeep, int exitCode, std::chrono::milliseconds lookEvery)
    : limit (static_cast<double> (limitToKeep.count()) / 1000.0), code (exitCode), interval (lookEvery)
{
    const auto started = std::chrono::steady_clock::now();
    thread = std::thread ([this, started] {
        std::unique_lock<std::mutex> hold (lock);
        for (;;)
        {
            // Set under the lock the end takes first: once it shows, only a wake ends the wait early.
            waiting = true;
            if (wake.wait_for (hold, interval, [this] { return stop; }))
                return;
            if (parent.parentEnded())
            {
                // No one reads what the job wrote: none of it stays.
                abandonJobOutputs();
                endPluginJob (code);
            }
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
            if (elapsed.count() >= limit)
            {
                std::fprintf (stderr, "\nPlugin job | ended after its own limit of %.1f s\n", limit);
                endPluginJob (code);
            }
        }
    });
}

JobWatchdog::~JobWatchdog()
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        stop = true;
    }
    // A finished job must not wait out the watchdog's next look.
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}
} // namespace sarnik
