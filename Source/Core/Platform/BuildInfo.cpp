#include "Core/Platform/BuildInfo.h"

// Written by the build from git; only this file includes it, so a new commit
// compiles nothing else again.
#include "SarnikBuildIdentity.h"

namespace sarnik
{
juce::String buildInfoText()
{
    if (!builtFromGitCheckout())
        return buildVersionText() + " (not built from a git checkout)";
    return buildVersionText() + " (" + buildCommitText() + ", " + buildDateText() + ")";
}

bool builtFromGitCheckout()
{
    return SARNIK_GIT_CHECKOUT != 0;
}

juce::String buildVersionText()
{
    return SARNIK_VERSION_TEXT;
}

juce::String buildCommitText()
{
    return juce::String (SARNIK_COMMIT_TEXT) + (SARNIK_TREE_CHANGED ? "+" : "");
}

juce::String buildDateText()
{
    return SARNIK_COMMIT_DATE_TEXT;
}
} // namespace sarnik
