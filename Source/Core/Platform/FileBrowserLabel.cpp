/*
 * Picks the wording at compile time; both functions must spell it alike, so that translating the
 * plain text later finds the same entry.
 */
#include "Core/Platform/FileBrowserLabel.h"

namespace sarnik
{
const char* revealInFileBrowserText()
{
#if JUCE_WINDOWS
    return "Show in Explorer";
#elif JUCE_MAC
    return "Show in Finder";
#else
    return "Show in folder";
#endif
}

juce::String revealInFileBrowserLabel()
{
#if JUCE_WINDOWS
    return TRANS ("Show in Explorer");
#elif JUCE_MAC
    return TRANS ("Show in Finder");
#else
    return TRANS ("Show in folder");
#endif
}
} // namespace sarnik
