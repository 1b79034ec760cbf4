#pragma once

// Which files of a library read are project files worth reading: the walk of an
// import folder, the importable extensions (those of the workstation table),
// the folders never entered, and the filters that drop backup copies and copies
// made by other systems. Every other file with a project extension is handed
// on, empty, cut or foreign ones too: its reader, or the dispatch's look at its
// head, reports why it is not read, so no such file is lost without a reason.
//
// The walk keeps its own stack, lists each folder once, never follows a
// symbolic link or junction into a folder, and only reads regular files; it
// reads no file's content. An entry's type comes from the folder's listing
// where the system gives one: only a link, an untyped entry or one that is
// reported is looked at on its own, so a file beside the projects costs nothing
// more. A project file is looked at once, by its name in the open folder: its
// size and time are all the re-read decision needs of it. It takes the names of the
// system as they are: a name that the program's paths cannot carry (bytes that
// are no UTF-8), a path too long to open and a folder that cannot be listed are
// reported, not passed by. Everything here runs on the scan thread; the set of
// extensions is built once and shared.

#include "Core/Platform/FileTimes.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace sarnik
{

/** How a read request names its candidates. */
enum class DiscoveryMode
{
    /** The explicit path list. */
    list,
    /** The root is one project file or package. */
    singleFile,
    /** The root is a folder that is walked. */
    folder,
    /** The root is none of these. */
    unreachable
};

/** Failure texts of what the walk meets and cannot hand on; each is followed by the path. */
inline const juce::String nameNotUtf8Prefix = "Name kein UTF-8: ";
inline const juce::String pathTooLongPrefix = "Pfad zu lang: ";
inline const juce::String folderNotReadablePrefix = "Ordner nicht lesbar: ";
inline const juce::String notRegularFilePrefix = "Keine regulaere Datei: ";

/** A project file or package, or a folder, that the walk met and cannot hand on. */
struct WalkProblem
{
    /** The path as the user reads it: bytes that are no UTF-8 appear as "\xNN". */
    juce::String path;
    /** One of the four prefixes above and the path. */
    juce::String error;
    /** As the system states them; 0 when unknown. Milliseconds since 1970. */
    juce::int64 sizeBytes = 0;
    juce::int64 modifiedMs = 0;
    /** A folder the walk did not list: nothing below it was looked at. */
    bool unlistedFolder = false;
};

/** One project file or package the search accepted. */
struct ProjectCandidate
{
    juce::File file;
    /** A plain file's own facts, as the walk took them with one look from its folder;
        none for a package, a listed or single file, or where that look failed. */
    std::optional<platform::FileFacts> listed;
};

/** What the search reports while it runs. Every member may be empty. */
struct DiscoveryCallbacks
{
    /** Asked before every folder and entry; true ends the search with what it found so far. */
    std::function<bool()> shouldStop;
    /** Folder mode: each folder the walk enters, the root first. */
    std::function<void (const juce::File&)> onFolder;
    /** Each accepted candidate, as it is accepted. */
    std::function<void (const juce::File&)> onCandidate;
    /** Folder mode: each project file, package or folder the walk cannot hand on. */
    std::function<void (const WalkProblem&)> onProblem;
};

/** Calls onFolder for every folder entered (depth first, from the root) and
    onFile for every project package and every regular file with an importable
    extension, a regular file with its facts (from one look relative to its
    folder; null where that failed, and for a package). Packages, symbolic
    links and junctions to folders, and skipped folders are not entered. onProblem hears of every folder that cannot be
    listed or whose path is too long to enter, and of every project file or
    package whose path is too long or not UTF-8, and of every FIFO, socket or
    device under a project file's name, which is not read; the walk goes on after each. */
void walkProjectFolders (const juce::File& root, const std::function<bool()>& stop,
                         const std::function<void (const juce::File&)>& onFolder,
                         const std::function<void (const juce::File&, const platform::FileFacts*)>& onFile,
                         const std::function<void (const WalkProblem&)>& onProblem = {});

/** The extension after the last dot of the name, lower-cased, is one of the
    59 extensions of the workstation table; a name without one is not importable. */
bool isImportableProjectFile (const juce::File& file);

/** The walk never enters the folder: recycle bins, system and version-control
    folders by name (ignoring case), and the Windows folder. */
bool isSkippedFolder (const juce::File& folder);

/** A Studio One autosave in a "History" folder below the root, or any file below
    a folder (strictly inside the root) named "auto-backups", "Backup" or
    "Session File Backups" in any case. Looks at the path texts only. */
bool isSongBackupFile (const juce::File& file, const juce::File& root);

/** A folder between the file and the root (the root not included) is a project package. */
bool isInsideProjectPackage (const juce::File& file, const juce::File& root);

/** The name begins with "._": a resource file written by macOS beside the real one. */
bool isAppleDoubleFile (const juce::File& file);

/** The filter of single root files and of listed files: an existing regular
    file or a project package that is no Tracktion copy (TracktionProbe.h). */
bool isCandidateFile (const juce::File& file);

/** The mode of a request; the path list wins when it is not empty. A single
    root file qualifies with any importable extension, ".mus" and ".sid" included. */
DiscoveryMode discoveryModeFor (const juce::File& root, const juce::StringArray& paths);

/** Finds the candidates of a request in the order met, and
    returns its mode (nothing is found for an unreachable root). Folder mode logs
    "Scan | walk done | folders F | found N | ms T". A path in the list that is
    not absolute is never a candidate. */
DiscoveryMode findProjectCandidates (const juce::File& root, const juce::StringArray& paths,
                                     const DiscoveryCallbacks& callbacks, std::vector<ProjectCandidate>& candidates);

} // namespace sarnik
