#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the tests of the service transport and of
// what uses it: it listens on a free port from construction until stop() or the
// destructor, answers each connection (on a thread of its own) with the next scripted reply (then the default
// one), records every request, and can hold a reply until the test releases it.
// Beside it an https stand-in whose certificate no authority signed.

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sarnik::test
{
class LoopbackHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        /** Extra header lines ("Name: value"). */
        std::vector<std::string> headers;
        /** Not sent until release() (or stop()). */
        bool hold = false;
        /** No Content-Length: the body ends when the connection closes. */
        bool omitLength = false;
    };

    struct Request
    {
        std::string method, target;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        /** The value of a header, matched without regard to case; empty when missing. */
        std::string header (const std::string& name) const;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    int port() const { return boundPort; }
    /** "http://127.0.0.1:<port>" followed by the path. */
    std::string address (const std::string& path = "/") const;

    void script (Reply reply);
    void setDefaultReply (Reply reply);
    /** Lets every held reply go, now and later. */
    void release();
    std::vector<Request> requests() const;
    /** Waits until at least count requests arrived; false when the time ran out. */
    bool waitForRequests (size_t count, int timeoutMs = 5000) const;
    void stop();

private:
    void serve();
    void answer (int connection);

    int listener = -1;
    int boundPort = 0;
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::deque<Reply> scripted;
    Reply defaultReply;
    std::vector<Request> recorded;
    bool released = false;
    bool stopping = false;
    std::thread thread;
    /** Only the serving thread adds to them, and stop() joins them after it. */
    std::vector<std::thread> workers;
};

/** python3's HTTP server behind TLS with a certificate openssl made for 127.0.0.1 just now:
    a client that checks certificates must refuse it. Runs until destroyed. */
class SelfSignedHttpsServer
{
public:
    /** The key, the certificate and the port file go into the folder. port stays 0 when
        openssl or python3 could not make the stand-in. */
    explicit SelfSignedHttpsServer (const juce::File& folder);
    ~SelfSignedHttpsServer();

    /** "https://127.0.0.1:<port>" followed by the path. */
    std::string address (const std::string& path = "/") const;

    int port = 0;

private:
    juce::ChildProcess python;
};
} // namespace sarnik::test
