/*
 * Builds the filled text by looking again and again for the leftmost remaining placeholder,
 * copying the text before it and then its value into a result that is not searched again.
 */
#include "App/Shell/Placeholders.h"

#include <cstring>

namespace sarnik
{
juce::String fillPlaceholders (const juce::String& text,
                               std::initializer_list<std::pair<const char*, juce::String>> values)
{
    juce::String result;
    int position = 0;
    while (position < text.length())
    {
        int nearest = -1;
        const std::pair<const char*, juce::String>* chosen = nullptr;
        for (const auto& value : values)
        {
            const int at = text.indexOf (position, value.first);
            // The strict comparison lets the earlier entry win a tie, so where one word begins
            // another, list "NOTES" before "NOTE".
            if (at >= 0 && (nearest < 0 || at < nearest))
            {
                nearest = at;
                chosen = &value;
            }
        }
        if (chosen == nullptr)
            break;
        result << text.substring (position, nearest) << chosen->second;
        position = nearest + (int)std::strlen (chosen->first);
    }
    return result + text.substring (position);
}
} // namespace sarnik
