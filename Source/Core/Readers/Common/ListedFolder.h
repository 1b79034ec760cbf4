#pragma once

// One listing of a project folder with the lookups the readers make in it, each
// built on its first use: a folder of many projects is listed and indexed once
// for all of them, so that a project's search for its samples costs what its
// own references cost, not what the folder holds. The reads on several threads
// share a listing, so each lookup is built once, by the first that asks.

#include "Core/Readers/Common/FolderFileNames.h"
#include "Core/Readers/Common/ImportPipeline.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sarnik
{

/** Files by exact path (the first entry of a path, as a walk in list order
    finds it) and by size (in list order). Keeps pointers into the list, which
    must outlive the index. */
class KnownFileIndex
{
public:
    explicit KnownFileIndex (const std::vector<KnownFile>& files);

    /** The first file listed under exactly this path, or null. */
    const KnownFile* first (std::string_view path) const;

    /** The files of this size, in list order. */
    const std::vector<const KnownFile*>& withSize (std::int64_t size) const;

private:
    std::unordered_map<std::string_view, const KnownFile*> byPath;
    std::unordered_map<std::int64_t, std::vector<const KnownFile*>> bySize;
};

/** The files directly inside a folder by name, in byte order of name and then
    path: a name's first file, and the first whose name differs from it only in
    case or in the form of composed letters. */
class OwnFileNames
{
public:
    /** Pairs of a file's name and its path, in any order. */
    explicit OwnFileNames (std::vector<std::pair<std::string, std::string>> files);

    /** The path of the first file of exactly this name, or null. */
    const std::string* exact (const std::string& name) const;

    /** The path of the first file whose name has this name's sampleNameKey, or null. */
    const std::string* alike (const std::string& name);

private:
    std::vector<std::pair<std::string, std::string>> sorted;
    std::unordered_map<std::string_view, std::size_t> byName;
    std::once_flag keyed;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> byKey;
};

class ListedFolder
{
public:
    explicit ListedFolder (ProjectFolderFiles listing);
    ListedFolder (const ListedFolder&) = delete;
    ListedFolder& operator= (const ListedFolder&) = delete;

    /** The files; their sizes are looked up once paths() was asked for. */
    const ProjectFolderFiles& files() const { return listing; }

    /** The files by exact path and by size. */
    const KnownFileIndex& paths();

    /** The files by file name. */
    const FolderFileNames& names();

    /** The first file whose whole path is the text without regard to letter case, or null. */
    const KnownFile* foldedPath (const juce::String& path);

    /** The files directly inside the listed folder, which is the folder given. */
    OwnFileNames& ownFiles (const juce::File& folder);

private:
    ProjectFolderFiles listing;
    std::once_flag pathsMade, namesMade, foldedMade, ownMade;
    std::unique_ptr<KnownFileIndex> pathIndex;
    std::unique_ptr<FolderFileNames> nameIndex;
    std::unique_ptr<std::unordered_map<juce::String, std::size_t>> foldedIndex;
    std::unique_ptr<OwnFileNames> ownIndex;
};

} // namespace sarnik
