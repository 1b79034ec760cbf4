/*
 * Goes through the text one code point at a time and appends its capital form to a new string.
 * ASCII is converted by arithmetic; other code points are looked up in the table of single
 * replacements, then in the one whose entries hold several, and are copied as they are when
 * neither has them.
 */
#include "Core/Platform/TextCase.h"

#include "Core/Platform/UnicodeUpperTable.h"

#include <algorithm>
#include <iterator>

namespace sarnik
{
juce::String upperCaseText (const juce::String& text)
{
    using namespace unicodeupper;
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8() + 8);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (std::uint32_t) p.getAndAdvance();
        if (c < 0x80)
        {
            out += (juce::juce_wchar) (c >= 'a' && c <= 'z' ? c - 32 : c);
            continue;
        }
        // The binary search needs both tables in ascending order of "from". It yields the first
        // entry not below the value, so each lookup still has to test for equality.
        const auto byFrom = [] (const auto& entry, std::uint32_t value) { return entry.from < value; };
        if (const auto* simple = std::lower_bound (std::begin (upperCase), std::end (upperCase), c, byFrom);
            simple != std::end (upperCase) && simple->from == c)
        {
            out += (juce::juce_wchar) simple->to;
            continue;
        }
        if (const auto* special = std::lower_bound (std::begin (upperCaseSpecial), std::end (upperCaseSpecial), c, byFrom);
            special != std::end (upperCaseSpecial) && special->from == c)
        {
            // One code point can give several here; zero marks an unused place of the entry and is
            // skipped.
            for (const auto part : special->to)
                if (part != 0)
                    out += (juce::juce_wchar) part;
            continue;
        }
        out += (juce::juce_wchar) c;
    }
    return out;
}
} // namespace sarnik
