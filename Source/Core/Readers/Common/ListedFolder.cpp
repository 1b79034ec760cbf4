#include "Core/Readers/Common/ListedFolder.h"

#include <utility>

namespace sarnik
{

KnownFileIndex::KnownFileIndex (const std::vector<KnownFile>& files)
{
    byPath.reserve (files.size());
    for (const auto& file : files)
    {
        byPath.emplace (std::string_view (file.path), &file);
        if (file.size >= 0)
            bySize[file.size].push_back (&file);
    }
}

const KnownFile* KnownFileIndex::first (std::string_view path) const
{
    const auto found = byPath.find (path);
    return found != byPath.end() ? found->second : nullptr;
}

const std::vector<const KnownFile*>& KnownFileIndex::withSize (std::int64_t size) const
{
    static const std::vector<const KnownFile*> none;
    const auto found = bySize.find (size);
    return found != bySize.end() ? found->second : none;
}

ListedFolder::ListedFolder (ProjectFolderFiles files) : listing (std::move (files))
{
}

const KnownFileIndex& ListedFolder::paths()
{
    if (pathIndex == nullptr)
        pathIndex = std::make_unique<KnownFileIndex> (listing.files);
    return *pathIndex;
}

const FolderFileNames& ListedFolder::names()
{
    if (nameIndex == nullptr)
        nameIndex = std::make_unique<FolderFileNames> (listing);
    return *nameIndex;
}

const KnownFile* ListedFolder::foldedPath (const juce::String& path)
{
    if (foldedIndex == nullptr)
    {
        // Equal ignoring case is equal once both are in upper case, character by character.
        foldedIndex = std::make_unique<std::unordered_map<juce::String, std::size_t>>();
        foldedIndex->reserve (listing.files.size());
        for (std::size_t i = 0; i < listing.files.size(); ++i)
            foldedIndex->emplace (juce::String::fromUTF8 (listing.files[i].path.c_str()).toUpperCase(), i);
    }
    const auto found = foldedIndex->find (path.toUpperCase());
    return found != foldedIndex->end() ? &listing.files[found->second] : nullptr;
}

} // namespace sarnik
