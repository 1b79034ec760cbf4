/*
 * Cuts the header into areas by taking slices off one shrinking rectangle, so the order of the
 * cuts is the order on screen. Settings button, scale choice and sound picker come off the right
 * and the title off the left before anything optional is tried. Label, volume and chip are placed
 * only while the tab bar keeps its full width, and the tabs get what remains.
 */
#include "Window/HeaderLayout.h"

namespace sarnik
{
namespace
{
// Clamps n to between 0 and the width left: asking for 50 from 30 takes 30 and leaves r empty.
juce::Rectangle<int> takeRight (juce::Rectangle<int>& r, int n)
{
    return r.removeFromRight (juce::jmin (r.getWidth(), juce::jmax (0, n)));
}

juce::Rectangle<int> takeLeft (juce::Rectangle<int>& r, int n)
{
    return r.removeFromLeft (juce::jmin (r.getWidth(), juce::jmax (0, n)));
}
} // namespace

HeaderLayout computeHeaderLayout (juce::Rectangle<int> area, int tabWidth, int labelWidth, int titleWidth,
                                  bool chipActive)
{
    HeaderLayout layout;
    auto r = area;
    const int t = tabWidth;

    layout.gearArea = takeRight (r, 44).withTrimmedRight (12);
    // The sum is the scale with icon (64 + 18), the picker (150), two gaps of 6 and the title.
    // With a title of 120 and tabs of 400 the icon needs 764 here, so a header of 808.
    layout.showScaleIcon = r.getWidth() - 12 - 18 - 64 - titleWidth - 150 >= t;
    const int scaleWidth = layout.showScaleIcon ? 82 : 64;
    layout.scaleArea = takeRight (r, scaleWidth + 6).removeFromLeft (scaleWidth);
    layout.pickerArea = takeRight (r, 156).removeFromLeft (150);
    layout.showTitleMark = r.getWidth() - titleWidth >= t;
    takeLeft (r, titleWidth);

    if (r.getWidth() >= labelWidth + 6 + t)
        layout.soundLabelArea = takeRight (r, labelWidth + 6).withTrimmedRight (6);
    // The volume narrows before it goes: a long tab name in another language leaves less room.
    if (!layout.soundLabelArea.isEmpty() && r.getWidth() >= HeaderLayout::narrowVolumeWidth + t)
        layout.volumeArea = takeRight (r, juce::jmin (HeaderLayout::volumeWidth, r.getWidth() - t)).withTrimmedRight (12);

    if (chipActive)
    {
        auto placeChip = [&]
        {
            // Room is what the tabs can spare. 150 gives the 112 wide chip in mode 1; 50 gives 28
            // in mode 2; 33 places nothing, as 28 and the gap need 34.
            const int room = r.getWidth() - t;
            int width = 28;
            layout.chipMode = 2;
            if (room >= 240)
            {
                width = 190;
                layout.chipMode = 0;
            }
            else if (room >= 145)
            {
                width = 112;
                layout.chipMode = 1;
            }
            if (r.getWidth() >= 6 + t + width)
                layout.chipArea = takeRight (r, width + 6).removeFromLeft (width);
        };
        placeChip();
        if (layout.chipArea.isEmpty() && !layout.volumeArea.isEmpty())
        {
            // The volume lies next to the free space, so it is given back before the label. The 12
            // restores the gap that was trimmed from its area.
            r.setRight (r.getRight() + layout.volumeArea.getWidth() + 12);
            layout.volumeArea = {};
            placeChip();
        }
        if (layout.chipArea.isEmpty() && !layout.soundLabelArea.isEmpty())
        {
            r.setRight (r.getRight() + layout.soundLabelArea.getWidth() + 6);
            layout.soundLabelArea = {};
            layout.volumeArea = {};
            placeChip();
        }
        if (layout.chipArea.isEmpty())
            layout.chipMode = 0;
    }

    layout.tabArea = takeLeft (r, juce::jmin (r.getWidth(), t));
    return layout;
}
} // namespace sarnik
