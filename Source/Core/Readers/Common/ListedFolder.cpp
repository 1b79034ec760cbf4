/*
 * Answers which listed file has a given path, size or name, from hash tables laid over one flat
 * list of files. The tables for paths and sizes point into that list, so its entries must stay
 * where they are once paths() has run; the table for files directly in the folder works on its own
 * sorted copies. Each accessor of ListedFolder builds its table under its own once flag, which
 * makes threads asking meanwhile wait, and then reads it without a lock. In the tables built here,
 * emplace leaves an existing entry alone, so the first file with a key keeps it.
 */
#include "Core/Readers/Common/ListedFolder.h"

#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Common/SampleFolderIndex.h"

#include <algorithm>
#include <utility>

namespace sarnik
{

KnownFileIndex::KnownFileIndex (const std::vector<KnownFile>& files)
{
    byPath.reserve (files.size());
    for (const auto& file : files)
    {
        byPath.emplace (std::string_view (file.path), &file);
        // Unlooked sizes (-1) stay out, but a file that could not be looked at has size 0 and is
        // listed among the empty ones.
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
    // Static, so that the reference returned for an unknown size outlives the call.
    static const std::vector<const KnownFile*> none;
    const auto found = bySize.find (size);
    return found != bySize.end() ? found->second : none;
}

OwnFileNames::OwnFileNames (std::vector<std::pair<std::string, std::string>> files) : sorted (std::move (files))
{
    // Sorted before indexing: the views in byName point into these strings, and moving them
    // afterwards would leave the views on other text.
    std::sort (sorted.begin(), sorted.end());
    byName.reserve (sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        byName.emplace (std::string_view (sorted[i].first), i);
}

const std::string* OwnFileNames::exact (const std::string& name) const
{
    const auto found = byName.find (std::string_view (name));
    return found != byName.end() ? &sorted[found->second].second : nullptr;
}

const std::string* OwnFileNames::alike (const std::string& name)
{
    const auto keyOf = [] (const std::string& text)
    { return sampleNameKey (juce::String::fromUTF8 (text.data(), (int) text.size())).toStdString(); };
    // If the build throws, the flag stays unset and the next call starts over with a new map.
    std::call_once (keyed,
                    [&]
                    {
                        byKey = std::make_unique<std::unordered_map<std::string, std::size_t>>();
                        byKey->reserve (sorted.size());
                        for (std::size_t i = 0; i < sorted.size(); ++i)
                            byKey->emplace (keyOf (sorted[i].first), i);
                    });
    const auto found = byKey->find (keyOf (name));
    return found != byKey->end() ? &sorted[found->second].second : nullptr;
}

ListedFolder::ListedFolder (ProjectFolderFiles files) : listing (std::move (files))
{
}

const KnownFileIndex& ListedFolder::paths()
{
    std::call_once (pathsMade,
                    [this]
                    {
                        // Only the size lookups need the sizes.
                        lookUpListedSizes (listing);
                        // Must follow the size lookup, as the index files each size only once,
                        // while it is built.
                        pathIndex = std::make_unique<KnownFileIndex> (listing.files);
                    });
    return *pathIndex;
}

const FolderFileNames& ListedFolder::names()
{
    std::call_once (namesMade, [this] { nameIndex = std::make_unique<FolderFileNames> (listing); });
    return *nameIndex;
}

const KnownFile* ListedFolder::foldedPath (const juce::String& path)
{
    std::call_once (foldedMade,
                    [this]
                    {
                        // Equal ignoring case is equal once both are in upper case, character by character.
                        foldedIndex = std::make_unique<std::unordered_map<juce::String, std::size_t>>();
                        // Holds positions in list order, so of "/p/Kick.wav" and "/p/KICK.wav" the
                        // one listed first answers for both.
                        foldedIndex->reserve (listing.files.size());
                        for (std::size_t i = 0; i < listing.files.size(); ++i)
                            foldedIndex->emplace (juce::String::fromUTF8 (listing.files[i].path.c_str()).toUpperCase(), i);
                    });
    const auto found = foldedIndex->find (path.toUpperCase());
    return found != foldedIndex->end() ? &listing.files[found->second] : nullptr;
}

OwnFileNames& ListedFolder::ownFiles (const juce::File& folder)
{
    // Only the first call's folder counts; later calls get the same table whatever they pass.
    std::call_once (ownMade,
                    [&]
                    {
                        // With the folder "/p" the prefix is "/p/": "/p/a.wav" is kept as "a.wav",
                        // "/p/s/b.wav" drops out for its further slash, and "/p2/a.wav" fails the
                        // comparison thanks to the closing slash.
                        const auto prefix = toSlashPath (folder) + "/";
                        std::vector<std::pair<std::string, std::string>> own;
                        for (const auto& file : listing.files)
                            if (file.path.compare (0, prefix.size(), prefix) == 0
                                && file.path.find ('/', prefix.size()) == std::string::npos)
                                own.emplace_back (file.path.substr (prefix.size()), file.path);
                        ownIndex = std::make_unique<OwnFileNames> (std::move (own));
                    });
    return *ownIndex;
}

} // namespace sarnik
