/*
 * Paints the card shown under the mouse during a drag into an image of its own. A card with notes
 * or peaks gets a picture strip on top and is taller; otherwise the title and badge move up. Notes
 * win when both are present. All coordinates are in the image's doubled pixels, so a 368 by 184
 * card appears as 184 by 92.
 */
#include "UI/Views/ProjectDetail/DragPicture.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// Box positions and sizes are fractions of the area. The 1 px minimum keeps very short notes
// visible: a width of 0.001 in a 348 px area would be only 0.35 px.
void drawNotes (juce::Graphics& g, const NotePicture& notes, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);
    for (const auto& box : notes.boxes)
    {
        const float x = area.getX() + (float)box.x * area.getWidth();
        const float y = area.getY() + (float)box.y * area.getHeight();
        const float w = std::max (1.0f, (float)box.width * area.getWidth());
        const float h = std::max (1.0f, (float)box.height * area.getHeight());
        g.fillRect (x, y, w, h);
    }
}

/** The wave mirrored around the middle line, scaled so that its largest value fills the height. */
void drawWave (juce::Graphics& g, const std::vector<WaveColumn>& peaks, juce::Rectangle<float> area)
{
    float largest = 0.0f;
    for (const auto& column : peaks)
        largest = std::max ({largest, std::abs (column.minimum), std::abs (column.maximum)});
    // Stops for silence and for an empty list alike, so neither the division by the largest value
    // nor the one by the column count can meet a zero.
    if (largest <= 0.0f)
        return;
    const float mid = area.getCentreY();
    const float half = area.getHeight() / 2.0f;
    const float step = area.getWidth() / (float)peaks.size();
    for (size_t i = 0; i < peaks.size(); ++i)
    {
        // The larger side of the column counts for both halves. With a minimum of -0.4, a maximum
        // of 0.2 and a largest value of 0.8, this gives 0.5; in an 82 px area the outer bar is 41
        // px high and the brighter inner one 20.5.
        const float value = std::max (std::abs (peaks[i].minimum), std::abs (peaks[i].maximum)) / largest;
        const float x = area.getX() + step * (float)i;
        const float w = std::max (1.0f, step);
        g.setColour (juce::Colour (0xff78440e));
        g.fillRect (x, mid - value * half, w, value * 2.0f * half);
        g.setColour (juce::Colour (0xffb86a20));
        g.fillRect (x, mid - value * half * 0.5f, w, value * half);
    }
}
} // namespace

juce::ScaledImage makeDragPicture (const DragCard& card)
{
    const bool strip = !card.notes.empty() || !card.peaks.empty();
    constexpr int width = 368;
    const int height = strip ? 184 : 80;
    // The image starts out transparent, so the corners outside the rounded clip stay see-through.
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        juce::Path clip;
        clip.addRoundedRectangle (juce::Rectangle<float> (1.0f, 1.0f, (float)width - 2.0f, (float)height - 2.0f),
                                  12.0f);
        g.reduceClipRegion (clip);
        g.fillAll (juce::Colour (0xff212429));

        if (strip)
        {
            g.setColour (juce::Colour (0xff121417));
            g.fillRect (2, 2, 364, 102);
            const juce::Rectangle<float> area (10.0f, 12.0f, 348.0f, 82.0f);
            if (!card.notes.empty())
                drawNotes (g, card.notes, area, juce::Colour (0xffff8c00));
            else
                drawWave (g, card.peaks, area);
            g.setColour (juce::Colour (0xff333840));
            g.fillRect (2, 103, 364, 2);
        }

        g.setColour (juce::Colour (0xffe6e8ea));
        g.setFont (uiFont (24.0f, false));
        g.drawText (card.title, juce::Rectangle<int> (16, strip ? 114 : 10, 336, 28), juce::Justification::centredLeft,
                    true);

        const int top = strip ? 152 : 48;
        const auto badgeFont = uiFont (19.0f, true);
        // The badge follows its text, and the detail follows the badge. Text 40 px wide makes a
        // badge of 64, so the detail starts at 92 and is 264 wide. Its right edge stays at 356
        // until the badge outgrows 328, where the width stops at 0.
        const int badgeWidth = (int)std::ceil (badgeFont.getStringWidthFloat (card.kind)) + 24;
        g.setColour (juce::Colour (0xffa85c00));
        g.drawRoundedRectangle (16.5f, (float)top + 0.5f, (float)std::max (0, badgeWidth - 1), 23.0f, 6.0f, 1.0f);
        g.setColour (juce::Colour (0xffff8c00));
        g.setFont (badgeFont);
        g.drawText (card.kind, juce::Rectangle<int> (24, top, std::max (0, badgeWidth - 16), 24),
                    juce::Justification::centred, false);

        if (card.detail.isNotEmpty())
        {
            // One line, shortened rather than squeezed.
            g.setColour (juce::Colour (0xff8b9099));
            g.setFont (uiFont (21.0f, false));
            g.drawText (card.detail, juce::Rectangle<int> (badgeWidth + 28, top, std::max (0, 328 - badgeWidth), 24),
                        juce::Justification::centredLeft, true);
        }

        // Drawn last so that the strip and its divider cannot cover the border.
        g.setColour (juce::Colour (0xff454b56));
        g.drawRoundedRectangle (1.5f, 1.5f, (float)width - 3.0f, (float)height - 3.0f, 12.0f, 1.0f);
    }
    return juce::ScaledImage (image, 2.0);
}
} // namespace sarnik
