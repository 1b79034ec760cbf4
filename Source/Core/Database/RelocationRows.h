#pragma once

// The rows a relocation of projects rewrites, inside the relocation job's
// writer transaction: the stored project, import folder, master and last
// folder paths read and written anew, the user data of the moved samples
// carried to their new keys, and the moved projects' calculation records.
// Where rows are rewritten one by one, their statement is prepared once per
// call.
//
// An idList is the moved project ids, decimal and joined by ","; it goes into
// the SQL text, so the caller hands over nothing else. Every function returns
// the empty text on success, else the error, which a failed step also leaves
// as the connection's last error.

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** One stored project that the relocation rewrites. */
struct ProjectMove
{
    juce::int64 id = 0;
    juce::String uid;
    juce::String oldPath;
    juce::String newPath;
};

/** A stored path and the path it moves to. */
using PathMove = std::pair<juce::String, juce::String>;

/** Steps every stored project and adds a move for each whose path newPathOf
    gives a new one. */
juce::String readProjectMoves (SarnikDatabase& db,
                               const std::function<std::optional<juce::String> (const juce::String& path)>& newPathOf,
                               std::vector<ProjectMove>& moves);

/** Counts into conflicts the moves whose new path a project outside idList
    holds already; one statement re-bound per move. */
juce::String countTakenProjectPaths (SarnikDatabase& db, const std::vector<ProjectMove>& moves,
                                     const juce::String& idList, std::int32_t& conflicts);

/** Every stored import folder path, in the order stepped. */
juce::String readImportFolderPaths (SarnikDatabase& db, const std::function<void (const juce::String& path)>& onPath);

/** Every (project uid, master path) of the user's project data that has a master path. */
juce::String readMasterPaths (SarnikDatabase& db,
                              const std::function<void (const juce::String& uid, const juce::String& path)>& onRow);

/** Sets the master path of each (uid, new path). */
juce::String writeMasterPaths (SarnikDatabase& db, const std::vector<PathMove>& uidAndPath);

/** The stored last folder; unchanged when there is none. */
juce::String readLastFolder (SarnikDatabase& db, juce::String& value);

/** Sets the stored last folder; a library without one stays without. */
juce::String writeLastFolder (SarnikDatabase& db, const juce::String& value);

/** Rewrites the path of each move in projects and in the import log. */
juce::String writeProjectMoves (SarnikDatabase& db, const std::vector<ProjectMove>& moves);

/** Rewrites each (old, new) import folder path. */
juce::String writeImportFolderMoves (SarnikDatabase& db, const std::vector<PathMove>& moves);

/** Moves the user data of the moved projects' "ext:" and "arc:" samples to the
    key newKeyOf gives (none, or the same key, leaves a key alone). When the new
    key has user data already, the two are merged: the tags of both are kept,
    and a rating, favourite mark or comment set on only one side is kept; where
    both set one, the more recently changed row's wins (the new key's on a tie).
    The old key's data goes only when no project outside idList still names it. */
juce::String moveSampleUserData (SarnikDatabase& db, const juce::String& idList,
                                 const std::function<std::optional<std::string> (const std::string& key)>& newKeyOf);

/** Deletes the calculation records of the projects in idList. */
juce::String dropProjectCalcs (SarnikDatabase& db, const juce::String& idList);

} // namespace sarnik
