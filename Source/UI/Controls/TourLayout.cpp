/*
 * Computes the area around a tour step's target and the card's place, both in the overlay's own
 * coordinates with its top left at (0, 0). The padded target goes into the card placement, which
 * tries the sides in turn and falls back to the centre.
 */
#include "UI/Controls/TourLayout.h"

namespace sarnik
{
namespace
{
constexpr int margin = 16;

int clampInto (int value, int low, int high)
{
    // Raising high to at least low gives jlimit an ordered range; a card too large for its range
    // then starts at low.
    return juce::jlimit (low, juce::jmax (low, high), value);
}
} // namespace

juce::Rectangle<int> tourTargetArea (juce::Rectangle<int> overlay, juce::Rectangle<int> target)
{
    // Tested before growing, which would turn an empty rectangle at a point into one of 12 by 12
    // px.
    if (target.isEmpty())
        return {};
    const auto area = target.expanded (6).getIntersection (overlay.withZeroOrigin());
    return area.isEmpty() ? juce::Rectangle<int>() : area;
}

TourCardPlace placeTourCard (juce::Rectangle<int> overlay, juce::Rectangle<int> target, int width, int height)
{
    const auto b = overlay.withZeroOrigin();
    const int xLow = margin, xHigh = b.getWidth() - width - margin;
    const int yLow = margin, yHigh = b.getHeight() - height - margin;
    const auto centredCard = [&]
    {
        const int w = juce::jmin (width, juce::jmax (0, b.getWidth() - 2 * margin));
        const int h = juce::jmin (height, juce::jmax (0, b.getHeight() - 2 * margin));
        return juce::Rectangle<int> (clampInto ((b.getWidth() - w) / 2, margin, b.getWidth() - w - margin),
                                     clampInto ((b.getHeight() - h) / 2, margin, b.getHeight() - h - margin), w, h);
    };
    if (target.isEmpty())
        return {centredCard(), TourCardPlace::centred};

    const int besideX = clampInto (target.getCentreX() - width / 2, xLow, xHigh);
    const int besideY = clampInto (target.getCentreY() - height / 2, yLow, yHigh);
    // In an overlay 600 px high, a 200 px card for a target from 360 to 400 would end at 616, past
    // 584, so it goes above, at 144.
    if (const int y = target.getBottom() + margin; y + height <= b.getBottom() - margin)
        return {{besideX, y, width, height}, TourCardPlace::below};
    if (const int y = target.getY() - height - margin; y >= margin)
        return {{besideX, y, width, height}, TourCardPlace::above};
    if (const int x = target.getX() - width - margin; x >= margin)
        return {{x, besideY, width, height}, TourCardPlace::left};
    if (const int x = target.getRight() + margin; x + width <= b.getRight() - margin)
        return {{x, besideY, width, height}, TourCardPlace::right};
    return {centredCard(), TourCardPlace::covering};
}
} // namespace sarnik
