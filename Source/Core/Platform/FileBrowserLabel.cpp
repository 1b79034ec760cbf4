#include "Core/Platform/FileBrowserLabel.h"

namespace sarnik
{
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
