#pragma once

// Where a small top-level window goes: back where the user put it while enough
// of it stays reachable, else centred.

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace sarnik
{

/** The remembered top-left corner when the window's top-left 100 x 30 (or the whole
    window when smaller) lies inside the area; else the window centred in the area. */
juce::Point<int> keepWindowOnScreen (std::optional<juce::Point<int>> remembered, int width, int height,
                                     juce::Rectangle<int> area);

} // namespace sarnik
