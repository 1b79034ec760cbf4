/*
 * Measures and empties the two cache folders inside the data folder. cachedPictureFolders is the
 * one list that both the size and the clearing go through, so a folder added there is counted and
 * deleted alike.
 */
#include "App/Settings/CachedPictures.h"

#include "App/Shell/InterfaceNumbers.h"

#include <filesystem>

namespace sarnik
{
juce::Array<juce::File> cachedPictureFolders (const juce::File& dataFolder)
{
    return {dataFolder.getChildFile ("wavecache"), dataFolder.getChildFile ("look_cache")};
}

juce::int64 folderSizeInBytes (const juce::File& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root (folder.getFullPathName().toStdString());
    // Looks at the entry itself, so a root that is a link counts 0, as does a missing one.
    if (!fs::is_directory (fs::symlink_status (root, error)))
        return 0;

    juce::int64 total = 0;
    // The iterator enters no linked folder by default; linked files are skipped here.
    fs::recursive_directory_iterator walk (root, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment (error))
    {
        const auto status = walk->symlink_status (error);
        if (error)
            break;
        if (fs::is_regular_file (status))
        {
            // A file that vanishes during the walk is left out and the error cleared, as the loop
            // would otherwise stop there. Errors from the walk itself end it with the total so
            // far.
            const auto size = walk->file_size (error);
            if (!error)
                total += (juce::int64)size;
            error.clear();
        }
    }
    return total;
}

juce::int64 cachedPicturesSize (const juce::File& dataFolder)
{
    juce::int64 total = 0;
    for (const auto& folder : cachedPictureFolders (dataFolder))
        total += folderSizeInBytes (folder);
    return total;
}

juce::String clearButtonText (juce::int64 size)
{
    if (size > 0)
        return TRANS ("Clear (SIZE)").replace ("SIZE", interfaceSizeText (size));
    return TRANS ("Clear (empty)");
}

void clearCachedPictures (const juce::File& dataFolder)
{
    for (const auto& folder : cachedPictureFolders (dataFolder))
    {
        // The false means that links are not followed, so their targets survive.
        folder.deleteRecursively (false);
        folder.createDirectory();
    }
}
} // namespace sarnik
