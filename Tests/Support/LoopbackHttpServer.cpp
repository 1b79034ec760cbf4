/*
 * Runs a scripted HTTP server inside the test process and, beside it, a TLS server as a python3
 * child process. The constructor binds the listener and starts serve(), which accepts connections
 * and gives each one to a worker thread running answer(). A worker reads one request, records it
 * and picks its reply under the lock, then sends the reply. Test calls and workers share the reply
 * queue, the recorded requests and the flags through that lock, and one condition variable wakes
 * both held replies and waitForRequests(). stop() must end the accepting thread before it joins
 * the workers.
 */
#include "Support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace sarnik::test
{
namespace
{
std::string lowerCase (std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}

std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");
    const auto last = text.find_last_not_of (" \t\r");
    return first == std::string::npos ? std::string() : text.substr (first, last - first + 1);
}

/** Reads what is there within the time; false at the end, an error or a timeout. */
bool readSome (int connection, std::string& into, int timeoutMs)
{
    // The time limit covers this one wait, so a client that keeps sending small pieces can take
    // longer in total.
    pollfd wait { connection, POLLIN, 0 };
    if (poll (&wait, 1, timeoutMs) <= 0)
        return false;
    char buffer[16384];
    const auto got = recv (connection, buffer, sizeof (buffer), 0);
    if (got <= 0)
        return false;
    into.append (buffer, (size_t) got);
    return true;
}

void sendAll (int connection, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        // send() may take just a part, so the loop goes on from the count sent. Without
        // MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and could end the test
        // process.
        const auto done = ::send (connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done <= 0)
            return; // the client went (it may stop reading a body it will not take)
        sent += (size_t) done;
    }
}

const char* reasonFor (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}
} // namespace

// The first match in arrival order wins when a header is repeated.
std::string LoopbackHttpServer::Request::header (const std::string& name) const
{
    const auto wanted = lowerCase (name);
    for (const auto& [key, value] : headers)
        if (lowerCase (key) == wanted)
            return value;
    return {};
}

LoopbackHttpServer::LoopbackHttpServer()
{
    // SOCK_CLOEXEC keeps child processes started by the tests from inheriting the listener.
    listener = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        throw std::runtime_error ("loopback server: no socket");
    sockaddr_in where {};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    where.sin_port = 0; // a free port
    socklen_t length = sizeof (where);
    // The order matters: getsockname() can report the port the system picked only after bind() has
    // run.
    if (bind (listener, reinterpret_cast<sockaddr*> (&where), sizeof (where)) != 0 || listen (listener, 16) != 0
        || getsockname (listener, reinterpret_cast<sockaddr*> (&where), &length) != 0)
    {
        // The destructor does not run when a constructor throws, so the socket is closed here.
        close (listener);
        throw std::runtime_error ("loopback server: cannot listen on 127.0.0.1");
    }
    boundPort = ntohs (where.sin_port);
    // Started last, when the listener and the port are set, because serve() uses the listener at
    // once.
    thread = std::thread ([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

std::string LoopbackHttpServer::address (const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string (boundPort) + path;
}

void LoopbackHttpServer::script (Reply reply)
{
    const std::lock_guard<std::mutex> hold (lock);
    scripted.push_back (std::move (reply));
}

void LoopbackHttpServer::setDefaultReply (Reply reply)
{
    const std::lock_guard<std::mutex> hold (lock);
    defaultReply = std::move (reply);
}

void LoopbackHttpServer::release()
{
    const std::lock_guard<std::mutex> hold (lock);
    released = true;
    changed.notify_all();
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    // Returns a copy made under the lock, so the caller can read it while workers go on recording.
    const std::lock_guard<std::mutex> hold (lock);
    return recorded;
}

bool LoopbackHttpServer::waitForRequests (size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> hold (lock);
    return changed.wait_for (hold, std::chrono::milliseconds (timeoutMs), [&] { return recorded.size() >= count; });
}

// Sets the flag and wakes held workers under the lock, then drops the lock before joining, since
// serve() and answer() need it to finish. A second call finds the thread already joined and
// returns. A worker still reading from a silent client can delay this by up to 5 seconds.
void LoopbackHttpServer::stop()
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        if (stopping && !thread.joinable())
            return;
        stopping = true;
        changed.notify_all();
    }
    if (thread.joinable())
        thread.join();
    for (auto& worker : workers)
        worker.join();
    workers.clear();
    // Closed after the joins, so serve() never polls a descriptor that is already closed.
    if (listener >= 0)
        close (listener);
    listener = -1;
}

void LoopbackHttpServer::serve()
{
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            if (stopping)
                return;
        }
        pollfd wait { listener, POLLIN, 0 };
        // The short timeout lets the loop see the stopping flag about every 50 ms without a
        // connection to wake it.
        if (poll (&wait, 1, 50) <= 0)
            continue;
        const int connection = accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // A thread per connection: a held reply keeps no other request waiting.
        workers.emplace_back (
            [this, connection]
            {
                // answer() has several early returns; closing here covers them all.
                answer (connection);
                close (connection);
            });
    }
}

