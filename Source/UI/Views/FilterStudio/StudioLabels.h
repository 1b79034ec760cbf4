#pragma once

// A fixed text of a filter studio view and the box it is drawn in, so that the
// room a translation needs can be measured against the room the view gives it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace sarnik
{
struct StudioLabel
{
    juce::String text;
    juce::Rectangle<int> box;
    float fontHeight = 11.0f;
    bool bold = false;
    /** How the view fits it: lines it may take and how far it may squeeze them. */
    int lines = 1;
    float minimumScale = 1.0f;
    /** A font of its own; otherwise the interface font of fontHeight and bold. */
    std::optional<juce::Font> font = std::nullopt;
};
} // namespace sarnik
