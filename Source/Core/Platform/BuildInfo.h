#pragma once

#include <juce_core/juce_core.h>

namespace sarnik
{
/** The build information: version, then in parentheses the commit identifier
    with a plus sign and, after a comma, the build date, for example
    "1.4.2 (c3cdb187+, 2026-12-11)". All three are fixed when the program is built. */
juce::String buildInfoText();

/** Its three parts: "1.4.2", "c3cdb187" and "2026-12-11". */
juce::String buildVersionText();
juce::String buildCommitText();
juce::String buildDateText();
} // namespace sarnik
