#pragma once

#include <juce_graphics/juce_graphics.h>

namespace sarnik
{
/** A folder outline on a grid of about 16 by 13 units; open shows the lid lifted. */
juce::Path folderIconPath (bool open);
} // namespace sarnik
