#pragma once

// One stored project read back into a project model for export: project
// facts, tracks, free channels, devices, instrument samples, clips with their
// contents, the notes as heard, tempo changes and markers, all in one read
// transaction. A project with scenes becomes one linear arrangement: the
// clips of the scenes are laid out scene after scene behind the end of the
// arrangement, each scene from a whole bar and marked by a marker.
//
// Only what an export needs is restored; everything else keeps the defaults
// of a new model (colours, comments, points and curves of clips, findings,
// sample analyses, the scenes themselves, every clip analysis value but the
// used notes and used expressions). Flags come back as the library stores
// them: a track's muted as "1" or "0", a free channel's as "true" or
// "false", volumes and pans as the database's text of the stored number.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/Project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** Moves a fresh model over the project and fills it. Returns an error text,
    empty on success: "Projekt nicht gefunden" when the id has no row, the
    connection's last error when a statement cannot be prepared, the query
    error text when a step fails, and the last error when BEGIN or COMMIT
    fails. After a failure the model holds what was filled so far. */
juce::String loadProjectFromDatabase (SarnikDatabase& db, std::int64_t projectId, Project& project);

/** Only the source file's path, format and checksum, as loadProjectFromDatabase
    fills them; false when the id has no row or the read fails. */
bool loadProjectSource (SarnikDatabase& db, std::int64_t projectId, Project& project);

/** The end of the arrangement of the outer clips in beats, or none when a
    clip without a duration makes it unknown. Seconds count only with a
    known, positive tempo that does not change. */
std::optional<double> arrangementEndBeats (const Project& project);

/** One outer scene clip of a loaded model: its index in `clips`, the
    scene's position and name. */
struct LoadedSceneClip
{
    std::size_t clipIndex = 0;
    std::int64_t scenePosition = 0;
    OptionalText sceneName;
};

/** Lays the scene clips out scene after scene from `startBeats` (rounded up
    to a whole bar), each scene with a marker, and turns them into
    arrangement clips. */
void layOutScenesAfterArrangement (Project& project, const std::vector<LoadedSceneClip>& scenes, double startBeats);

} // namespace sarnik
