// The clip side of the studio snapshot: the outer clips with their analysis
// values, contents kinds, samples and labels, the projects' calculations, and
// the stored similarity features.

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Database/Queries/StudioQueries.h"

#include "Core/Analysis/Music/SimilarityFeatures.h"

namespace sarnik::SarnikStudioQueries
{

juce::String queryStudioClips (SarnikDatabase& db, std::vector<StudioClipRow>& clips,
                               std::vector<ProjectCalcList>& projectCalcs)
{
    clips.clear();
    projectCalcs.clear();

    {
        QueryRows rows (db, "SELECT c.id,c.project_id,COALESCE(c.name,''),COALESCE(t.name,''), "
                            "COALESCE(p.application_name,''), a.used_ticks,a.pitch_low,a.pitch_high,a.key,"
                            "a.fingerprint,COALESCE(a.key_reason,''), COALESCE(p.time_sig_num,''),"
                            "COALESCE(p.time_sig_den,''),p.time_sig_automated, COALESCE(p.tempo,''),"
                            "p.tempo_automated,a.key_fits,c.enable,a.note_count FROM clips c JOIN projects p ON "
                            "p.id=c.project_id JOIN tracks t ON t.id=c.track_id LEFT JOIN clip_analysis a ON "
                            "a.clip_id=c.id LEFT JOIN user_project_data u ON u.project_uid=p.uid WHERE "
                            "c.placement<>'inner' AND u.removed_at IS NULL ORDER BY c.id");
        while (rows.next())
        {
            StudioClipRow clip;
            clip.id = rows.int64 (0);
            clip.projectId = rows.int64 (1);
            clip.name = rows.text (2);
            clip.trackName = rows.text (3);
            clip.applicationName = rows.text (4);
            clip.usedTicks = rows.optionalInt64 (5);
            clip.pitchLow = rows.optionalInt32 (6);
            clip.pitchHigh = rows.optionalInt32 (7);
            clip.key = rows.optionalText (8);
            clip.fingerprint = rows.optionalText (9);
            clip.keyReason = rows.text (10);
            clip.timeSigNum = rows.text (11);
            clip.timeSigDen = rows.text (12);
            clip.timeSigAutomated = rows.flag (13);
            clip.tempo = rows.text (14);
            clip.tempoAutomated = rows.flag (15);
            clip.keyFits = rows.optionalInt64 (16);
            const auto enable = rows.optionalText (17);
            clip.disabled = enable == "false" || enable == "0";
            clip.noteCount = rows.optionalInt64 (18);
            clips.push_back (std::move (clip));
        }
        if (rows.failed())
            return rows.error();
    }

    std::unordered_map<std::int64_t, std::size_t> position;
    position.reserve (clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i)
        position.emplace (clips[i].id, i);

    std::vector<std::int64_t> contentCounts (clips.size(), 0);
    {
        QueryRows rows (db, "SELECT clip_id,COUNT(*) FROM contents GROUP BY clip_id");
        while (rows.next())
            if (const auto found = position.find (rows.int64 (0)); found != position.end())
                contentCounts[found->second] = rows.int64 (1);
        if (rows.failed())
            return rows.error();
    }
    {
        QueryRows rows (db, "SELECT clip_id,sample_id FROM contents INDEXED BY idx_contents_sample "
                            "WHERE sample_id IS NOT NULL");
        while (rows.next())
            if (const auto found = position.find (rows.int64 (0)); found != position.end())
                clips[found->second].sampleIds.push_back (rows.int64 (1));
        if (rows.failed())
            return rows.error();
    }
    {
        QueryRows rows (db, "SELECT clip_id,label,source FROM clip_labels");
        while (rows.next())
            if (const auto found = position.find (rows.int64 (0)); found != position.end())
                clips[found->second].labels.push_back ({rows.text (1), rows.text (2)});
        if (rows.failed())
            return rows.error();
    }

    for (std::size_t i = 0; i < clips.size(); ++i)
    {
        const auto contents = contentCounts[i];
        const auto samples = (std::int64_t)clips[i].sampleIds.size();
        // By the schema a contents row without a sample holds notes.
        clips[i].contentKind = contents > samples ? "notes" : contents > 0 ? "audio" : "";
    }

    QueryRows rows (db, "SELECT pc.project_id,pc.calc_name,pc.calc_version FROM project_calcs pc JOIN projects p "
                        "ON p.id=pc.project_id LEFT JOIN user_project_data u ON u.project_uid=p.uid WHERE "
                        "u.removed_at IS NULL ORDER BY pc.project_id");
    while (rows.next())
    {
        const auto projectId = rows.int64 (0);
        if (projectCalcs.empty() || projectCalcs.back().projectId != projectId)
            projectCalcs.push_back ({projectId, {}});
        projectCalcs.back().calcs.push_back ({rows.text (1), rows.int32 (2)});
    }
    return rows.error();
}

juce::String queryClipSimilarities (SarnikDatabase& db, std::vector<SimilarityRow>& rows)
{
    rows.clear();
    QueryRows query (db, "SELECT c.id,s.melody,s.rhythm,s.chord,COALESCE(s.similarity_reason,'') FROM clips c JOIN "
                         "projects p ON p.id=c.project_id LEFT JOIN clip_similarity_features s ON s.clip_id=c.id "
                         "LEFT JOIN user_project_data u ON u.project_uid=p.uid JOIN project_calcs pc ON "
                         "pc.project_id=p.id AND pc.calc_name='aehnlichkeit-c' AND pc.calc_version=?1 WHERE "
                         "c.placement<>'inner' AND u.removed_at IS NULL ORDER BY c.id");
    query.bind (currentCalcVersion ("aehnlichkeit-c"));
    while (query.next())
    {
        SimilarityRow row;
        row.clipId = query.int64 (0);
        row.known = !query.isNull (1);
        if (row.known)
        {
            row.features.melody = parseFeaturesText (query.text (1));
            row.features.rhythm = parseRhythmText (query.text (2));
            row.features.chord = parseFeaturesText (query.text (3));
        }
        row.reason = query.text (4);
        rows.push_back (std::move (row));
    }
    return query.error();
}

} // namespace sarnik::SarnikStudioQueries
