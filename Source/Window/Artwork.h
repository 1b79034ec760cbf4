#pragma once

// The pictures of the header, drawn from paths when first asked for: the
// program's 64 x 64 logo, the settings gear (its alpha is what the gear
// button paints) and the icons of the main tabs.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
juce::Image logoImage();
juce::Image gearImage();
/** Library, filter studio, Music DNA and plugins, on a grid of 14 units. */
juce::Array<juce::Path> mainTabIcons();
} // namespace sarnik
