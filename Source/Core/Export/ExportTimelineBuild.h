#pragma once

// Building the ExportTimeline of one project model: the project's timing, its
// tracks and instrument samples, the placement of every arrangement clip, its
// notes, MIDI curves and audio sections, its markers, and one ExportOmission
// for everything left out. The build is one pass over the model; it reads the
// project and never changes it (but for the tempo rows that one form takes
// over), and it touches no shared state.

#include "Core/Export/ExportTimeline.h"

#include <cstddef>
#include <optional>
#include <string>

namespace sarnik
{

/** The timeline of the project.
    acceptTempoChanges: the target carries tempo or metre changes; otherwise an
    automated project is refused. allowStretchedAudio: audio sections whose
    played length differs from their file length are kept. allowMissingTempo:
    a project without a readable tempo is still built (clips in seconds are
    left out). flattenContainers: container clips with audio in several inner
    clips are split first, on a private copy of the project. */
ExportTimeline buildExportTimeline (const Project& project, bool acceptTempoChanges, bool allowStretchedAudio,
                                    bool allowMissingTempo, bool flattenContainers);

/** buildExportTimeline without flattening, for a caller that reads the
    project's tempo rows no more: the timeline takes them over instead of a copy
    (a dense envelope is as many rows as points). The project's rows are left
    empty when the timeline took them, unchanged when the project was refused first. */
ExportTimeline buildExportTimelineTakingTempo (Project& project, bool acceptTempoChanges, bool allowStretchedAudio,
                                               bool allowMissingTempo);

/** "track NAME, beat N" (the index + 1 when the name is empty, beats to one
    decimal); empty for a position that is not finite or too large. */
std::string exportLocationLabel (const ExportTrack& track, std::size_t index, double beat);

/** One omission with the reason for each note and each audio section of the track, named by the
    track and placed at its beat, so that a report counts every item left out and lists them on one
    line; a position without a beat label is placed on the track alone. */
ExportOmissions trackContentOmissions (const ExportTrack& track, std::size_t index, const std::string& reason);

/** How a report names a send: the sending track's name, an arrow, and the name
    of the track or mixer channel that receives it (its id where none of that id
    has a name, "?" for a send without one). */
std::string exportSendItem (const ExportTimeline& timeline, const std::string& senderName, const ExportSend& send);

/** Absent gives the default; exactly "true" or "1" gives true; any other text false. */
bool parseFlagText (const OptionalText& text, bool defaultFlag);

/** parseNumberText of a present text; none when absent or unreadable. */
std::optional<double> parseOptionalNumber (const OptionalText& text);

/** A finite beat value of at least 0 that lands on the 960-tick grid without
    vanishing: a positive value that rounds to 0 ticks is not representable. */
bool isTickRepresentable (double beats);

/** One omission for each track whose MIDI controller curves a writer cannot
    carry: "MIDI controller curves were not exported", item the track's name. */
void omitUnwrittenCurves (const ExportTimeline& timeline, ExportOmissions& omissions);

/** Every byte below 32 but the tab becomes a space. */
void replaceControlChars (std::string& text);

/** The omission reason for the refusal text of a failed audio placement. */
std::string checkClipExportSupport (const std::string& placementReason);

/** One of the clip's own contents is audio. */
bool hasAudioContent (const Clip& clip);

/** The play start and length (beats) of a container clip that can be split. */
struct FlattenableContainer
{
    double playStart = 0.0;
    double length = 0.0;
};

/** The container's play start and length when it has no contents of its own,
    two or more inner clips of which one holds audio, a plain beat timing
    without loop or play stop, and a length. */
std::optional<FlattenableContainer> isFlattenableContainer (const Clip& clip);

/** The container cut down to one inner clip. Inside the played window the new
    clip starts where the inner clip sounds; outside it keeps the container's
    timing with a loop that cannot be resolved, so its audio is left out. */
Clip splitContainerClip (const Clip& container, const Clip& inner, double playStart, double containerTime, bool inside);

/** Splits every arrangement container clip whose audio lies in several inner
    clips into one clip per inner clip, each with a copy of the container's
    analysis. Does nothing unless every outer clip has its analysis. */
void flattenContainerClips (Project& project);

} // namespace sarnik
