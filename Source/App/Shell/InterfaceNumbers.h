#pragma once

// Numbers and dates as the interface language writes them: the decimal comma and
// the thousands separator of the language, sizes with its units, and dates in the translated pattern "DAY MONTH YEAR"
// with the translated month names. What is stored or written into files keeps the
// locale-independent number text; only what the window shows goes through here.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <type_traits>

namespace sarnik
{
/** "," while the interface speaks German, Spanish, French, Italian, Dutch or Polish (by the
    installed translation), else ".". */
juce::juce_wchar interfaceDecimalSeparator();

/** The thousands separator of the interface language: "," in English and Japanese, "." in
    German, Spanish, Italian and Dutch, a no-break space in French and Polish. */
juce::String interfaceGroupSeparator();

/** A whole number with the language's thousands separators: "51,395", "51.395", "51 395";
    Spanish and Polish leave a number of four digits whole ("1846"). */
juce::String interfaceCountText (std::int64_t count);

/** Every whole type takes the count's form; a fraction is no count. */
template <typename Whole>
requires std::is_integral_v<Whole> juce::String interfaceCountText (Whole count)
{
    return interfaceCountText ((std::int64_t)count);
}
juce::String interfaceCountText (double) = delete;

/** A translated text with COUNT in it, filled with the count in interfaceCountText's form. A
    translation may give the forms of its language's counts split by "|": Polish gives three,
    for one, for 2-4 (but not 12-14, in every hundred) and for the rest. */
juce::String interfaceCountedText (const juce::String& translated, std::int64_t count);

/** A size in bytes with the language's units and number form: "1 byte", "512 bytes", "365.8 KB",
    "3,0 GB", "365,8 Ko". */
juce::String interfaceSizeText (std::int64_t bytes);

/** The value with exactly the given decimals (rounded halves away from zero), its whole
    part grouped as interfaceCountText groups it. */
juce::String interfaceFixedText (double value, int decimals);

/** The value with at most the given decimals, trailing zeros and a bare separator dropped. */
juce::String interfaceNumberText (double value, int maxDecimals);

/** A number text as stored or read ("120.761", "-3.5e2" stays as it is): its decimal point
    becomes the interface's separator and its whole part is grouped. Texts that are not plain
    numbers come back unchanged. */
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
