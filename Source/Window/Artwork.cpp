/*
 * Draws the logo and the gear into images and the tab icons as bare paths, all from fixed
 * coordinates. Each call builds its picture anew and keeps nothing, so a caller that paints often
 * should hold on to the result. The icon paths carry no colour or line width; those are up to
 * whoever paints them.
 */
#include "Window/Artwork.h"

#include "UI/Look/Palette.h"

#include <cmath>

namespace sarnik
{
namespace
{
juce::Path libraryIcon()
{
    juce::Path p;
    // Bars 2 units high every 4 units leave gaps as high as the bars.
    for (float y : {2.0f, 6.0f, 10.0f})
        p.addRectangle (1.0f, y, 12.0f, 2.0f);
    return p;
}

juce::Path studioIcon()
{
    juce::Path p;
    p.startNewSubPath (1.0f, 2.0f);
    p.lineTo (13.0f, 2.0f);
    p.lineTo (8.3f, 7.6f);
    // The spout ends lower on the right, at 12.4 against 11.0, which gives the funnel its slanted
    // tip.
    p.lineTo (8.3f, 12.4f);
    p.lineTo (5.7f, 11.0f);
    p.lineTo (5.7f, 7.6f);
    p.closeSubPath();
    return p;
}

juce::Path dnaIcon()
{
    juce::Path p;
    const float twoPi = juce::MathConstants<float>::twoPi;
    // Two sine strands half a turn apart, each making one full turn from y 1 to y 13 in 48 steps.
    for (float phase : {0.0f, juce::MathConstants<float>::pi})
    {
        bool drawing = false;
        for (int j = 0; j <= 48; ++j)
        {
            const float angle = (float)j * twoPi / 48.0f;
            // A strand is cut where it runs behind the other one close to a crossing, within 1.45
            // units of the middle. For phase 0 this drops points 22 to 26 around y 7, where the
            // other strand is drawn through. The sine needs no phase here, as half a turn only
            // flips its sign.
            const bool hidden = std::cos (angle + phase) < 0.0f && 4.5f * std::abs (std::sin (angle)) < 1.45f;
            const juce::Point<float> point (7.0f + 4.5f * std::sin (angle + phase), 1.0f + 12.0f * (float)j / 48.0f);
            if (hidden)
            {
                // The next visible point then starts a new sub-path, so no line bridges the gap.
                drawing = false;
                continue;
            }
            if (!drawing)
                p.startNewSubPath (point);
            else
                p.lineTo (point);
            drawing = true;
        }
    }
    // The rungs avoid the crossings at y 1, 7 and 13. At these four heights the strands stand
    // about 3.9 units from the middle, so 3.1 and 10.9 end on them.
    for (float y : {3.0f, 5.0f, 9.0f, 11.0f})
    {
        p.startNewSubPath (3.1f, y);
        p.lineTo (10.9f, y);
    }
    return p;
}

juce::Path pluginIcon()
{
    // A plug: body, two prongs and the cable.
    juce::Path p;
    p.addRoundedRectangle (3.0f, 5.0f, 8.0f, 5.0f, 1.0f);
    // The prongs and the cable are open lines without area, so they show only when the path is
    // stroked, not when it is filled.
    p.startNewSubPath (5.0f, 5.0f);
    p.lineTo (5.0f, 2.0f);
    p.startNewSubPath (9.0f, 5.0f);
    p.lineTo (9.0f, 2.0f);
    p.startNewSubPath (7.0f, 10.0f);
    p.lineTo (7.0f, 13.0f);
    return p;
}
} // namespace

juce::Image logoImage()
{
    // The image starts cleared, which leaves the corners outside the rounded panel transparent.
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (palette::panel));
    g.fillRoundedRectangle (2.0f, 2.0f, 60.0f, 60.0f, 14.0f);
    // A piano-roll of four notes rising towards the accent.
    const float ys[] = {40.0f, 30.0f, 34.0f, 18.0f};
    const float xs[] = {12.0f, 22.0f, 32.0f, 42.0f};
    for (int i = 0; i < 4; ++i)
    {
        g.setColour (i == 3 ? juce::Colour (palette::accent) : juce::Colour (palette::text));
        g.fillRoundedRectangle (xs[i], ys[i], 10.0f, 7.0f, 2.0f);
    }
    g.setColour (juce::Colour (palette::accent));
    // The line runs from x 12 to 52, from the left edge of the first note to the right edge of the
    // last.
    g.fillRect (12.0f, 50.0f, 40.0f, 2.0f);
    return image;
}

juce::Image gearImage()
{
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    juce::Graphics g (image);
    juce::Path gear;
    const float cx = 24.0f, cy = 24.0f;
    const int teeth = 8;
    // Sixteen flat pieces alternate between radius 21 for teeth and 16 for gaps, clockwise from
    // the top. They sit about 0.39 radians apart and are 0.34 wide, so the small remainder becomes
    // the sloping flank between them.
    for (int i = 0; i < teeth * 2; ++i)
    {
        const float angle = juce::MathConstants<float>::twoPi * (float)i / (float)(teeth * 2);
        const float r = (i % 2 == 0) ? 21.0f : 16.0f;
        const float a0 = angle - 0.17f, a1 = angle + 0.17f;
        const juce::Point<float> p0 (cx + r * std::sin (a0), cy - r * std::cos (a0));
        const juce::Point<float> p1 (cx + r * std::sin (a1), cy - r * std::cos (a1));
        if (i == 0)
            gear.startNewSubPath (p0);
        else
            gear.lineTo (p0);
        gear.lineTo (p1);
    }
    gear.closeSubPath();
    gear.addEllipse (cx - 7.0f, cy - 7.0f, 14.0f, 14.0f);
    // With the even-odd rule the circle inside the outline becomes a hole. Non-zero winding could
    // fill it, depending on the direction of the two outlines.
    gear.setUsingNonZeroWinding (false);
    g.setColour (juce::Colours::white);
    g.fillPath (gear);
    return image;
}

juce::Array<juce::Path> mainTabIcons()
{
    return {libraryIcon(), studioIcon(), dnaIcon(), pluginIcon()};
}
} // namespace sarnik
