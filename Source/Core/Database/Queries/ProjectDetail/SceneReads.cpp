// The scenes of the detail read and the clips placed in them, each with its
// stored analysis, the one sample below it and its notes for playing.

#include "Core/Database/Queries/ProjectDetail/DetailReads.h"

#include "Core/Packets/NotesPacket.h"

#include <unordered_map>

namespace sarnik
{

// Appends the scenes and then the scene clips to `data` and returns an empty text on success, else
// the statement's error. It relies on `data.tabCounts` and `data.clipFacts` being filled before
// the call. What was appended before a failure stays in `data`.
juce::String readScenesAndSceneClips (SarnikDatabase& db, std::int64_t projectId, ProjectDetailData& data,
                                      std::int64_t maxPlayNotes)
{
    {
        QueryRows rows (db, "SELECT id, position, name FROM scenes WHERE project_id = ?1 ORDER BY position, id");
        rows.bind (projectId);
        while (rows.next())
            data.scenes.push_back ({rows.int64 (0), rows.int64 (1), rows.optionalText (2)});
        if (rows.failed())
            return rows.error();
    }

    // The tab counts were read first: a project without scene clips skips their statement.
    if (data.tabCounts.sceneClipCount > 0)
    {
        // The clip facts read before hold the used notes of most scene clips already.
        std::unordered_map<std::int64_t, SharedNotes> decoded;
        // Facts whose notes failed are left out, so their clips fall through to decoding the
        // packet below and get their own error text.
        for (const auto& fact : data.clipFacts)
            if (fact.usedNotes.ok)
                decoded.emplace (fact.id, fact.usedNotes.notes);

        // Built once, at the first call. The rows are read by column number below, so a new column
        // belongs at the end. The two CASE columns complement each other: one sample gives an id
        // and no reason, no sample or several give a reason and no id.
        static const std::string sql = std::string ("WITH RECURSIVE ") + audioBelowSql + " SELECT c.scene_id, c.track_id, t.name, t.daw_id, t.color, c.name, c.color, "
                "c.id, ca.used_ticks, ca.used_reason, ca.used_notes, ca.used_notes_reason, CASE WHEN "
                "audio_below.samples = 1 THEN audio_below.sample_id END, CASE WHEN audio_below.samples IS NULL THEN "
                "'kein Audio-Inhalt' WHEN audio_below.samples > 1 THEN 'mehrere Audio-Samples in inneren Clips' END, "
                "EXISTS (SELECT 1 FROM missing_sample_uses mu WHERE mu.clip_id = c.id), ca.used_expressions, "
                "ca.used_expressions_reason, t.position, t.muted, c.enable FROM clips c JOIN tracks t ON t.id = "
                "c.track_id LEFT JOIN clip_analysis ca ON ca.clip_id = c.id LEFT JOIN audio_below ON "
                "audio_below.root_id = c.id WHERE c.project_id = ?1 AND c.placement = 'scene' AND c.scene_id IS NOT "
                "NULL ORDER BY t.position, t.id, c.scene_id, c.id";
        QueryRows rows (db, sql.c_str());
        rows.bind (projectId);
        while (rows.next())
        {
            SceneClipDetail clip;
            clip.sceneId = rows.int64 (0);
            clip.trackId = rows.int64 (1);
            clip.trackName = rows.optionalText (2);
            clip.trackDawId = rows.text (3);
            clip.trackColor = rows.optionalText (4);
            clip.clipName = rows.optionalText (5);
            clip.clipColor = rows.optionalText (6);
            clip.clipId = rows.int64 (7);
            clip.usedTicks = rows.isNull (8) ? KnownCount::unknown (rows.text (9))
                                             : KnownCount::of (rows.int64 (8), ValueOrigin::computed);
            // The LEFT JOIN also leaves this column NULL for a clip without an analysis row, so
            // such a clip counts as failed here too.
            if (rows.isNull (10))
            {
                clip.usedNotes = NotesOutcome::failed (rows.text (11));
            }
            else if (const auto known = decoded.find (clip.clipId); known != decoded.end())
            {
                // The clip shares the list its fact already holds, which saves decoding the same
                // packet twice.
                clip.usedNotes = NotesOutcome::of (known->second, 1);
            }
            else
            {
                std::vector<SoundingNote> notes;
                // A packet that does not decode marks just this clip as failed; the read goes on
                // with the next row.
                if (const auto message = decodeSoundingNotes (rows.blob (10), rows.blobSize (10), notes);
                    ! message.empty())
                    clip.usedNotes = NotesOutcome::failed ("klingende Noten nicht lesbar: " + message);
                else
                    clip.usedNotes = NotesOutcome::of (std::move (notes), 1);
            }
            if (! rows.isNull (12))
                clip.sampleId = rows.int64 (12);
            clip.noSampleReason = rows.text (13);
            clip.usesMissingSample = rows.flag (14);
            // Needs `clip.usedNotes` settled above, because the expressions are decoded against
            // that very list of notes.
            clip.usedExpressions = readUsedExpressions (rows, 15, 16, clip.usedNotes);
            clip.trackPosition = rows.int64 (17);
            clip.trackMuted = rows.flag (18);
            clip.enable = rows.optionalText (19);
            data.sceneClips.push_back (std::move (clip));
        }
        if (rows.failed())
            return rows.error();
    }

    // Runs after the clip statement has been read to its end and closed, since `clipSoundingNotes`
    // is handed the database itself.
    for (auto& clip : data.sceneClips)
        clip.playbackNotes = clipSoundingNotes (db, clip.clipId, clip.usedNotes, maxPlayNotes);
    return {};
}

} // namespace sarnik
