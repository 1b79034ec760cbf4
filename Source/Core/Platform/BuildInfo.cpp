#include "Core/Platform/BuildInfo.h"

namespace sarnik
{
juce::String buildInfoText()
{
    return juce::String (SARNIK_VERSION_TEXT) + " (" + SARNIK_COMMIT_TEXT + "+, " + SARNIK_BUILD_DATE_TEXT + ")";
}
} // namespace sarnik
