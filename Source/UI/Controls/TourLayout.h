#pragma once

// Where a tour's card goes beside the area its step points at: below it, else
// above, else left, else right, else centred; always 16 px inside the overlay.
// Pure layout, apart from any drawing.

#include <juce_graphics/juce_graphics.h>

namespace sarnik
{
struct TourCardPlace
{
    enum Side
    {
        centred,
        below,
        above,
        left,
        right,
        /** No side had room: centred inside the margin, perhaps over the target. */
        covering
    };
    juce::Rectangle<int> card;
    Side side = centred;
};

/** The target as the card points at it: grown by 6 px and cut to the overlay; empty for
    none, also when it lies wholly outside. */
juce::Rectangle<int> tourTargetArea (juce::Rectangle<int> overlay, juce::Rectangle<int> target);

/** Places a card of the size beside the padded target (empty: none) in the overlay. */
TourCardPlace placeTourCard (juce::Rectangle<int> overlay, juce::Rectangle<int> target, int width, int height);
} // namespace sarnik
