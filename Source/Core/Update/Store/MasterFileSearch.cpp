// The name rules of the master file search.

#include "Core/Update/Store/MasterFileSearch.h"

#include "Core/Platform/PathRules.h"
#include "Core/Readers/Common/PackageProbes.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if ! JUCE_WINDOWS
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace sarnik
{
namespace
{
const char* const masterFolderNames[] = { "Bounces", "Export", "Exports", "Mixdown",
                                          "Render",  "Renders", "Output", "Masters" };
const char* const audioExtensions[] = { ".wav", ".aiff", ".aif", ".mp3", ".flac", ".m4a", ".ogg" };
const char* const masterWords[] = { "master", "mix", "bounce", "render", "export", "final" };
const char* const projectExtensions[] = {
    ".als",   ".dawproject", ".bwproject", ".flp",  ".sid",           ".cpr",     ".all",  ".arr",  ".sng",
    ".npr",   ".ptx",        ".ptxt",      ".song", ".rpp",           ".reason",  ".reasonfree", ".acd",
    ".acd-zip", ".cwp",      ".wrk",       ".mx8",  ".mx9",           ".mx10",    ".mxprj", ".xpj", ".xpa",
    ".tracktionedit", ".trkedit", ".sesx", ".ses",  ".xrns",          ".son",     ".pat",  ".cub",  ".perf",
    ".dpdoc", ".dp",         ".mdproject", ".mus",  ".mod",           ".stk",     ".nst",  ".m15",  ".s3m",
    ".xm",    ".it",         ".mtm",       ".med",  ".mt2",           ".mmd0",    ".mmd1", ".mmd2", ".mmd3",
};

/** From the last "." on; empty when there is none or it is the first character. */
juce::String extensionOf (const juce::String& name)
{
    const auto dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (dot) : juce::String();
}

/** The name's extension in ASCII lower case, for a name whose extension is ASCII:
    false when it is not (those take the letter-case rules of the whole character
    set). Empty when the name has no "." past its first character, or the extension
    is longer than any this search knows. */
bool asciiExtensionOf (const juce::String& name, std::string& lowered)
{
    lowered.clear();
    const std::string_view bytes (name.toRawUTF8(), name.getNumBytesAsUTF8());
    const auto dot = bytes.rfind ('.');
    if (dot == std::string_view::npos || dot == 0)
        return true;
    const auto extension = bytes.substr (dot);
    for (const auto c : extension)
        if ((unsigned char) c >= 0x80)
            return false;
    if (extension.size() > 16)
        return true;
    for (const auto c : extension)
        lowered.push_back (c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c);
    return true;
}

template <typename Names> int positionIn (const Names& names, const std::string& lowered)
{
    if (lowered.empty())
        return -1;
    for (int i = 0; i < (int) std::size (names); ++i)
        if (lowered == names[i])
            return i;
    return -1;
}

/** In the order of String's own comparison, by code point: their UTF-8 bytes compared
    as bytes give the same order without decoding every character. */
void sortByCodePoint (juce::StringArray& names)
{
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
               { return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0; });
}

/** The name up to its last "."; the whole name when there is none. */
juce::String baseOf (const juce::String& name)
{
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (0, dot) : name;
}

juce::String projectNameOf (const juce::File& projectFile)
{
    // A path of this computer: on POSIX a backslash belongs to the name.
    return baseOf (platform::nativeFileName (projectFile.getFullPathName()));
}

/** The base begins with the name exactly and goes on, if at all, with a character
    that is neither a letter nor a digit. */
bool startsWithWord (const juce::String& base, const juce::String& name)
{
    if (! base.startsWith (name))
        return false;
    if (base.length() == name.length())
        return true;
    return ! juce::CharacterFunctions::isLetterOrDigit (base[name.length()]);
}

bool hasStemWord (const juce::String& text)
{
    return text.containsIgnoreCase ("stem");
}

/** A version suffix such as "2" or "_01": at least one digit, and only digits,
    blanks, "-", "_" and ".". */
bool isVersionSuffix (const juce::String& text)
{
    return text.containsAnyOf ("0123456789") && text.containsOnly ("0123456789 -_.");
}

struct Candidate
{
    /** Relative to the project folder, "/" after a subfolder. */
    juce::String name;
    int rank = 0;
};

/** The list gives a file only when its candidates differ in extension alone;
    then the most preferred extension wins, the first of equals. */
std::optional<juce::String> pickMasterCandidate (const std::vector<Candidate>& candidates)
{
    if (candidates.empty())
        return std::nullopt;
    const auto stem = baseOf (candidates.front().name);
    const Candidate* best = nullptr;
    for (const auto& candidate : candidates)
    {
        if (baseOf (candidate.name) != stem)
            return std::nullopt;
        if (best == nullptr || candidate.rank < best->rank)
            best = &candidate;
    }
    return best->name;
}

MasterSearchResult foundResult (const juce::File& folder, const juce::String& name, int how)
{
    MasterSearchResult result;
    result.status = MasterSearchResult::found;
    result.name = name;
    result.path = folder.getChildFile (name).getFullPathName();
    result.how = how;
    return result;
}

/** Visits the listing's audio files whose base begins with the name, in listing order. */
template <typename Visit>
void forAudioStartingWith (const IndexedListing& listing, const juce::String& name, Visit&& visit)
{
    const auto& all = listing.audioByBase;
    auto at = std::lower_bound (all.begin(), all.end(), name,
                                [] (const IndexedListing::Audio& audio, const juce::String& n) { return audio.base < n; });
    std::vector<const IndexedListing::Audio*> found;
    for (; at != all.end() && at->base.startsWith (name); ++at)
        found.push_back (&*at);
    std::sort (found.begin(), found.end(), [] (const auto* a, const auto* b) { return a->index < b->index; });
    for (const auto* audio : found)
        visit (*audio);
}
} // namespace

