#pragma once

// The one drawing of a clip tile, shared by the arrangement and the session
// view: a name strip in the clip's colour, its notes or the waveform of its
// sample, a play head, a play button and a drag grip while hovered, a flash and
// an outline. The areas of a tile also serve the views' hit tests.

#include "UI/Look/Glyphs.h"
#include "UI/Views/WaveformPainting.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace sarnik
{
struct ClipTileStyle
{
    juce::Colour colour;
    juce::String name;
    bool selected = false;
    bool hovered = false;
    bool playable = false;
    bool draggable = false;
    bool playing = false;
    bool fileMissing = false;
    /** 0..1 of the search pulse. */
    float flash = 0.0f;
    /** The play head as a fraction of the tile's content; none when it shows none. */
    std::optional<double> playHead;
    juce::Point<int> mouse;
    bool mouseInside = false;
};

/** The top 14 px of a tile at least 22 px tall, else empty. */
juce::Rectangle<int> clipNameStripArea (juce::Rectangle<int> tile);
/** The tile below its name strip. */
juce::Rectangle<int> clipContentArea (juce::Rectangle<int> tile);
/** A 14 px square at the top left of a tile with a strip, else a 20 px strip at the left; empty when not playable or too narrow. */
juce::Rectangle<int> clipPlayButtonArea (juce::Rectangle<int> tile, bool playable);
/** The right 20 px of the content; empty where it would crowd a narrow, stripless playable tile. */
juce::Rectangle<int> clipDragGripArea (juce::Rectangle<int> tile, bool playable, bool draggable);

void drawClipTile (juce::Graphics& g, juce::Rectangle<int> tile, const ClipTileStyle& style, const NoteStrip& notes,
                   const WaveDrawing* wave, const std::vector<ClipSegment>* segments);
} // namespace sarnik
