/*
 * Carries out one HTTP exchange with libcurl, after judging whether the address may be asked at
 * all. send has serviceAddressRefusal check the address, sets up a fresh curl handle and lets curl
 * deliver the body in pieces to Transfer::write, which appends them to the answer. cancel only
 * sets an atomic flag; the write and progress callbacks read it on the sending thread and make
 * curl abort. The flag is never reset, so a cancelled transport stays cancelled.
 */
#include "App/Service/ServiceTransport.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

namespace sarnik
{
namespace
{
// Scheme and host are in lower case, so that they can be compared exactly; both are empty when
// refusal is set.
struct ParsedAddress
{
    juce::String scheme, host, refusal;
};

/** Parses with curl's own URL parser, so that the host judged is the host curl would ask. */
ParsedAddress parseAddress (const juce::String& address)
{
    ParsedAddress parsed;
    CURLU* url = curl_url();
    if (url == nullptr)
    {
        parsed.refusal = "the address could not be read";
        return parsed;
    }
    if (curl_url_set (url, CURLUPART_URL, address.toRawUTF8(), 0) != CURLUE_OK)
        parsed.refusal = "the address is not a web address";
    else
    {
        char* part = nullptr;
        if (curl_url_get (url, CURLUPART_SCHEME, &part, 0) == CURLUE_OK)
            parsed.scheme = juce::String::fromUTF8 (part).toLowerCase();
        curl_free (part);
        // curl allocates each part for the caller to free. Reset to null, so that a failing second
        // read does not free the first part twice.
        part = nullptr;
        if (curl_url_get (url, CURLUPART_HOST, &part, 0) == CURLUE_OK)
            parsed.host = juce::String::fromUTF8 (part).toLowerCase();
        curl_free (part);
    }
    curl_url_cleanup (url);
    return parsed;
}

void initialiseCurlOnce()
{
    // The global set-up must be done before the first handle is made. Transports may send on
    // several threads at once, and call_once makes the others wait until it has finished.
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

class CurlServiceTransport : public ServiceTransport
{
public:
    ServiceAnswer send (const ServiceRequest& request) override
    {
        ServiceAnswer answer;
        // Judged before curl is touched, so a refused address causes no traffic and leaves the
        // status at 0.
        answer.failure = serviceAddressRefusal (request.address);
        if (answer.failure.isNotEmpty())
            return answer;
        if (cancelled.load())
        {
            answer.failure = "cancelled";
            return answer;
        }
        initialiseCurlOnce();
        CURL* curl = curl_easy_init();
        if (curl == nullptr)
        {
            answer.failure = "the transfer could not be set up";
            return answer;
        }
        // Holds references to the answer and the cancel flag, and curl keeps its address, so it
        // must live until the transfer has ended.
        Transfer transfer { answer, request.bodyCap, cancelled };
        curl_slist* headers = nullptr;
        for (const auto& line : request.headers)
            headers = curl_slist_append (headers, line.toRawUTF8());
        // A POST without this header would wait a second for a "100 Continue".
        headers = curl_slist_append (headers, "Expect:");
        // curl writes its detailed message here during the transfer; it stays empty when curl has
        // none, and the general text for the result code is used instead.
        char errorText[CURL_ERROR_SIZE] = {};

        curl_easy_setopt (curl, CURLOPT_URL, request.address.toRawUTF8());
        curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect could lead past the address rules: it is an answer, not followed.
        curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt (curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt (curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt (curl, CURLOPT_NOPROXY, "127.0.0.1");
        // Keeps curl from using signals for its timeouts, which is not sound in a program with
        // several threads.
        curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L);
        // At least 1 ms, as curl reads 0 as its own long default here and as no limit at all for
        // the total time below.
        curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) juce::jmax (1, request.connectionTimeoutMs));
        curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, (long) juce::jmax (1, request.totalTimeoutMs));
        curl_easy_setopt (curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt (curl, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, &Transfer::write);
        curl_easy_setopt (curl, CURLOPT_WRITEDATA, &transfer);
        // curl calls the progress function only while NOPROGRESS is 0; without it a cancel would
        // go unseen while no data arrives.
        curl_easy_setopt (curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt (curl, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
        curl_easy_setopt (curl, CURLOPT_XFERINFODATA, &transfer);
        // A declared length over the cap ends the transfer before any of the body is read.
        curl_easy_setopt (curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) request.bodyCap);
        // curl does not copy the POST fields, so this string must outlive the transfer.
        const auto body = request.body.toStdString();
        if (request.method == ServiceRequest::Method::post)
        {
            curl_easy_setopt (curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) body.size());
            curl_easy_setopt (curl, CURLOPT_POSTFIELDS, body.c_str());
        }
        else
            curl_easy_setopt (curl, CURLOPT_HTTPGET, 1L);

        const CURLcode result = curl_easy_perform (curl);
        long status = 0;
        curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status);
        // The header list is used by the handle and not copied, so it may be freed only after the
        // transfer.
        curl_slist_free_all (headers);
        curl_easy_cleanup (curl);

        // A declared length over the cap ends with this code, while a body that grows past it sets
        // the flag in write; both give the same answer.
        if (result == CURLE_FILESIZE_EXCEEDED)
            transfer.tooLarge = true;
        // Tested before the general failure, because the abort from write also comes back as an
        // error code. The status is kept, but the part of the body already read is dropped.
        if (transfer.tooLarge)
        {
            answer.status = (int) status;
            answer.bodyTooLarge = true;
            answer.body.clear();
            return answer;
        }
        // The flag counts even after a successful transfer, so a cancel that comes at the last
        // moment still gives "cancelled".
        if (result != CURLE_OK || cancelled.load())
        {
            answer.status = 0;
            answer.body.clear();
            answer.failure = cancelled.load() ? juce::String ("cancelled")
                                              : juce::String::fromUTF8 (errorText[0] != 0 ? errorText
                                                                                          : curl_easy_strerror (result));
            return answer;
        }
        answer.status = (int) status;
        return answer;
    }

