#include "Core/Export/Runs/CopyFileViaTemp.h"

namespace sarnik
{

juce::String copyFileViaTemp (const juce::File& folder, const juce::String& fileName, const TempFileWriter& writer,
                              juce::File* published)
{
    if (! folder.createDirectory() || ! folder.isDirectory())
        return "The target folder could not be created";
    const auto temporary = folder.getChildFile (fileName + "." + juce::Uuid().toDashedString() + ".teil");
    const auto error = writer (temporary);
    if (error.isNotEmpty())
    {
        temporary.deleteFile();
        return error;
    }
    const int dot = fileName.lastIndexOfChar ('.');
    const auto base = dot < 0 ? fileName : fileName.substring (0, dot);
    const auto extension = dot < 0 ? juce::String() : fileName.substring (dot);
    for (int attempt = 0; attempt < 10000; ++attempt)
    {
        const auto target = folder.getNonexistentChildFile (base, extension, true);
        if (target.exists())
            continue;
        if (temporary.moveFileTo (target))
        {
            if (published != nullptr)
                *published = target;
            return {};
        }
        if (! target.exists())
            break;
    }
    temporary.deleteFile();
    return "The file could not be renamed";
}

} // namespace sarnik
