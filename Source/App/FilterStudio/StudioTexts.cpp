#include "App/FilterStudio/StudioTexts.h"

#include <string>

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

} // namespace sarnik
