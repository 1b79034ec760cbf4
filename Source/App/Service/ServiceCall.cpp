#include "App/Service/ServiceCall.h"

#include "Core/Platform/MessageDispatch.h"

#include <system_error>
#include <thread>

using sarnik::platform::postToMessageThread;

namespace sarnik
{
struct ServiceCall::Shared
{
    Shared (ServiceRequest r, std::unique_ptr<ServiceTransport> t, std::function<void (const ServiceAnswer&)> a)
        : request (std::move (r)), transport (std::move (t)), onAnswer (std::move (a))
    {
    }

    void run()
    {
        if (stop.load())
            return;
        ServiceAnswer answer;
        if (transport != nullptr)
            answer = transport->send (request);
        else
            answer.failure = "no transport";
        if (stop.load())
            return;
        post (std::move (answer));
    }

    /** The owner may delete the call before the callback runs: the gone flag says so. */
    void post (ServiceAnswer answer)
    {
        postToMessageThread ([flag = gone, callback = onAnswer, answer = std::move (answer)]
                             {
                                 if (!flag->load() && callback)
                                     callback (answer);
                             });
    }

    const ServiceRequest request;
    const std::unique_ptr<ServiceTransport> transport;
    const std::function<void (const ServiceAnswer&)> onAnswer;
    std::atomic<bool> stop { false };
    const std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>> (false);
    juce::WaitableEvent ended { true };
    std::atomic<bool> running { false };
};

ServiceCall::ServiceCall (ServiceRequest r, std::unique_ptr<ServiceTransport> t,
                          std::function<void (const ServiceAnswer&)> a, const juce::String& threadName)
    : shared (std::make_shared<Shared> (std::move (r), std::move (t), std::move (a)))
{
    shared->running = true;
    try
    {
        // Detached and holding the shared state: a request that ignores the stop is never
        // killed, and what it uses stays alive until it returns.
        std::thread (
            [state = shared, threadName]
            {
                juce::Thread::setCurrentThreadName (threadName);
                state->run();
                state->running = false;
                state->ended.signal();
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        // Without a thread the request counts as failed, so the owner is not left waiting.
        shared->running = false;
        shared->ended.signal();
        ServiceAnswer answer;
        answer.failure = "no thread for the request";
        shared->post (std::move (answer));
    }
}

ServiceCall::~ServiceCall()
{
    shared->gone->store (true);
    shared->stop = true;
    // The transport's cancel is made to be called while its send runs.
    if (shared->transport != nullptr)
        shared->transport->cancel();
    if (!shared->ended.wait (3000))
        juce::Logger::writeToLog ("Service | request did not stop in time");
}

bool ServiceCall::isRunning() const
{
    return shared->running.load();
}
} // namespace sarnik
