#pragma once

// The sortable cell of the detail tables: what it shows, its tooltip and its
// sort keys, and the comparisons the tables sort their rows with.

#include <juce_core/juce_core.h>

namespace sarnik
{
struct SortCell
{
    juce::String text;
    juce::String tooltip;
    bool known = true;
    double number = 0.0;
    bool hasNumber = false;
};

/** Below zero when a sorts before b. Unknown values stay last in both directions; two
    numbers compare as numbers, anything else by natural text order without case. */
int compareSortCells (const SortCell& a, const SortCell& b, bool forwards);
/** The natural text order without case, reversed when not forwards. */
int compareSortTexts (const juce::String& a, const juce::String& b, bool forwards);

} // namespace sarnik
