#include "App/Usage/UsageSender.h"

#include "Core/Platform/MessageDispatch.h"

#include <system_error>
#include <thread>

using sarnik::platform::postToMessageThread;

namespace sarnik
{
namespace
{
bool isReservedInvalidHost (const juce::String& host)
{
    const auto name = host.toLowerCase().trimCharactersAtEnd (".");
    return name == "invalid" || name.endsWith (".invalid");
}

/** The framework's web stream: connects, reads the status, never the answer's body. */
class WebUsageTransport : public UsageTransport
{
public:
    int post (const UsageRequest& request) override
    {
        const auto url = juce::URL (request.address).withPOSTData (request.body);
        // Names under "invalid" never resolve: no lookup leaves the machine for them.
        if (isReservedInvalidHost (url.getDomain()))
            return 0;
        {
            const std::lock_guard<std::mutex> hold (lock);
            if (cancelled)
                return 0;
            stream = std::make_unique<juce::WebInputStream> (url, true);
            stream->withExtraHeaders (request.headers.joinIntoString ("\r\n"))
                .withConnectionTimeout (request.connectionTimeoutMs);
        }
        // connect blocks; cancel may call into the stream meanwhile, so it stays alive until the end.
        const bool connected = stream->connect (nullptr);
        return connected ? stream->getStatusCode() : 0;
    }

    void cancel() override
    {
        const std::lock_guard<std::mutex> hold (lock);
        cancelled = true;
        if (stream != nullptr)
            stream->cancel();
    }

private:
    std::mutex lock;
    bool cancelled = false;
    std::unique_ptr<juce::WebInputStream> stream;
};
} // namespace

std::unique_ptr<UsageTransport> makeWebUsageTransport()
{
    return std::make_unique<WebUsageTransport>();
}

UsageRequest usageRequestFor (const juce::String& body, const juce::String& address, const juce::String& token)
{
    UsageRequest request;
    request.address = address;
    request.body = body;
    request.headers = {"Content-Type: application/json", "x-sarnik-ingest: " + token};
    return request;
}

struct UsageSender::Shared
{
    Shared (UsageRequest r, std::unique_ptr<UsageTransport> t, std::function<void (int)> result)
        : request (std::move (r)), transport (std::move (t)), onResult (std::move (result))
    {
    }

    void run()
    {
        if (stop.load())
            return;
        const int status = transport != nullptr ? transport->post (request) : 0;
        if (stop.load())
            return;
        juce::Logger::writeToLog ("Usage | sent, answer "
                                  + (status == 0 ? juce::String ("no connection") : juce::String (status)));
        post (status);
    }

    /** The owner may delete the sender before the call runs: the gone flag says so. */
    void post (int status)
    {
        postToMessageThread ([flag = gone, callback = onResult, status]
                             {
                                 if (!flag->load() && callback)
                                     callback (status);
                             });
    }

    const UsageRequest request;
    std::mutex transportLock;
    std::unique_ptr<UsageTransport> transport;
    std::function<void (int)> onResult;
    std::atomic<bool> stop { false };
    const std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>> (false);
    juce::WaitableEvent ended { true };
    std::atomic<bool> running { false };
};

UsageSender::UsageSender (UsageRequest r, std::unique_ptr<UsageTransport> t, std::function<void (int)> result)
    : shared (std::make_shared<Shared> (std::move (r), std::move (t), std::move (result)))
{
    shared->running = true;
    try
    {
        // Detached and holding the shared state: a request that ignores the stop is never
        // killed, and what it uses stays alive until it returns.
        std::thread (
            [state = shared]
            {
                juce::Thread::setCurrentThreadName ("Sarnik-UsageSender");
                state->run();
                state->running = false;
                state->ended.signal();
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        // Without a thread the send counts as failed, so the recorder is not left waiting.
        shared->running = false;
        shared->ended.signal();
        juce::Logger::writeToLog ("Usage | sent, answer no connection");
        shared->post (0);
    }
}

UsageSender::~UsageSender()
{
    shared->gone->store (true);
    shared->stop = true;
    {
        const std::lock_guard<std::mutex> hold (shared->transportLock);
        if (shared->transport != nullptr)
            shared->transport->cancel();
    }
    if (!shared->ended.wait (3000))
        juce::Logger::writeToLog ("Usage | sender did not stop in time");
}

bool UsageSender::isRunning() const
{
    return shared->running.load();
}
} // namespace sarnik
