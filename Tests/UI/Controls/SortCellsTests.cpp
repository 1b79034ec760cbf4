// The sort order of the detail tables' cells and the drag grip of their rows.

#include "UI/Controls/SortCells.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
SortCell textCell (const char* text, bool known = true)
{
    SortCell c;
    c.text = text;
    c.known = known;
    return c;
}

SortCell numberCell (double number, const char* text = "")
{
    SortCell c;
    c.text = text;
    c.number = number;
    c.hasNumber = true;
    return c;
}

juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> position, juce::Point<float> down)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0, 0, 0, 0, &c,
                             &c, juce::Time(), down, juce::Time(), 1, position != down);
}
} // namespace

TEST (SortCells, unknownValuesStayLastAndNumbersCompareAsNumbers)
{
    const struct Case
    {
        const char* what;
        SortCell a, b;
        int forwards, backwards;
    } cases[] = {
        {"known before unknown, both ways", textCell ("z"), textCell ("a", false), -1, -1},
        {"unknown after known, both ways", textCell ("a", false), textCell ("z"), 1, 1},
        {"two unknown compare by text", textCell ("b", false), textCell ("a", false), 1, -1},
        {"numbers", numberCell (2.0, "9"), numberCell (10.0, "1"), -1, 1},
        {"equal numbers tie", numberCell (3.0, "a"), numberCell (3.0, "b"), 0, 0},
        {"a number against no number goes by text", numberCell (100.0, "b"), textCell ("a"), 1, -1},
        {"natural order of digit runs", textCell ("Kick 2"), textCell ("kick 10"), -1, 1},
        {"case does not count", textCell ("Snare"), textCell ("snare"), 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (compareSortCells (c.a, c.b, true), c.forwards);
        EXPECT_EQ (compareSortCells (c.a, c.b, false), c.backwards);
    }
    EXPECT_EQ (compareSortTexts ("Note 2", "Note 10", true), -1);
    EXPECT_EQ (compareSortTexts ("Note 2", "Note 10", false), 1);
}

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
    cell.mouseDrag (eventAt (cell, {17.0f, 14.0f}, down));
    EXPECT_TRUE (drags.isEmpty()) << "5 px is not a drag yet";
    cell.mouseDrag (eventAt (cell, {18.0f, 14.0f}, down));
    cell.mouseDrag (eventAt (cell, {30.0f, 14.0f}, down));
    EXPECT_EQ (drags, (juce::StringArray {"42"})) << "once per press";
    cell.mouseUp (eventAt (cell, {30.0f, 14.0f}, down));
    cell.mouseDown (eventAt (cell, down, down));
    cell.mouseDrag (eventAt (cell, {12.0f, 24.0f}, down));
    EXPECT_EQ (drags.size(), 2) << "the next press drags again";

    // Reused for another row: the old row's hover and press are gone; the same key keeps them.
    cell.mouseEnter (eventAt (cell, down, down));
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
    EXPECT_EQ (picture.getPixelAt (9, 14).getARGB(), 0xff8b9099u) << "a grey dot left of the centre";
}
} // namespace sarnik
