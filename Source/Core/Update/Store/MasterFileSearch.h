#pragma once

// Finds the finished mixdown of a project ("master", "bounce", "render",
// "export") from file names alone: the project's folder and a fixed set of its
// subfolders such as "Bounces" are listed, and a ranked series of name rules
// picks one audio file or none. No audio file is opened.
//
// Everything here is a plain function without state, so the library update's
// scan thread and the export may call it at once; the callers keep their own
// caches of listings.

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace sarnik
{

/** The listing of one folder, not recursive. */
struct FolderListing
{
    /** The folder could be opened for listing. */
    bool ok = false;
    /** Names of the regular files directly in the folder, sorted. */
    juce::StringArray files;
    /** Names of the subfolders directly in the folder, sorted. Links and other
        entries are in neither list. */
    juce::StringArray folders;
};

struct MasterSearchResult
{
    enum Status
    {
        found = 0,
        noneFound = 1,
        folderNotReadable = 2
    };

    enum How
    {
        storedChoice = 0,
        sameName = 1,
        nameWithMasterWordOrVersion = 2,
        onlyMasterLikeFile = 3
    };

    int status = noneFound;
    /** Relative to the project folder ("Mix.wav", "Bounces/Mix.wav"); the file
        name alone for a stored choice; empty unless found. */
    juce::String name;
    /** The full path; empty unless found. */
    juce::String path;
    /** How it was found; sameName (1) when nothing was found. */
    int how = sameName;
};

/** A folder's listing with the names the search compares, arranged once: the
    search for one project in a folder of thousands costs what it finds, not
    what the folder holds. Made once per folder and shared by its projects. */
struct IndexedListing
{
    /** An audio file of the listing. */
    struct Audio
    {
        /** The name up to its last ".". */
        juce::String base;
        /** Its place in listing.files. */
        int index = 0;
        /** audioExtensionRank of the name. */
        int rank = 0;
    };

    FolderListing listing;
    /** The audio files by base, files of one base in listing order. */
    std::vector<Audio> audioByBase;
    /** The places of the audio files with a master word in their base and no
        stem word in their name, in listing order. */
    std::vector<int> masterLike;
    /** The bases of the folder's other project files and project packages, sorted. */
    std::vector<juce::String> projectBases;
    /** masterSubfolders of the listing. */
    juce::StringArray masterFolders;
};

using SharedListing = std::shared_ptr<const IndexedListing>;
/** Hands out a folder's listing; a cache shares one listing among its callers. */
using FolderLister = std::function<SharedListing (const juce::File& folder)>;
using SubfolderListings = std::map<juce::String, SharedListing>;

/** One pass of the folder's directory listing. */
FolderListing listFolderEntries (const juce::File& folder);

/** The listing of the folder, indexed. */
SharedListing indexListing (FolderListing listing, const juce::File& folder);

/** indexListing of a fresh listing of the folder. */
SharedListing listAndIndexFolder (const juce::File& folder);

/** The listing's folders named "Bounces", "Export", "Exports", "Mixdown",
    "Render", "Renders", "Output" or "Masters", in any letter case. */
juce::StringArray masterSubfolders (const FolderListing& listing);

/** The position (0 ... 6) of the name's extension in ".wav", ".aiff", ".aif",
    ".mp3", ".flac", ".m4a", ".ogg", in any letter case; -1 otherwise and for a
    name whose only "." is its first character. */
int audioExtensionRank (const juce::String& name);

/** The name's extension is one of a project file's. */
bool isOtherProjectFile (const juce::String& name);

/** The text holds "master", "mix", "bounce", "render", "export" or "final",
    in any letter case. */
bool hasMasterWord (const juce::String& text);

/** The name rules over the project folder's listing and the listings of its
    master subfolders by name. */
MasterSearchResult findMasterCandidates (const IndexedListing& folderListing, const SubfolderListings& subfolders,
                                         const juce::File& projectFile);

/** The stored choice when it names an existing file, else the search next to
    the project with listings made by the lister. */
MasterSearchResult findMasterForProject (const juce::File& projectFile, const juce::String& storedMaster,
                                         const FolderLister& lister);

/** findMasterForProject with fresh listings. */
MasterSearchResult findMasterFilesForExport (const juce::File& projectFile, const juce::String& storedMaster);

} // namespace sarnik
