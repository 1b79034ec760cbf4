#include "Core/Export/Runs/CopyFileViaTemp.h"

#include "Core/Export/SavedFiles.h"

namespace sarnik
{
namespace
{
/** Bytes a published name keeps free for a number in brackets. */
constexpr int numberRoom = 8;
} // namespace

juce::String copyFileViaTemp (const juce::File& folder, const juce::String& fileName, const TempFileWriter& writer,
                              juce::File* published)
{
    if (! folder.createDirectory() || ! folder.isDirectory())
        return "The target folder could not be created";
    // Short whatever the final name, so that a writer can add its own temporary name to it.
    const auto temporary = folder.getChildFile ("." + juce::Uuid().toDashedString() + ".teil");
    const auto error = writer (temporary);
    if (error.isNotEmpty())
    {
        temporary.deleteFile();
        return error;
    }
    const int dot = fileName.lastIndexOfChar ('.');
    const auto extension = dot < 0 ? juce::String() : fileName.substring (dot);
    auto base = shortenFileName (dot < 0 ? fileName : fileName.substring (0, dot),
                                 fileNameByteLimit - numberRoom - (int) extension.getNumBytesAsUTF8());
    if (base.isEmpty())
        base = "_";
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
