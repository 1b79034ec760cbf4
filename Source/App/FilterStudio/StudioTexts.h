#pragma once

// The small text helpers of the filter studio's tiles, panel and dock.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace sarnik
{

/** The count with the interface language's thousands separators ("1,204", German "1.204"). */
juce::String formatCount (std::int64_t count);

/** Why a sample has no sound features, from the reason the library stored for it. */
juce::String soundFeatureReasonText (const std::string& reason);

} // namespace sarnik
