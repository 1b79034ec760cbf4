// The drag grip of the detail tables' rows.

#include "UI/Controls/DragGripCell.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// A single grip cell is driven through presses, reuse for another row and disabling by calling its
// mouse and paint methods directly, so no window is needed. The steps share the cell and the list
// of reported keys, so every expected count builds on the steps before it and their order matters.
// The helper keeps the press position apart from the current one, which lets an event carry a drag
// distance.
juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> position, juce::Point<float> down)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0, 0, 0, 0, &c, &c,
                             juce::Time(), down, juce::Time(), 1, position != down);
}
} // namespace

TEST (DragGripCell, aPressStartsOneDragFromSixPixelsOn)
{
    DragGripCell cell;
    cell.setBounds (0, 0, 24, 28);
    juce::StringArray drags;
    cell.onDrag = [&] (const juce::String& key) { drags.add (key); };
    cell.setItem ("42", true);
    EXPECT_EQ (cell.getTitle(), "42");

    const juce::Point<float> down (12.0f, 14.0f);
    cell.mouseDown (eventAt (cell, down, down));
    // The press was at x = 12, so 17 gives a distance of 5 and 18 gives 6, the first distance that
    // reports.
    cell.mouseDrag (eventAt (cell, {17.0f, 14.0f}, down));
    EXPECT_TRUE (drags.isEmpty()) << "5 px is not a drag yet";
    cell.mouseDrag (eventAt (cell, {18.0f, 14.0f}, down));
    cell.mouseDrag (eventAt (cell, {30.0f, 14.0f}, down));
    EXPECT_EQ (drags, (juce::StringArray{"42"})) << "once per press";
    cell.mouseUp (eventAt (cell, {30.0f, 14.0f}, down));
    cell.mouseDown (eventAt (cell, down, down));
    cell.mouseDrag (eventAt (cell, {12.0f, 24.0f}, down));
    EXPECT_EQ (drags.size(), 2) << "the next press drags again";

    // Reused for another row: the old row's hover and press are gone; the same key keeps them.
    cell.mouseEnter (eventAt (cell, down, down));
    // The last press had no mouseUp, so it is still held when the same key is set again.
    cell.setItem ("42", true);
    EXPECT_TRUE (cell.isHovered());
    EXPECT_TRUE (cell.isPressed());
    cell.setItem ("43", true);
    EXPECT_FALSE (cell.isHovered());
    EXPECT_FALSE (cell.isPressed());

    // A disabled cell draws no dots and ignores presses.
    cell.setItem ("44", false);
    cell.mouseDown (eventAt (cell, down, down));
    cell.mouseDrag (eventAt (cell, {30.0f, 14.0f}, down));
    EXPECT_EQ (drags.size(), 2);
    // The image starts transparent, so any alpha found later was put there by paint.
    juce::Image picture (juce::Image::ARGB, 24, 28, true);
    {
        juce::Graphics g (picture);
        cell.paint (g);
    }
    EXPECT_EQ (picture.getPixelAt (9, 14).getAlpha(), 0);
    cell.setItem ("44", true);
    {
        juce::Graphics g (picture);
        cell.paint (g);
    }
    int grey = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 12; ++x)
            grey += picture.getPixelAt (x, y).getAlpha() > 100 ? 1 : 0;
    EXPECT_GT (grey, 0) << "grey dots left of the centre";
    EXPECT_EQ (picture.getPixelAt (2, 2).getAlpha(), 0) << "nothing at the corner";
}
} // namespace sarnik
