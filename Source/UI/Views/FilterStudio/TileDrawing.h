#pragma once

// The body of a filter studio tile and its hit zones: the drag grip at the
// left, the note picture or waveform, the static progress and the round play
// button. Free functions without state, shared by the tiles, the dock and the
// views that show the same small pictures.

#include "App/ProjectDetail/Pictures.h"
#include "Core/Analysis/Sound/WaveSummary.h"
#include "UI/Controls/PreviewPlayhead.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace sarnik
{
/** What one tile's body shows; the pointers may be null (nothing of that kind to draw). */
struct TileBodyParams
{
    const NotePicture* notes = nullptr;
    const std::vector<PeakRecord>* peaks = nullptr;
    /** Drawn instead of any picture when not empty. */
    juce::String message;
    bool isFile = false;
    bool hovered = false;
    bool playing = false;
    /** The play position as a fraction 0..1 of the item; none when the tile is not playing. */
    std::optional<double> position;
    /** The caller's moving play head, when one is drawn for this tile. */
    const PreviewPlayhead* playhead = nullptr;
    double now = 0.0;
};

struct TileGeometry
{
    juce::Rectangle<int> grip, picture, playButton;
};

enum class TilePart
{
    elsewhere = 0,
    grip = 1,
    playButton = 2,
    picture = 3
};

struct TileHit
{
    TilePart part = TilePart::elsewhere;
    /** Only for the picture: the fraction 0..1 of the whole item. */
    double position = 0.0;
};

/** The grip (at most 22 px wide), the picture right of it (at most pictureHeight
    tall) and the 24 px play button in the picture's bottom right corner, inside a
    1 px frame. A tile narrower than 25 px gets a picture of width 0. */
TileGeometry tileGeometry (juce::Rectangle<int> tile, int pictureHeight);

/** The part under the point; "inside" takes the left and top edges, not the right and
    bottom ones. The picture's position is scaled by `scale` (see tileWaveformScale). */
TileHit tileLayout (juce::Rectangle<int> tile, int pictureHeight, juce::Point<int> point, bool playButtonShown,
                    double scale);

/** For a file, the share of it that the drawn (tail-cut) waveform covers; otherwise 1. */
double tileWaveformScale (bool isFile, const std::vector<PeakRecord>& peaks);

void drawStudioTileBody (juce::Graphics& g, juce::Rectangle<int> tile, int pictureHeight, const TileBodyParams& params);

/** The largest note count of one clip that is drawn as a note picture. */
int notePictureLimit();

namespace tiles
{
/** The round play button: a pause glyph on amber while playing, else a triangle
    on a dark (or, hovered, lighter) disc. Kept apart from the project table's. */
void drawPlayButton (juce::Graphics& g, juce::Rectangle<float> area, bool playing, bool hovered);
} // namespace tiles
} // namespace sarnik
