#pragma once

// The watch a plugin job keeps over itself: a job whose parent ended works for
// no one, and one that runs past its own limit hangs in its plugin. Either way
// it ends; one whose parent ended first takes away what it wrote for it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sarnik
{
/** The exit code of a job its watch ended. */
inline constexpr int watchdogExitCode = 3;

/** The time a job that renders nothing may take of its own: 60 s, or the number of milliseconds
    in this environment variable when it holds one above 0. Far more than any parent waits, so a
    parent that lives always decides first; a job run alone on a plugin that hangs still ends. */
inline constexpr int defaultPluginJobTimeLimitMs = 60000;
inline constexpr const char* pluginJobTimeLimitVariable = "SARNIK_PLUGIN_TIME_LIMIT";

/** The limit from the environment, else the default. */
int pluginJobTimeLimitMs();

/** True once the process this job works for has ended: its parent left it to another one, or
    the process that started it (as the environment names it) is gone, also when it went
    before this job looked. */
class ParentWatch
{
public:
    /** Notes the parent now: made first thing in a job. */
    ParentWatch();
    bool parentEnded() const;

private:
    int parentAtStart = 0;
    int startedBy = 0;
};

/** Looks every 200 ms: once the parent ended, the job's outputs go (abandonJobOutputs) and the
    process ends with the code; once the limit passes, it ends with the code. Destroying it
    stops it at once, without waiting for its next look. */
class JobWatchdog
{
public:
    /** `lookEvery` is for tests: a watch that looks seldom shows that its end waits for no look. */
    JobWatchdog (std::chrono::milliseconds limit, int exitCode,
                 std::chrono::milliseconds lookEvery = std::chrono::milliseconds (200));
    ~JobWatchdog();
    JobWatchdog (const JobWatchdog&) = delete;
    JobWatchdog& operator= (const JobWatchdog&) = delete;

    double limitSeconds() const { return limit; }
    /** For tests: the watch has begun to wait for its next look. */
    bool isWaiting() const { return waiting.load(); }

private:
    ParentWatch parent;
    double limit;
    int code;
    std::chrono::milliseconds interval;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<bool> waiting { false };
    std::thread thread;
};
} // namespace sarnik
