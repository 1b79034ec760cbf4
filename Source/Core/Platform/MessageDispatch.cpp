/*
 * Carries calls to the message thread through one replaceable dispatcher shared by the whole
 * process. A posted call goes to whichever dispatcher is installed at that moment: the default
 * passes it to JUCE's message loop, while the queued one stores it until some thread drains it.
 * One lock guards the installed pointer, and each queue has its own lock for its calls.
 */
#include "Core/Platform/MessageDispatch.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <mutex>

namespace sarnik::platform
{
namespace
{
class FrameworkDispatcher : public MessageDispatcher
{
public:
    void post (std::function<void()> call) override
    {
        juce::MessageManager::callAsync (std::move (call));
    }
};

std::mutex dispatcherLock;

std::shared_ptr<MessageDispatcher>& installedDispatcher()
{
    static std::shared_ptr<MessageDispatcher> dispatcher = std::make_shared<FrameworkDispatcher>();
    return dispatcher;
}
} // namespace

std::shared_ptr<MessageDispatcher> setMessageDispatcher (std::shared_ptr<MessageDispatcher> dispatcher)
{
    std::lock_guard<std::mutex> guard (dispatcherLock);
    // Copied before the assignment below, so the caller can hand it back later to restore it.
    auto previous = installedDispatcher();
    installedDispatcher() = dispatcher != nullptr ? std::move (dispatcher) : std::make_shared<FrameworkDispatcher>();
    return previous;
}

void postToMessageThread (std::function<void()> call)
{
    std::shared_ptr<MessageDispatcher> dispatcher;
    {
        std::lock_guard<std::mutex> guard (dispatcherLock);
        // The copy keeps the dispatcher alive if another thread replaces it meanwhile, and lets
        // post run without the lock, so that a post which itself installs a dispatcher does not
        // deadlock.
        dispatcher = installedDispatcher();
    }
    dispatcher->post (std::move (call));
}

struct QueuedMessageDispatcher::Impl
{
    mutable std::mutex lock;
    std::deque<std::function<void()>> calls;
};

QueuedMessageDispatcher::QueuedMessageDispatcher() : impl (std::make_unique<Impl>()) {}
QueuedMessageDispatcher::~QueuedMessageDispatcher() = default;

void QueuedMessageDispatcher::post (std::function<void()> call)
{
    std::lock_guard<std::mutex> guard (impl->lock);
    impl->calls.push_back (std::move (call));
}

int QueuedMessageDispatcher::drain()
{
    int ran = 0;
    for (;;)
    {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> guard (impl->lock);
            if (impl->calls.empty())
                return ran;
            // Taken out under the lock but run after it is released, so a call may post again;
            // this same loop then runs the new call. A call that always posts another keeps drain
            // from returning.
            call = std::move (impl->calls.front());
            impl->calls.pop_front();
        }
        // An empty function is skipped, as calling it would throw, yet it still counts as run.
        if (call)
            call();
        ++ran;
    }
}

int QueuedMessageDispatcher::pending() const
{
    std::lock_guard<std::mutex> guard (impl->lock);
    return (int) impl->calls.size();
}

bool QueuedMessageDispatcher::drainUntil (const std::function<bool()>& pred, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        // Draining and testing come before the clock, so even a timeout of 0 gives one full pass.
        drain();
        if (pred())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::Thread::sleep (2);
    }
}
} // namespace sarnik::platform
