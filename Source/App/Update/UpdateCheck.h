#pragma once

// The version answer of the maker's download folder: reading and judging it, and
// the check that fetches it on a thread of its own ("Sarnik-UpdateCheck"). The
// check runs on the service call, so deleting it never kills a running request.

#include "App/Service/ServiceCall.h"

#include <functional>
#include <memory>

namespace sarnik
{
/** An update answer longer than this is unreadable. */
inline constexpr size_t updateAnswerCap = 64 * 1024;

struct UpdateCheckResult
{
    enum Status
    {
        notNewer = 0,
        newer = 1,
        failed = 2
    };
    int status = failed;
    /** The server's version, trimmed; empty when the check failed. */
    juce::String version;
};

/** Not empty, only digits and dots, no dot at either end and no two in a row. */
bool isValidVersionText (const juce::String& text);

/** True when a is newer than b, part by part as decimal numbers (a missing part is 0);
    false when either is not a valid version text. */
bool compareVersionTexts (const juce::String& a, const juce::String& b);

/** Judges an answer text: a JSON object whose member "version" is a string holding a valid
    version text. */
UpdateCheckResult readUpdateAnswer (const juce::String& answerText, const juce::String& currentVersion);

class UpdateCheck
{
public:
    using Result = UpdateCheckResult;

    /** Starts at once: a GET of the answer address with "?t=" and the time, read up to
        updateAnswerCap. The result reaches the callback on the message thread unless the
        check was deleted first. */
    UpdateCheck (const juce::String& answerAddress, const juce::String& currentVersion,
                 std::unique_ptr<ServiceTransport> transport, std::function<void (const Result&)> onResult);

    bool isRunning() const { return call.isRunning(); }

    /** What an answer of the transport comes to; logs why a check failed. */
    static Result judgeAnswer (const ServiceAnswer& answer, const juce::String& currentVersion);

private:
    ServiceCall call;
};
} // namespace sarnik
