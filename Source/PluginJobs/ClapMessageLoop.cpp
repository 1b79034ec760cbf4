/*
 * Calls a CLAP plugin's timer and fd functions from the JUCE message loop. ClapLoopSources keeps
 * the registrations: a timer becomes a PluginTimer, and on Linux and BSD an fd becomes a callback
 * in the event loop. Both hold the plugin's cell weakly, so one that fires after the plugin has
 * left its cell returns without a call. The maps have no lock, so registrations are to be changed
 * on the message thread only.
 */
#include "PluginJobs/ClapMessageLoop.h"

#include "PluginJobs/ClapInstance.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <poll.h>

namespace sarnik
{
namespace
{
std::atomic<bool> servesLoop { false };

// held keeps the cell alive while the caller uses the result; it does not own the plugin itself.
const clap::clap_plugin* heldPlugin (const std::weak_ptr<ClapPluginCell>& cell, std::shared_ptr<ClapPluginCell>& held)
{
    held = cell.lock();
    return held != nullptr ? held->plugin.load() : nullptr;
}

class PluginTimer final : public juce::Timer
{
public:
    PluginTimer (std::weak_ptr<ClapPluginCell> cellToCall, std::uint32_t timerId)
        : cell (std::move (cellToCall)), id (timerId)
    {
    }

    void timerCallback() override
    {
        std::shared_ptr<ClapPluginCell> held;
        const auto* plugin = heldPlugin (cell, held);
        if (plugin == nullptr || plugin->get_extension == nullptr)
            return;
        const auto* timer =
            static_cast<const clap::clap_plugin_timer_support*> (plugin->get_extension (plugin, clap::extTimerSupport));
        // Nothing may touch this object after on_timer: the plugin can unregister the timer from
        // inside it, which deletes this PluginTimer.
        if (timer != nullptr && timer->on_timer != nullptr)
            timer->on_timer (plugin, id);
    }

private:
    std::weak_ptr<ClapPluginCell> cell;
    std::uint32_t id;
};

constexpr std::uint32_t allFdFlags = clap::CLAP_POSIX_FD_READ | clap::CLAP_POSIX_FD_WRITE | clap::CLAP_POSIX_FD_ERROR;

short pollEventsOf (std::uint32_t flags)
{
    short events = 0;
    if ((flags & clap::CLAP_POSIX_FD_READ) != 0)
        events |= POLLIN;
    if ((flags & clap::CLAP_POSIX_FD_WRITE) != 0)
        events |= POLLOUT;
    // poll reports POLLERR, POLLHUP and POLLNVAL unasked, so POLLPRI is the one event left to
    // request here.
    if ((flags & clap::CLAP_POSIX_FD_ERROR) != 0)
        events |= POLLPRI;
    return events;
}

#if JUCE_LINUX || JUCE_BSD
void watchFd (const std::weak_ptr<ClapPluginCell>& cell, int fd, std::uint32_t flags)
{
    juce::LinuxEventLoop::registerFdCallback (
        fd,
        [cell, flags] (int ready) {
            // The loop tells only that the fd is ready; the plugin is told for what.
            pollfd probe {ready, pollEventsOf (flags), 0};
            // The timeout of 0 keeps the message loop from blocking if the fd is no longer ready.
            if (poll (&probe, 1, 0) <= 0)
                return;
            std::uint32_t happened = 0;
            if ((probe.revents & POLLIN) != 0)
                happened |= clap::CLAP_POSIX_FD_READ;
            if ((probe.revents & POLLOUT) != 0)
                happened |= clap::CLAP_POSIX_FD_WRITE;
            if ((probe.revents & (POLLPRI | POLLERR | POLLHUP | POLLNVAL)) != 0)
                happened |= clap::CLAP_POSIX_FD_ERROR;
            // Errors pass even when not registered: with flags of READ, POLLIN and POLLHUP
            // together give READ and ERROR.
            happened &= flags | clap::CLAP_POSIX_FD_ERROR;
            std::shared_ptr<ClapPluginCell> held;
            const auto* plugin = heldPlugin (cell, held);
            if (happened == 0 || plugin == nullptr || plugin->get_extension == nullptr)
                return;
            const auto* support = static_cast<const clap::clap_plugin_posix_fd_support*> (
                plugin->get_extension (plugin, clap::extPosixFdSupport));
            if (support != nullptr && support->on_fd != nullptr)
                support->on_fd (plugin, ready, happened);
        },
        pollEventsOf (flags));
}

void unwatchFd (int fd)
{
    juce::LinuxEventLoop::unregisterFdCallback (fd);
}
#else
void watchFd (const std::weak_ptr<ClapPluginCell>&, int, std::uint32_t) {}
void unwatchFd (int) {}
#endif
} // namespace

void setClapHostServesMessageLoop (bool serve)
{
    servesLoop.store (serve);
}

bool clapHostServesMessageLoop()
{
    return servesLoop.load();
}

ClapLoopSources::ClapLoopSources (std::weak_ptr<ClapPluginCell> cellToCall) : cell (std::move (cellToCall)) {}

ClapLoopSources::~ClapLoopSources()
{
    timers.clear();
    for (const auto& [fd, flags] : fds)
        unwatchFd (fd);
}

bool ClapLoopSources::addTimer (std::uint32_t periodMs, std::uint32_t& id)
{
    // Ids count up from 1 and are not reused after a removal, so an old id cannot hit a newer
    // timer.
    if (periodMs == 0 || nextTimerId == clap::invalidId)
        return false;
    id = nextTimerId++;
    auto timer = std::make_unique<PluginTimer> (cell, id);
    // The cap keeps the cast positive: a period of 0xFFFFFFFF becomes 1073741824 ms instead of -1.
    timer->startTimer (static_cast<int> (std::min<std::uint32_t> (periodMs, 1u << 30)));
    timers.emplace (id, std::move (timer));
    return true;
}

bool ClapLoopSources::removeTimer (std::uint32_t id)
{
    return timers.erase (id) != 0;
}

bool ClapLoopSources::addFd (int fd, std::uint32_t flags)
{
    // Unknown bits are dropped before the test, so flags of 8 become 0 and are refused.
    flags &= allFdFlags;
    if (fd < 0 || flags == 0 || fds.count (fd) != 0)
        return false;
    fds.emplace (fd, flags);
    watchFd (cell, fd, flags);
    return true;
}

bool ClapLoopSources::changeFd (int fd, std::uint32_t flags)
{
    flags &= allFdFlags;
    const auto found = fds.find (fd);
    if (found == fds.end() || flags == 0)
        return false;
    // The registered callback carries its own copy of the old flags, so it has to be replaced, not
    // just the map entry.
    unwatchFd (fd);
    found->second = flags;
    watchFd (cell, fd, flags);
    return true;
}

bool ClapLoopSources::removeFd (int fd)
{
    // An fd that is not in this map stops here, so the call cannot end someone else's registration
    // in the shared event loop.
    if (fds.erase (fd) == 0)
        return false;
    unwatchFd (fd);
    return true;
}
} // namespace sarnik
