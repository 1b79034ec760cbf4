#pragma once

// Numbers and dates as the interface language writes them: the decimal comma of
// the languages that use one, and dates in the translated pattern "DAY MONTH YEAR"
// with the translated month names. What is stored or written into files keeps the
// locale-independent number text; only what the window shows goes through here.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace sarnik
{
/** "," while the interface speaks German, Spanish, French, Italian, Dutch or Polish (by the
    installed translation), else ".". */
juce::juce_wchar interfaceDecimalSeparator();

/** The value with exactly the given decimals (rounded halves away from zero). */
juce::String interfaceFixedText (double value, int decimals);

/** The value with at most the given decimals, trailing zeros and a bare separator dropped. */
juce::String interfaceNumberText (double value, int maxDecimals);

/** A number text as stored or read ("120.761", "-3.5e2" stays as it is): its decimal point
    becomes the interface's separator. Texts that are not plain numbers come back unchanged. */
juce::String interfaceNumberOf (const juce::String& plainNumber);

/** The local date of a time in the interface language ("29 Dec 2026", "29. Dez 2026",
    "2026年12月29日"), and with its clock time ("29 Dec 2026 14:05"). The texts are looked up
    once: for many dates keep one object. */
class InterfaceDates
{
public:
    InterfaceDates();
    juce::String date (std::int64_t millis) const;
    juce::String dateAndTime (std::int64_t millis) const;

private:
    juce::String pattern;
    juce::String months[12];
};
} // namespace sarnik