void LoopbackHttpServer::answer (int connection)
{
    constexpr size_t headerCap = 64 * 1024;
    constexpr size_t bodyCap = 16 * 1024 * 1024;
    std::string bytes;
    size_t headerEnd = std::string::npos;
    // Reads until the blank line that ends the headers. Part of the body may arrive in the same
    // piece and is kept in bytes. A client that goes quiet or passes the cap without a blank line
    // is dropped and not recorded.
    while ((headerEnd = bytes.find ("\r\n\r\n")) == std::string::npos)
        if (bytes.size() > headerCap || !readSome (connection, bytes, 5000))
            return;

    Request request;
    size_t lineStart = 0;
    bool first = true;
    while (lineStart < headerEnd)
    {
        auto lineEnd = bytes.find ("\r\n", lineStart);
        const auto line = bytes.substr (lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first)
        {
            first = false;
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the method is "GET" and the
            // target is the 2 characters from position 4, "/a".
            const auto space = line.find (' ');
            const auto secondSpace = line.find (' ', space + 1);
            request.method = line.substr (0, space);
            request.target = line.substr (space + 1, secondSpace - space - 1);
            continue;
        }
        const auto colon = line.find (':');
        if (colon != std::string::npos)
            request.headers.emplace_back (trimmed (line.substr (0, colon)), trimmed (line.substr (colon + 1)));
    }
    // Without a Content-Length the length stays 0 and the recorded body is empty.
    size_t length = 0;
    if (const auto declared = request.header ("Content-Length"); !declared.empty())
        length = std::min (bodyCap, (size_t) std::stoull (declared));
    request.body = bytes.substr (headerEnd + 4);
    while (request.body.size() < length)
        if (!readSome (connection, request.body, 5000))
            break;
    // Cuts bytes beyond the declared length. The minimum keeps resize() from padding a body that
    // ended early with zeros.
    request.body.resize (std::min (request.body.size(), length));

    Reply reply;
    {
        // Recording and taking the reply happen under one lock, so queued replies go out in the
        // order the requests are recorded.
        std::unique_lock<std::mutex> hold (lock);
        recorded.push_back (request);
        if (!scripted.empty())
        {
            reply = std::move (scripted.front());
            scripted.pop_front();
        }
        else
            reply = defaultReply;
        // Notified before the hold, so a test can wait for the request, look at it and then
        // release its reply. The wait gives up the lock while it sleeps.
        changed.notify_all();
        if (reply.hold)
            changed.wait (hold, [this] { return released || stopping; });
        // Once the server is stopping nothing is sent; the client sees the connection close.
        if (stopping)
            return;
    }

    std::string head = "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonFor (reply.status) + "\r\n";
    if (!reply.omitLength)
        head += "Content-Length: " + std::to_string (reply.body.size()) + "\r\n";
    for (const auto& line : reply.headers)
        head += line + "\r\n";
    head += "Connection: close\r\n\r\n";
    sendAll (connection, head + reply.body);
    // Ends the sending side, which marks the end of a body sent without a length.
    shutdown (connection, SHUT_WR);
}

SelfSignedHttpsServer::SelfSignedHttpsServer (const juce::File& folder)
{
    const auto key = folder.getChildFile ("key.pem"), certificate = folder.getChildFile ("cert.pem");
    juce::ChildProcess openssl;
    // -nodes leaves the key without a passphrase, so python3 can load it unattended. On failure
    // the constructor returns with port still 0.
    if (!openssl.start (juce::StringArray {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                           "/CN=127.0.0.1", "-keyout", key.getFullPathName(), "-out",
                                           certificate.getFullPathName()})
        || !openssl.waitForProcessToFinish (30000) || !certificate.existsAsFile())
        return;
    const auto portFile = folder.getChildFile ("port");
    // The script binds port 0 and writes the chosen port to a temporary file, then renames it, so
    // the loop below cannot read a half-written number.
    const juce::String script =
        "import http.server, ssl, sys, os\n"
        "class H(http.server.BaseHTTPRequestHandler):\n"
        "    def do_GET(self):\n"
        "        body = b'{\"version\": \"9.9.9\"}'\n"
        "        self.send_response(200); self.send_header('Content-Length', str(len(body))); self.end_headers()\n"
        "        self.wfile.write(body)\n"
        "    def log_message(self, *a): pass\n"
        "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
        "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[1], sys.argv[2])\n"
        "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
        "open(sys.argv[3] + '.tmp', 'w').write(str(s.server_address[1]))\n"
        "os.rename(sys.argv[3] + '.tmp', sys.argv[3])\n"
        "s.serve_forever()\n";
    if (!python.start (juce::StringArray {"python3", "-c", script, certificate.getFullPathName(), key.getFullPathName(),
                                          portFile.getFullPathName()},
                       0))
        return;
    // Waits at most 400 times 25 ms, which is 10 seconds.
    for (int i = 0; i < 400 && !portFile.existsAsFile(); ++i)
        juce::Thread::sleep (25);
    port = portFile.loadFileAsString().trim().getIntValue();
}

SelfSignedHttpsServer::~SelfSignedHttpsServer()
{
    // The script serves forever, so it has to be killed.
    python.kill();
}

std::string SelfSignedHttpsServer::address (const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string (port) + path;
}
} // namespace sarnik::test
