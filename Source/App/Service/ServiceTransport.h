#pragma once

// The one transport to the maker's service: a GET or a POST, the status and a body
// read up to a cap, cancellable from another thread. The program's transport is
// libcurl with certificate checks on; plain http goes only to 127.0.0.1 (the tests'
// loopback server), and a name under "invalid" fails at once without a look-up.
// The request's headers (which carry the ingest token) are never logged.

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>

namespace sarnik
{
/** What a body read stops at unless the request says otherwise. */
inline constexpr size_t defaultServiceBodyCap = 64 * 1024;

struct ServiceRequest
{
    enum class Method
    {
        get,
        post
    };
    Method method = Method::get;
    juce::String address;
    /** Sent with a POST only. */
    juce::String body;
    /** Whole header lines ("Name: value"). */
    juce::StringArray headers;
    int connectionTimeoutMs = 10000;
    /** The whole exchange, connection included. */
    int totalTimeoutMs = 30000;
    /** A longer body is not read: the answer says bodyTooLarge. */
    size_t bodyCap = defaultServiceBodyCap;
};

struct ServiceAnswer
{
    /** The HTTP status; 0 without an answer (refused address, no connection, cancelled). */
    int status = 0;
    /** The body as far as it was read (never more than the cap). */
    std::string body;
    /** The body was longer than the cap; what was read is not the whole answer. */
    bool bodyTooLarge = false;
    /** Why there is no answer, in a line fit for the log; empty with an answer. */
    juce::String failure;
};

class ServiceTransport
{
public:
    virtual ~ServiceTransport() = default;
    /** Blocks until the answer, a failure or a cancel. One request at a time. */
    virtual ServiceAnswer send (const ServiceRequest& request) = 0;
    /** Called from another thread while send may run: makes it return soon, and every
        later send return at once. */
    virtual void cancel() = 0;
};

/** Makes one transport per request. */
using ServiceTransportFactory = std::function<std::unique_ptr<ServiceTransport>()>;

/** The program's transport (libcurl). */
std::unique_ptr<ServiceTransport> makeServiceTransport();

/** Why an address may not be asked, or empty when it may: only https, or http to
    127.0.0.1; nothing under "invalid". Decided without any look-up. */
juce::String serviceAddressRefusal (const juce::String& address);
} // namespace sarnik
