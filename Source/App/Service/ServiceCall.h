#pragma once

// One request to the maker's service on a thread of its own, the answer posted to
// the message thread, where the callback runs unless the call was deleted first.
// The thread holds the shared state, so a request that outlives its owner keeps
// what it uses and is never killed.

#include "App/Service/ServiceTransport.h"

#include <atomic>
#include <functional>
#include <memory>

namespace sarnik
{
class ServiceCall
{
public:
    /** Starts at once on a thread of the given name; the answer reaches the callback on the
        message thread. Without a transport, or without a thread, the answer is "no connection". */
    ServiceCall (ServiceRequest request, std::unique_ptr<ServiceTransport> transport,
                 std::function<void (const ServiceAnswer&)> onAnswer, const juce::String& threadName);
    /** Drops the answer, cancels the request and waits up to 3,000 ms for the thread. A
        request that still runs then is left to end on its own. */
    ~ServiceCall();

    bool isRunning() const;

private:
    struct Shared;
    const std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (ServiceCall)
};
} // namespace sarnik
