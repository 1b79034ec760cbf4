// The service transport against the loopback server: GET and POST with status, body
// and headers, the body cap, the address rules, a cancel from another thread, a
// self-signed https stand-in, and the call's answer on the message thread.

#include "App/Service/ServiceCall.h"
#include "App/Service/ServiceTransport.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using sarnik::ServiceRequest;
using sarnik::test::LoopbackHttpServer;

// Builds a request with short time limits, 3 s to connect and 5 s in all, so a stuck transfer ends
// as a failed test. The cancel test relies on the 5 s being longer than the time it allows.
ServiceRequest requestTo (const std::string& address, ServiceRequest::Method method = ServiceRequest::Method::get)
{
    ServiceRequest request;
    request.method = method;
    request.address = juce::String (address);
    request.connectionTimeoutMs = 3000;
    request.totalTimeoutMs = 5000;
    return request;
}

// The server hands out the scripted replies in the order they were queued, one to each request, so
// the sends below must keep the same order.
TEST (ServiceTransport, GetAndPostCarryStatusBodyAndHeaders)
{
    LoopbackHttpServer server;
    // The first flag makes the server hold the reply until release is called; the second leaves
    // out the declared length, so the body ends when the connection closes.
    server.script ({200, "{\"version\": \"1.5.0\"}", {}, false, false});
    server.script ({404, "gone", {}, false, false});
    server.script ({204, "", {}, false, false});
    const auto transport = sarnik::makeServiceTransport();

    const auto got = transport->send (requestTo (server.address ("/sarnik/latest?os=linux")));
    EXPECT_EQ (got.status, 200);
    EXPECT_EQ (got.body, "{\"version\": \"1.5.0\"}");
    EXPECT_FALSE (got.bodyTooLarge);
    EXPECT_TRUE (got.failure.isEmpty());

    const auto missing = transport->send (requestTo (server.address ("/nothing")));
    // An HTTP error status is still an answer: the status and the body both come through.
    EXPECT_EQ (missing.status, 404);
    EXPECT_EQ (missing.body, "gone");

    auto post = requestTo (server.address ("/sarnik/usage"), ServiceRequest::Method::post);
    // The two UTF-8 bytes of the umlaut must arrive unchanged, which the comparison with the
    // recorded body checks.
    post.body = juce::String::fromUTF8 ("{\"uiLang\": \"\xc3\xa4\"}");
    post.headers = {"Content-Type: application/json", "x-sarnik-ingest: abc123"};
    EXPECT_EQ (transport->send (post).status, 204);

    const auto seen = server.requests();
    // Stops the test before seen[2] is read from a list that is too short.
    ASSERT_EQ (seen.size(), 3u);
    EXPECT_EQ (seen[0].method, "GET");
    EXPECT_EQ (seen[0].target, "/sarnik/latest?os=linux");
    EXPECT_EQ (seen[0].body, "");
    EXPECT_EQ (seen[2].method, "POST");
    EXPECT_EQ (seen[2].target, "/sarnik/usage");
    EXPECT_EQ (seen[2].body, "{\"uiLang\": \"\xc3\xa4\"}");
    EXPECT_EQ (seen[2].header ("content-type"), "application/json");
    // Sent in lower case and looked up in mixed case, since header names do not depend on case.
    EXPECT_EQ (seen[2].header ("X-Sarnik-Ingest"), "abc123");
    EXPECT_EQ (seen[2].header ("Expect"), "") << "no wait for a 100 Continue";
}

TEST (ServiceTransport, ABodyOverTheCapIsNotReadWithOrWithoutADeclaredLength)
{
    struct Case
    {
        size_t bytes, cap;
        bool omitLength, tooLarge;
    };
    // The cap is inclusive: 65536 bytes pass a cap of 65536 and 65537 do not. Each size runs with
    // and without a declared length, because without one the excess shows only while reading. A
    // cap of 0 still accepts an empty body.
    const Case cases[] = {{64 * 1024, 64 * 1024, false, false}, {64 * 1024, 64 * 1024, true, false},
                          {64 * 1024 + 1, 64 * 1024, false, true}, {64 * 1024 + 1, 64 * 1024, true, true},
                          {2 * 1024 * 1024, 64 * 1024, false, true}, {2 * 1024 * 1024, 64 * 1024, true, true},
                          {0, 0, false, false}, {1, 0, true, true}};
    LoopbackHttpServer server;
    const auto transport = sarnik::makeServiceTransport();
    for (const auto& c : cases)
    {
        server.script ({200, std::string (c.bytes, 'x'), {}, false, c.omitLength});
        auto request = requestTo (server.address ("/big"));
        request.bodyCap = c.cap;
        const auto got = transport->send (request);
        const auto label = std::to_string (c.bytes) + (c.omitLength ? " until close" : " declared");
        EXPECT_EQ (got.status, 200) << label;
        EXPECT_EQ (got.bodyTooLarge, c.tooLarge) << label;
        // Over the cap the body is empty, not cut short, so a caller cannot mistake part of a
        // reply for the whole; the status is kept.
        EXPECT_EQ (got.body.size(), c.tooLarge ? 0u : c.bytes) << label;
    }
}

