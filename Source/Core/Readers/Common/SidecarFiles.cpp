#include "Core/Readers/Common/SidecarFiles.h"

#include "Core/Platform/FileTimes.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

namespace sarnik
{
namespace
{
/** The .str files of one folder (any case of the extension) by their name
    without extension in upper case, as equal ignoring case compares, each name
    in listing order. */
struct ListedSidecars
{
    juce::String folder;
    juce::int64 folderModifiedMs = 0;
    std::multimap<juce::String, juce::File> byStem;
};

// A folder of many songs is listed once for all of them while its own time
// stays: adding, removing or renaming a file there sets it anew. A folder
// changed shortly before its listing is not kept, as a coarse clock may give
// a later change the same time.
constexpr juce::int64 settledMs = 2000;
constexpr std::size_t keptFolders = 8;

std::mutex keptMutex;
std::deque<std::shared_ptr<const ListedSidecars>> kept;

std::shared_ptr<const ListedSidecars> listSidecars (const juce::File& folder, juce::int64 modified)
{
    auto listed = std::make_shared<ListedSidecars>();
    listed->folder = folder.getFullPathName();
    listed->folderModifiedMs = modified;
    // Names only: the folder's other files are not looked at one by one.
#if JUCE_WINDOWS
    const std::filesystem::path path (listed->folder.toWideCharPointer());
#else
    const std::filesystem::path path (listed->folder.toStdString());
#endif
    std::error_code error;
    for (std::filesystem::directory_iterator entry (path, error), end; ! error && entry != end; entry.increment (error))
    {
#if JUCE_WINDOWS
        const juce::String name (entry->path().filename().wstring().c_str());
#else
        const auto name = juce::String::fromUTF8 (entry->path().filename().c_str());
#endif
        const juce::File file = folder.getChildFile (name);
        std::error_code kind;
        if (file.getFileExtension().equalsIgnoreCase (".str") && ! entry->is_directory (kind))
            listed->byStem.emplace (file.getFileNameWithoutExtension().toUpperCase(), file);
    }
    return listed;
}

std::shared_ptr<const ListedSidecars> sidecarsIn (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    const auto modified = platform::modificationTimeMs (folder);
    {
        const std::lock_guard lock (keptMutex);
        for (const auto& one : kept)
            if (one->folder == path && one->folderModifiedMs == modified)
                return one;
    }

    const auto listedAt = juce::Time::currentTimeMillis();
    auto listed = listSidecars (folder, modified);
    if (modified != 0 && modified < listedAt - settledMs && platform::modificationTimeMs (folder) == modified)
    {
        const std::lock_guard lock (keptMutex);
        kept.erase (std::remove_if (kept.begin(), kept.end(), [&] (const auto& one) { return one->folder == path; }),
                    kept.end());
        kept.push_front (listed);
        if (kept.size() > keptFolders)
            kept.pop_back();
    }
    return listed;
}
} // namespace

StrSidecar findStrSidecar (const juce::File& musFile)
{
    const auto listed = sidecarsIn (musFile.getParentDirectory());
    const auto [first, last] = listed->byStem.equal_range (musFile.getFileNameWithoutExtension().toUpperCase());
    if (first == last)
        return {};
    if (std::next (first) != last)
        return { juce::File(), false, true };
    return { first->second, true, false };
}

} // namespace sarnik
