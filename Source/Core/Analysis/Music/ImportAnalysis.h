#pragma once

// The music analysis of one freshly read project, run by the import pipeline
// between the clips and the devices: per outer clip its sounding notes and the
// values computed from them, for the project its song key, the facts read from
// the names of its sample files and the calculations it records, and the
// analysis's own findings in the reader's findings text. Nothing here stops an
// import: a value that cannot be worked out keeps the reason why.

#include "Core/Model/ClipAnalysis.h"
#include "Core/Analysis/Music/NoteLabels.h"
#include "Core/Model/SampleAnalysis.h"
#include "Core/Document/ClipLanes.h"
#include "Core/Document/DawNode.h"
#include "Core/Model/Project.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sarnik
{

/** The most sounding notes a clip's stored list (and its expressions and
    similarity features) may hold; the notes packet cannot hold more. */
inline constexpr std::size_t maxStoredSoundingNotes = 200000;

/** How analyseImportedProject works through the clips: spread over the
    analysis threads, or one after the other on the calling thread. Both give
    the same results in the same order. */
enum class ClipSpread
{
    parallel,
    sequential
};

/** Fills the project's analysis fields. `projectNode` is the checked project
    tree the clips were read from; `clipLocators` has one entry per outer clip,
    entry i naming the element of Project::clips[i]. Findings are appended to
    `findings`, a JSON array under construction, with `firstFinding` kept up to
    date. Leaves exactly one ClipAnalysis per outer clip (a clip without a
    locator keeps the record's "nicht gerechnet"), appends the sample facts of
    the audio files the clips play and the calculations that apply to the
    project's source format, and sets the song key. Should the analysis of a
    clip throw, the findings of the clips before it are appended and the
    exception goes to the caller. */
void analyseImportedProject (Project& project, const DawNode& projectNode, const std::vector<ClipLocator>& clipLocators,
                             std::string& findings, bool& firstFinding, ClipSpread spread = ClipSpread::parallel);

/** The facts that a sample's path states: tempo (origin filename) and key from
    its file name and its role labels; the header facts stay "nicht gerechnet". */
SampleAnalysis analyseName (std::string_view path);

/** The clip's name, its track's name and the names of the track's enclosing
    tracks from the nearest outward; empty texts for missing names. The walk up
    stops after as many steps as the project has tracks, so a cycle of parent
    ids ends. */
ClipNames clipNameContext (const Project& project, const Clip& clip);

/** The project's tracks by id, built once for many lookups; for a repeated id the
    first track wins, as findTrackById finds it. The project must outlive it. */
class TrackLookup
{
public:
    explicit TrackLookup (const Project& project);

    /** The first track with that id; null for an absent id or when none matches. */
    const ProjectTrack* find (const OptionalText& id) const;
    const ProjectTrack* find (const std::string& id) const;

    std::size_t trackCount() const noexcept { return tracks; }

private:
    std::unordered_map<std::string_view, const ProjectTrack*> byId;
    std::size_t tracks = 0;
};

/** clipNameContext with the tracks looked up in the table. */
ClipNames clipNameContext (const TrackLookup& tracks, const Clip& clip);

/** The first track with that id; null for an absent id or when none matches. */
const ProjectTrack* findTrackById (const Project& project, const OptionalText& id);

/** True when a content of the clip, or of an inner clip at any depth, holds notes. */
bool clipHasNotes (const Clip& clip);

/** Appends (path, analyseName (path)) for every audio content of the clip and
    then of its inner clips, depth first, whose path is not in `seen` yet. */
void collectSampleAnalyses (const Clip& clip, std::unordered_set<std::string>& seen, std::vector<SampleAnalysis>& list);

/** Every value of the record but its labels becomes unknown with the reason. */
void failClipAnalysis (ClipAnalysis& analysis, const std::string& reason);

} // namespace sarnik
