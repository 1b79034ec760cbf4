#include "App/Update/UpdateCheck.h"

#include "Core/Formats/JsonVar.h"

namespace sarnik
{
namespace
{
/** The digits without leading zeros, so that numbers of any length compare as texts. */
juce::String withoutLeadingZeros (const juce::String& digits)
{
    const auto stripped = digits.trimCharactersAtStart ("0");
    return stripped.isEmpty() ? juce::String ("0") : stripped;
}
} // namespace

bool isValidVersionText (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789.") && !text.startsWithChar ('.')
           && !text.endsWithChar ('.') && !text.contains ("..");
}

bool compareVersionTexts (const juce::String& a, const juce::String& b)
{
    if (!isValidVersionText (a) || !isValidVersionText (b))
        return false;
    const auto partsA = juce::StringArray::fromTokens (a, ".", {});
    const auto partsB = juce::StringArray::fromTokens (b, ".", {});
    for (int i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
    {
        const auto x = withoutLeadingZeros (partsA[i]), y = withoutLeadingZeros (partsB[i]);
        if (x == y)
            continue;
        return x.length() != y.length() ? x.length() > y.length() : x.compare (y) > 0;
    }
    return false;
}

UpdateCheckResult readUpdateAnswer (const juce::String& answerText, const juce::String& currentVersion)
{
    UpdateCheckResult result;
    // Read by the program's own reader: the framework's parser recurses without a limit.
    const auto answer = readJsonVar (answerText);
    if (!answer.isObject() || !answer.hasProperty ("version") || !answer["version"].isString())
        return result;
    const auto version = answer["version"].toString().trim();
    if (!isValidVersionText (version))
        return result;
    result.status = compareVersionTexts (version, currentVersion) ? UpdateCheckResult::newer : UpdateCheckResult::notNewer;
    result.version = version;
    return result;
}

UpdateCheck::Result UpdateCheck::judgeAnswer (const ServiceAnswer& answer, const juce::String& currentVersion)
{
    // Only a 200 answer is read; a body over the cap counts as unreadable. The log says what
    // happened: no answer at all, or the server's own status.
    const bool bodyRead = answer.status == 200;
    const auto text = bodyRead && !answer.bodyTooLarge ? juce::String::fromUTF8 (answer.body.data(), (int) answer.body.size())
                                                       : juce::String();
    auto result = bodyRead && !answer.bodyTooLarge ? readUpdateAnswer (text, currentVersion) : Result();
    if (result.status == Result::failed)
        juce::Logger::writeToLog (juce::String ("Update | check failed, ") +
                                  (bodyRead             ? juce::String ("unreadable answer")
                                   : answer.status == 0 ? juce::String ("no connection")
                                                        : "server answered " + juce::String (answer.status)));
    return result;
}

namespace
{
ServiceRequest updateRequest (const juce::String& answerAddress)
{
    ServiceRequest request;
    request.method = ServiceRequest::Method::get;
    // The time keeps caches between here and the server from answering an old file.
    request.address = answerAddress + "?t=" + juce::String (juce::Time::currentTimeMillis());
    request.connectionTimeoutMs = 10000;
    request.bodyCap = updateAnswerCap;
    return request;
}
} // namespace

UpdateCheck::UpdateCheck (const juce::String& answerAddress, const juce::String& currentVersion,
                          std::unique_ptr<ServiceTransport> transport, std::function<void (const Result&)> onResult)
    : call (updateRequest (answerAddress), std::move (transport),
            [currentVersion, onResult = std::move (onResult)] (const ServiceAnswer& answer)
            {
                const auto result = judgeAnswer (answer, currentVersion);
                if (onResult)
                    onResult (result);
            },
            "Sarnik-UpdateCheck")
{
}
} // namespace sarnik
