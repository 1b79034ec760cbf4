#pragma once

// The timers and file descriptors that a CLAP plugin registers with its host,
// served from the framework's message loop: a plugin window on Linux gets its
// events only so. Only a process that runs the loop while a plugin shows its
// window (the picture program) offers them; the jobs render without a loop.

#include <cstdint>
#include <map>
#include <memory>

namespace juce
{
class Timer;
}

namespace sarnik
{
struct ClapPluginCell;

/** Whether the hosts of this process answer "clap.timer-support" and
    "clap.posix-fd-support"; off until switched on. */
void setClapHostServesMessageLoop (bool serve);
bool clapHostServesMessageLoop();

/** One plugin's registrations. Callbacks reach the plugin only while its cell
    holds it; destroying the sources ends every registration. */
class ClapLoopSources
{
public:
    explicit ClapLoopSources (std::weak_ptr<ClapPluginCell> cell);
    ~ClapLoopSources();
    ClapLoopSources (const ClapLoopSources&) = delete;
    ClapLoopSources& operator= (const ClapLoopSources&) = delete;

    /** False for a period of 0; else a new id. */
    bool addTimer (std::uint32_t periodMs, std::uint32_t& id);
    bool removeTimer (std::uint32_t id);
    /** False for a negative, already registered or (change, remove) unknown fd, or no flag. */
    bool addFd (int fd, std::uint32_t flags);
    bool changeFd (int fd, std::uint32_t flags);
    bool removeFd (int fd);

private:
    std::weak_ptr<ClapPluginCell> cell;
    std::map<std::uint32_t, std::unique_ptr<juce::Timer>> timers;
    std::map<int, std::uint32_t> fds;
    std::uint32_t nextTimerId = 1;
};
} // namespace sarnik
