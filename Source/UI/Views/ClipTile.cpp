/*
 * Splits a tile rectangle into name strip, content, play button and drag grip, and paints a clip
 * into them. The strip is decided first, by height alone; the content is what remains, and both
 * buttons depend on whether there is a strip. The drawing asks the same area functions that
 * callers can use for hit tests, so a size changed there moves both together. Layers are painted
 * from back to front: strip, content, flash, play head, hover buttons and outline.
 */
#include "UI/Views/ClipTile.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr juce::uint32 contentFill = 0xff161616;
constexpr juce::uint32 buttonIdle = 0xd10a0b0d;

float brightnessOf (juce::Colour c)
{
    // The strongest channel decides, so pure blue counts as fully bright.
    return std::max ({c.getRed(), c.getGreen(), c.getBlue()}) / 255.0f;
}

void drawTileButton (juce::Graphics& g, juce::Rectangle<int> area, const ClipTileStyle& style, bool glyph, float inset)
{
    // The mouse position has to be in the same coordinates as the tile's area.
    const bool hot = style.mouseInside && area.contains (style.mouse);
    g.setColour (juce::Colour (hot ? palette::accent : buttonIdle));
    g.fillRect (area);
    const auto colour = juce::Colour (hot ? palette::onAccent : palette::accent);
    if (glyph)
        drawPlayGlyph (g, area.toFloat().reduced (inset), style.playing, colour);
    else
    {
        // A short tile cuts the dots at its edge rather than letting them run into the name strip.
        juce::Graphics::ScopedSaveState keep (g);
        g.reduceClipRegion (area);
        drawGripDots (g, area.toFloat(), hot, colour, 1.0f);
    }
}
} // namespace

juce::Rectangle<int> clipNameStripArea (juce::Rectangle<int> tile)
{
    // At 22 px the content keeps 8 px. The empty result has no height either, so clipContentArea
    // trims nothing from a lower tile.
    return tile.getHeight() >= 22 ? tile.withHeight (14) : juce::Rectangle<int> (tile.getX(), tile.getY(), 0, 0);
}

juce::Rectangle<int> clipContentArea (juce::Rectangle<int> tile)
{
    return tile.withTrimmedTop (clipNameStripArea (tile).getHeight());
}

juce::Rectangle<int> clipPlayButtonArea (juce::Rectangle<int> tile, bool playable)
{
    if (! playable)
        return {};
    // With a strip, the button sits inside it and leaves the content free. A tile with a strip but
    // narrower than 14 px also fails the 20 px test below.
    if (! clipNameStripArea (tile).isEmpty() && tile.getWidth() >= 14)
        return tile.withSize (14, 14);
    if (tile.getWidth() >= 20)
        return tile.withWidth (20);
    return {};
}

juce::Rectangle<int> clipDragGripArea (juce::Rectangle<int> tile, bool playable, bool draggable)
{
    if (! draggable || tile.getWidth() < 20)
        return {};
    const bool strip = ! clipNameStripArea (tile).isEmpty();
    // Without a strip the play button and the grip share the same height. At 46 px their 20 px
    // each leave 6 px between them; at 45 px the grip gives way.
    if (! (strip || ! playable || tile.getWidth() > 45))
        return {};
    const auto content = clipContentArea (tile);
    return content.withTrimmedLeft (content.getWidth() - std::min (content.getWidth(), 20));
}

