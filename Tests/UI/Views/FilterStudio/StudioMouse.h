/*
 * Builds mouse events by hand for tests that call a component's handlers directly, without real
 * input. A test sets the press point, then makes the press, drag and release events from it, or
 * has both ends of a click sent in one call. Pixels of a rendered image are read back as ARGB
 * numbers for comparison.
 */
#pragma once

// Mouse events aimed at one component, for the studio views' tests.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik::studiotest
{
struct Mouse
{
    juce::Component& target;
    juce::Point<int> down;

    // p is relative to the target. The last argument marks the mouse as moved once p differs from
    // down, so down must keep the press point throughout a drag.
    juce::MouseEvent at (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                         int clicks = 1) const
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &target, &target, {},
                                 down.toFloat(), {}, clicks, p != down);
    }

    /** Down and up at the point. */
    void click (juce::Point<int> p, int clicks = 1)
    {
        // Set first, so that neither event counts as moved.
        down = p;
        target.mouseDown (at (p, juce::ModifierKeys::leftButtonModifier, clicks));
        target.mouseUp (at (p, juce::ModifierKeys::leftButtonModifier, clicks));
    }
};

inline juce::uint32 argbAt (const juce::Image& image, juce::Point<int> p)
{
    return image.getPixelAt (p.x, p.y).getARGB();
}
} // namespace sarnik::studiotest
