#include "Core/Database/Queries/AudioClipTrees.h"

#include "Core/Database/Queries/ClipTreeReads.h"
#include "Core/Database/Queries/QueryRows.h"

#include <vector>

namespace sarnik
{
namespace
{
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
    std::vector<std::int64_t> ids;
    {
        QueryRows rows (db, "WITH RECURSIVE below (outer_id, id) AS (SELECT c.id, c.id FROM clips c WHERE "
                            "c.project_id = ?1 AND ((?2 = 0 AND c.placement = 'arrangement') OR (c.placement = "
                            "'scene' AND c.scene_id = ?2)) UNION ALL SELECT b.outer_id, ic.id FROM clips ic JOIN below "
                            "b ON ic.parent_clip_id = b.id) SELECT DISTINCT b.outer_id FROM below b CROSS JOIN "
                            "contents ct ON ct.clip_id = b.id AND ct.kind = 'audio' ORDER BY b.outer_id");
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