// Both pointers may be null. The segments matter only together with a wave that has peaks, and the
// notes only when there is no such wave.
void drawClipTile (juce::Graphics& g, juce::Rectangle<int> area, const ClipTileStyle& style, const NoteStrip& notes,
                   const WaveDrawing* wave, const std::vector<ClipSegment>* segments)
{
    const auto strip = clipNameStripArea (area);
    const auto content = clipContentArea (area);
    const auto playButton = clipPlayButtonArea (area, style.playable);
    g.setColour (juce::Colour (palette::panelDark));
    g.fillRect (area);

    if (! strip.isEmpty())
    {
        g.setColour (style.selected ? juce::Colour (palette::accent) : style.colour);
        g.fillRect (strip);
        // The name makes room for the play button only while that button is shown. A hovered strip
        // of 100 px leaves 86 px for the name.
        const int shift = style.hovered && ! playButton.isEmpty() ? std::min (strip.getWidth(), 14) : 0;
        const int left = strip.getX() + shift;
        const int width = strip.getWidth() - shift;
        if (width > 25)
        {
            g.setColour (juce::Colour (brightnessOf (style.colour) > 0.62f ? palette::onAccent : palette::text));
            g.setFont (uiFont (9.0f, false));
            g.drawFittedText (style.name, left + 3, strip.getY(), std::max (0, width - 6), strip.getHeight(),
                              juce::Justification::centredLeft, 1, 0.8f);
        }
    }

    g.setColour (juce::Colour (contentFill));
    g.fillRect (content);
    auto drawColour = style.colour;
    // Lifts dark colours to half brightness so that notes and waves stand out from the nearly
    // black content. Hue, saturation and alpha stay; black turns into a mid grey. The strip and
    // the outline keep the clip's own colour.
    if (brightnessOf (drawColour) < 0.5f)
        drawColour = juce::Colour (drawColour.getHue(), drawColour.getSaturation(), 0.5f, drawColour.getFloatAlpha());

    // A missing file takes precedence over a wave or notes that may still be at hand.
    if (style.fileMissing)
    {
        g.setColour (juce::Colour (palette::warning));
        g.setFont (uiFont (9.0f, false));
        g.drawFittedText (TRANS ("missing"), content.getX() + 3, content.getY(), std::max (0, content.getWidth() - 6),
                          content.getHeight(), juce::Justification::centred, 1, 0.8f);
    }
    else if (wave != nullptr && ! wave->peaks.empty())
    {
        drawClipWave (g, content, *wave, segments, drawColour);
    }
    else
    {
        drawMiniNotes (g, content, notes, drawColour, nullptr, 0.0);
    }

    if (style.flash > 0.0f)
    {
        // The upper limit keeps the alpha values in range: at most 0.35 for the veil and 1 for the
        // frame.
        const float flash = std::min (style.flash, 1.0f);
        g.setColour (juce::Colour (palette::accent).withAlpha (flash * 0.35f));
        g.fillRect (content);
        g.setColour (juce::Colour (palette::accentHi).withAlpha (flash));
        g.drawRect (content.getX() + 1, content.getY() + 1, std::max (0, content.getWidth() - 2),
                    std::max (0, content.getHeight() - 2), 2);
    }

    if (style.playHead.has_value() && ! content.isEmpty())
    {
        g.setColour (juce::Colour (palette::accent));
        g.fillRect (xAtFraction (content, *style.playHead), content.getY(), 1, std::max (0, content.getHeight() - 1));
    }

    // The area functions know nothing of hovering, so they return button areas even for a tile
    // that shows no buttons at the moment.
    if (style.hovered)
    {
        // The inset leaves a glyph area of 8 px in the 14 px square and of 12 px across the 20 px
        // strip.
        if (! playButton.isEmpty())
            drawTileButton (g, playButton, style, true, strip.isEmpty() ? 4.0f : 3.0f);
        const auto grip = clipDragGripArea (area, style.playable, style.draggable);
        if (! grip.isEmpty())
            drawTileButton (g, grip, style, false, 0.0f);
    }

    const auto outline = area.toFloat().translated (0.5f, 0.5f).withSize (std::max (0.0f, area.getWidth() - 1.0f),
                                                                           std::max (0.0f, area.getHeight() - 1.0f));
    if (style.fileMissing)
    {
        g.setColour (juce::Colour (palette::lineHi));
        drawDashedOutline (g, outline, 0.0f);
    }
    else
    {
        g.setColour (style.colour.withAlpha (0.55f));
        g.drawRect (area, 1);
    }
    // Drawn last, so the 2 px frame covers the thin or dashed outline.
    if (style.selected)
    {
        g.setColour (juce::Colour (palette::accent));
        g.drawRect (area, 2);
    }
}
} // namespace sarnik
