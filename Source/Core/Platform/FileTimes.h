#pragma once

// A file's modification time to the millisecond. The framework's own answer is
// whole seconds here, so two files written within one second would look alike.

#include <juce_core/juce_core.h>

namespace sarnik::platform
{

/** Milliseconds since 1970; 0 when the file cannot be read. */
juce::int64 modificationTimeMs (const juce::File& file);

} // namespace sarnik::platform
