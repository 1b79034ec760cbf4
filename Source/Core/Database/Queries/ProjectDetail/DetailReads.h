#pragma once

// The reads of one project's detail data. Each step takes the connection, the
// project id and the working record, appends or sets its part and returns an
// error text, empty on success; the steps run only inside the one read
// transaction of a detail load (DetailLoad.h). A step fails only for a
// statement: one that cannot be prepared gives the connection's last error, a
// step that ends other than done the query error text. Stored values that
// cannot be used never fail a step; they become unknown or failed values with
// their reasons.

#include "Core/Database/Queries/ProjectDetail/DetailData.h"
#include "Core/Database/Queries/QueryRows.h"

#include <cstdint>
#include <optional>

namespace sarnik
{

// Header, calculations, markers and tab counts.
juce::String readProjectHeader (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data);
juce::String readProjectCalcs (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data);
juce::String readProjectMarkers (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data);
juce::String readTabCounts (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data);

/** Common table expressions (after WITH RECURSIVE) that give audio_below:
    per placed clip (root_id) the number of distinct samples that sound in it
    or in an inner clip at any depth, and the smallest of them. Walked up from
    the project's audio contents, found through its samples, so the notes
    contents are never read. */
inline constexpr const char* audioBelowSql =
    "audio_up (sample_id, root_id) AS (SELECT c.sample_id, c.clip_id FROM samples s JOIN contents c ON c.sample_id "
    "= s.id WHERE s.project_id = ?1 AND c.kind = 'audio' UNION ALL SELECT u.sample_id, p.parent_clip_id FROM "
    "audio_up u JOIN clips p ON p.id = u.root_id WHERE p.parent_clip_id IS NOT NULL), audio_below AS (SELECT "
    "u.root_id, count(DISTINCT u.sample_id) AS samples, min(u.sample_id) AS sample_id FROM audio_up u JOIN clips r "
    "ON r.id = u.root_id WHERE r.parent_clip_id IS NULL GROUP BY u.root_id)";

// Tracks and arrangement clips.
juce::String readProjectTracks (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data);
/** Also gives the clip facts of the arrangement clips with notes, in no order,
    for readClipFacts: made from the same rows, so the clip analysis is read once. */
juce::String readArrangementClips (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data,
                                   std::int64_t maxPlayNotes, std::vector<ClipFact>& facts);
/** The analysis columns 7 to 18 and 23, 24 of an arrangement clip row. */
void readClipAnalysisColumns (const QueryRows& row, ArrangementClipDetail& clip);

/** A value column and its reason column: known with the prepared value and
    origin computed when the value is not NULL, else unknown with the reason
    column's text ("keine Analysezeile" when that is NULL too). */
KnownText readKnownTextPair (const QueryRows& row, int value, int reason, std::string prepared);
KnownCount readKnownCountPair (const QueryRows& row, int value, int reason, std::int64_t prepared);
NotesOutcome readListOutcomePair (const QueryRows& row, int value, int reason, std::vector<SoundingNote> prepared);

/** The used expressions of a clip from a packet column and its reason
    column, against the clip's used notes. */
ExpressionNotes readUsedExpressions (const QueryRows& row, int value, int reason,
                                     const NotesOutcome& usedNotes);

// Samples, the instruments' use of them, missing samples and the user's choices.
juce::String readProjectSamples (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data);
/** Tempo and key from the file name, columns 3 to 6, and the key fits, columns 11 and 12. */
void readSampleAnalysisColumns (const QueryRows& row, DetailSample& sample);
/** The length of a sample from the durations its uses state (each optional),
    or from its header duration when it has no use. */
void sampleLengthFromUses (DetailSample& sample, const std::vector<OptionalText>& durations,
                           std::optional<double> headerDuration, std::optional<std::int32_t> origin);
/** 0 for "dawproject", 1 for the formats whose durations the readers compute, else none. */
std::optional<std::int32_t> durationOrigin (const std::string& sourceFormat);
juce::String readMissingSamples (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data);
juce::String readInstrumentSamples (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data);
juce::String readSampleChoicesAndMissing (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data);
juce::String readSampleChoices (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data);
juce::String readMissingSampleLookups (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data);
juce::String readDetailDevices (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data);

// Clip facts and the notes of clips for playing.
/** The reason of a clip whose length the import could not tell. */
inline constexpr const char* withoutDurationReason = "nicht_unterstuetzt: Clip ohne duration und ohne playStop";

/** One fact per outer clip with notes, in the order of their ids, clips of one
    fingerprint counted together. Given the facts of the arrangement clips
    (readArrangementClips), reads only the scene clips and takes those in; then
    the tab counts must have been read, and no scene clip counted reads none. */
juce::String readClipFacts (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data,
                            std::int64_t maxPlayNotes, std::vector<ClipFact>* arrangementFacts = nullptr);
/** `decoded` is the clip's used notes when another read of this load decoded them already. */
ClipFact readClipFactRow (const QueryRows& row, std::int64_t maxPlayNotes, const SharedNotes& decoded = nullptr);
/** Refuses a packet whose header announces more than maxPlayNotes notes without decoding it. */
NotesOutcome readUsedNotesPair (const QueryRows& row, int value, int reason, std::int64_t maxPlayNotes,
                                const SharedNotes& decoded = nullptr);
/** The first notes packet of the clip and its inner clips, decoded; packetCount
    counts them all. "Notenpaket nicht lesbar: ", "zu viele Noten zum Abspielen". */
juce::String readClipNotesForPlayback (SarnikDatabase& db, std::int64_t clipId, std::vector<ProjectNote>& notes,
                                       std::int32_t& packetCount, std::int64_t maxNotes);
/** The raw notes of a clip whose used notes were refused for its missing
    length, when they are one part; "nicht geladen" for every other clip. */
ListOutcome<ProjectNote> clipSoundingNotes (SarnikDatabase& db, std::int64_t clipId,
                                            const NotesOutcome& usedNotes, std::int64_t maxPlayNotes);
const char* clipFactsSql (bool sceneClipsOnly);
const char* clipPlaybackNotesSql();

// Scenes and scene clips.
/** The scenes, and the scene clips when the tab counts read before count any. */
juce::String readScenesAndSceneClips (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data,
                                      std::int64_t maxPlayNotes);

// Play ranges.
/** Every arrangement and scene clip with one sample that is not missing gets
    the part of the sample it plays, when that part is exact. Never fails. */
juce::String fillClipPlayRanges (SarnikDatabase& db, ProjectDetailData& data);
std::optional<PlayRange> readClipPlayRange (SarnikDatabase& db, std::int64_t clipId, const ProjectDetailData& data);
std::optional<PlayRange> clipPlayRange (const Clip& clip, const ProjectDetailData& data);

} // namespace sarnik
