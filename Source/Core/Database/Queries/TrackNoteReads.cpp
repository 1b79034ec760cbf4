/*
 * Finds the one clip that stands for a track and flattens its notes, with those of the clips
 * nested in it, into a single list. The first query yields only a clip id; the whole clip tree is
 * then read into a Clip, from which length, time unit and notes are taken. Tempo and meter come
 * from a separate read of the project row.
 */
#include "Core/Database/Queries/TrackNoteReads.h"

#include "Core/Database/Queries/ClipTreeReads.h"
#include "Core/Database/Queries/QueryRows.h"
#include "Core/Formats/NumberText.h"

namespace sarnik
{
namespace
{
// Depth first: a clip's own notes come before those of its inner clips, and what the list already
// holds stays in front.
void appendClipTreeNotes (const Clip& clip, std::vector<TextNote>& notes)
{
    for (const auto& content : clip.contents)
        if (content.kind == ContentKind::notes)
            notes.insert (notes.end(), content.notes.begin(), content.notes.end());
    for (const auto& inner : clip.innerClips)
        appendClipTreeNotes (inner, notes);
}
} // namespace

bool loadTrackNoteClips (SarnikDatabase& db, std::int64_t projectId, const TrackNoteClipRef& ref,
                         std::vector<TextNote>& notes, std::optional<double>* length, std::string* timeUnit)
{
    std::int64_t clipId = 0;
    {
        // Climbs from each clip with notes to its parents, so a top-level clip whose notes lie
        // only in an inner clip is found too. UNION drops repeated ids, which also ends the
        // recursion.
        QueryRows row (db, "WITH RECURSIVE note_clips(id) AS ("
                           "SELECT DISTINCT clip_id FROM contents WHERE kind='notes' "
                           "UNION SELECT p.parent_clip_id FROM clips p JOIN note_clips n ON p.id=n.id "
                           "WHERE p.parent_clip_id IS NOT NULL) "
                           "SELECT c.id FROM clips c JOIN note_clips n ON n.id=c.id "
                           "WHERE c.track_id=?1 AND c.project_id=?2 AND c.placement<>'inner' AND (?3=0 OR c.id=?3) "
                           "ORDER BY CAST(c.time AS REAL), c.arrangement_index, c.id LIMIT 1");
        row.bind (ref.trackId).bind (projectId).bind (ref.clipId);
        // Without a matching clip the call succeeds and leaves notes, length and timeUnit as the
        // caller set them.
        if (! row.next())
            return ! row.failed();
        clipId = row.int64 (0);
    }
    Clip clip;
    if (readClipWithChildren (db, clipId, clip).isNotEmpty())
        return false;
    if (length != nullptr)
    {
        length->reset();
        const auto loopStart = clip.loopStart ? parseNumberText (*clip.loopStart) : std::nullopt;
        const auto loopEnd = clip.loopEnd ? parseNumberText (*clip.loopEnd) : std::nullopt;
        // A loop from 4 to 12 gives 8. A loop that is missing, unreadable or not longer than zero
        // falls back to the duration, and without that the length stays empty.
        if (loopStart && loopEnd && *loopEnd > *loopStart)
            *length = *loopEnd - *loopStart;
        else if (const auto duration = clip.duration ? parseNumberText (*clip.duration) : std::nullopt)
            *length = *duration;
    }
    if (timeUnit != nullptr)
        *timeUnit = clip.timeUnit.value_or ("beats");
    appendClipTreeNotes (clip, notes);
    return true;
}

bool loadProjectTempoAndMeter (SarnikDatabase& db, std::int64_t projectId, std::string& tempo,
                               std::string& numerator, std::string& denominator)
{
    QueryRows row (db, "SELECT tempo,time_sig_num,time_sig_den FROM projects WHERE id=?1");
    row.bind (projectId);
    if (! row.next())
        return false;
    tempo = row.optionalText (0).value_or (std::string());
    numerator = row.optionalText (1).value_or (std::string());
    denominator = row.optionalText (2).value_or (std::string());
    return true;
}

} // namespace sarnik
