#pragma once

#include <juce_core/juce_core.h>

namespace sarnik::platform
{
/** Bytes on the folder's volume that are available to the current user; 0 when the system cannot tell. */
juce::int64 bytesFreeOnVolume (const juce::File& folder);
} // namespace sarnik::platform