    void cancel() override { cancelled = true; }

private:
    struct Transfer
    {
        ServiceAnswer& answer;
        size_t cap;
        std::atomic<bool>& cancelled;
        bool tooLarge = false;

        // Called by curl for each piece of the body. Returning fewer bytes than were handed over
        // makes curl abort the transfer.
        static size_t write (char* data, size_t size, size_t count, void* user)
        {
            auto& self = *static_cast<Transfer*> (user);
            const size_t bytes = size * count;
            if (self.cancelled.load())
                return 0;
            // The body never exceeds the cap, so the subtraction cannot wrap. With a cap of 65,536
            // and 60,000 bytes held, 5,536 are left and a piece of 6,000 is refused whole.
            if (bytes > self.cap - self.answer.body.size())
            {
                self.tooLarge = true;
                return 0;
            }
            self.answer.body.append (data, bytes);
            return bytes;
        }

        // curl calls this regularly even when nothing arrives; any value but 0 ends the transfer.
        static int progress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
        {
            return static_cast<Transfer*> (user)->cancelled.load() ? 1 : 0;
        }
    };

    std::atomic<bool> cancelled { false };
};
} // namespace

juce::String serviceAddressRefusal (const juce::String& address)
{
    const auto parsed = parseAddress (address.trim());
    if (parsed.refusal.isNotEmpty())
        return parsed.refusal;
    // A trailing dot is legal in a host name, so "name.invalid." must be caught like
    // "name.invalid".
    const auto host = parsed.host.trimCharactersAtEnd (".");
    // Names under "invalid" never resolve: no look-up leaves the machine for them.
    if (host == "invalid" || host.endsWith (".invalid"))
        return "the address " + host + " is a placeholder under .invalid and is not asked";
    if (parsed.scheme == "https" && host.isNotEmpty())
        return {};
    if (parsed.scheme == "http" && host == "127.0.0.1")
        return {};
    if (parsed.scheme == "http")
        return "plain http is refused for " + host + "; only https leaves this computer";
    return "the address is neither https nor http to 127.0.0.1";
}

std::unique_ptr<ServiceTransport> makeServiceTransport()
{
    return std::make_unique<CurlServiceTransport>();
}
} // namespace sarnik
