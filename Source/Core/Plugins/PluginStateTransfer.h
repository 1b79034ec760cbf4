#pragma once

// Which source formats carry plugin states that the program can use: the
// export's plugin-state transfer can read them again for the formats of
// canTransferPluginStates, and of those, all but the two Apple formats give
// states that work outside their workstation (listening through the plugin,
// offering it as an export instrument).

#include <juce_core/juce_core.h>

namespace sarnik
{

/** True exactly for the source format ids whose plugin states the export can
    carry over. Exact, case-sensitive, no trimming; the empty text gives false. */
bool canTransferPluginStates (const juce::String& sourceFormat) noexcept;

/** canTransferPluginStates without "logic" and "garageband", whose stored
    states only their own workstation can load. */
bool formatHasUsablePluginStates (const juce::String& sourceFormat) noexcept;

} // namespace sarnik
