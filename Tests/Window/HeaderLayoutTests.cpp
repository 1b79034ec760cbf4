// The header's layout: what narrowing the window drops first, and the modes of the
// reading chip by the room it has.

#include "Window/HeaderLayout.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
constexpr int tabs = 400, label = 50, title = 100;

HeaderLayout at (int width, bool chip = false)
{
    return computeHeaderLayout ({0, 0, width, 44}, tabs, label, title, chip);
}
} // namespace

TEST (HeaderLayout, AWideHeaderHoldsEverything)
{
    const auto layout = at (1400);
    EXPECT_TRUE (layout.showScaleIcon);
    EXPECT_TRUE (layout.showTitleMark);
    EXPECT_EQ (layout.gearArea, juce::Rectangle<int> (1400 - 44, 0, 32, 44));
    EXPECT_EQ (layout.scaleArea.getWidth(), 82);
    EXPECT_EQ (layout.scaleArea.getRight(), 1400 - 44 - 6);
    EXPECT_EQ (layout.pickerArea.getWidth(), 150);
    EXPECT_FALSE (layout.soundLabelArea.isEmpty());
    EXPECT_EQ (layout.volumeArea.getWidth(), 120);
    EXPECT_EQ (layout.tabArea, juce::Rectangle<int> (title, 0, tabs, 44));
    EXPECT_TRUE (layout.chipArea.isEmpty());
    EXPECT_EQ (layout.chipMode, 0);
}

TEST (HeaderLayout, NarrowingDropsTheScaleIconThenTheTitleMarkThenVolumeThenTheLabel)
{
    // Room left of the scale choice for the icon: 12 + 18 + 64 + title + 150 + tabs.
    const int iconEdge = 44 + 12 + 18 + 64 + title + 150 + tabs;
    EXPECT_TRUE (at (iconEdge).showScaleIcon);
    EXPECT_FALSE (at (iconEdge - 1).showScaleIcon);

    const int markEdge = 44 + 70 + 156 + title + tabs;
    EXPECT_TRUE (at (markEdge).showTitleMark);
    EXPECT_FALSE (at (markEdge - 1).showTitleMark);

    // The volume narrows to its least width before it goes (the scale icon still shows there).
    const int volumeEdge = 44 + 88 + 156 + title + tabs + label + 6;
    EXPECT_EQ (at (volumeEdge + HeaderLayout::volumeWidth).volumeArea.getWidth(), HeaderLayout::volumeWidth - 12);
    const auto narrow = at (volumeEdge + HeaderLayout::narrowVolumeWidth);
    EXPECT_EQ (narrow.volumeArea.getWidth(), HeaderLayout::narrowVolumeWidth - 12);
    EXPECT_EQ (narrow.volumeArea.getX(), narrow.tabArea.getRight());
    const auto noVolume = at (volumeEdge + HeaderLayout::narrowVolumeWidth - 1);
    EXPECT_FALSE (noVolume.soundLabelArea.isEmpty());
    EXPECT_TRUE (noVolume.volumeArea.isEmpty());
    const auto noLabel = at (44 + 70 + 156 + title + tabs + label + 5);
    EXPECT_TRUE (noLabel.soundLabelArea.isEmpty());
}

TEST (HeaderLayout, TheChipShrinksByItsRoomAndTakesTheVolumeAndLabelRoomFirst)
{
    const struct
    {
        int width;
        int mode;
        int chipWidth;
        bool volume, label;
    } cases[] = {
        {1500, 0, 190, true, true}, {1126, 1, 112, true, true}, // 150 px of room beside the tabs
        {998, 1, 112, false, true},                             // only after the volume gave its room
        {968, 2, 28, false, true},                              // no room for the volume: the icon form fits
        {874, 2, 28, false, false},                             // the label gave its room too
    };
    for (const auto& c : cases)
    {
        const auto layout = at (c.width, true);
        EXPECT_EQ (layout.chipMode, c.mode) << c.width;
        EXPECT_EQ (layout.chipArea.getWidth(), c.chipWidth) << c.width;
        EXPECT_EQ (!layout.volumeArea.isEmpty(), c.volume) << c.width;
        EXPECT_EQ (!layout.soundLabelArea.isEmpty(), c.label) << c.width;
    }
    EXPECT_EQ (at (1500, false).chipMode, 0);
    EXPECT_TRUE (at (1500, false).chipArea.isEmpty()) << "an inactive chip takes no room";
}
} // namespace sarnik
