#include "Core/Platform/FreeSpace.h"

namespace sarnik::platform
{
juce::int64 bytesFreeOnVolume (const juce::File& folder)
{
    // Walk up to a folder that exists: the volume query needs one.
    auto probe = folder;
    while (! probe.exists() && probe.getParentDirectory() != probe)
        probe = probe.getParentDirectory();
    const auto bytes = probe.getBytesFreeOnVolume();
    return bytes > 0 ? bytes : 0;
}
} // namespace sarnik::platform
