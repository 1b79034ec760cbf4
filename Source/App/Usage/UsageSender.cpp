/*
 * Builds the POST that carries a usage package and hands it to a ServiceCall, whose answer is
 * logged and cut down to its bare status before the owner's callback gets it.
 */
#include "App/Usage/UsageSender.h"

namespace sarnik
{
ServiceRequest usageRequestFor (const juce::String& body, const juce::String& address, const juce::String& token)
{
    ServiceRequest request;
    request.method = ServiceRequest::Method::post;
    request.address = address;
    request.body = body;
    request.headers = {"Content-Type: application/json", "x-sarnik-ingest: " + token};
    return request;
}

namespace
{
std::function<void (const ServiceAnswer&)> statusOnly (std::function<void (int)> onResult)
{
    // Status 0 is logged as "no connection" but passed on as 0 like any other status.
    return [onResult = std::move (onResult)] (const ServiceAnswer& answer)
    {
        // Never the request: its headers carry the token.
        juce::Logger::writeToLog ("Usage | sent, answer "
                                  + (answer.status == 0 ? juce::String ("no connection") : juce::String (answer.status)));
        // Calling an empty std::function throws, so a sender made without a callback only logs.
        if (onResult)
            onResult (answer.status);
    };
}
} // namespace

UsageSender::UsageSender (ServiceRequest request, std::unique_ptr<ServiceTransport> transport,
                          std::function<void (int)> onResult)
    : call (std::move (request), std::move (transport), statusOnly (std::move (onResult)), "Sarnik-UsageSender")
{
}

UsageSender::~UsageSender() = default;

bool UsageSender::isRunning() const
{
    return call.isRunning();
}
} // namespace sarnik
