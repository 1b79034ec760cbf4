#pragma once

// Drawing helpers that several views share: the small arrangement picture of a
// project (the master strip and the project table's master cells), a part of a
// rounded outline as a progress or running border, and the small icon of a
// track kind. They keep no state and run inside paint calls.

#include "Core/Model/MiniArrangement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace sarnik
{
/** The arrangement picture in the area: a lane per row, a bar per block, the
    section starts as ticks at the top and the played fraction (clamped to 0..1)
    as a veil. A picture without rows or length leaves only the empty box. */
void drawMasterWaveform (juce::Graphics& g, juce::Rectangle<int> area, const MiniArrangementView& picture,
                         std::optional<double> played);

/** The part of the rounded rectangle's outline between the two phases (fractions
    of its length from the middle of the top edge, clockwise; they wrap past 1),
    as a polyline of about two points per pixel. Empty when the phases cover nothing. */
juce::Path roundedOutlinePath (juce::Rectangle<float> area, float corner, float startPhase, float endPhase);

/** Strokes that part of the outline of the area inset by half the thickness, with flat ends. */
void strokeBorderProgress (juce::Graphics& g, juce::Rectangle<float> area, float corner, float startPhase,
                           float endPhase, juce::Colour colour, float thickness);

/** The icon of a track kind (0 note, 1 audio wave, any other a folder), stroked into
    the square at the area's x and y as wide as the area. */
void drawTrackKindIcon (juce::Graphics& g, int kind, juce::Rectangle<float> area, juce::Colour colour);
} // namespace sarnik
