// Tracks and arrangement clips of the detail read, and the rule by which a
// stored analysis value and its reason column become a known or unknown value.

#include "Core/Database/Queries/ProjectDetail/DetailReads.h"

#include "Core/Packets/ExpressionPackets.h"
#include "Core/Packets/NotesPacket.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace sarnik
{
namespace
{
// A NULL reason stands for a missing analysis row and gets the fixed text. A reason that is stored
// but empty is passed on as it is.
std::string reasonOf (const QueryRows& row, int reason)
{
    return row.isNull (reason) ? std::string (noAnalysisRowReason) : row.text (reason);
}
} // namespace

// Whether the value is known hangs on the column alone, not on `prepared`. The caller has read
// `prepared` before this check, so for a NULL column it holds whatever that read gave and is
// dropped here.
KnownText readKnownTextPair (const QueryRows& row, int value, int reason, std::string prepared)
{
    if (! row.isNull (value))
        return KnownText::of (std::move (prepared), ValueOrigin::computed);
    return KnownText::unknown (reasonOf (row, reason));
}

// Same rule as for texts: a stored 0 is a known count of 0, while NULL is an unknown count with
// its reason.
KnownCount readKnownCountPair (const QueryRows& row, int value, int reason, std::int64_t prepared)
{
    if (! row.isNull (value))
        return KnownCount::of (prepared, ValueOrigin::computed);
    return KnownCount::unknown (reasonOf (row, reason));
}

// Takes notes the caller has already decoded. It sees no decoding error, so a caller with a
// damaged packet has to report that itself.
NotesOutcome readListOutcomePair (const QueryRows& row, int value, int reason, std::vector<SoundingNote> prepared)
{
    if (! row.isNull (value))
        return NotesOutcome::of (std::move (prepared), 1);
    return NotesOutcome::failed (reasonOf (row, reason));
}

// Yields the used notes together with their curves, or a failure with its reason. `usedNotes` must
// come from the same row as the two columns, because the packet is decoded against the number of
// those notes and then completed with their fields.
ExpressionNotes readUsedExpressions (const QueryRows& row, int value, int reason,
                                     const NotesOutcome& usedNotes)
{
    if (row.isNull (value))
    {
        // The reason "keine" is a result and not a failure: the clip has notes but no expressions.
        // The outcome is then ok, with the plain notes and no curves. Without readable notes the
        // same reason ends as a failure.
        if (usedNotes.ok && ! row.isNull (reason) && row.text (reason) == "keine")
        {
            ExpressionNotes result;
            result.ok = true;
            // Shares the list of the used notes instead of copying it.
            result.notes = usedNotes.notes;
            result.extra = 1;
            result.reason.clear();
            return result;
        }
        return ExpressionNotes::failed (reasonOf (row, reason));
    }

    // A stored packet is of no use without its notes, so this is checked before decoding.
    if (! usedNotes.ok)
        return ExpressionNotes::failed ("klingende Noten nicht lesbar");

    UsedExpressions used;
    if (auto message = decodeUsedExpressionsPacket (row.blob (value), row.blobSize (value), usedNotes.items().size(),
                                                    used);
        ! message.empty())
        return ExpressionNotes::failed (std::move (message));

    // Has to happen before the notes move into the shared list below, which is const from then on.
    mergeSoundingNoteFields (used.notes, usedNotes.items());
    ExpressionNotes result;
    result.ok = true;
    result.notes = std::make_shared<const std::vector<SoundingNote>> (std::move (used.notes));
    result.curves = std::move (used.curves);
    result.extra = 1;
    result.reason.clear();
    return result;
}

// Fills `data.tracks`, from which `readArrangementClips` takes the track names, ids and positions
// of its facts; it has to run first. A NULL in `muted` leaves the field at its default.
juce::String readProjectTracks (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data)
{
    QueryRows rows (db, "SELECT id, parent_track_id, position, daw_id, name, color, muted FROM tracks "
                        "WHERE project_id = ?1 ORDER BY position");
    rows.bind (projectId);
    while (rows.next())
    {
        DetailTrack track;
        track.id = rows.int64 (0);
        track.parentTrackId = rows.optionalInt64 (1);
        track.position = rows.int64 (2);
        track.dawId = rows.text (3);
        track.name = rows.optionalText (4);
        track.color = rows.optionalText (5);
        if (! rows.isNull (6))
            track.muted = rows.flag (6);
        data.tracks.push_back (std::move (track));
    }
    return rows.error();
}

// Reads columns 7 to 18, 23 and 24 by number, so it is tied to the SELECT in
// `readArrangementClips`. Moving a column there means changing the numbers here as well.
void readClipAnalysisColumns (const QueryRows& row, ArrangementClipDetail& clip)
{
    // Column 7 tells whether the LEFT JOIN found an analysis row. Without one the value and reason
    // columns are NULL alike, so the fixed reason is set without looking at them.
    if (! row.flag (7))
    {
        clip.usedTicks = KnownCount::unknown (noAnalysisRowReason);
        clip.noteCount = KnownCount::unknown (noAnalysisRowReason);
        clip.pitchLow = KnownInt::unknown (noAnalysisRowReason);
        clip.pitchHigh = KnownInt::unknown (noAnalysisRowReason);
        clip.key = KnownText::unknown (noAnalysisRowReason);
        clip.usedNotes = NotesOutcome::failed (noAnalysisRowReason);
        return;
    }

    clip.usedTicks = readKnownCountPair (row, 8, 9, row.int64 (8));
    clip.noteCount = readKnownCountPair (row, 10, 11, row.int64 (10));
    // The two pitches count only as a pair. If one is NULL, the other is dropped too and both get
    // the shared reason from column 14.
    if (! row.isNull (12) && ! row.isNull (13))
    {
        clip.pitchLow = KnownInt::of (row.int32 (12), ValueOrigin::computed);
        clip.pitchHigh = KnownInt::of (row.int32 (13), ValueOrigin::computed);
    }
    else
    {
        clip.pitchLow = KnownInt::unknown (reasonOf (row, 14));
        clip.pitchHigh = KnownInt::unknown (reasonOf (row, 14));
    }
    clip.key = readKnownTextPair (row, 15, 16, row.text (15));

    // A missing packet gives the stored reason and a damaged one the decoder's message. Either way
    // the clip itself stays in the result.
    if (row.isNull (17))
    {
        clip.usedNotes = NotesOutcome::failed (row.text (18));
    }
    else
    {
        std::vector<SoundingNote> notes;
        if (const auto message = decodeSoundingNotes (row.blob (17), row.blobSize (17), notes); ! message.empty())
            clip.usedNotes = NotesOutcome::failed ("klingende Noten nicht lesbar: " + message);
        else
            clip.usedNotes = NotesOutcome::of (std::move (notes), 1);
    }
    // Comes last because it needs the outcome of the used notes, be it a list or a failure.
    clip.usedExpressions = readUsedExpressions (row, 23, 24, clip.usedNotes);
}

// Makes both the arrangement clips and their clip facts from one statement, so the analysis
// packets are fetched once for both. `data.tracks` must be filled before. The clips are gathered
// locally and reach `data` only after the last row was read without error, while `facts` grows row
// by row and keeps its new entries when the read fails.
juce::String readArrangementClips (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data,
                                   std::int64_t maxPlayNotes, std::vector<ClipFact>& facts)
{
    // Whether a clip has notes, as the clip facts read tells it: a notes content
    // of its own (one it has that is none of the project's audio contents), or
    // one of an inner clip below it. notes_inside walks up from the project's
    // inner clips, so a project without them costs one index look-up a clip.
    static const std::string sql = std::string ("WITH RECURSIVE ") + audioBelowSql
        + ", audio_contents (id) AS (SELECT a.id FROM samples s CROSS JOIN contents a ON a.sample_id = s.id WHERE "
          "s.project_id = ?1), inner_up (id, outer_id) AS (SELECT c.id, c.parent_clip_id FROM clips c WHERE "
          "c.project_id = ?1 AND c.placement = 'inner' UNION ALL SELECT u.id, p.parent_clip_id FROM inner_up u JOIN "
          "clips p ON p.id = u.outer_id WHERE p.parent_clip_id IS NOT NULL), notes_inside AS (SELECT DISTINCT "
          "u.outer_id FROM inner_up u CROSS JOIN contents ct ON ct.clip_id = u.id WHERE ct.id NOT IN (SELECT id FROM "
          "audio_contents))"
          " SELECT c.id, c.track_id, c.arrangement_index, c.name, c.color, c.time, c.time_unit, "
          "ca.clip_id IS NOT NULL, ca.used_ticks, ca.used_reason, ca.note_count, ca.note_count_reason, "
          "ca.pitch_low, ca.pitch_high, ca.pitch_reason, ca.key, ca.key_reason, ca.used_notes, "
          "ca.used_notes_reason, CASE WHEN audio_below.samples = 1 THEN audio_below.sample_id END, CASE WHEN "
          "audio_below.samples IS NULL THEN 'kein Audio-Inhalt' WHEN audio_below.samples > 1 THEN 'mehrere "
          "Audio-Samples in inneren Clips' END, c.enable, EXISTS (SELECT 1 FROM missing_sample_uses mu WHERE "
          "mu.clip_id = c.id), ca.used_expressions, ca.used_expressions_reason, ca.fingerprint, "
          "ca.fingerprint_reason, EXISTS (SELECT 1 FROM contents ct WHERE ct.clip_id = c.id AND ct.id NOT IN "
          "(SELECT id FROM audio_contents)) OR notes_inside.outer_id IS NOT NULL FROM clips c LEFT JOIN "
          "clip_analysis ca ON ca.clip_id = c.id LEFT JOIN audio_below ON audio_below.root_id = c.id LEFT JOIN "
          "notes_inside ON notes_inside.outer_id = c.id WHERE c.project_id = ?1 AND c.placement = 'arrangement'";

    // Points into `data.tracks`, which must not change while the rows are read.
    std::unordered_map<std::int64_t, const DetailTrack*> tracksById;
    for (const auto& track : data.tracks)
        tracksById.emplace (track.id, &track);

    QueryRows rows (db, sql.c_str());
    rows.bind (projectId);
    // The records are large: made in place, in vectors sized by the tab count
    // when it was read first, so none moves while they grow.
    std::vector<ArrangementClipDetail> clips;
    // Clamped before the cast, because a negative count would turn into a huge size. A count of -1
    // reserves nothing, 300 reserves 300, and anything above 1048576 reserves just that many;
    // further rows still fit, as the vector then grows by itself.
    const auto expected = (std::size_t) std::clamp<std::int64_t> (data.tabCounts.arrangementClipCount, 0, 1 << 20);
    clips.reserve (expected);
    facts.reserve (facts.size() + expected);
    while (rows.next())
    {
        // The reference holds until the next `emplace_back`, thus for the whole turn of the loop.
        auto& clip = clips.emplace_back();
        clip.id = rows.int64 (0);
        clip.trackId = rows.int64 (1);
        clip.arrangementIndex = rows.int64 (2);
        clip.name = rows.optionalText (3);
        clip.color = rows.optionalText (4);
        clip.time = rows.optionalText (5);
        clip.timeUnit = rows.optionalText (6);
        readClipAnalysisColumns (rows, clip);
        if (! rows.isNull (19))
            clip.sampleId = rows.int64 (19);
        clip.noSampleReason = rows.text (20);
        const auto enable = rows.optionalText (21);
        // A NULL or any other text leaves the clip enabled; just "false" and "0" disable it.
        clip.disabled = enable == "false" || enable == "0";
        clip.usesMissingSample = rows.flag (22);

        // Its clip fact from the same row, as the clip facts read would give it.
        const auto track = tracksById.find (clip.trackId);
        // A fact needs three things: notes in the clip or below it, a note count that is unknown
        // or above 0, and a track that was read. An unknown count passes because it does not prove
        // the clip empty, whereas a stored 0 does. A clip that fails here still stays in `clips`.
        if (rows.flag (27) && (rows.isNull (10) || rows.int64 (10) > 0) && track != tracksById.end())
        {
            auto& fact = facts.emplace_back();
            fact.id = clip.id;
            fact.name = clip.name;
            fact.trackName = track->second->name;
            fact.trackDawId = track->second->dawId;
            fact.time = clip.time;
            fact.timeUnit = clip.timeUnit;
            fact.usedTicks = clip.usedTicks;
            fact.noteCount = clip.noteCount;
            fact.key = clip.key;
            // Hands over the notes decoded for the clip, or nullptr if that failed. The comparison
            // that follows is one of pointers: it holds only when the fact really shares the
            // clip's list, and otherwise the expressions are read again for the fact's own notes.
            fact.usedNotes = readUsedNotesPair (rows, 17, 18, maxPlayNotes,
                                                clip.usedNotes.ok ? clip.usedNotes.notes : nullptr);
            // The same columns against the same notes: the expressions read for the clip hold.
            fact.usedExpressions = fact.usedNotes.ok && fact.usedNotes.notes == clip.usedNotes.notes
                                       ? clip.usedExpressions
                                       : readUsedExpressions (rows, 23, 24, fact.usedNotes);
            // Columns 25 and 26 are read for the fact alone; the clip record does not take them.
            fact.fingerprint = readKnownTextPair (rows, 25, 26, rows.text (25));
            fact.trackId = clip.trackId;
            fact.trackPosition = track->second->position;
        }
    }
    if (rows.failed())
        return rows.error();

    // Sorted here rather than by the statement, which would sort the analysis
    // blobs along; the keys are sorted, so each record moves once.
    struct Key
    {
        // Small keys are sorted in place of the records, and `row` leads back to the record in
        // `clips`.
        std::int64_t trackId, arrangementIndex;
        std::size_t row;
    };
    std::vector<Key> order;
    order.reserve (clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i)
        order.push_back ({clips[i].trackId, clips[i].arrangementIndex, i});
    // Orders by track id, then by index within the track. `row` is left out, so clips at the same
    // place count as equal.
    const auto byPlace = [] (const Key& a, const Key& b)
    { return std::tie (a.trackId, a.arrangementIndex) < std::tie (b.trackId, b.arrangementIndex); };
    // If the rows came in order and nothing is there yet, the whole vector changes hands and no
    // record moves. Places (1,0), (1,1), (2,0) take this way; (2,0), (1,0) do not.
    if (data.arrangementClips.empty() && std::is_sorted (order.begin(), order.end(), byPlace))
    {
        data.arrangementClips = std::move (clips);
        return {};
    }
    // The new clips go behind those already in `data`, which are not sorted again. Each row number
    // occurs once in `order`, so no record is moved from twice.
    std::sort (order.begin(), order.end(), byPlace);
    data.arrangementClips.reserve (data.arrangementClips.size() + clips.size());
    for (const auto& key : order)
        data.arrangementClips.push_back (std::move (clips[key.row]));
    return {};
}

} // namespace sarnik
