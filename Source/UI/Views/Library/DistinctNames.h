#pragma once

// Shortening names that must stay apart: a row's name is cut so that the
// characters in which it differs from the most alike other name stay in view,
// so two different names never read the same however narrow the column.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace sarnik
{
/** The longest start and the longest end, in characters, that a name shares
    with some other, different name of the same list. */
struct SharedNameEnds
{
    int head = 0;
    int tail = 0;
};

/** One entry per name, in the order given; equal names do not count as others. */
std::vector<SharedNameEnds> sharedNameEnds (const std::vector<juce::String>& names);

/** The text when it fits the width; otherwise cut in the middle with "…" so
    that the first character after the shared start, or else the last one
    before the shared end, is kept. When neither fits, the part from the
    first differing character on is shown between two "…". */
juce::String shortenKeepingDifference (const juce::String& text, SharedNameEnds shared, const juce::Font& font,
                                       int width);
} // namespace sarnik
