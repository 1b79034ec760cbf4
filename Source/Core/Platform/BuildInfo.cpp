#include "Core/Platform/BuildInfo.h"

namespace sarnik
{
juce::String buildInfoText()
{
    return buildVersionText() + " (" + buildCommitText() + "+, " + buildDateText() + ")";
}

juce::String buildVersionText()
{
    return SARNIK_VERSION_TEXT;
}

juce::String buildCommitText()
{
    return SARNIK_COMMIT_TEXT;
}

juce::String buildDateText()
{
    return SARNIK_BUILD_DATE_TEXT;
}
} // namespace sarnik
