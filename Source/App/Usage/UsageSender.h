#pragma once

// The delivery of one usage package on a thread of its own ("Sarnik-UsageSender"):
// one POST over the service transport, the status posted to the message thread,
// where the callback runs unless the sender was deleted first. Tests hand in a
// transport that records what would be sent.

#include "App/Service/ServiceCall.h"

#include <functional>
#include <memory>

namespace sarnik
{
/** The setting with the address the package goes to; unset means defaultUsageReportAddress. */
inline constexpr const char* usageReportAddressKey = "usage_report_address";
/** The setting with the ingest token (64 lower-case hexadecimal digits). */
inline constexpr const char* usageIngestTokenKey = "usage_ingest_token";
inline const juce::String defaultUsageReportAddress = "https://api.example.invalid/sarnik/usage";
inline const juce::String defaultUsageIngestToken = juce::String::repeatedString ("0", 64);

/** The request for a package text to an address with a token: a POST with
    "Content-Type: application/json" and "x-sarnik-ingest: " with the token. */
ServiceRequest usageRequestFor (const juce::String& body, const juce::String& address, const juce::String& token);

class UsageSender
{
public:
    /** Starts at once; the result (the status) reaches the callback on the message thread. */
    UsageSender (ServiceRequest request, std::unique_ptr<ServiceTransport> transport, std::function<void (int)> onResult);
    /** Drops the result, cancels the request and waits up to 3,000 ms for the thread. A
        request that still runs then is left to end on its own: it owns what it uses. */
    ~UsageSender();

    bool isRunning() const;

private:
    ServiceCall call;

    JUCE_DECLARE_NON_COPYABLE (UsageSender)
};
} // namespace sarnik
