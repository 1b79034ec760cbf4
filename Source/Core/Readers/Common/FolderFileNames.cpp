/*
 * Indexes a finished listing by bare file name, once as written and once in lower case. Both maps
 * hold positions in the listing, not paths, and at turns them back into files, so the listing must
 * stay unchanged while this object is used.
 */
#include "Core/Readers/Common/FolderFileNames.h"

#include <algorithm>

namespace sarnik
{

FolderFileNames::FolderFileNames (const ProjectFolderFiles& listing) : files (&listing)
{
    for (std::size_t i = 0; i < listing.files.size(); ++i)
    {
        const auto& path = listing.files[i].path;
        const auto slash = path.rfind ('/');
        // For "a/b/Kick.wav" the last slash is at 3 and the name starts at 4; a path without a
        // slash is the name itself.
        const auto name = juce::String::fromUTF8 (path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
        byName.emplace (name, i);
        byLowerName.emplace (name.toLowerCase(), i);
    }
}

std::vector<juce::File> FolderFileNames::at (const std::multimap<juce::String, std::size_t>& map,
                                             const juce::String& key) const
{
    std::vector<std::size_t> indexes;
    const auto [first, last] = map.equal_range (key);
    for (auto entry = first; entry != last; ++entry)
        indexes.push_back (entry->second);
    // Positions in ascending order are listing order.
    std::sort (indexes.begin(), indexes.end());
    std::vector<juce::File> found;
    for (const auto index : indexes)
        found.emplace_back (juce::String::fromUTF8 (files->files[index].path.c_str()));
    return found;
}

std::vector<juce::File> FolderFileNames::named (const juce::String& name) const
{
    return at (byName, name);
}

std::vector<juce::File> FolderFileNames::namedIgnoringCase (const juce::String& name) const
{
    return at (byLowerName, name.toLowerCase());
}

} // namespace sarnik
