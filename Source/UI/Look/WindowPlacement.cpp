/*
 * Picks the top-left corner for a small window from a remembered position, the window's size and
 * the area it may occupy.
 */
#include "UI/Look/WindowPlacement.h"

#include <algorithm>

namespace sarnik
{

juce::Point<int> keepWindowOnScreen (std::optional<juce::Point<int>> remembered, int width, int height,
                                     juce::Rectangle<int> area)
{
    if (remembered)
    {
        const int grabWidth = std::min (width, 100), grabHeight = std::min (height, 30);
        const auto p = *remembered;
        // Touching edges count as inside: with an area 1920 wide, x 1820 is kept and 1821 is not.
        if (area.getX() <= p.x && area.getY() <= p.y && p.x + grabWidth <= area.getRight()
            && p.y + grabHeight <= area.getBottom())
            return p;
    }
    // Integer division rounds toward zero, as the halves must.
    return { area.getX() + area.getWidth() / 2 - width / 2, area.getY() + area.getHeight() / 2 - height / 2 };
}

} // namespace sarnik
