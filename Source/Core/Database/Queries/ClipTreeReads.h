#pragma once

// One stored clip read back into the project model's clip record with
// everything below it: its row with the workstation ids of its track and
// scene, its automation points, its curves, its contents (notes with their
// expressions, or an audio sample with its warp markers) and its inner clips,
// depth first in ascending row id. Stored values stay the texts the database
// gives; NULL becomes an absent optional.
//
// The walk keeps its own list of clips still to read instead of recursing, and
// refuses trees nested deeper than maxClipNesting, so a damaged or crafted
// library cannot exhaust the stack (neither here nor when the record is freed).

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/Project.h"

#include <cstdint>
#include <string_view>

namespace sarnik
{

/** Most levels of inner clips below one clip that a read accepts. */
inline constexpr int maxClipNesting = 1000;

/** Resets the clip to an empty record and reads the clip with the row id and
    its whole tree. "Kein Clip mit der Kennung " and the id when no clip has
    it; "Clips zu tief verschachtelt: " and the id beyond maxClipNesting; a
    packet that does not decode ends the read with its message. Returns an
    error text, empty on success; after a failure the record is unusable. */
juce::String readClipWithChildren (SarnikDatabase& db, std::int64_t clipId, Clip& clip);

/** The clip and its tree into the record as readClipWithChildren, without the
    reset; a missing row is no error (found stays false). */
juce::String readClipRow (SarnikDatabase& db, std::int64_t clipId, Clip& clip, bool& found);

/** The parts of one clip, each appended in position order. */
juce::String readClipPoints (SarnikDatabase& db, std::int64_t clipId, Clip& clip);
juce::String readClipCurves (SarnikDatabase& db, std::int64_t clipId, Clip& clip);
/** The contents, then the warps of every audio content. */
juce::String readClipContents (SarnikDatabase& db, std::int64_t clipId, Clip& clip);
juce::String readContentWarps (SarnikDatabase& db, std::int64_t contentId, ClipContent& content);
/** The row ids of the clip's inner clips, ascending. */
juce::String readChildClips (SarnikDatabase& db, std::int64_t clipId, std::vector<std::int64_t>& ids);

/** "scene" 1, "inner" 2, any other text 0. */
ClipPlacement clipPlacementKind (std::string_view placement) noexcept;

} // namespace sarnik
