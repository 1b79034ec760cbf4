/*
 * Rebuilds a clip and all its inner clips from their rows and packed blobs. readClipRow drives the
 * work with a stack instead of recursion: for each clip it reads the row, points, curves and
 * contents, then looks up the children and queues them. The part readers append to the clip they
 * are given and clear nothing, so they need a fresh Clip, which readClipWithChildren provides. An
 * error ends the read at once and leaves the clip partly filled.
 */
#include "Core/Database/Queries/ClipTreeReads.h"

#include "Core/Packets/ExpressionPackets.h"
#include "Core/Packets/NotesPacket.h"
#include "Core/Database/Queries/QueryRows.h"

namespace sarnik
{
namespace
{
/** The clip's own row; the statement is finalised before anything else is read. */
juce::String readOwnRow (SarnikDatabase& db, std::int64_t clipId, Clip& clip, bool& found)
{
    // A missing clip is not an error at this level: the text stays empty and found stays false, so
    // callers have to check both.
    found = false;
    QueryRows row (db, "SELECT c.placement, c.slot_daw_id, c.name, c.color, c.comment, c.time, c.duration, "
                       "c.play_start, c.play_stop, c.loop_start, c.loop_end, c.time_unit, c.content_time_unit, "
                       "c.fade_time_unit, c.fade_in_time, c.fade_out_time, c.enable, c.unsupported, t.daw_id, "
                       "s.daw_id FROM clips c LEFT JOIN tracks t ON t.id = c.track_id "
                       "LEFT JOIN scenes s ON s.id = c.scene_id WHERE c.id = ?1");
    row.bind (clipId);
    if (! row.next())
        return row.error();

    found = true;
    clip.placement = clipPlacementKind (row.text (0));
    clip.slot = row.optionalText (1);
    // These pointers follow the SELECT list from column 2 (name) to column 17 (unsupported). A
    // column added or moved in one place must be matched in the other, or values land in the wrong
    // fields without an error.
    OptionalText* texts[] = {&clip.name,         &clip.color,           &clip.comment,      &clip.time,
                             &clip.duration,     &clip.playStart,       &clip.playStop,     &clip.loopStart,
                             &clip.loopEnd,      &clip.timeUnit,        &clip.contentTimeUnit, &clip.fadeTimeUnit,
                             &clip.fadeInTime,   &clip.fadeOutTime,     &clip.enable,       &clip.unsupported};
    int column = 2;
    for (auto* text : texts)
        *text = row.optionalText (column++);
    clip.track = row.text (18);
    clip.scene = row.optionalText (19);
    return {};
}

/** Row, points, curves and contents of one clip: everything but its inner clips. */
juce::String readOwnParts (SarnikDatabase& db, std::int64_t clipId, Clip& clip, bool& found)
{
    // The row comes first so that an unknown id stops here, before the other tables are queried.
    if (auto error = readOwnRow (db, clipId, clip, found); error.isNotEmpty() || ! found)
        return error;
    if (auto error = readClipPoints (db, clipId, clip); error.isNotEmpty())
        return error;
    if (auto error = readClipCurves (db, clipId, clip); error.isNotEmpty())
        return error;
    return readClipContents (db, clipId, clip);
}

juce::String tooDeep (std::int64_t clipId)
{
    return "Clips zu tief verschachtelt: " + juce::String (clipId);
}
} // namespace

// Text other than "scene" or "inner", an empty one included, counts as arrangement.
ClipPlacement clipPlacementKind (std::string_view placement) noexcept
{
    if (placement == "scene")
        return ClipPlacement::scene;
    if (placement == "inner")
        return ClipPlacement::inner;
    return ClipPlacement::arrangement;
}

// Stored position sets the order, not time, which is kept as text.
juce::String readClipPoints (SarnikDatabase& db, std::int64_t clipId, Clip& clip)
{
    QueryRows rows (db, "SELECT time, value, interpolation, unit FROM clip_points WHERE clip_id = ?1 ORDER BY position");
    rows.bind (clipId);
    while (rows.next())
    {
        ClipPoint point;
        point.time = rows.text (0);
        point.value = rows.text (1);
        point.interpolation = rows.optionalText (2);
        point.unit = rows.optionalText (3);
        clip.points.push_back (std::move (point));
    }
    return rows.error();
}

juce::String readClipCurves (SarnikDatabase& db, std::int64_t clipId, Clip& clip)
{
    QueryRows rows (db, "SELECT expression,channel,controller,key,unit,points_pack FROM clip_curves WHERE clip_id=?1 "
                        "ORDER BY position");
    rows.bind (clipId);
    while (rows.next())
    {
        ClipCurve curve;
        curve.expression = rows.text (0);
        curve.channel = rows.optionalText (1);
        curve.controller = rows.optionalText (2);
        curve.key = rows.optionalText (3);
        curve.unit = rows.optionalText (4);
        // The blob is decoded before the curve is added, so an unreadable curve never reaches the
        // clip, though the curves before it remain.
        if (const auto message = decodeCurvePacket (rows.blob (5), rows.blobSize (5), curve.points); ! message.empty())
            return "Clip-Kurve nicht lesbar: " + utf8Text (message);
        clip.curves.push_back (std::move (curve));
    }
    return rows.error();
}

juce::String readClipContents (SarnikDatabase& db, std::int64_t clipId, Clip& clip)
{
    // Row ids run parallel to clip.contents and are needed later for the warps, because a
    // ClipContent keeps only the daw_id. The match by index holds only if contents was empty on
    // entry.
    std::vector<std::int64_t> contentIds;
    {
        QueryRows rows (db, "SELECT id, daw_id, kind, notes_pack, expressions_pack, sample_id, audio_duration, "
                            "audio_channels, audio_sample_rate, audio_algorithm, "
                            "(SELECT path FROM samples WHERE samples.id = contents.sample_id), "
                            "(SELECT external FROM samples WHERE samples.id = contents.sample_id) "
                            "FROM contents WHERE clip_id = ?1 ORDER BY position");
        rows.bind (clipId);
        while (rows.next())
        {
            ClipContent content;
            content.id = rows.optionalText (1);
            // Each kind other than "audio" is read as notes and must carry a decodable notes
            // packet.
            if (rows.text (2) == "audio")
            {
                content.kind = ContentKind::audio;
                content.filePath = rows.text (10);
                content.external = rows.optionalText (11);
                content.audioDuration = rows.optionalText (6);
                content.audioChannels = rows.optionalText (7);
                content.audioSampleRate = rows.optionalText (8);
                content.audioAlgorithm = rows.optionalText (9);
            }
            else
            {
                content.kind = ContentKind::notes;
                if (const auto message = decodeNotesPacket (rows.blob (3), rows.blobSize (3), content.notes);
                    ! message.empty())
                    return "Notenpaket nicht lesbar: " + utf8Text (message);
                // Expressions are optional, and their decoder takes the note count, so the notes
                // have to be decoded by now.
                if (! rows.isNull (4))
                {
                    std::vector<NoteExpressionsEntry> entries;
                    if (const auto message =
                            decodeExpressionsPacket (rows.blob (4), rows.blobSize (4), content.notes.size(), entries);
                        ! message.empty())
                        return "Notenausdruecke nicht lesbar: " + utf8Text (message);
                    // Entry i belongs to note i. The loop stops at the shorter list, so notes
                    // beyond the last entry keep what the notes packet gave them.
                    for (std::size_t i = 0; i < entries.size() && i < content.notes.size(); ++i)
                    {
                        content.notes[i].rel = std::move (entries[i].rel);
                        content.notes[i].expressions = std::move (entries[i].expressions);
                    }
                }
            }
            contentIds.push_back (rows.int64 (0));
            clip.contents.push_back (std::move (content));
        }
        if (rows.failed())
            return rows.error();
    }

    // Warps wait until the contents statement is closed by the block above, so the two statements
    // are never open together. Notes contents are skipped.
    for (std::size_t i = 0; i < clip.contents.size(); ++i)
        if (clip.contents[i].kind == ContentKind::audio)
            if (auto error = readContentWarps (db, contentIds[i], clip.contents[i]); error.isNotEmpty())
                return error;
    return {};
}

juce::String readContentWarps (SarnikDatabase& db, std::int64_t contentId, ClipContent& content)
{
    QueryRows rows (db, "SELECT time, content_time FROM content_warps WHERE content_id = ?1 ORDER BY position");
    rows.bind (contentId);
    while (rows.next())
        content.warps.push_back ({rows.text (0), rows.text (1)});
    return rows.error();
}

// Empties ids first, which lets readClipRow reuse one vector for every clip. Only direct children
// are listed.
juce::String readChildClips (SarnikDatabase& db, std::int64_t clipId, std::vector<std::int64_t>& ids)
{
    ids.clear();
    QueryRows rows (db, "SELECT id FROM clips WHERE parent_clip_id = ?1 ORDER BY id");
    rows.bind (clipId);
    while (rows.next())
        ids.push_back (rows.int64 (0));
    return rows.error();
}

// Reads depth first, a clip before its inner clips. An unknown id returns no error with found
// false; the Clip must stay at its address during the call, since the stack points into it.
juce::String readClipRow (SarnikDatabase& db, std::int64_t clipId, Clip& clip, bool& found)
{
    if (auto error = readOwnParts (db, clipId, clip, found); error.isNotEmpty() || ! found)
        return error;

    // Clips still to read, each with its row id and depth. A clip's inner
    // clips are made in one go before any of them is read, so the records
    // they point to stay where they are; they are read first to last.
    struct Pending
    {
        Clip* clip;
        std::int64_t id;
        int depth;
    };
    std::vector<Pending> pending {{&clip, clipId, 0}};
    std::vector<std::int64_t> childIds;
    // The outer clip was read above to learn whether it exists; reading it again in the loop would
    // append its points, curves and contents twice.
    bool first = true;

    while (! pending.empty())
    {
        // Copied before the pop, because the pushes below may move the stack's storage.
        const auto current = pending.back();
        pending.pop_back();

        if (! first)
        {
            bool childFound = false;
            if (auto error = readOwnParts (db, current.id, *current.clip, childFound); error.isNotEmpty())
                return error;
        }
        first = false;

        if (auto error = readChildClips (db, current.id, childIds); error.isNotEmpty())
            return error;
        if (childIds.empty())
            continue;
        // The outer clip has depth 0, so clips down to depth maxClipNesting are accepted as long
        // as the deepest have no children. This also ends the walk when parent links form a
        // circle. The message names the outer clip, not the one that went too deep.
        if (current.depth >= maxClipNesting)
            return tooDeep (clipId);

        current.clip->innerClips.resize (childIds.size());
        // Pushed from last to first because the stack returns the newest entry first: for children
        // 4 and 9, 9 goes on before 4, so 4 and everything inside it is read before 9.
        for (std::size_t i = childIds.size(); i-- > 0;)
            pending.push_back ({&current.clip->innerClips[i], childIds[i], current.depth + 1});
    }
    return {};
}

// Starts from an empty Clip, so one object can be reused between calls, and turns an unknown id
// into an error, unlike readClipRow.
juce::String readClipWithChildren (SarnikDatabase& db, std::int64_t clipId, Clip& clip)
{
    clip = Clip();
    bool found = false;
    if (auto error = readClipRow (db, clipId, clip, found); error.isNotEmpty())
        return error;
    if (! found)
        return "Kein Clip mit der Kennung " + juce::String (clipId);
    return {};
}

} // namespace sarnik
