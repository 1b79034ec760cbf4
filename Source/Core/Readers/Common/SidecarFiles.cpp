#include "Core/Readers/Common/SidecarFiles.h"

namespace sarnik
{

StrSidecar findStrSidecar (const juce::File& musFile)
{
    StrSidecar sidecar;
    const auto stem = musFile.getFileNameWithoutExtension();
    for (const auto& entry : juce::RangedDirectoryIterator (musFile.getParentDirectory(), false, "*",
                                                            juce::File::findFiles))
    {
        const auto candidate = entry.getFile();
        if (! candidate.getFileExtension().equalsIgnoreCase (".str")
            || ! candidate.getFileNameWithoutExtension().equalsIgnoreCase (stem))
            continue;
        if (sidecar.found)
            return { juce::File(), false, true };
        sidecar.file = candidate;
        sidecar.found = true;
    }
    return sidecar;
}

} // namespace sarnik
