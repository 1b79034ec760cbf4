/*
 * Draws both glyphs from the centre of the given area, with sizes derived from its shorter side or
 * from a scale.
 */
#include "UI/Look/Glyphs.h"

#include "UI/Look/Palette.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
// The glyph is a centred square, so a wide area does not stretch it. With a side of 50 the pause
// bars are 16 wide each and leave a gap of 18.
void drawPlayGlyph (juce::Graphics& g, juce::Rectangle<float> area, bool playing, juce::Colour colour)
{
    const float side = std::min (area.getWidth(), area.getHeight());
    if (side <= 0.0f)
        return;
    const auto box = area.withSizeKeepingCentre (side, side);
    g.setColour (colour);
    if (playing)
    {
        const float bar = side * 0.32f;
        g.fillRect (box.getX(), box.getY(), bar, side);
        g.fillRect (box.getRight() - bar, box.getY(), bar, side);
        return;
    }
    juce::Path triangle;
    triangle.addTriangle (box.getX(), box.getY(), box.getX(), box.getBottom(), box.getRight(), box.getCentreY());
    g.fillPath (triangle);
}

void drawGripDots (juce::Graphics& g, juce::Rectangle<float> area, bool active, std::optional<juce::Colour> colour,
                   float scale)
{
    g.setColour (colour.value_or (juce::Colour (active ? palette::accent : palette::textDim)));
    // Whole-pixel centre, so that the dots of neighbouring rows line up.
    const float cx = area.getX() + std::floor (area.getWidth() / 2.0f);
    // An area 15 high gives an offset of 7, not 7.5. At scale 1 the dots' centres lie 3 px left
    // and right of cx, and at -6, 0 and 6 px from cy.
    const float cy = area.getY() + std::floor (area.getHeight() / 2.0f);
    const float dot = 4.0f * scale;
    for (int row = -1; row <= 1; ++row)
        for (int side = -1; side <= 1; side += 2)
            g.fillEllipse (cx + 3.0f * scale * (float)side - dot / 2, cy + 6.0f * scale * (float)row - dot / 2, dot,
                           dot);
}
} // namespace sarnik
