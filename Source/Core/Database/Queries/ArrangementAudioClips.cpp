/*
 * Reads the audio clips of a project's arrangement, or of one scene, into rows that each describe
 * one audio content and the clip around it. One query takes clips that hold audio themselves, a
 * second takes clips without any content whose inner clips hold it, and a last pass adds the warps
 * by content id. Both queries share the same leading columns, so the same readers serve them.
 * Extra empty contents and inner clips mark that a clip holds more than the row describes.
 */
#include "Core/Database/Queries/ArrangementAudioClips.h"

#include "Core/Database/Queries/QueryRows.h"

namespace sarnik
{
namespace
{
// Scene 0 stands for the arrangement. For a scene only the clip with the lowest id on each track
// counts: of clips 12 and 15 on one track 12 is taken, and if 12 has no audio, 15 doesn't step in.
// ?2 appears only in the scene text, so callers bind it only then.
std::string placementFilter (std::int64_t sceneId)
{
    if (sceneId == 0)
        return " AND c.placement = 'arrangement'";
    return " AND c.placement = 'scene' AND c.scene_id = ?2 AND c.id = (SELECT min(o.id) FROM clips o WHERE "
           "o.project_id = c.project_id AND o.scene_id = c.scene_id AND o.track_id = c.track_id AND o.placement = "
           "'scene')";
}

// Sixteen columns, 0 to 15. The readers go by position, so a column added here shifts the 16
// passed to readAudioColumns and the fixed numbers 28 to 38 of the second query.
constexpr const char* clipColumns =
    "c.id, c.track_id, c.time, c.duration, c.play_start, c.play_stop, c.loop_start, c.loop_end, c.time_unit, "
    "c.content_time_unit, c.fade_time_unit, c.fade_in_time, c.fade_out_time, c.enable, c.name, c.unsupported";

void readClipColumns (const QueryRows& row, Clip& clip)
{
    clip.time = row.optionalText (2);
    clip.duration = row.optionalText (3);
    clip.playStart = row.optionalText (4);
    clip.playStop = row.optionalText (5);
    clip.loopStart = row.optionalText (6);
    clip.loopEnd = row.optionalText (7);
    clip.timeUnit = row.optionalText (8);
    clip.contentTimeUnit = row.optionalText (9);
    clip.fadeTimeUnit = row.optionalText (10);
    clip.fadeInTime = row.optionalText (11);
    clip.fadeOutTime = row.optionalText (12);
    clip.enable = row.optionalText (13);
    clip.name = row.optionalText (14);
    clip.unsupported = row.optionalText (15);
}

/** Columns from `first` on: other content, inner clips, p.path, s.path, s.external, durations, ids, algorithm. */
void readAudioColumns (const QueryRows& row, int first, Clip& holder, ArrangementAudioRow& out)
{
    ClipContent audio;
    audio.kind = ContentKind::audio;
    out.projectFile = row.text (first + 2);
    out.samplePath = row.text (first + 3);
    // Anything but the text "true" counts as not external.
    out.external = row.text (first + 4) == "true";
    audio.filePath = out.samplePath;
    audio.external = std::string (out.external ? "true" : "false");
    audio.audioDuration = row.optionalText (first + 5);
    audio.warpTimeUnit = row.optionalText (first + 6);
    audio.warpContentTimeUnit = row.optionalText (first + 7);
    out.contentId = row.int64 (first + 8);
    // The samples table is joined with LEFT JOIN, so a content without a samples row still gives a
    // row, with sample id 0.
    out.sampleId = row.isNull (first + 9) ? 0 : row.int64 (first + 9);
    holder.track = row.text (first + 10);
    out.algorithm = row.optionalText (first + 11);
    audio.audioAlgorithm = out.algorithm;
    // The audio content goes in before any marker, because the warp pass takes the first content
    // as the one to fill.
    holder.contents.push_back (std::move (audio));
    // Markers that the clip is more than one plain audio content.
    if (row.flag (first))
        holder.contents.emplace_back();
    // One empty inner clip stands for any number of them.
    if (row.flag (first + 1))
        holder.innerClips.emplace_back();
}
} // namespace

// Appends to `rows` without emptying it, and the warp pass goes over all of them, so `rows` should
// arrive empty; otherwise older rows get their warps a second time.
juce::String loadArrangementAudioClips (SarnikDatabase& db, std::int64_t projectId, std::int64_t sceneId,
                                        std::vector<ArrangementAudioRow>& rows)
{
    const auto filter = placementFilter (sceneId);
    const std::string common = ", p.path, s.path, s.external, co.audio_duration, co.warp_time_unit, "
                               "co.warp_content_time_unit, co.id, s.id, t.daw_id, co.audio_algorithm";
    {
        // A clip with two audio contents gives two rows, each with a marker for the other content.
        // The cast sorts times as numbers; as text "10" would come before "9".
        const std::string sql =
            std::string ("SELECT ") + clipColumns
            + ", EXISTS (SELECT 1 FROM contents x WHERE x.clip_id = c.id AND x.id <> co.id), EXISTS (SELECT 1 FROM "
              "clips i WHERE i.parent_clip_id = c.id)"
            + common
            + " FROM clips c JOIN contents co ON co.clip_id = c.id AND co.kind = 'audio' LEFT JOIN samples s ON s.id = "
              "co.sample_id JOIN projects p ON p.id = c.project_id JOIN tracks t ON t.id = c.track_id WHERE "
              "c.project_id = ?1"
            + filter + " ORDER BY c.track_id, CAST(c.time AS REAL), c.id, co.position";
        QueryRows row (db, sql.c_str());
        row.bind (projectId);
        if (sceneId != 0)
            row.bind (sceneId);
        while (row.next())
        {
            ArrangementAudioRow out;
            out.clipId = row.int64 (0);
            out.trackId = row.int64 (1);
            readClipColumns (row, out.clip);
            readAudioColumns (row, 16, out.clip, out);
            rows.push_back (std::move (out));
        }
        if (row.failed())
            return row.error();
    }
    {
        // Only clips without any content qualify, so no clip appears in both queries. Each inner
        // clip with audio gives its own row, described by its audio content with the lowest id.
        const std::string sql =
            std::string ("SELECT ") + clipColumns
            + ", EXISTS (SELECT 1 FROM contents x WHERE x.clip_id = src.id AND x.id <> co.id), EXISTS (SELECT 1 FROM "
              "clips i WHERE i.parent_clip_id = src.id)"
            + common
            + ", (SELECT count(*) FROM clips n WHERE n.parent_clip_id = c.id AND NOT EXISTS (SELECT 1 FROM contents a "
              "WHERE a.clip_id = n.id AND a.kind = 'audio')), src.time, src.duration, src.play_start, src.play_stop, "
              "src.loop_start, src.loop_end, src.time_unit, src.content_time_unit, src.enable, (SELECT count(DISTINCT "
              "a.clip_id) FROM contents a JOIN clips n ON n.id = a.clip_id WHERE n.parent_clip_id = c.id AND a.kind = "
              "'audio')"
              " FROM clips c JOIN clips src ON src.parent_clip_id = c.id AND EXISTS (SELECT 1 FROM contents a WHERE "
              "a.clip_id = src.id AND a.kind = 'audio') JOIN contents co ON co.id = (SELECT min(a.id) FROM contents a "
              "WHERE a.clip_id = src.id AND a.kind = 'audio') LEFT JOIN samples s ON s.id = co.sample_id JOIN "
              "projects p ON p.id = c.project_id JOIN tracks t ON t.id = c.track_id WHERE c.project_id = ?1 AND NOT "
              "EXISTS (SELECT 1 FROM contents x WHERE x.clip_id = c.id)"
            + filter + " ORDER BY c.track_id, CAST(c.time AS REAL), c.id, src.id";
        QueryRows row (db, sql.c_str());
        row.bind (projectId);
        if (sceneId != 0)
            row.bind (sceneId);
        while (row.next())
        {
            ArrangementAudioRow out;
            out.clipId = row.int64 (0);
            out.trackId = row.int64 (1);
            readClipColumns (row, out.clip);
            Clip src;
            src.placement = ClipPlacement::inner;
            // The reader fills `src` as the holder, so the audio lands in the inner clip and the
            // outer clip's contents stay empty. The track it sets there is that of the outer clip
            // and is moved over next.
            readAudioColumns (row, 16, src, out);
            out.clip.track = src.track;
            src.track.clear();
            const auto withoutAudio = row.int64 (28);
            src.time = row.optionalText (29);
            src.duration = row.optionalText (30);
            src.playStart = row.optionalText (31);
            src.playStop = row.optionalText (32);
            src.loopStart = row.optionalText (33);
            src.loopEnd = row.optionalText (34);
            src.timeUnit = row.optionalText (35);
            src.contentTimeUnit = row.optionalText (36);
            src.enable = row.optionalText (37);
            const auto withAudio = row.int64 (38);
            out.severalAudioInner = withAudio > 1;
            // The described inner clip must be the first one, since the warp pass looks only
            // there.
            out.clip.innerClips.push_back (std::move (src));
            // Pads with empty inner clips: one for each inner clip without audio, and a single one
            // for all further audio clips. Two with audio and one without give 1 + 1 paddings, so
            // three inner clips; three with audio and none without give two.
            for (std::int64_t i = 0; i < withoutAudio + (out.severalAudioInner ? 1 : 0); ++i)
                out.clip.innerClips.emplace_back();
            rows.push_back (std::move (out));
        }
        if (row.failed())
            return row.error();
    }
    for (auto& r : rows)
    {
        QueryRows w (db, "SELECT time, content_time FROM content_warps WHERE content_id = ?1 ORDER BY position");
        w.bind (r.contentId);
        // Rows of the first query hold the audio in the clip itself, those of the second in the
        // first inner clip.
        auto* holder = ! r.clip.contents.empty() ? &r.clip.contents.front()
                       : ! r.clip.innerClips.empty() && ! r.clip.innerClips.front().contents.empty()
                           ? &r.clip.innerClips.front().contents.front()
                           : nullptr;
        while (w.next())
            if (holder != nullptr)
                holder->warps.push_back ({ w.text (0), w.text (1) });
        if (w.failed())
            return w.error();
    }
    return {};
}

juce::String queryArrangementAudioClips (const std::string& databasePath, std::int64_t projectId,
                                         std::vector<ArrangementAudioRow>& rows, std::int64_t sceneId)
{
    rows.clear();
    SarnikDatabase db;
    // The fixed text makes sure that a failed open never returns an empty string, which would read
    // as success.
    if (! db.open (juce::File (databasePath), SarnikDatabase::readerConnection))
        return db.lastError().isNotEmpty() ? db.lastError() : juce::String ("Datenbank nicht lesbar");
    auto error = loadArrangementAudioClips (db, projectId, sceneId, rows);
    // The loader leaves the outer clip's placement at its default, so scene clips are marked here,
    // also for the rows read before an error. The inner clips keep theirs.
    if (sceneId != 0)
        for (auto& r : rows)
            r.clip.placement = ClipPlacement::scene;
    return error;
}

} // namespace sarnik
