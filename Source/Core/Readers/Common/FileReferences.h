#pragma once

// How the audio file references of one import are found on this computer: the
// user's sample choices first, the sample folders second. The resolver asks
// both, caches every answer for the rest of the import, remembers which path
// of the project resolved to which file, and at the end hands the folder
// matches and the used choices over to the project. Nothing here reports an
// error: what stays unresolved is recorded later as missing.
//
// A resolver and its tables belong to the thread that runs the import.

#include "Core/Model/Project.h"
#include "Core/Model/SampleChoice.h"
#include "Core/Formats/XmlNode.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace sarnik
{

class SampleFolderIndex;

/** The key under which a reference is looked up. */
struct FileReference
{
    /** As the project names it. */
    std::string path;
    /** The size the project states, as decimal text; empty when it states none. */
    std::string sizeText;
    /** The path cannot depend on the project's folder. */
    bool absolute = false;

    bool operator< (const FileReference& other) const
    {
        return std::tie (path, sizeText) < std::tie (other.path, other.sizeText);
    }
};

/** Both texts copied unchanged; absolute for a drive-letter path ("C:/", "c:\"),
    a "file:" URL (any case) or a path that begins with "/". */
FileReference fileUrlToPath (std::string_view path, std::string_view sizeText);

/** Both texts copied unchanged, never absolute. */
FileReference plainFileReference (std::string_view path, std::string_view sizeText);

/** At least two bytes, a leading "/" and a second byte other than "/". */
bool isPosixAbsolutePath (std::string_view path);

/** The user's choices by (scope, lookup path, lookup size). */
struct SampleChoiceTable
{
    std::map<std::tuple<std::string, std::string, std::string>, SampleChoice> rows;

    /** The choice made for this project's scope, and for an absolute reference
        then the one made for every project (empty scope); null otherwise or for
        an empty reference path. */
    const SampleChoice* find (const std::string& scope, const FileReference& reference) const;
};

/** The first row of each key stays. */
SampleChoiceTable buildSampleChoiceTable (const std::vector<SampleChoice>& rows);

/** A sample reference a format converter lists for its wrapper. */
struct SampleReference
{
    /** The path to look up, as the converter determined it. */
    std::string path;
    /** Where the clip that uses the sample lies; empty where the converter has no such text. */
    std::string trackId;
    std::string time;
    std::string slotId;
    /** The path as the project file names it: the key for choices and missing samples. */
    std::string lookupPath;

    /** Another reference of the list has the same path and a different lookup path. */
    bool isAmbiguous (const std::vector<SampleReference>& list) const;
};

/** A sample-folder answer as the resolver keeps it. */
struct FolderMatch
{
    /** 0 one file found, 1 several candidates, 2 none, 3 no search possible. */
    std::int32_t status = 3;
    std::string foundPath;
    /** The sample-folder root of the found file, with "/" separators. */
    std::string sampleFolder;
    /** "name_groesse", "name" or "pfadende". */
    std::string matchMethod;
    std::optional<std::int32_t> candidates;
};

/** The three texts under which a reference is stored for choices and missing samples. */
struct ReferenceLabel
{
    std::string lookupPath;
    std::string lookupSize;
    /** Empty for an absolute reference; the project's scope, or "project" for a new one. */
    std::string lookupScope;
};

class FileResolver
{
public:
    /** A cached choice: the chosen path and whether a file exists there now. */
    struct ChoiceEntry
    {
        std::int64_t choiceId = 0;
        std::string chosenPath;
        bool exists = false;
    };

    /** Holds both by pointer (either may be null) and owns neither. */
    FileResolver (SampleFolderIndex* index, const SampleChoiceTable* choices, std::string scope);

    /** The user's choice for the reference when there is one (a choice whose
        file is gone answers empty and blocks the folders), else the sample
        folders for the path and size. Empty when unresolved. A lookup without
        size records the path's first result for mappedPath. */
    std::string resolve (const std::string& path, std::optional<std::int64_t> expectedSize,
                         const FileReference& reference);

    /** resolve for every unambiguous reference, without size; true once anything resolved. */
    bool resolveAll (const std::vector<SampleReference>& references);

    /** Asks only the user's choices for the reference; true when one names an existing file. */
    bool resolveByChoice (const SampleReference& reference, const std::vector<SampleReference>& list);

    /** The empty reference for an ambiguous one, else fileUrlToPath of its lookup path. */
    FileReference referenceFor (const SampleReference& reference, const std::vector<SampleReference>& list) const;

    /** The path the text resolved to, or the text itself. */
    std::string mappedPath (const std::string& path) const;

    /** Puts the resolved paths into every "path" attribute of the File
        elements with external="true"; nothing when nothing resolved. */
    void rewriteExternalPaths (XmlNode& root) const;

    ReferenceLabel referenceLabel (const FileReference& reference) const;

    /** The cached choice of the reference, or null. Reads the cache only. */
    const ChoiceEntry* choiceEntry (const FileReference& reference) const;

    /** The id of the cached choice whose file is gone; none otherwise. */
    std::optional<std::int64_t> missingChoiceId (const FileReference& reference) const;

    /** The candidate count of the cached folder answer; none without one. */
    std::optional<std::int32_t> folderMatches (const std::string& path, std::optional<std::int64_t> size) const;

    /** The cached folder answer when it found one file, else null. */
    const FolderMatch* folderMatch (const std::string& path, std::optional<std::int64_t> size) const;

    /** Appends the found folder files to locatedFiles and the used, existing
        choices to chosenFiles, each path once, in key order. */
    void handOver (Project& project) const;

    bool anyResolved() const { return resolvedAny; }

private:
    std::optional<std::string> lookupChoice (const FileReference& reference);
    std::string lookupFolders (const std::string& path, std::optional<std::int64_t> size);

    using FolderKey = std::pair<std::string, std::optional<std::int64_t>>;

    SampleFolderIndex* index = nullptr;
    const SampleChoiceTable* choices = nullptr;
    std::string scope;
    /** An absent size orders before every present one. */
    std::map<FolderKey, FolderMatch> folderCache;
    std::map<FileReference, ChoiceEntry> choiceCache;
    /** Project path to found path; the first entry of a path stays. */
    std::map<std::string, std::string> resolvedPaths;
    bool resolvedAny = false;
};

} // namespace sarnik
