#include "Core/Readers/Common/SidecarFiles.h"

#include "Core/Platform/FileTimes.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace sarnik
{
namespace
{
/** The .str files of one folder (any case of the extension), as one listing found them. */
struct ListedSidecars
{
    juce::String folder;
    juce::int64 folderModifiedMs = 0;
    std::vector<juce::File> files;
};

// A folder of many songs is listed once for all of them while its own time
// stays: adding, removing or renaming a file there sets it anew. A folder
// changed shortly before its listing is not kept, as a coarse clock may give
// a later change the same time.
constexpr juce::int64 settledMs = 2000;
constexpr std::size_t keptFolders = 8;

std::mutex keptMutex;
std::deque<ListedSidecars> kept;

std::vector<juce::File> listSidecars (const juce::File& folder)
{
    std::vector<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getFile().getFileExtension().equalsIgnoreCase (".str"))
            files.push_back (entry.getFile());
    return files;
}

std::vector<juce::File> sidecarsIn (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    const auto modified = platform::modificationTimeMs (folder);
    {
        const std::lock_guard lock (keptMutex);
        for (const auto& one : kept)
            if (one.folder == path && one.folderModifiedMs == modified)
                return one.files;
    }

    const auto listedAt = juce::Time::currentTimeMillis();
    auto files = listSidecars (folder);
    if (modified != 0 && modified < listedAt - settledMs && platform::modificationTimeMs (folder) == modified)
    {
        const std::lock_guard lock (keptMutex);
        kept.erase (std::remove_if (kept.begin(), kept.end(), [&] (const ListedSidecars& one) { return one.folder == path; }),
                    kept.end());
        kept.push_front ({ path, modified, files });
        if (kept.size() > keptFolders)
            kept.pop_back();
    }
    return files;
}
} // namespace

StrSidecar findStrSidecar (const juce::File& musFile)
{
    StrSidecar sidecar;
    const auto stem = musFile.getFileNameWithoutExtension();
    for (const auto& candidate : sidecarsIn (musFile.getParentDirectory()))
    {
        if (! candidate.getFileNameWithoutExtension().equalsIgnoreCase (stem))
            continue;
        if (sidecar.found)
            return { juce::File(), false, true };
        sidecar.file = candidate;
        sidecar.found = true;
    }
    return sidecar;
}

} // namespace sarnik
