#pragma once

// The delivery of one usage package on a thread of its own ("Sarnik-UsageSender"):
// one POST over a transport, the status posted to the message thread, where the
// callback runs unless the sender was deleted first. The transport is a small
// interface so that tests record what would be sent; the program's transport
// goes over the framework's web stream.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace sarnik
{
/** The setting with the address the package goes to; unset means defaultUsageReportAddress. */
inline constexpr const char* usageReportAddressKey = "usage_report_address";
/** The setting with the ingest token (64 lower-case hexadecimal digits). */
inline constexpr const char* usageIngestTokenKey = "usage_ingest_token";
inline const juce::String defaultUsageReportAddress = "https://api.example.invalid/sarnik/usage";
inline const juce::String defaultUsageIngestToken = juce::String::repeatedString ("0", 64);

/** One POST of a package. */
struct UsageRequest
{
    juce::String address;
    juce::String body;
    /** "Content-Type: application/json" and "x-sarnik-ingest: " with the token. */
    juce::StringArray headers;
    int connectionTimeoutMs = 10000;
};

/** Sends one request and reads only the status. */
class UsageTransport
{
public:
    virtual ~UsageTransport() = default;
    /** Runs on the sender's thread; the HTTP status, 0 without a connection. */
    virtual int post (const UsageRequest& request) = 0;
    /** Called from another thread while post may run: makes it return soon. */
    virtual void cancel() = 0;
};

/** Makes one transport per sender. */
using UsageTransportFactory = std::function<std::unique_ptr<UsageTransport>()>;

/** The framework's web stream as a transport. */
std::unique_ptr<UsageTransport> makeWebUsageTransport();

/** The request for a package text to an address with a token. */
UsageRequest usageRequestFor (const juce::String& body, const juce::String& address, const juce::String& token);

class UsageSender
{
public:
    /** Starts at once; the result (the status) reaches the callback on the message thread. */
    UsageSender (UsageRequest request, std::unique_ptr<UsageTransport> transport, std::function<void (int)> onResult);
    /** Drops the result, cancels the request and waits up to 3,000 ms for the thread. A
        request that still runs then is left to end on its own: it owns what it uses. */
    ~UsageSender();

    bool isRunning() const;

private:
    /** Shared by the sender and its thread, so that a thread outliving the sender stays sound. */
    struct Shared;
    const std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (UsageSender)
};
} // namespace sarnik
