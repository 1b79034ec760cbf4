#pragma once

// What the library update knows about the stored projects, and the rules that
// decide from it which found files are read again: a file is skipped while its
// modification time, size and calculation versions match what was stored and
// its stored time is older than the moment it was read, and
// the availability of stored projects follows the walk (not found: missing;
// found again unchanged: back; removed by the user: skipped, or put back when
// the request asks for it).
//
// The states are loaded once per run on the scan thread's reader connection;
// the decisions are plain functions of that snapshot. setProjectAvailable runs
// on the writer thread inside a writer job.

#include "Core/Database/ProjectAvailability.h"
#include "Core/Database/Queries/StoredProjectStates.h"
#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sarnik
{

/** One stored project as the re-read decision sees it. */
struct KnownProjectState : StoredProjectState
{
    /** The stored calculation list holds every current calculation of the format. */
    bool calcsCurrent = false;
};

/** Every stored project in the order of the query's rows. On failure the list
    is empty and `error` holds the connection's message; it is cleared first. */
std::vector<KnownProjectState> loadKnownProjectStates (SarnikDatabase& reader, juce::String& error);

/** True when every calculation that applies to the format appears in the
    comma-separated stored list as name + "@" + version (exact). A stored
    "tempo-verlauf-unbekannt@" + version stands for "tempo-verlauf" of the
    same version. True when no calculation applies. */
bool hasCurrentCalcs (const juce::String& storedList, const juce::String& sourceFormat);

/** How a library read names what it covers. */
enum class ReadScope
{
    /** Everything below a root folder. */
    folder,
    /** One project file or package. */
    singleFile,
    /** An explicit list of files. */
    fileList
};

/** The states a request covers, keyed by their path text (UTF-8, byte order). */
using ProjectScopeMap = std::map<std::string, KnownProjectState, std::less<>>;

/** The path text by which states and found files are matched. */
std::string scopePathText (const juce::File& file);

/** Folder: the states whose path lies below the root at any depth, folder
    names compared ignoring case. Single file: the state whose path text is
    the root's. List: the states whose path text equals one listed file's. */
ProjectScopeMap buildScopeMap (std::vector<KnownProjectState> states, ReadScope scope, const juce::File& root,
                               const std::vector<juce::File>& files);

/** The file entry message of a removed project that the request leaves alone. */
inline constexpr const char* removedSkippedMessage = "removed, skipped";

/** The decision for one found file, with what the run puts on its lists. */
struct ReReadDecision
{
    enum class Action
    {
        /** Read and store the file. */
        read,
        /** The user removed the project and the request does not put it back (counted removed-skipped). */
        skipRemoved,
        /** Unchanged: not read again (counted skipped). */
        skipUnchanged
    };

    Action action = Action::read;
    /** The stored state, or null for a file the library does not hold yet. */
    const KnownProjectState* state = nullptr;
    /** A removed project to put back: at once when unchanged, else after its store succeeded. */
    bool restore = false;
    /** An unchanged project whose stored flag says missing: goes on the back list. */
    bool back = false;
};

/** The file's modification time (to the millisecond) is the stored one: equal, or a time
    an earlier version stored in whole seconds with the file's time inside that second,
    when the read that stored it came after that second. */
bool sameFileTime (const KnownProjectState& state, juce::int64 probeModified);

/** The stored modification time lies within the file system's time step
    (a second for a time of whole seconds, a millisecond otherwise) before the
    stored import time, or after it: the file may have been written again while
    it was read, or after, without its time changing, so its time and size do
    not show that it is unchanged. False when the import time is not known. */
bool mayHaveChangedUnseen (const KnownProjectState& state);

/** Applies the rules in order: not in scope: read (new); removed without the
    restore flag: skip; unchanged (probe time and size equal the stored ones,
    the stored time older than the stored read, calculations current, no
    forced re-read): skip; otherwise read. A probe that failed gives 0 and 0
    and so reads the file again unless 0 and 0 were stored. */
ReReadDecision decideReRead (const ProjectScopeMap& scope, std::string_view pathText, juce::int64 probeModified,
                             juce::int64 probeSize, bool forceReRead, bool restoreRemoved);

/** Available, not removed states whose path the walk did not reach (whose id is not
    among the ids of the states it reached) and where nothing exists on disk any more,
    in key order. States still on disk (a file
    or folder that was no candidate, for example dropped by a filter) are
    counted and logged once as "Scan | not found but still on disk | " + count.
    States below a folder the walk could not list are left alone: nobody
    looked for them. */
std::vector<juce::int64> findMissingProjects (const ProjectScopeMap& scope, const std::unordered_set<juce::int64>& reachedIds,
                                              const std::vector<juce::String>& unlistedFolders = {});

} // namespace sarnik
