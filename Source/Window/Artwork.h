#pragma once

// The pictures of the header, drawn from paths when first asked for: the
// program's 64 x 64 logo and the settings gear (its alpha is what the gear
// button paints).

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
juce::Image logoImage();
juce::Image gearImage();
} // namespace sarnik
