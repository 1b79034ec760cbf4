#pragma once

// The small text helpers of the filter studio's tiles, panel and dock.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace sarnik
{

/** The count in decimal with "," between groups of three digits ("1,204"). */
juce::String formatCount (std::int64_t count);

} // namespace sarnik
