/*
 * Writes numbers through replaceable function pointers, falling back to juce::String's plain
 * conversion, and parses grouped whole numbers back. The parser never consults the pointers, so it
 * accepts the same texts whichever form is set.
 */
#include "Core/Platform/ReadableNumbers.h"

#include <atomic>

namespace sarnik
{
namespace
{
std::atomic<juce::String (*) (std::int64_t)> countForm{nullptr};
std::atomic<juce::String (*) (double, int)> fixedForm{nullptr};

bool isGroupSeparator (juce::juce_wchar c)
{
    return c == ',' || c == '.' || c == '\'' || c == 0x00a0 || c == 0x202f;
}
} // namespace

// The two stores are separate, so a concurrent reader may briefly pair the new count form with the
// old fixed one.
void setReadableNumberForms (ReadableNumberForms forms)
{
    countForm = forms.count;
    fixedForm = forms.fixed;
}

juce::String readableCount (std::int64_t count)
{
    // Loaded once, so that the null test and the call see the same pointer even if another thread
    // resets it between them.
    const auto form = countForm.load();
    return form != nullptr ? form (count) : juce::String (count);
}

juce::String readableFixed (double value, int decimals)
{
    const auto form = fixedForm.load();
    return form != nullptr ? form (value, decimals) : juce::String (value, decimals);
}

std::optional<std::int64_t> readableCountValue (const juce::String& text)
{
    // Either no separator at all, or one kind of separator before every group of three.
    juce::String digits;
    juce::juce_wchar separator = 0;
    // Digits since the last separator; -1 until the first one.
    int sinceSeparator = -1;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c >= '0' && c <= '9')
        {
            digits << juce::String::charToString (c);
            if (sinceSeparator >= 0)
                ++sinceSeparator;
            continue;
        }
        // "12.34.567" fails at its second point, with two digits counted, and "1007.000" at its
        // first, with four before it.
        if (! isGroupSeparator (c) || digits.isEmpty() || (separator != 0 && c != separator)
            || (sinceSeparator >= 0 && sinceSeparator != 3) || (sinceSeparator < 0 && digits.length() > 3))
            return std::nullopt;
        separator = c;
        sinceSeparator = 0;
    }
    // The last group has no separator after it, so its length is checked here: "1.00" fails.
    if (digits.isEmpty() || digits.length() > 15 || (sinceSeparator >= 0 && sinceSeparator != 3))
        return std::nullopt;
    return digits.getLargeIntValue();
}
} // namespace sarnik
