#include "App/Usage/UsageSender.h"

#include "Core/Platform/MessageDispatch.h"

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

UsageSender::UsageSender (UsageRequest r, std::unique_ptr<UsageTransport> t, std::function<void (int)> result)
    : juce::Thread ("Sarnik-UsageSender"), request (std::move (r)), transport (std::move (t)),
      onResult (std::move (result))
{
    startThread();
}

UsageSender::~UsageSender()
{
    gone->store (true);
    signalThreadShouldExit();
    {
        const std::lock_guard<std::mutex> hold (transportLock);
        if (transport != nullptr)
            transport->cancel();
    }
    if (!stopThread (3000))
        juce::Logger::writeToLog ("Usage | sender did not stop in time");
}

void UsageSender::run()
{
    if (threadShouldExit())
        return;
    const int status = transport != nullptr ? transport->post (request) : 0;
    if (threadShouldExit())
        return;
    juce::Logger::writeToLog ("Usage | sent, answer " + (status == 0 ? juce::String ("no connection") : juce::String (status)));
    // The owner may delete the sender before the call runs: the shared flag says so.
    postToMessageThread ([flag = gone, callback = onResult, status]
                         {
                             if (!flag->load() && callback)
                                 callback (status);
                         });
}
} // namespace sarnik
