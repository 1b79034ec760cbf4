// Where the tour's card goes beside the area a step points at, as a table over
// one overlay: below, above, left, right, centred without a target, a target
// wholly outside, and no room anywhere.

#include "UI/Controls/TourLayout.h"

#include <gtest/gtest.h>

namespace sarnik
{
// Runs a table of targets through two functions on one overlay. tourTargetArea grows the target by
// 6 pixels and cuts it to the overlay, and placeTourCard takes that area with the wanted card size
// and returns the side and the card's bounds. An empty area stands for no target, which centres
// the card.
TEST (TourLayout, TheCardGoesBelowAboveLeftRightOrInTheMiddle)
{
    const juce::Rectangle<int> overlay (0, 0, 1200, 800);
    const struct
    {
        const char* name;
        juce::Rectangle<int> target;
        int width, height;
        TourCardPlace::Side side;
        juce::Rectangle<int> card;
    } cases[] = {
        {"no target", {}, 540, 300, TourCardPlace::centred, {330, 250, 540, 300}},
        {"below, centred under it", {500, 100, 200, 40}, 440, 300, TourCardPlace::below, {380, 162, 440, 300}},
        {"below, kept off the left edge", {0, 100, 40, 40}, 440, 300, TourCardPlace::below, {16, 162, 440, 300}},
        {"above a target near the bottom", {500, 700, 200, 40}, 440, 300, TourCardPlace::above, {380, 378, 440, 300}},
        {"left of a target that fills the height",
         {900, 0, 100, 800},
         440,
         300,
         TourCardPlace::left,
         {438, 250, 440, 300}},
        {"right of a tall target at the left", {20, 0, 100, 800}, 440, 300, TourCardPlace::right, {142, 250, 440, 300}},
        {"no room anywhere: centred, maybe covering",
         {100, 0, 1000, 800},
         440,
         300,
         TourCardPlace::covering,
         {380, 250, 440, 300}},
        {"a card higher than the overlay is cut", {}, 2000, 2000, TourCardPlace::centred, {16, 16, 1168, 768}},
    };
    for (const auto& c : cases)
    {
        const auto target = tourTargetArea (overlay, c.target);
        // The gap to the grown area is 16 pixels, as is the margin to the overlay's edge. A target
        // at y 100 and 40 high ends at 146 when grown, so the card starts at 162; centred under x
        // 600, a card 440 wide starts at 380. The oversized card is cut to 1200 - 32 by 800 - 32.
        const auto place = placeTourCard (overlay, target, c.width, c.height);
        EXPECT_EQ (place.side, c.side) << c.name;
        EXPECT_EQ (place.card, c.card) << c.name << ": " << place.card.toString();
    }

    EXPECT_EQ (tourTargetArea (overlay, {100, 100, 50, 20}), juce::Rectangle<int> (94, 94, 62, 32)) << "grown by 6";
    // Growing gives -6, -6, 62, 32, and the cut takes 6 pixels off the left and the top.
    EXPECT_EQ (tourTargetArea (overlay, {0, 0, 50, 20}), juce::Rectangle<int> (0, 0, 56, 26)) << "cut to the overlay";
    EXPECT_TRUE (tourTargetArea (overlay, {1300, 900, 50, 20}).isEmpty()) << "wholly outside is no target";
    EXPECT_EQ (placeTourCard (overlay, tourTargetArea (overlay, {1300, 900, 50, 20}), 540, 300).side,
               TourCardPlace::centred);
}
} // namespace sarnik