FolderListing listFolderEntries (const juce::File& folder)
{
    FolderListing listing;
    if (! folder.isDirectory())
        return listing;
    listing.ok = true;
#if JUCE_WINDOWS
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        if (file.isSymbolicLink())
            continue;
        if (entry.isDirectory())
            listing.folders.add (file.getFileName());
        else if (file.existsAsFile())
            listing.files.add (file.getFileName());
    }
#else
    // Names and types as the folder's listing gives them: a folder of many recordings
    // costs no look at each of its files.
    DIR* const opened = ::opendir (folder.getFullPathName().toRawUTF8());
    if (opened == nullptr)
        return listing;
    while (const auto* entry = ::readdir (opened))
    {
        const std::string_view name (entry->d_name);
        if (name == "." || name == "..")
            continue;
        auto type = entry->d_type;
        if (type == DT_UNKNOWN)
        {
            struct stat info {};
            if (::fstatat (::dirfd (opened), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR (info.st_mode) ? DT_DIR : S_ISREG (info.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_DIR)
            listing.folders.add (juce::String::fromUTF8 (name.data(), (int) name.size()));
        else if (type == DT_REG)
            listing.files.add (juce::String::fromUTF8 (name.data(), (int) name.size()));
    }
    ::closedir (opened);
#endif
    sortByCodePoint (listing.files);
    sortByCodePoint (listing.folders);
    return listing;
}

juce::StringArray masterSubfolders (const FolderListing& listing)
{
    juce::StringArray names;
    for (const auto& folder : listing.folders)
        for (const auto* wanted : masterFolderNames)
            if (folder.equalsIgnoreCase (wanted))
            {
                names.add (folder);
                break;
            }
    return names;
}

SharedListing indexListing (FolderListing listing, const juce::File& folder)
{
    auto indexed = std::make_shared<IndexedListing>();
    std::string extension;
    for (int i = 0; i < listing.files.size(); ++i)
    {
        const auto& file = listing.files[i];
        // A folder holds thousands of other files: their extensions are told apart
        // without the letter-case rules of the whole character set where ASCII suffices.
        const bool ascii = asciiExtensionOf (file, extension);
        if (ascii ? positionIn (projectExtensions, extension) >= 0 : isOtherProjectFile (file))
            indexed->projectBases.push_back (baseOf (file));
        const auto rank = ascii ? positionIn (audioExtensions, extension) : audioExtensionRank (file);
        if (rank < 0)
            continue;
        auto base = baseOf (file);
        if (hasMasterWord (base) && ! hasStemWord (file))
            indexed->masterLike.push_back (i);
        indexed->audioByBase.push_back ({ std::move (base), i, rank });
    }
    for (const auto& sub : listing.folders)
        if (isProjectPackage (folder.getChildFile (sub)))
            indexed->projectBases.push_back (baseOf (sub));
    // Stable: the files of one base stay in listing order.
    std::stable_sort (indexed->audioByBase.begin(), indexed->audioByBase.end(),
                      [] (const IndexedListing::Audio& a, const IndexedListing::Audio& b) { return a.base < b.base; });
    std::sort (indexed->projectBases.begin(), indexed->projectBases.end());
    indexed->masterFolders = masterSubfolders (listing);
    indexed->listing = std::move (listing);
    return indexed;
}

SharedListing listAndIndexFolder (const juce::File& folder)
{
    return indexListing (listFolderEntries (folder), folder);
}

int audioExtensionRank (const juce::String& name)
{
    const auto extension = extensionOf (name);
    if (extension.isEmpty())
        return -1;
    for (int i = 0; i < (int) std::size (audioExtensions); ++i)
        if (extension.equalsIgnoreCase (audioExtensions[i]))
            return i;
    return -1;
}

bool isOtherProjectFile (const juce::String& name)
{
    const auto extension = extensionOf (name);
    if (extension.isEmpty())
        return false;
    for (const auto* known : projectExtensions)
        if (extension.equalsIgnoreCase (known))
            return true;
    return false;
}

bool hasMasterWord (const juce::String& text)
{
    for (const auto* word : masterWords)
        if (text.containsIgnoreCase (word))
            return true;
    return false;
}

MasterSearchResult findMasterCandidates (const IndexedListing& folderListing, const SubfolderListings& subfolders,
                                         const juce::File& projectFile)
{
    MasterSearchResult none;
    if (! folderListing.listing.ok)
    {
        none.status = MasterSearchResult::folderNotReadable;
        return none;
    }

    const auto folder = projectFile.getParentDirectory();
    const auto projectName = projectNameOf (projectFile);
    const auto& projects = folderListing.projectBases;

    // A file named after a longer project name belongs to that project: some
    // prefix of its base that ends a word is another project's base.
    const auto claimed = [&] (const juce::String& base)
    {
        if (base == projectName || ! startsWithWord (base, projectName))
            return false;
        for (int length = projectName.length() + 1; length <= base.length(); ++length)
            if ((length == base.length() || ! juce::CharacterFunctions::isLetterOrDigit (base[length]))
                && std::binary_search (projects.begin(), projects.end(), base.substring (0, length)))
                return true;
        return false;
    };

    std::vector<Candidate> folderExact, folderWord, subExact, subVersionOrWord;
    forAudioStartingWith (folderListing, projectName,
                          [&] (const IndexedListing::Audio& audio)
                          {
                              const auto& file = folderListing.listing.files[audio.index];
                              const auto& base = audio.base;
                              if (base == projectName)
                                  folderExact.push_back ({ file, audio.rank });
                              if (startsWithWord (base, projectName) && ! claimed (base) && hasMasterWord (base)
                                  && ! hasStemWord (base))
                                  folderWord.push_back ({ file, audio.rank });
                          });

    for (const auto& [subName, listing] : subfolders)
    {
        if (listing == nullptr)
            continue;
        forAudioStartingWith (*listing, projectName,
                              [&, &subName = subName, &listing = listing] (const IndexedListing::Audio& audio)
                              {
                                  const auto& base = audio.base;
                                  const auto named = subName + "/" + listing->listing.files[audio.index];
                                  if (base == projectName)
                                      subExact.push_back ({ named, audio.rank });
                                  if (! startsWithWord (base, projectName) || claimed (base) || hasStemWord (base))
                                      return;
                                  const auto suffix = base.substring (projectName.length() + 1);
                                  if (isVersionSuffix (suffix) || hasMasterWord (suffix))
                                      subVersionOrWord.push_back ({ named, audio.rank });
                              });
    }

    const std::pair<const std::vector<Candidate>*, int> lists[] = {
        { &folderExact, MasterSearchResult::sameName },
        { &subExact, MasterSearchResult::sameName },
        { &folderWord, MasterSearchResult::nameWithMasterWordOrVersion },
        { &subVersionOrWord, MasterSearchResult::nameWithMasterWordOrVersion },
    };
    for (const auto& [list, how] : lists)
        if (const auto chosen = pickMasterCandidate (*list))
            return foundResult (folder, *chosen, how);

    if (projects.size() == 1)
    {
        juce::StringArray collected;
        for (const auto index : folderListing.masterLike)
            collected.add (folderListing.listing.files[index]);
        for (const auto& [subName, listing] : subfolders)
            if (listing != nullptr)
                for (const auto index : listing->masterLike)
                    collected.add (subName + "/" + listing->listing.files[index]);
        if (collected.size() == 1)
            return foundResult (folder, collected[0], MasterSearchResult::onlyMasterLikeFile);
    }
    return none;
}

MasterSearchResult findMasterForProject (const juce::File& projectFile, const juce::String& storedMaster,
                                         const FolderLister& lister)
{
    if (storedMaster.isNotEmpty() && juce::File::isAbsolutePath (storedMaster) && juce::File (storedMaster).existsAsFile())
    {
        MasterSearchResult result;
        result.status = MasterSearchResult::found;
        result.name = juce::File (storedMaster).getFileName();
        result.path = storedMaster;
        result.how = MasterSearchResult::storedChoice;
        return result;
    }

    const auto folder = projectFile.getParentDirectory();
    const auto listing = lister (folder);
    if (listing == nullptr)
    {
        MasterSearchResult none;
        none.status = MasterSearchResult::folderNotReadable;
        return none;
    }
    SubfolderListings subfolders;
    for (const auto& name : listing->masterFolders)
        subfolders[name] = lister (folder.getChildFile (name));
    return findMasterCandidates (*listing, subfolders, projectFile);
}

MasterSearchResult findMasterFilesForExport (const juce::File& projectFile, const juce::String& storedMaster)
{
    return findMasterForProject (projectFile, storedMaster, listAndIndexFolder);
}

} // namespace sarnik
