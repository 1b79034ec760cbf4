/*
 * Completes detail data that was already loaded. Samples whose files are gone are flagged first
 * and their ids collected, so that the clips using them can be flagged in a second pass. The strip
 * is a reduced copy of the arrangement with its lanes renumbered. Wave slices come from the
 * project's audio clip trees: a clip is flattened where it wraps another, placed at the project's
 * tempo, cut into slices, and the whole map is handed to the details in one call.
 */
#include "App/ProjectDetail/ArrangementExtras.h"

#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Database/Queries/AudioClipTrees.h"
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
        // Skipping these keeps the missing count right: a sample counted before, or by an earlier
        // call, is not counted twice.
        if (sample.missing)
            continue;
        const auto file = sampleFileOnDisk (sample);
        // An empty file means that no absolute path could be named, which says nothing about
        // whether the sample exists, so it is not flagged.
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
    // The map is sorted by lane, so used lanes close up without gaps: lanes 2, 5 and 9 become rows
    // 0, 1 and 2.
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
        // A negative length counts as 0 here, so that the end never falls before the clip's start.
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
    // Written as a negation so that NaN is refused along with 0 and negative lengths before the
    // divisions below.
    if (! (sampleSeconds > 0))
        return slices;
    // File positions become shares of the sample: 2 s to 3 s of an 8 s sample gives 0.25 to 0.375.
    // Clip positions are passed on unchanged.
    for (const auto& section : placement.sections)
        if (section.kind != AudioSection::unknown)
            slices.push_back ({section.fileStart / sampleSeconds, section.fileEnd / sampleSeconds, section.clipStart,
                               section.clipEnd});
    return slices;
}

void readArrangementWaveSlices (SarnikDatabase& db, std::int64_t projectId, const std::string& tempo,
                                bool tempoAutomated, ProjectDetails& details)
{
    const auto started = juce::Time::getMillisecondCounter();
    std::vector<AudioClipTree> clips;
    if (auto error = readAudioClipTrees (db, projectId, clips, 0); error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Arrangement | wave slices not loaded | " + error);
        return;
    }

    // Flattening and placement must use the same tempo, so the fallback to 120 is made in the text
    // from which both start.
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
        // An unreadable duration became 0 above, so such a clip gets an entry with no slices.
        slices[entry.clipId] = waveSlicesOf (placement, seconds);
    }
    details.applyWaveSlices (slices);

    juce::Logger::writeToLog ("Arrangement | wave slices | clips " + juce::String ((juce::int64) clips.size())
                              + " | ms " + juce::String ((juce::int64) (juce::Time::getMillisecondCounter() - started)));
}

} // namespace sarnik
