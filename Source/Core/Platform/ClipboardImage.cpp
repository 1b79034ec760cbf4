#include "Core/Platform/ClipboardImage.h"

#include "Core/Platform/ProcessSpawn.h"

namespace sarnik::platform
{
bool offerClipboardPng (const juce::MemoryBlock& png)
{
    if (png.isEmpty() || juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return false;
    // xclip reads the whole file before it forks to serve the selection, so the
    // file may go as soon as it returns.
    juce::TemporaryFile source (".png");
    if (! source.getFile().replaceWithData (png.getData(), png.getSize()))
        return false;
    return spawnAndWait ({ "xclip", "-selection", "clipboard", "-t", "image/png", "-i",
                           source.getFile().getFullPathName() },
                         5000)
           == 0;
}
} // namespace sarnik::platform
