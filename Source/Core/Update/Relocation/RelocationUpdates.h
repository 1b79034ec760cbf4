#pragma once

// The database side of moving a library folder, or one project, to another
// place on disk: one writer job that rewrites every stored path under the old
// root (projects, import log, import folders, the user's master paths, the
// last folder), carries the user data of the moved projects' external and
// archive samples over to their new keys, and drops the moved projects'
// calculation records so that the next library read reads them again from
// their new place. A move whose roots lie inside one another, or that would
// put a project or import folder onto a path the library already holds, is
// refused and writes nothing. The statements are in Core/Database/RelocationRows.h.

#include "Core/Database/RelocationRows.h"
#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>

namespace sarnik
{

struct ProjectRelocate
{
    /** What the relocation job did; its completion reads it on the message thread. */
    struct Result
    {
        /** Projects whose stored path was rewritten. */
        std::int32_t moved = 0;
        /** Moved projects and import folders whose new path the library already holds. */
        std::int32_t conflicts = 0;
        /** The new root lies at or under the old one, or the old under the new. */
        bool nested = false;
    };
};

/** The relocation job's work, inside the writer's transaction. An empty onlyPath
    moves the whole library; otherwise only the stored project whose path names
    that file. Returns the empty text when done or refused (the result tells
    which), else the error; the caller's rollback then undoes everything. */
juce::String applyLibraryRelocation (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot,
                                     const juce::String& onlyPath, ProjectRelocate::Result& result);

/** Moves the user data of the moved projects' "ext:" and "arc:" samples to their
    new keys. idList is the moved project ids, decimal and joined by "," (any
    other character is refused). When the new key has user data already, the
    two are merged: the tags of both are kept, and a rating, favourite mark or
    comment set on only one side is kept; where both set one, the more recently
    changed row's wins. The old key's data goes only when no project that stays
    put still names that file. */
juce::String relocateSampleKeys (SarnikDatabase& db, const juce::String& oldRoot, const juce::String& newRoot,
                                 const juce::String& idList);

/** The key of the same file after the move: "ext:" keys with their path rebased,
    "arc:" keys with their archive path rebased and its byte length written
    anew. Nothing for other keys, malformed ones and files that do not move. */
std::optional<std::string> relocateSampleKey (const std::string& key, const juce::String& oldRoot,
                                              const juce::String& newRoot);

} // namespace sarnik
