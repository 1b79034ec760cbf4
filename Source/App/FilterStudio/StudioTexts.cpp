#include "App/FilterStudio/StudioTexts.h"

#include "App/ProjectDetail/CalcTexts.h"

#include <string>
#include <utility>

namespace sarnik
{

juce::String formatCount (std::int64_t count)
{
    const bool negative = count < 0;
    // Through the unsigned value, so that the smallest count has a magnitude too.
    const auto magnitude = negative ? 0 - (std::uint64_t)count : (std::uint64_t)count;
    const auto digits = std::to_string (magnitude);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return juce::String (negative ? "-" : "") + juce::String (text);
}

juce::String soundFeatureReasonText (const std::string& reason)
{
    // The refusals of the sound analysis; a reading failure has its text in the shared table.
    static const std::pair<const char*, const char*> refusals[] = {
        {"sample rate too low", "its sample rate is too low"},
        {"sample rate too high", "its sample rate is too high"},
        {"silent", "it is silent"},
        {"channels cancel", "its channels cancel each other out"},
        {"invalid samples", "it holds invalid sample values"},
    };
    juce::String text;
    for (const auto& [code, shown] : refusals)
        if (reason == code)
            text = juce::translate (shown);
    if (text.isEmpty())
        text = calcReasonText (reason);
    return juce::translate ("No sound features for this sample: REASON").replace ("REASON", text);
}

} // namespace sarnik
