#pragma once

// Chosen pixels of drawn pictures: a colour within a few steps of another, and
// how many pixels of an area have it.

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace sarnik::pixels
{
inline bool near (juce::Colour a, juce::uint32 b, int tolerance = 3)
{
    const auto c = juce::Colour (b);
    return std::abs (a.getRed() - c.getRed()) <= tolerance && std::abs (a.getGreen() - c.getGreen()) <= tolerance
           && std::abs (a.getBlue() - c.getBlue()) <= tolerance;
}

inline int countNear (const juce::Image& image, juce::uint32 colour, juce::Rectangle<int> area, int tolerance = 3)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return n;
}
} // namespace sarnik::pixels
