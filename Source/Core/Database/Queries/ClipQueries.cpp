/*
 * Answers questions about stored clip analysis and about where clips, samples and fingerprints
 * occur, by building one SQL statement per question and copying its rows into plain structs. A
 * stored analysis result is handed out together with a flag that tells whether its calculation is
 * at the current version, so callers can judge stale data themselves. The searches for a sample
 * and for a fingerprint share one function, and clipPlaceSql writes the statement whose column
 * order and parameter numbers that function relies on.
 */
#include "Core/Database/Queries/ClipQueries.h"

#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Packets/ExpressionPackets.h"
#include "Core/Packets/NotesPacket.h"
#include "Core/Database/Queries/QueryRows.h"
#include "Core/Model/CalcVersions.h"

#include <algorithm>

namespace sarnik::SarnikStudioQueries
{
namespace
{
// Copies the bytes, since SQLite keeps a blob's memory valid only until the statement moves on. A
// NULL column gives an empty vector.
std::vector<std::uint8_t> blobOf (const QueryRows& row, int column)
{
    const auto* bytes = static_cast<const std::uint8_t*> (row.blob (column));
    return bytes != nullptr ? std::vector<std::uint8_t> (bytes, bytes + row.blobSize (column))
                            : std::vector<std::uint8_t>();
}

// A count of 3 gives "?,?,?". The text starts with one mark, so the count must be at least 1.
std::string placeholders (std::size_t count)
{
    std::string text = "?";
    for (std::size_t i = 1; i < count; ++i)
        text += ",?";
    return text;
}
} // namespace

juce::String queryClipUsedNotesSummary (SarnikDatabase& db, const std::vector<std::int64_t>& clipIds,
                                        std::vector<UsedNotesRow>& rows)
{
    rows.clear();
    // Calculation names and versions are written into the statement text, which leaves the ids as
    // its only bound parameters; the bind loop can then start at the first placeholder.
    const auto sounding = std::to_string (currentCalcVersion (soundingNotesCalc));
    const auto used = std::to_string (currentCalcVersion (usedTicksCalc));

    // 1200 ids run as batches of 500, 500 and 200. An id given twice yields one row within a batch
    // but one row per batch when the two fall into different batches. Rows of finished batches
    // stay when a later one fails.
    for (std::size_t first = 0; first < clipIds.size(); first += clipIdBatchSize)
    {
        const auto count = std::min (clipIdBatchSize, clipIds.size() - first);
        // The LEFT JOIN keeps clips without an analysis row: they come back with an empty packet,
        // no ticks and an empty reason. Ids that name no clip give no row.
        const auto sql = "SELECT c.id,a.used_notes,a.used_ticks,COALESCE(a.used_notes_reason,''), p.time_sig_num,"
                         "p.time_sig_den,p.time_sig_automated, EXISTS(SELECT 1 FROM project_calcs pc WHERE "
                         "pc.project_id=p.id AND pc.calc_name='"
                         + std::string (soundingNotesCalc) + "' AND pc.calc_version=" + sounding
                         + "), EXISTS(SELECT 1 FROM project_calcs pc WHERE pc.project_id=p.id AND "
                           "pc.calc_name='"
                         + std::string (usedTicksCalc) + "' AND pc.calc_version=" + used
                         + ") FROM clips c JOIN projects p ON p.id=c.project_id LEFT JOIN clip_analysis a ON "
                           "a.clip_id=c.id WHERE c.id IN ("
                         + placeholders (count) + ")";
        QueryRows query (db, sql.c_str());
        for (std::size_t i = 0; i < count; ++i)
            query.bind (clipIds[first + i]);
        while (query.next())
        {
            UsedNotesRow row;
            row.clipId = query.int64 (0);
            row.usedNotesPacket = blobOf (query, 1);
            row.usedTicks = query.optionalInt64 (2);
            row.usedNotesReason = query.text (3);
            // A changing time signature has no single bar length, so ticksPerBar stays unset, as
            // it does when the stored signature gives no known length.
            if (! query.flag (6))
            {
                const auto bar = ticksPerBar (query.text (4), query.text (5));
                if (bar.known)
                    row.ticksPerBar = bar.value;
            }
            row.soundingCurrent = query.flag (7);
            row.usedCurrent = query.flag (8);
            rows.push_back (std::move (row));
        }
        if (query.failed())
            return query.error();
    }
    return {};
}

// Fills the result in two stages around the decoding. The packet, ticks and reasons come first,
// while tempo, flags and names follow only once decoding has succeeded, so after a decoding error
// those still hold their defaults.
juce::String loadClipUsedNotes (SarnikDatabase& db, std::int64_t clipId, ClipUsedNotes& result)
{
    result = ClipUsedNotes();
    QueryRows row (db, "SELECT a.used_notes,a.used_ticks,COALESCE(a.used_notes_reason,''), a.used_expressions,"
                       "COALESCE(a.used_expressions_reason,''), COALESCE(p.tempo,''),p.tempo_automated, EXISTS(SELECT "
                       "1 FROM project_calcs pc WHERE pc.project_id=p.id AND pc.calc_name=?4 AND "
                       "pc.calc_version=?2), EXISTS(SELECT 1 FROM project_calcs pc WHERE pc.project_id=p.id AND "
                       "pc.calc_name=?5 AND pc.calc_version=?3), COALESCE(c.name,''),COALESCE(t.name,'') "
                       "FROM clips c JOIN projects p ON p.id=c.project_id LEFT JOIN tracks t ON t.id=c.track_id "
                       "LEFT JOIN clip_analysis a ON a.clip_id=c.id WHERE c.id=?1");
    // Bound in parameter order, not in the order of appearance in the text: ?1 the clip, ?2 and ?3
    // the versions, ?4 and ?5 the calculation names. Each version must stay paired with its name.
    row.bind (clipId)
        .bind (currentCalcVersion (soundingNotesCalc))
        .bind (currentCalcVersion (usedTicksCalc))
        .bindText (soundingNotesCalc)
        .bindText (usedTicksCalc);
    // No row can mean a failed statement or an unknown id; failed() tells them apart.
    if (! row.next())
        return row.failed() ? row.error() : juce::String ("Clip not found");

    result.usedNotesPacket = blobOf (row, 0);
    result.usedTicks = row.optionalInt64 (1);
    result.usedNotesReason = row.text (2);
    result.usedExpressionsReason = row.text (4);

    if (row.isNull (3))
    {
        // Without an expressions packet, notes are decoded only when the reason is "keine". With
        // another reason, or with no notes stored, decoded stays empty although usedNotesPacket
        // may hold bytes.
        if (result.usedExpressionsReason == "keine" && ! row.isNull (0))
        {
            std::vector<SoundingNote> notes;
            if (const auto message = decodeSoundingNotes (row.blob (0), row.blobSize (0), notes); ! message.empty())
                return "Used notes packet is unreadable: " + utf8Text (message);
            result.decoded.emplace (std::move (notes), std::nullopt);
        }
    }
    else
    {
        // Notes are decoded first because the expressions decoder is given their number.
        std::vector<SoundingNote> notes;
        if (const auto message = decodeSoundingNotes (row.blob (0), row.blobSize (0), notes); ! message.empty())
            return "Used notes packet is unreadable: " + utf8Text (message);
        UsedExpressions expressions;
        if (const auto message = decodeUsedExpressionsPacket (row.blob (3), row.blobSize (3), notes.size(), expressions);
            ! message.empty())
            return "Used expressions packet is unreadable: " + utf8Text (message);
        // The merge works on both note lists, so it has to run before they are moved into the
        // result.
        mergeSoundingNoteFields (expressions.notes, notes);
        result.decoded.emplace (std::move (notes), std::move (expressions));
    }

    result.tempo = row.text (5);
    result.tempoAutomated = row.flag (6);
    result.soundingCurrent = row.flag (7);
    result.usedCurrent = row.flag (8);
    result.clipName = row.text (9);
    result.trackName = row.text (10);
    return {};
}

// Several clips can match, and inner clips are not filtered out. The LEFT JOIN on scenes keeps
// clips outside a scene, with an empty scene name.
juce::String queryClipPlacements (SarnikDatabase& db, const std::string& projectUid, const std::string& useKeyRaw,
                                  std::int64_t useOrdinal, std::vector<ClipPlacementRow>& rows)
{
    rows.clear();
    QueryRows query (db, "SELECT c.id,COALESCE(c.content_hash,''),c.placement,COALESCE(sc.name,'') FROM clips c "
                         "JOIN projects p ON p.id=c.project_id LEFT JOIN scenes sc ON sc.id=c.scene_id "
                         "WHERE p.uid=?1 AND c.use_key_raw=?2 AND c.use_ordinal=?3");
    query.bindText (projectUid).bindText (useKeyRaw).bind (useOrdinal);
    while (query.next())
        rows.push_back ({query.int64 (0), query.text (1), query.text (2), query.text (3)});
    return query.error();
}

// Builds one of three statements. The sample form uses ?1 as the sample key; both fingerprint
// forms use ?1 as the fingerprint, ?3 as the calculation version and ?4 as its name, and the form
// for a single clip adds ?2 as the clip id. Changing a number or a column here means changing
// queryClipsBySampleOrFingerprint as well.
std::string clipPlaceSql (bool sampleForm, bool perClipCount)
{
    // Climbs from the clips that hold the sample to their parents for as long as a clip is inner.
    // With the sample in inner clip 12 of arrangement clip 7, hit holds 12 and 7, and the later
    // placement filter keeps 7.
    const std::string prefix = sampleForm ? "WITH RECURSIVE hit (clip_id) AS ( SELECT x.clip_id FROM samples s JOIN "
                                            "contents x ON x.sample_id=s.id WHERE s.sample_key=?1 UNION SELECT "
                                            "c.parent_clip_id FROM hit JOIN clips c ON c.id=hit.clip_id WHERE "
                                            "c.placement='inner') "
                                          : "";
    // Used only for a per-clip count, and left open at its WHERE so that further conditions can be
    // appended.
    const std::string count = sampleForm ? "SELECT COUNT(*) FROM hit h2 JOIN clips c2 ON c2.id=h2.clip_id WHERE "
                                           "h2.clip_id IS NOT NULL"
                                         : "SELECT COUNT(*) FROM clips c2 JOIN clip_analysis a2 ON a2.clip_id=c2.id "
                                           "JOIN project_calcs pc2 ON pc2.project_id=c2.project_id WHERE "
                                           "a2.fingerprint=?1 AND pc2.calc_name=?4 AND "
                                           "pc2.calc_version=?3";
    const std::string join = sampleForm ? " JOIN hit ON hit.clip_id=c.id"
                                        : " LEFT JOIN clip_analysis a ON a.clip_id=c.id";
    // A lookup, not a LEFT JOIN: project_calcs is a view of two tables, which SQLite would
    // build whole for a LEFT JOIN.
    const std::string condition = sampleForm     ? "hit.clip_id IS NOT NULL"
                                  : perClipCount ? "c.id=?2"
                                                 : "a.fingerprint=?1 AND EXISTS(SELECT 1 FROM project_calcs pc WHERE "
                                                   "pc.project_id=c.project_id AND pc.calc_name=?4 AND pc.calc_version=?3)";
    // With a single clip selected, a window count would see just that row and give 1, so a
    // subquery counts the outer clips of the same project instead. Otherwise the window counts the
    // result rows per project: three matching clips in one project each carry hits 3.
    const std::string hits = perClipCount ? " (" + count + " AND c2.placement<>'inner' AND c2.project_id=c.project_id)"
                                          : " COUNT(*) OVER (PARTITION BY c.project_id)";
    // The LEFT JOIN on user_project_data with removed_at NULL keeps projects that have no user row
    // at all, besides those not marked as removed. Inner clips are dropped here in every form.
    // Sorting by title and project id after the hits keeps a project's clips together.
    return prefix
           + "SELECT DISTINCT c.id,c.project_id,p.uid,COALESCE(p.title,''),COALESCE(t.name,''),c.placement, "
             "COALESCE(sc.name,''),COALESCE(c.time,''),COALESCE(c.time_unit,''), COALESCE(c.use_key_raw,''),"
             "COALESCE(c.use_ordinal,0),COALESCE(c.content_hash,''), COALESCE(p.time_sig_num,''),"
             "COALESCE(p.time_sig_den,''),p.time_sig_automated,"
           + hits
           + " AS hits, c.track_id,COALESCE(pa.bar_offset,0) FROM clips c JOIN projects p ON p.id=c.project_id JOIN "
             "tracks t ON t.id=c.track_id LEFT JOIN project_analysis pa ON pa.project_id=p.id LEFT JOIN scenes sc ON "
             "sc.id=c.scene_id"
           + join
           + " LEFT JOIN user_project_data u ON u.project_uid=p.uid WHERE c.placement<>'inner' AND u.removed_at IS "
             "NULL AND "
           + condition + " ORDER BY hits DESC,p.title,p.id,c.id";
}

juce::String queryClipsBySampleOrFingerprint (SarnikDatabase& db, const std::string& fingerprint, std::int64_t clipId,
                                              const std::string& sampleKey, std::vector<ClipPlaceRow>& rows)
{
    rows.clear();
    const bool sampleForm = ! sampleKey.empty();
    // The count for a single clip applies to the fingerprint form alone; a sample key overrides
    // clipId.
    const auto sql = clipPlaceSql (sampleForm, ! sampleForm && clipId > 0);
    QueryRows query (db, sql.c_str());
    // The sample form has one parameter, the fingerprint forms four. The form without a clip id
    // never mentions ?2, but SQLite still numbers up to ?4, so binding the unused clipId there is
    // accepted and keeps the later values in place.
    if (sampleForm)
        query.bindText (sampleKey);
    else
        query.bindText (fingerprint)
            .bind (clipId)
            .bind (currentCalcVersion (fingerprintCalc))
            .bindText (fingerprintCalc);

    while (query.next())
    {
        ClipPlaceRow row;
        row.clipId = query.int64 (0);
        row.projectId = query.int64 (1);
        row.projectUid = query.text (2);
        row.title = query.text (3);
        row.trackName = query.text (4);
        row.placement = query.text (5);
        row.sceneName = query.text (6);
        row.time = query.text (7);
        row.timeUnit = query.text (8);
        row.useKeyRaw = query.text (9);
        row.useOrdinal = query.int64 (10);
        row.contentHash = query.text (11);
        row.trackId = query.int64 (16);
        // A bar number needs a position on the timeline, a fixed time signature and a time given
        // in beats; if one is lacking, barNumber stays empty.
        if (row.placement == "arrangement" && ! query.flag (14) && row.timeUnit == "beats")
        {
            const auto start = beatsToTicks (row.time);
            const auto bar = ticksPerBar (query.text (12), query.text (13));
            if (start.known && bar.known)
            {
                // The project's bar offset is added last, after the check that the counted bar is
                // at least 1: bar 5 with an offset of 2 is shown as 7, and a project without an
                // analysis row has offset 0.
                const auto position = barOfTick (start.value, bar.value);
                if (position.ok && position.barNumber >= 1)
                    row.barNumber = position.barNumber + query.int32 (17);
            }
        }
        rows.push_back (std::move (row));
    }
    return query.error();
}

// Needs a non-empty sampleKey, since an empty one selects the fingerprint form.
juce::String queryClipsUsingSample (SarnikDatabase& db, const std::string& sampleKey, std::vector<ClipPlaceRow>& rows)
{
    return queryClipsBySampleOrFingerprint (db, {}, 0, sampleKey, rows);
}

// A clipId of 0 lists every outer clip with the fingerprint; a positive one lists that clip alone
// with its project's count.
juce::String queryClipsWithFingerprint (SarnikDatabase& db, const std::string& fingerprint, std::int64_t clipId,
                                        std::vector<ClipPlaceRow>& rows)
{
    return queryClipsBySampleOrFingerprint (db, fingerprint, clipId, {}, rows);
}

// Gives one row per stored link between an instrument and the sample, so a project appears as
// often as its instruments hold it. Projects without a user row count as present.
juce::String queryInstrumentPlaces (SarnikDatabase& db, const std::string& sampleKey,
                                    std::vector<InstrumentPlaceRow>& rows)
{
    rows.clear();
    QueryRows query (db, "SELECT p.id,p.uid,i.device,i.part,t.id,t.name FROM samples s JOIN instrument_samples i ON "
                         "i.sample_id=s.id JOIN projects p ON p.id=s.project_id LEFT JOIN tracks t ON t.id=i.track_id "
                         "LEFT JOIN user_project_data u ON u.project_uid=p.uid WHERE s.sample_key=?1 AND u.removed_at "
                         "IS NULL ORDER BY p.id,i.position");
    query.bindText (sampleKey);
    while (query.next())
    {
        InstrumentPlaceRow row;
        row.projectId = query.int64 (0);
        row.projectUid = query.text (1);
        row.device = query.text (2);
        row.part = query.text (3);
        // A missing track reads as id 0, while its name stays unset rather than becoming an empty
        // string.
        row.trackId = query.int64 (4);
        row.trackName = query.optionalText (5);
        rows.push_back (std::move (row));
    }
    return query.error();
}

} // namespace sarnik::SarnikStudioQueries
