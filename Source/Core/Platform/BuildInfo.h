#pragma once

#include <juce_core/juce_core.h>

namespace sarnik
{
/** The build information: the version, then in parentheses the commit the
    program was built from, a plus sign when the tree held changes beside it,
    and after a comma the date of that commit, for example
    "1.4.2 (c3cdb187+, 2026-12-11)". A build from no git checkout says so:
    "1.4.2 (not built from a git checkout)". Read from git at every build. */
juce::String buildInfoText();

/** Whether the program was built from a git checkout. */
bool builtFromGitCheckout();

/** The parts: "1.4.2"; the commit with its plus sign, "c3cdb187+"; and the
    commit's date, "2026-12-11". The last two are empty outside a checkout. */
juce::String buildVersionText();
juce::String buildCommitText();
juce::String buildDateText();
} // namespace sarnik
