// The consent lists: their height follows their width, and each column draws its
// box, its marks in their colours and its texts.

#include "UI/Controls/ConsentLists.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Checks the lists by asking for their height and by rendering them to an image, where countNear
// counts the pixels of a rectangle that are close to a colour. The drawing test must set a width
// first, because the height, and with it the areas searched for marks and texts, follows from it.
int countNear (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Each channel may be up to 23 off, so smoothed edges count in part; alpha is not
            // compared.
            n += std::abs (c.getRed() - colour.getRed()) < 24 && std::abs (c.getGreen() - colour.getGreen()) < 24
                         && std::abs (c.getBlue() - colour.getBlue()) < 24
                     ? 1
                     : 0;
        }
    return n;
}
} // namespace

TEST (ConsentLists, TakesItsHeightFromItsWidth)
{
    auto lists = ConsentLists::usageLists();
    const int wide = lists->preferredHeight (600);
    const int narrow = lists->preferredHeight (260);
    EXPECT_GE (wide, 10 + 26 + 4 * 20) << "heading, gaps and four rows of at least 20 px";
    EXPECT_GT (narrow, wide) << "narrow columns wrap the items";
    // The 10 is only a placeholder: the component replaces it with the height that suits a width
    // of 600.
    lists->setSize (600, 10);
    EXPECT_EQ (lists->getHeight(), wide);

    ConsentLists empty ({"Shared", {}}, {"Never", {"One", "Two"}});
    EXPECT_EQ (empty.preferredHeight (400), ConsentLists ({"Shared", {"A", "B"}}, {"Never", {}}).preferredHeight (400))
        << "the taller column decides";
}

TEST (ConsentLists, DrawsTicksOnTheLeftAndCrossesOnTheRight)
{
    auto lists = ConsentLists::usageLists();
    lists->setSize (400, 10);
    const auto image = lists->createComponentSnapshot (lists->getLocalBounds(), true, 1.0f);
    // Two columns with a 12 px gap: each is 194 px wide, so the right one starts at x = 206.
    const int column = (400 - 12) / 2;
    const juce::Rectangle<int> leftMarks (10, 30, 16, lists->getHeight() - 30);
    const juce::Rectangle<int> rightMarks (400 - column + 10, 30, 16, lists->getHeight() - 30);
    EXPECT_GT (countNear (image, juce::Colour (0xff4caf50), leftMarks), 20) << "green ticks";
    EXPECT_EQ (countNear (image, juce::Colour (0xff4caf50), rightMarks), 0);
    EXPECT_GT (countNear (image, juce::Colour (0xff8b9099), rightMarks), 20) << "grey crosses";
    // The patch has 12 * 4 = 48 pixels, so at most seven may miss the box colour.
    EXPECT_GT (countNear (image, juce::Colour (0xff1a1d21), {column - 24, 4, 12, 4}), 40) << "the left box";
    EXPECT_GT (countNear (image, juce::Colour (0xff1a1d21), {400 - 24, 4, 12, 4}), 40) << "the right box";
    // The patch covers x 196 to 203, inside the gap of 194 to 205. Undrawn pixels read as black,
    // which is 26, 29 and 33 away from the box colour; a limit above 33 in countNear would count
    // them as box.
    EXPECT_EQ (countNear (image, juce::Colour (0xff1a1d21), {column + 2, 20, 8, 20}), 0) << "the gap shows no box";
    EXPECT_GT (countNear (image, juce::Colour (0xffb4b9c0), {40, 30, column - 50, lists->getHeight() - 40}), 20)
        << "the item texts";
}
} // namespace sarnik
