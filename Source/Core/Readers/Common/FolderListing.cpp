/*
 * Walks a folder on disk once and answers name lookups from memory afterwards. The constructor
 * puts each regular file into one vector and its position into two maps, by exact and by
 * lower-case name; the lookups collect positions and return pointers into that vector. Disk errors
 * throw nothing here: the walk ends and what was listed so far stays usable.
 */
#include "Core/Readers/Common/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace sarnik
{
namespace
{
std::filesystem::path pathOf (const juce::File& file)
{
#if JUCE_WINDOWS
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
#else
    return std::filesystem::path (file.getFullPathName().toStdString());
#endif
}

juce::File fileOf (const std::filesystem::path& path)
{
#if JUCE_WINDOWS
    return juce::File (juce::String (path.wstring().c_str()));
#else
    return juce::File (juce::String::fromUTF8 (path.string().c_str()));
#endif
}

// The pointers refer to elements of the listing's own vector and must not be used after the
// listing is gone.
std::vector<const juce::File*> matches (const std::multimap<juce::String, std::size_t>& map, const juce::String& key,
                                        const std::vector<juce::File>& files)
{
    std::vector<std::size_t> indexes;
    const auto [first, last] = map.equal_range (key);
    for (auto at = first; at != last; ++at)
        indexes.push_back (at->second);
    std::sort (indexes.begin(), indexes.end());
    std::vector<const juce::File*> found;
    for (const auto index : indexes)
        found.push_back (&files[index]);
    return found;
}
} // namespace

FolderListing::FolderListing (const juce::File& folder, bool recursive, std::size_t maxEntries)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const auto root = pathOf (folder);
    if (folder == juce::File() || ! fs::is_directory (root, error))
        return;

    std::size_t entries = 0;
    const auto add = [&] (const fs::directory_entry& entry)
    {
        std::error_code entryError;
        if (! entry.is_regular_file (entryError))
            return;
        const auto file = fileOf (entry.path());
        // The position is taken before push_back, so listed.size() is the index the file is about
        // to get.
        byName.emplace (file.getFileName(), listed.size());
        byLowerName.emplace (file.getFileName().toLowerCase(), listed.size());
        listed.push_back (file);
    };

    if (! recursive)
    {
        for (fs::directory_iterator walk (root, fs::directory_options::skip_permission_denied, error), end;
             ! error && walk != end; walk.increment (error))
        {
            // Folders and other entries count as well as files. With a bound of 3, the fourth
            // entry sets the flag and is not listed.
            if (++entries > maxEntries)
            {
                cut = true;
                return;
            }
            add (*walk);
        }
        return;
    }

    // A link back to a folder entered already (a loop) is not entered again.
    std::set<fs::path> visited;
    // The root is entered first, so a link below it that leads back to it is recognised as seen.
    visited.insert (fs::weakly_canonical (root, error));
    fs::recursive_directory_iterator walk (
        root, fs::directory_options::follow_directory_symlink | fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; ! error && walk != end; walk.increment (error))
    {
        if (++entries > maxEntries)
        {
            cut = true;
            return;
        }
        std::error_code entryError;
        if (walk->is_directory (entryError))
        {
            const auto canonical = fs::canonical (walk->path(), entryError);
            // Canonical paths make two links to one folder equal. Only the descent is cancelled,
            // so the walk goes on with the next sibling; a folder whose real path cannot be
            // determined is not entered either.
            if (entryError || ! visited.insert (canonical).second)
                walk.disable_recursion_pending();
            continue;
        }
        add (*walk);
    }
}

std::vector<const juce::File*> FolderListing::named (const juce::String& name) const
{
    return matches (byName, name, listed);
}

std::vector<const juce::File*> FolderListing::namedIgnoringCase (const juce::String& name) const
{
    return matches (byLowerName, name.toLowerCase(), listed);
}

} // namespace sarnik
