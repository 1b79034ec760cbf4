#pragma once

#include <functional>
#include <memory>

namespace sarnik::platform
{
/** Hands work to the message thread. The program posts through the framework's
    message loop; tests install a queue that they drain themselves. */
class MessageDispatcher
{
public:
    virtual ~MessageDispatcher() = default;
    /** Queues the call to run on the message thread; never runs it inline. */
    virtual void post (std::function<void()> call) = 0;
};

/** Installs a dispatcher (null restores the default); returns the previous one. */
std::shared_ptr<MessageDispatcher> setMessageDispatcher (std::shared_ptr<MessageDispatcher> dispatcher);

/** Posts to the dispatcher in force. */
void postToMessageThread (std::function<void()> call);

/** A dispatcher that keeps the calls until drain() runs them on the draining thread. */
class QueuedMessageDispatcher : public MessageDispatcher
{
public:
    QueuedMessageDispatcher();
    ~QueuedMessageDispatcher() override;

    void post (std::function<void()> call) override;

    /** Runs every queued call, also those posted while draining; returns how many ran. */
    int drain();

    /** Number of calls waiting. */
    int pending() const;

    /** Drains until pred() holds or the time runs out; true when it held. */
    bool drainUntil (const std::function<bool()>& pred, int timeoutMs = 10000);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace sarnik::platform
