#include "App/ProjectDetail/ArrangementExtras.h"

#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Database/Queries/ClipTreeReads.h"
#include "Core/Database/Queries/QueryRows.h"
#include "Core/Formats/NumberText.h"
#include "Core/Platform/PathRules.h"

#include <map>
#include <set>

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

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

juce::File sampleFileOnDisk (const DetailSample& sample)
{
    juce::String path;
    if (! sample.archive.empty())
        path = utf8 (sample.archive);
    else if (sample.external == "true")
        path = utf8 (sample.path);
    if (path.isEmpty() || ! platform::isAbsolutePath (path, platform::currentPathStyle()))
        return {};
    return juce::File (path);
}

void flagMissingSampleFiles (ProjectDetailData& data)
{
    std::set<std::int64_t> gone;
    for (auto& sample : data.samples)
    {
        if (sample.missing)
            continue;
        const auto file = sampleFileOnDisk (sample);
        if (file == juce::File() || file.existsAsFile())
            continue;
        sample.missing = sample.missingOnDisk = true;
        gone.insert (sample.id);
        ++data.tabCounts.missingSampleCount;
    }
    if (gone.empty())
        return;
    for (auto& clip : data.arrangementClips)
        if (gone.count (clip.sampleId) != 0)
            clip.usesMissingSample = true;
    for (auto& clip : data.sceneClips)
        if (gone.count (clip.sampleId) != 0)
            clip.usesMissingSample = true;
}

std::shared_ptr<const MiniArrangementView> buildMiniArrangement (const ProjectArrangement& arrangement)
{
    auto view = std::make_shared<MiniArrangementView>();
    std::map<std::int32_t, std::int32_t> rows;
    for (const auto& placement : arrangement.placements)
        rows.emplace (placement.lane, 0);
    std::int32_t next = 0;
    for (auto& [lane, row] : rows)
        row = next++;
    view->rowCount = (std::int32_t) rows.size();

    std::int64_t end = 0;
    for (const auto& placement : arrangement.placements)
    {
        const bool laneMuted = placement.lane >= 0 && (std::size_t) placement.lane < arrangement.lanes.size()
                               && arrangement.lanes[(std::size_t) placement.lane].muted;
        view->blocks.push_back ({rows[placement.lane], placement.start, placement.length,
                                 placement.disabled || laneMuted || placement.sampleMissing});
        end = std::max (end, placement.start + std::max<std::int64_t> (placement.length, 0));
    }
    view->endTick = arrangement.hasEnd && arrangement.endTick > 0 ? arrangement.endTick : end;
    for (const auto& section : arrangement.sections)
        if (section.startTick > 0)
            view->sectionStarts.push_back (section.startTick);
    return view;
}

std::vector<WaveSlice> waveSlicesOf (const AudioPlacement& placement, double sampleSeconds)
{
    std::vector<WaveSlice> slices;
    if (! (sampleSeconds > 0))
        return slices;
    for (const auto& section : placement.sections)
        if (section.kind != AudioSection::unknown)
            slices.push_back ({section.fileStart / sampleSeconds, section.fileEnd / sampleSeconds, section.clipStart,
                               section.clipEnd});
    return slices;
}

juce::String queryArrangementAudioClips (SarnikDatabase& db, std::int64_t projectId,
                                         std::vector<ArrangementAudioClip>& clips, std::int64_t sceneId)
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
        ArrangementAudioClip entry;
        entry.clipId = id;
        if (auto error = readClipWithChildren (db, id, entry.clip); error.isNotEmpty())
            return error;
        entry.severalInnerClips = innerClipsWithAudio (entry.clip) > 1;
        clips.push_back (std::move (entry));
    }
    return {};
}

void readArrangementWaveSlices (SarnikDatabase& db, std::int64_t projectId, const std::string& tempo,
                                bool tempoAutomated, ProjectDetails& details)
{
    const auto started = juce::Time::getMillisecondCounter();
    std::vector<ArrangementAudioClip> clips;
    if (auto error = queryArrangementAudioClips (db, projectId, clips, 0); error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Arrangement | wave slices not loaded | " + error);
        return;
    }

    const std::string tempoText = positiveNumber (tempo).known ? tempo : "120";
    const auto bpm = parseNumberText (tempoText).value_or (120.0);
    std::map<std::int64_t, std::vector<WaveSlice>> slices;
    for (const auto& entry : clips)
    {
        if (entry.severalInnerClips)
            continue;
        // A clip that only wraps one audio clip is placed as that clip.
        const auto flat = entry.clip.innerClips.empty() ? std::optional<Clip>() : flattenWrappedAudioClip (entry.clip, bpm);
        const auto& clip = flat.has_value() ? *flat : entry.clip;
        const auto placement = audioClipPlacement (clip, tempoText, tempoAutomated);
        if (! placement.known || clip.contents.empty() || ! clip.contents.front().audioDuration.has_value())
            continue;
        const auto seconds = parseNumberText (*clip.contents.front().audioDuration).value_or (0.0);
        slices[entry.clipId] = waveSlicesOf (placement, seconds);
    }
    details.applyWaveSlices (slices);

    juce::Logger::writeToLog ("Arrangement | wave slices | clips " + juce::String ((juce::int64) clips.size())
                              + " | ms " + juce::String ((juce::int64) (juce::Time::getMillisecondCounter() - started)));
}

} // namespace sarnik
