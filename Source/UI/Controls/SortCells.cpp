/*
 * Orders table rows by three-way comparison; two cells fall back to comparing their texts unless
 * both hold numbers.
 */
#include "UI/Controls/SortCells.h"

namespace sarnik
{
int compareSortTexts (const juce::String& a, const juce::String& b, bool forwards)
{
    const int result = a.compareNatural (b, false);
    const int sign = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return forwards ? sign : -sign;
}

int compareSortCells (const SortCell& a, const SortCell& b, bool forwards)
{
    // Decided before forwards is looked at, so a descending sort keeps unknown cells last too.
    if (a.known != b.known)
        return a.known ? -1 : 1;
    if (a.hasNumber && b.hasNumber)
    {
        const int result = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        return forwards ? result : -result;
    }
    return compareSortTexts (a.text, b.text, forwards);
}

} // namespace sarnik