TEST (ServiceTransport, AddressesOutsideTheRulesFailAtOnceWithAReason)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://api.example.invalid/sarnik/latest", false},
        {"https://EXAMPLE.INVALID./sarnik/usage", false},
        {"https://invalid/x", false},
        {"http://127.0.0.1.invalid/x", false},
        {"http://localhost:8080/x", false},
        {"http://example.com/x", false},
        {"http://127.0.0.2/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"not an address", false},
        {"", false},
        {"https://example.com/sarnik/latest", true},
        {"HTTPS://Example.com/x", true},
        {"http://127.0.0.1:8080/x", true},
    };
    const auto transport = sarnik::makeServiceTransport();
    for (const auto& [address, allowed] : cases)
    {
        EXPECT_EQ (sarnik::serviceAddressRefusal (address).isEmpty(), allowed) << address;
        // Accepted addresses are checked by the rule alone and not sent, so the test contacts no
        // outside host.
        if (allowed)
            continue;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto got = transport->send (requestTo (address));
        // 50 ms is far below the 3 s connection limit, so the refusal must come before any attempt
        // to connect runs into it.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 50.0) << address;
        EXPECT_EQ (got.status, 0) << address;
        EXPECT_TRUE (got.failure.isNotEmpty()) << address;
    }
    EXPECT_TRUE (sarnik::serviceAddressRefusal ("https://api.example.invalid/x").contains (".invalid"));
}

TEST (ServiceTransport, ACancelFromAnotherThreadEndsAHeldRequestSoonAndEveryLaterOne)
{
    LoopbackHttpServer server;
    server.setDefaultReply ({200, "late", {}, true, false});
    const auto transport = sarnik::makeServiceTransport();
    sarnik::ServiceAnswer got;
    // A value no answer here uses, so the later check for 0 proves that send returned and filled
    // it in.
    got.status = -1;
    std::thread sender ([&] { got = transport->send (requestTo (server.address ("/held"))); });
    // Cancelling before the request has reached the server would test a different case, so the
    // test waits until it is held there.
    ASSERT_TRUE (server.waitForRequests (1));
    const auto started = juce::Time::getMillisecondCounterHiRes();
    transport->cancel();
    sender.join();
    // Below the request's total limit of 5 s, so the end came from the cancel and not from the
    // timeout.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2500.0);
    EXPECT_EQ (got.status, 0);
    EXPECT_EQ (got.body, "");
    EXPECT_TRUE (got.failure.isNotEmpty());
    server.release();
    // The server would answer now, so the status 0 comes from the transport, which stays cancelled
    // for good.
    EXPECT_EQ (transport->send (requestTo (server.address ("/again"))).status, 0);
    EXPECT_EQ (server.requests().size(), 1u) << "a cancelled transport sends nothing more";
}

TEST (ServiceTransport, ASelfSignedCertificateGivesNoConnection)
{
    sarnik::test::TempFolder folder;
    sarnik::test::SelfSignedHttpsServer server (folder.folder);
    ASSERT_GT (server.port, 0) << "openssl and python3 make the stand-in";
    const auto got = sarnik::makeServiceTransport()->send (requestTo (server.address ("/")));
    // The handshake fails on a certificate that no known authority signed, so there is no HTTP
    // status to report, just a reason.
    EXPECT_EQ (got.status, 0);
    EXPECT_EQ (got.body, "");
    EXPECT_TRUE (got.failure.isNotEmpty());
}

// Runs three calls: one answered, one deleted while its reply is held, and one without a
// transport. Answers arrive through the queued dispatcher, so the callback runs when this thread
// drains the queue, and "got" needs no lock.
TEST (ServiceCall, TheAnswerReachesTheMessageThreadUnlessTheCallWentFirst)
{
    auto dispatcher = std::make_shared<sarnik::platform::QueuedMessageDispatcher>();
    const auto previous = sarnik::platform::setMessageDispatcher (dispatcher);
    LoopbackHttpServer server;
    server.script ({200, "first", {}, false, false});
    std::optional<sarnik::ServiceAnswer> got;
    auto call = std::make_unique<sarnik::ServiceCall> (requestTo (server.address ("/a")), sarnik::makeServiceTransport(),
                                                       [&] (const sarnik::ServiceAnswer& a) { got = a; }, "Sarnik-Test");
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return got.has_value(); }));
    EXPECT_EQ (got->status, 200);
    EXPECT_EQ (got->body, "first");
    EXPECT_FALSE (call->isRunning());

    // Deleted while the server holds the reply: the late answer reaches no one.
    server.setDefaultReply ({200, "late", {}, true, false});
    // Cleared so that a value found after the deletion could only come from the second call.
    got.reset();
    call = std::make_unique<sarnik::ServiceCall> (requestTo (server.address ("/b")), sarnik::makeServiceTransport(),
                                                  [&] (const sarnik::ServiceAnswer& a) { got = a; }, "Sarnik-Test");
    // The count includes the first call's request, so 2 means that "/b" has reached the server.
    ASSERT_TRUE (server.waitForRequests (2));
    // Starts before the deletion, so a message logged while the call stops is caught.
    sarnik::test::LogCapture log;
    call.reset();
    // The deletion waited for the call's thread: what it would post is queued by now.
    EXPECT_FALSE (log.contains ("Service | request did not stop in time"));
    server.release();
    // Runs whatever the deleted call left in the queue; the check after it would prove nothing
    // without this.
    dispatcher->drain();
    EXPECT_FALSE (got.has_value());

    got.reset();
    // Without a transport the caller still gets an answer, with status 0 and a reason, by the same
    // route as the others.
    call = std::make_unique<sarnik::ServiceCall> (requestTo (server.address ("/c")), nullptr,
                                                  [&] (const sarnik::ServiceAnswer& a) { got = a; }, "Sarnik-Test");
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return got.has_value(); }));
    EXPECT_EQ (got->status, 0);
    EXPECT_TRUE (got->failure.isNotEmpty());
    // The call goes before its dispatcher is replaced, so nothing of it reaches the previous one.
    call.reset();
    sarnik::platform::setMessageDispatcher (previous);
}
} // namespace
