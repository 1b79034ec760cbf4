/*
 * Splits a tile into grip, picture and play button, and uses that one split both to draw the body
 * and to tell which part a point hits, so the two agree. For files, the peaks are normalised
 * first, and the share of the item they still cover converts between item positions and picture
 * positions: hit tests multiply by it, drawing divides by it. Nothing is kept between calls; the
 * caller supplies hover, play state and time.
 */
#include "UI/Views/FilterStudio/TileDrawing.h"

#include "UI/Controls/PeakNormalisation.h"
#include "UI/Look/Glyphs.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/ProjectCells.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"
#include "UI/Views/WaveformPainting.h"

#include <algorithm>

namespace sarnik
{
namespace
{
constexpr juce::uint32 waveColour = 0xff78440e;
constexpr juce::uint32 waveToneColour = 0xffb86a20;

// Left and top edges inside, right and bottom edges outside.
bool inside (juce::Rectangle<int> area, juce::Point<int> p)
{
    // Half-open edges give neighbouring areas no shared pixel: the grip's right edge is the
    // picture's first column. An area of width 0 contains no point.
    return p.x >= area.getX() && p.x < area.getRight() && p.y >= area.getY() && p.y < area.getBottom();
}
} // namespace

TileGeometry tileGeometry (juce::Rectangle<int> tile, int pictureHeight)
{
    // The 2 px are the frame on both sides, clamped so that tiny tiles give empty areas instead of
    // negative sizes. A 226 px tile leaves 224: 22 for the grip and 202 for the picture.
    const int w = std::max (0, tile.getWidth() - 2);
    const int h = std::max (0, tile.getHeight() - 2);
    const int gw = std::min (22, w);
    TileGeometry geometry;
    geometry.grip = {tile.getX() + 1, tile.getY() + 1, gw, h};
    geometry.picture = {tile.getX() + 1 + gw, tile.getY() + 1, w - gw, std::min (h, pictureHeight)};
    // Leaves 6 px to the picture's right and bottom edges. In a very narrow picture the button
    // reaches left over the grip.
    geometry.playButton = {geometry.picture.getRight() - 30, geometry.picture.getBottom() - 30, 24, 24};
    return geometry;
}

TileHit tileLayout (juce::Rectangle<int> tile, int pictureHeight, juce::Point<int> point, bool playButtonShown,
                    double scale)
{
    const auto geometry = tileGeometry (tile, pictureHeight);
    // The order decides overlaps: the grip wins over a button reaching into it, and the button
    // must come before the picture that surrounds it.
    if (inside (geometry.grip, point))
        return {TilePart::grip, 0.0};
    if (playButtonShown && inside (geometry.playButton, point))
        return {TilePart::playButton, 0.0};
    if (inside (geometry.picture, point))
        return {TilePart::picture, fractionAcross (geometry.picture, point.x) * scale};
    return {};
}

double tileWaveformScale (bool isFile, const std::vector<PeakRecord>& peaks)
{
    // Must use the same normalisation as the drawing, or clicks would land beside the drawn sound.
    // With 0.8 kept, a click at mid-picture means 0.4 of the item.
    return isFile ? normalisePeaks (peaks).keptFraction : 1.0;
}

void drawStudioTileBody (juce::Graphics& g, juce::Rectangle<int> tile, int pictureHeight, const TileBodyParams& params)
{
    const auto geometry = tileGeometry (tile, pictureHeight);
    const auto& picture = geometry.picture;

    std::optional<NormalisedPeaks> scaled;
    if (params.isFile && params.peaks != nullptr)
        scaled = normalisePeaks (*params.peaks);
    const double kept = scaled ? scaled->keptFraction : 1.0;

    g.setColour (juce::Colour (palette::panelLight));
    g.fillRect (geometry.grip);
    g.setColour (juce::Colour (palette::line));
    g.fillRect (geometry.grip.getRight() - 1, geometry.grip.getY(), std::min (1, geometry.grip.getWidth()),
                geometry.grip.getHeight());
    drawGripDots (g, geometry.grip.toFloat(), params.hovered, std::nullopt, 1.0f);

    g.setColour (juce::Colour (palette::panelDark));
    g.fillRect (picture);
    // A message replaces the picture only; progress and play button are still drawn over it.
    if (params.message.isNotEmpty())
    {
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (palette::textDim));
        g.drawFittedText (params.message, picture.reduced (7), juce::Justification::centred, 2);
    }
    else if (scaled)
    {
        drawMirroredWaveform (g, picture, scaled->peaks, juce::Colour (waveColour), juce::Colour (waveToneColour),
                              params.playhead, params.playing ? params.position : std::nullopt, params.now, kept, 1.0f);
    }
    else if (params.notes != nullptr)
    {
        drawNoteStripWithProgress (g, picture, noteStripOf (*params.notes), juce::Colour (palette::accent), std::nullopt,
                                   params.playhead, params.now);
    }

    if (params.playing && params.position.has_value())
    {
        const double position = *params.position;
        if (!params.isFile)
        {
            const int px = xAtFraction (picture, position);
            g.setColour (juce::Colour (palette::accentSoft).withAlpha (0.55f));
            g.fillRect (std::min (px, picture.getX()), picture.getY(), std::max (0, px - picture.getX()),
                        picture.getHeight());
        }
        // Undoes the hit test's scaling: 0.4 of the item with 0.8 kept lies at 0.5 of the picture.
        // Positions in the cut tail stop at the right edge.
        drawProgressLine (g, picture, std::min (position / kept, 1.0));
    }

    if (params.hovered || params.playing)
        tiles::drawPlayButton (g, geometry.playButton.toFloat(), params.playing, false);
}

int notePictureLimit()
{
    return 24000;
}

namespace tiles
{
void drawPlayButton (juce::Graphics& g, juce::Rectangle<float> area, bool playing, bool hovered)
{
    // The glyphs are laid out on a 24-unit grid scaled by the width alone, so the area should be
    // square.
    const float u = area.getWidth() / 24.0f;
    const float x = area.getX(), y = area.getY();
    g.setColour (juce::Colour (playing ? palette::accentHi : hovered ? palette::lineHi : palette::panelLight));
    g.fillEllipse (area);
    g.setColour (juce::Colour (playing ? palette::onAccent : palette::text));
    if (playing)
    {
        g.fillRect (x + 8 * u, y + 7 * u, 3 * u, 10 * u);
        g.fillRect (x + 13 * u, y + 7 * u, 3 * u, 10 * u);
        return;
    }
    juce::Path triangle;
    triangle.addTriangle (x + 9 * u, y + 7 * u, x + 9 * u, y + 17 * u, x + 17 * u, y + 12 * u);
    g.fillPath (triangle);
}
} // namespace tiles
} // namespace sarnik
