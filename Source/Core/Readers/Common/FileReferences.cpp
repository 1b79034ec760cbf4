/*
 * Turns the file texts of one import into paths of existing files. A reference is built by
 * fileUrlToPath or plainFileReference, and FileResolver::resolve takes it to the choice table
 * first and to the sample folder index when the table has no row for it. Both answers go into
 * caches that the const methods (choiceEntry, missingChoiceId, folderMatches, folderMatch,
 * handOver) read without searching, so those tell something useful after the resolve calls. The
 * map from project path to found path is filled on the way and feeds mappedPath and
 * rewriteExternalPaths.
 */
#include "Core/Readers/Common/FileReferences.h"

#include "Core/Platform/PathRules.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/SampleFolderIndex.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace sarnik
{
namespace
{
bool isAsciiLetter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool startsWithFileScheme (std::string_view text)
{
    constexpr std::string_view scheme = "file:";
    if (text.size() < scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i)
    {
        auto c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
        if (c != scheme[i])
            return false;
    }
    return true;
}

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// Absolute by the rules of the running system: on POSIX "C:/a.wav" does not count, although
// fileUrlToPath marks it absolute.
bool isNativeAbsolute (const std::string& path)
{
    return platform::isAbsolutePath (fromUtf8 (path), platform::currentPathStyle());
}

/** A regular file (not a folder, FIFO or device) exists at a path that is absolute on this system. */
bool fileExistsAt (const std::string& path)
{
    // The absolute test has to come first: juce::File expects a full path and would take a
    // relative one from the current working directory.
    return isNativeAbsolute (path) && isRegularFile (juce::File (fromUtf8 (path)));
}

// Walks the whole tree, since File elements may sit at any depth. Paths are compared as exact
// text, and one that has no entry in the map stays as the project wrote it.
void rewriteFileElements (XmlNode& node, const std::map<std::string, std::string>& resolvedPaths)
{
    if (node.name == "File")
    {
        const auto* external = findAttribute (node, "external");
        if (external != nullptr && *external == "true")
            for (auto& attribute : node.attributes)
                if (attribute.first == "path")
                    if (const auto found = resolvedPaths.find (attribute.second); found != resolvedPaths.end())
                        attribute.second = found->second;
    }
    for (auto& child : node.children)
        rewriteFileElements (child, resolvedPaths);
}
} // namespace

FileReference fileUrlToPath (std::string_view path, std::string_view sizeText)
{
    FileReference reference;
    reference.path = std::string (path);
    reference.sizeText = std::string (sizeText);
    // Three characters are needed, so the size test guards the indexing. "C:/a.wav" passes, while
    // "C:a.wav" does not: without the separator it depends on the current folder of that drive.
    const bool driveLetter = path.size() >= 3 && isAsciiLetter (path[0]) && path[1] == ':'
                             && (path[2] == '\\' || path[2] == '/');
    reference.absolute = driveLetter || startsWithFileScheme (path) || (! path.empty() && path[0] == '/');
    return reference;
}

FileReference plainFileReference (std::string_view path, std::string_view sizeText)
{
    return { std::string (path), std::string (sizeText), false };
}

bool isPosixAbsolutePath (std::string_view path)
{
    return path.size() >= 2 && path[0] == '/' && path[1] != '/';
}

// The row of the project's own scope wins over the row for all projects. A relative path never
// reaches the second lookup, because the same text can mean a different file in another project.
const SampleChoice* SampleChoiceTable::find (const std::string& scope, const FileReference& reference) const
{
    if (reference.path.empty())
        return nullptr;

    if (! scope.empty())
        if (const auto found = rows.find ({ scope, reference.path, reference.sizeText }); found != rows.end())
            return &found->second;

    if (reference.absolute)
        if (const auto found = rows.find ({ std::string(), reference.path, reference.sizeText }); found != rows.end())
            return &found->second;

    return nullptr;
}

SampleChoiceTable buildSampleChoiceTable (const std::vector<SampleChoice>& rows)
{
    SampleChoiceTable table;
    // emplace leaves an existing key alone, so with duplicate rows the order of the input decides.
    for (const auto& row : rows)
        table.rows.emplace (std::make_tuple (row.scope, row.lookupPath, row.lookupSize), row);
    return table;
}

// Two entries with path "kick.wav" but lookup paths "a/kick.wav" and "b/kick.wav" make each other
// ambiguous: an answer stored under the shared path could not tell them apart. Exact duplicates do
// not count. The list is scanned on each call.
bool SampleReference::isAmbiguous (const std::vector<SampleReference>& list) const
{
    for (const auto& other : list)
        if (other.path == path && other.lookupPath != lookupPath)
            return true;
    return false;
}

FileResolver::FileResolver (SampleFolderIndex* folderIndex, const SampleChoiceTable* choiceTable,
                            std::string projectScope)
    : index (folderIndex), choices (choiceTable), scope (std::move (projectScope))
{
}

// The answer has three states: no value means the user chose nothing and the folders may be
// searched, an empty text means a choice exists but its file is gone, any other text is the chosen
// file.
std::optional<std::string> FileResolver::lookupChoice (const FileReference& reference)
{
    if (choices == nullptr || reference.path.empty())
        return std::nullopt;

    auto cached = choiceCache.find (reference);
    if (cached == choiceCache.end())
    {
        const auto* row = choices->find (scope, reference);
        // A reference without a row is asked again next time: nothing is cached.
        if (row == nullptr)
            return std::nullopt;
        // Existence is tested once, when the entry is made, so later lookups and handOver agree
        // even if the file appears or vanishes during the import.
        cached = choiceCache.emplace (reference, ChoiceEntry { row->id, row->chosenPath, fileExistsAt (row->chosenPath) })
                     .first;
    }

    // A choice whose file is gone still answers: it keeps the sample folders out.
    return cached->second.exists ? cached->second.chosenPath : std::string();
}

// Misses and multiple candidates are cached too, so a repeated reference costs one search. The
// same path with and without a size gives two entries, since the size can change the match.
std::string FileResolver::lookupFolders (const std::string& path, std::optional<std::int64_t> size)
{
    if (index == nullptr)
        return {};

    FolderKey key { path, size };
    auto cached = folderCache.find (key);
    if (cached == folderCache.end())
    {
        const auto answer = index->findMatch (fromUtf8 (path), size);
        FolderMatch match;
        match.status = answer.status;
        match.foundPath = answer.path;
        match.sampleFolder = answer.folder;
        match.matchMethod = answer.method;
        if (answer.count.has_value())
            match.candidates = (std::int32_t) *answer.count;
        cached = folderCache.emplace (std::move (key), std::move (match)).first;
    }
    // Several candidates (status 1) count as unresolved here; their number stays readable through
    // folderMatches.
    return cached->second.status == 0 ? cached->second.foundPath : std::string();
}

std::string FileResolver::resolve (const std::string& path, std::optional<std::int64_t> expectedSize,
                                   const FileReference& reference)
{
    const auto choice = lookupChoice (reference);
    // Tests has_value and not emptiness: an empty choice must end the lookup here and not fall
    // through to the folders.
    auto result = choice.has_value() ? *choice : lookupFolders (path, expectedSize);
    if (result.empty())
        return {};

    resolvedAny = true;
    // resolvedPaths has the path alone as its key, so a result that depended on a size is not
    // recorded there. Such a result still sets resolvedAny.
    if (! expectedSize.has_value())
        resolvedPaths.emplace (path, result);
    return result;
}

bool FileResolver::resolveAll (const std::vector<SampleReference>& references)
{
    for (const auto& reference : references)
        if (! reference.isAmbiguous (references))
            resolve (reference.path, std::nullopt, referenceFor (reference, references));
    // Reports the state of the resolver, not of this call: an earlier success also gives true,
    // even for an empty list.
    return resolvedAny;
}

bool FileResolver::resolveByChoice (const SampleReference& reference, const std::vector<SampleReference>& list)
{
    if (reference.isAmbiguous (list))
        return false;

    const auto answer = lookupChoice (referenceFor (reference, list));
    if (! answer.has_value() || answer->empty())
        return false;

    // Recorded under the lookup path, whereas resolve records under the path it was given;
    // mappedPath must be asked with the matching text.
    resolvedPaths.emplace (reference.lookupPath, *answer);
    resolvedAny = true;
    return true;
}

FileReference FileResolver::referenceFor (const SampleReference& reference,
                                          const std::vector<SampleReference>& list) const
{
    // An empty path makes lookupChoice and referenceLabel answer with nothing, so an ambiguous
    // reference cannot pick up a choice.
    if (reference.isAmbiguous (list))
        return {};
    return fileUrlToPath (reference.lookupPath, {});
}

std::string FileResolver::mappedPath (const std::string& path) const
{
    const auto found = resolvedPaths.find (path);
    return found != resolvedPaths.end() ? found->second : path;
}

void FileResolver::rewriteExternalPaths (XmlNode& root) const
{
    if (resolvedAny)
        rewriteFileElements (root, resolvedPaths);
}

// Mirrors the keys of SampleChoiceTable::find: an absolute reference is labelled for all projects
// with an empty scope, a relative one is tied to its project.
ReferenceLabel FileResolver::referenceLabel (const FileReference& reference) const
{
    if (reference.path.empty())
        return {};
    if (reference.absolute)
        return { reference.path, reference.sizeText, {} };
    return { reference.path, reference.sizeText, scope.empty() ? std::string ("project") : scope };
}

// Null can mean that no row exists or that the reference was not looked up yet, so call this after
// resolve or resolveByChoice.
const FileResolver::ChoiceEntry* FileResolver::choiceEntry (const FileReference& reference) const
{
    const auto found = choiceCache.find (reference);
    return found != choiceCache.end() ? &found->second : nullptr;
}

std::optional<std::int64_t> FileResolver::missingChoiceId (const FileReference& reference) const
{
    if (const auto* entry = choiceEntry (reference); entry != nullptr && ! entry->exists)
        return entry->choiceId;
    return std::nullopt;
}

std::optional<std::int32_t> FileResolver::folderMatches (const std::string& path,
                                                         std::optional<std::int64_t> size) const
{
    // Path and size must be those given to resolve. There is no entry when a choice answered,
    // because the folders were not asked then.
    const auto found = folderCache.find ({ path, size });
    return found != folderCache.end() ? found->second.candidates : std::nullopt;
}

const FolderMatch* FileResolver::folderMatch (const std::string& path, std::optional<std::int64_t> size) const
{
    const auto found = folderCache.find ({ path, size });
    return found != folderCache.end() && found->second.status == 0 ? &found->second : nullptr;
}

void FileResolver::handOver (Project& project) const
{
    for (const auto& [key, match] : folderCache)
    {
        if (match.status != 0)
            continue;
        // Different keys can lead to one file, for example the same path looked up with and
        // without a size. The first in key order is kept, with its folder and method.
        const bool listed = std::any_of (project.locatedFiles.begin(), project.locatedFiles.end(),
                                         [&foundPath = match.foundPath] (const LocatedFile& file) { return file.path == foundPath; });
        if (! listed)
            project.locatedFiles.push_back ({ match.foundPath, match.sampleFolder, match.matchMethod });
    }

    for (const auto& [key, entry] : choiceCache)
    {
        // A choice whose file is gone contributed no file to the import and is left out;
        // missingChoiceId reports it.
        if (! entry.exists)
            continue;
        const bool listed = std::any_of (project.chosenFiles.begin(), project.chosenFiles.end(),
                                         [&chosenPath = entry.chosenPath] (const ChosenFile& file) { return file.path == chosenPath; });
        if (! listed)
            project.chosenFiles.push_back ({ entry.chosenPath, entry.choiceId });
    }
}

} // namespace sarnik
