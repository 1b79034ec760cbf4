#pragma once

// The small glyphs drawn by controls and views alike: the play button's
// triangle or pause bars and the drag grip's dots.

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace sarnik
{
/** A play triangle, or two pause bars while playing, filling the area. */
void drawPlayGlyph (juce::Graphics& g, juce::Rectangle<float> area, bool playing, juce::Colour colour);
/** Two columns of three round dots of 4 x scale px, 6 x scale apart, centred; the accent when active, else grey. */
void drawGripDots (juce::Graphics& g, juce::Rectangle<float> area, bool active, std::optional<juce::Colour> colour,
                   float scale);
} // namespace sarnik
