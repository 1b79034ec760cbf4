/*
 * Loads, in full, the outer clips of one project whose tree holds a sample. One recursive
 * statement collects their ids, then each tree is read on its own through readClipWithChildren and
 * its sounding inner clips are counted. When a later tree fails, the ones already read stay in the
 * output.
 */
#include "Core/Database/Queries/AudioClipTrees.h"

#include "Core/Database/Queries/ClipTreeReads.h"
#include "Core/Database/Queries/QueryRows.h"

#include <vector>

namespace sarnik
{
namespace
{
// Counts clips, not contents, at every depth below the given clip, whose own contents are left
// out. An inner clip with two audio contents that holds a further clip with one gives 2.
std::size_t innerClipsWithAudio (const Clip& clip)
{
    std::size_t count = 0;
    std::vector<const Clip*> pending;
    for (const auto& inner : clip.innerClips)
        pending.push_back (&inner);
    while (! pending.empty())
    {
        const auto* current = pending.back();
        pending.pop_back();
        for (const auto& content : current->contents)
            if (content.kind == ContentKind::audio)
            {
                ++count;
                break;
            }
        for (const auto& inner : current->innerClips)
            pending.push_back (&inner);
    }
    return count;
}
} // namespace

juce::String readAudioClipTrees (SarnikDatabase& db, std::int64_t projectId, std::vector<AudioClipTree>& clips,
                                 std::int64_t sceneId)
{
    clips.clear();
    // Ids are gathered first so that this statement is closed before the trees are read with
    // statements of their own.
    std::vector<std::int64_t> ids;
    {
        // Walked up from the project's audio contents, found through its
        // samples: the content rows, which carry the notes packets, stay unread.
        static const char* const sql =
            "WITH RECURSIVE audio_up (id) AS (SELECT ct.clip_id FROM samples s CROSS JOIN contents ct ON "
            "ct.sample_id = s.id WHERE s.project_id = ?1 UNION SELECT p.parent_clip_id FROM audio_up u JOIN clips p "
            "ON p.id = u.id WHERE p.parent_clip_id IS NOT NULL) SELECT r.id FROM audio_up u CROSS JOIN clips r ON "
            "r.id = u.id WHERE r.parent_clip_id IS NULL AND r.project_id = ?1 AND ((?2 = 0 AND r.placement = "
            "'arrangement') OR (r.placement = 'scene' AND r.scene_id = ?2)) ORDER BY r.id";
        // UNION drops repeats, so a container reached from two inner clips is listed once. SQLite
        // keeps the written order of a CROSS JOIN, which holds the walk to samples first, then
        // contents.
        QueryRows rows (db, sql);
        rows.bind (projectId).bind (sceneId);
        while (rows.next())
            ids.push_back (rows.int64 (0));
        if (rows.failed())
            return rows.error();
    }

    for (const auto id : ids)
    {
        AudioClipTree entry;
        entry.clipId = id;
        if (auto error = readClipWithChildren (db, id, entry.clip); error.isNotEmpty())
            return error;
        entry.severalInnerClips = innerClipsWithAudio (entry.clip) > 1;
        clips.push_back (std::move (entry));
    }
    return {};
}

} // namespace sarnik
