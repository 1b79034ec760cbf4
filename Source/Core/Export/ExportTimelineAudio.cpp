// The audio sections of one arrangement clip: what audioClipPlacement says
// plays where, turned into beats on the timeline, and the splitting of
// container clips whose audio lies in several inner clips.

#include "Core/Analysis/Music/AudioPlacement.h"
#include "Core/Analysis/Music/ClipInBeats.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/ExportTimelineSteps.h"
#include "Core/Formats/NumberText.h"

#include <cmath>
#include <string_view>

namespace sarnik
{
namespace
{
bool startsWith (std::string_view text, std::string_view start)
{
    return text.substr (0, start.size()) == start;
}

/** The clip's audio contents; a clip without contents of its own may carry
    its one audio content in its only inner clip. */
std::vector<const ClipContent*> audioContentsOf (const Clip& clip)
{
    std::vector<const ClipContent*> contents;
    for (const auto& content : clip.contents)
        if (content.kind == ContentKind::audio)
            contents.push_back (&content);
    if (clip.contents.empty() && clip.innerClips.size() == 1 && clip.innerClips[0].contents.size() == 1
        && clip.innerClips[0].contents[0].kind == ContentKind::audio)
        contents.push_back (&clip.innerClips[0].contents[0]);
    return contents;
}

struct AudioClipRun
{
    ExportTimeline& timeline;
    ExportBuildState& state;
    const ExportClipStep& step;
    std::string item = exportClipItem (step.clip);
    bool countedBeyondMarkers = false;

    void omit (const char* reason, const std::string& location) { omit (std::string (reason), location); }
    void omit (std::string reason, const std::string& location)
    {
        timeline.omissions.push_back ({item, std::move (reason), location});
    }

    void run()
    {
        const auto contents = audioContentsOf (step.clip);
        if (contents.empty())
        {
            for (const auto& inner : step.clip.innerClips)
                if (hasAudioContent (inner))
                    return omit ("Audio in an inner clip cannot be resolved safely", step.location);
            return;
        }
        if (! state.tempoReadable)
            return omit ("Audio position cannot be converted without a readable tempo", step.location);
        for (const auto* content : contents)
            addContent (*content);
    }

    void addContent (const ClipContent& content)
    {
        const double tempo = timeline.tempo;
        double position = step.position;
        auto location = step.location;
        if (timeline.tempoAutomated)
            return omit ("Audio during tempo changes is omitted in this version", location);
        if (content.audioAlgorithm && *content.audioAlgorithm == "repitch")
            return omit ("Stretched audio section is omitted in this version", location);

        Clip work;
        const auto& clip = step.clip;
        if (clip.innerClips.empty())
            work = clip;
        else
        {
            // Resolving through the inner clip would place the inner clip's
            // sound in place of the container's own audio.
            auto resolved = clip.contents.empty() ? clipInBeats (clip, tempo) : std::nullopt;
            if (! resolved)
                return omit ("Audio in an inner clip cannot be resolved safely", location);
            work = std::move (*resolved);
            // The resolved time is in beats, whatever unit the container counts in.
            const auto own = parseOptionalNumber (clip.time);
            const auto placed = parseOptionalNumber (work.time);
            if (own && placed)
            {
                const double ownBeats = clip.timeUnit && *clip.timeUnit == "seconds" ? *own * tempo / 60.0 : *own;
                if (*placed != ownBeats)
                {
                    position += *placed - ownBeats;
                    if (! std::isfinite (position) || ! isTickRepresentable (position))
                        return omit ("Audio position cannot be represented safely", location);
                    location = exportLocationLabel (timeline.tracks[step.trackIndex], step.trackIndex, position);
                }
            }
        }
        // The placement refuses a disabled clip; the sections carry the flag instead.
        if (step.disabled)
            work.enable = std::string ("true");

        const auto placement = audioClipPlacement (work, state.project.tempo, false);
        if (! placement.known)
            return omit (checkClipExportSupport (placement.reason), location);
        if (! std::isfinite (placement.length) || ! (placement.length > 0.0))
            return omit ("Audio length is missing or invalid", location);
        if (! isTickRepresentable (placement.length * tempo / 60.0))
            return omit ("Audio length is shorter than one tick", location);
        if (! content.external || *content.external != "true" || content.filePath.empty())
            return omit ("Sample path is missing or inside the project archive", location);
        if (placement.sections.empty())
            return omit ("No safe audio section is available", location);

        auto& sections = timeline.tracks[step.trackIndex].audioSections;
        for (const auto& section : placement.sections)
        {
            const double s = section.clipStart, e = section.clipEnd, fs = section.fileStart, fe = section.fileEnd;
            // An uncertain section has no file range at all, so it is told apart first.
            if (section.kind == AudioSection::unknown)
            {
                omit ("Sample position is uncertain", location);
                continue;
            }
            if (! std::isfinite (s) || ! std::isfinite (e) || ! std::isfinite (fs) || ! std::isfinite (fe) || ! (s < e)
                || ! (fs >= 0.0) || ! (fs < fe))
            {
                omit ("Audio section has an invalid position, length or sample range", location);
                continue;
            }
            if (section.kind == AudioSection::estimated && ! countedBeyondMarkers)
            {
                countedBeyondMarkers = true;
                ++state.clipsBeyondWarpMarkers;
            }
            if (! state.allowStretchedAudio && std::fabs ((e - s) - (fe - fs)) > 1e-9)
            {
                omit ("Stretched audio section is omitted in this version", location);
                continue;
            }
            const double start = s * tempo / 60.0 + position;
            const double end = e * tempo / 60.0 + position;
            if (! isTickRepresentable (start) || ! std::isfinite (end) || ! (end > start))
            {
                omit ("Audio position cannot be represented safely", location);
                continue;
            }
            sections.push_back ({start, end, fs, fe, content.filePath, {}, step.disabled});
        }
    }
};

/** The inner clip's time and length in beats, as far as they are known. */
struct InnerTiming
{
    bool inBeats = false;
    std::optional<double> time;
    std::optional<double> length;
};

InnerTiming innerTiming (const Clip& inner)
{
    InnerTiming timing;
    timing.inBeats = inner.timeUnit && *inner.timeUnit == "beats";
    timing.time = parseOptionalNumber (inner.time);
    const auto length = parseOptionalNumber (inner.duration);
    if (length && *length > 0.0)
        timing.length = length;
    return timing;
}
} // namespace

void addClipAudioSections (ExportTimeline& timeline, ExportBuildState& state, const ExportClipStep& step)
{
    AudioClipRun {timeline, state, step}.run();
}

std::string checkClipExportSupport (const std::string& reason)
{
    const std::string_view r (reason);
    if (r == "nicht_unterstuetzt: Tempo automatisiert" || startsWith (r, "nicht_unterstuetzt: Zeiteinheit"))
        return "Audio playback settings cannot be resolved safely";
    if (r == "nicht_unterstuetzt: Schleife mit nur einer Grenze" || r == "nicht_unterstuetzt: playStop vor playStart"
        || r == "nicht_unterstuetzt: Schleife zusammen mit playStop"
        || r == "nicht_unterstuetzt: Schleifenende nicht nach Schleifenbeginn"
        || r == "nicht_unterstuetzt: playStart hinter dem Schleifenende")
        return "Audio loop settings cannot be resolved safely";
    if (r == "nicht_unterstuetzt: Dehnungsmarken nicht aufsteigend"
        || r == "nicht_unterstuetzt: Dehnungsmarken zeigen nicht auf Sekunden im Sample"
        || startsWith (r, "nicht_unterstuetzt: Dehnungsmarken in "))
        return "Audio warp markers are invalid";
    if (r == "nicht_unterstuetzt: innere Clips" || r == "nicht_unterstuetzt: nicht genau ein Audioinhalt")
        return "Audio clip structure cannot be resolved safely";
    if (r == "nicht_unterstuetzt: Clip ohne duration und ohne playStop")
        return "Audio clip length cannot be determined";
    if (startsWith (r, "nicht_unterstuetzt: Clip:"))
        return "Audio clip contains unsupported content";
    if (startsWith (r, "nicht_unterstuetzt:"))
        return "Audio position cannot be resolved safely";
    return reason;
}

std::optional<FlattenableContainer> isFlattenableContainer (const Clip& clip)
{
    if (! clip.contents.empty() || clip.innerClips.size() < 2 || ! clip.timeUnit || *clip.timeUnit != "beats"
        || clip.playStop || clip.loopStart || clip.loopEnd)
        return std::nullopt;
    const auto length = parseOptionalNumber (clip.duration);
    const auto playStart = clip.playStart ? parseNumberText (*clip.playStart) : std::optional<double> (0.0);
    if (! length || ! playStart)
        return std::nullopt;
    bool innerAudio = false;
    for (const auto& inner : clip.innerClips)
        innerAudio = innerAudio || hasAudioContent (inner);
    if (! innerAudio)
        return std::nullopt;
    if (*playStart != 0.0 && clip.contentTimeUnit && *clip.contentTimeUnit != "beats")
        return std::nullopt;
    return FlattenableContainer {*playStart, *length};
}

Clip splitContainerClip (const Clip& container, const Clip& inner, double playStart, double containerTime, bool inside)
{
    Clip split = container;
    split.innerClips = {inner};
    auto& innerCopy = split.innerClips.front();
    split.playStart.reset();
    split.duration = inner.duration;
    if (inside)
    {
        const auto time = parseOptionalNumber (inner.time);
        split.time = time ? formatNumberText (*time - playStart + containerTime, true) : std::nullopt;
        innerCopy.time = std::string ("0");
    }
    else
    {
        // A loop start without an end cannot be resolved, so the audio of this
        // clip is left out with its omission rather than placed wrongly.
        split.time = container.time;
        split.duration = container.duration;
        split.playStart = container.playStart;
        split.loopStart = std::string ("0");
        split.loopEnd.reset();
    }
    auto switchedOff = [] (const OptionalText& enable) { return enable && *enable != "true" && *enable != "1"; };
    if (switchedOff (container.enable) || switchedOff (inner.enable))
    {
        split.enable = std::string ("false");
        innerCopy.enable = std::string ("false");
    }
    return split;
}

void flattenContainerClips (Project& project)
{
    if (project.clipAnalyses.size() != project.clips.size())
        return;
    constexpr double slack = 1e-9;
    std::vector<Clip> clips;
    std::vector<ClipAnalysis> analyses;
    for (std::size_t i = 0; i < project.clips.size(); ++i)
    {
        auto& clip = project.clips[i];
        auto& analysis = project.clipAnalyses[i];
        const bool noNotes = ! analysis.usedNotes.ok || analysis.usedNotes.items.empty();
        const auto time = parseOptionalNumber (clip.time);
        const auto container = clip.placement == ClipPlacement::arrangement && noNotes && time
                                   ? isFlattenableContainer (clip)
                                   : std::nullopt;
        if (! container)
        {
            clips.push_back (std::move (clip));
            analyses.push_back (std::move (analysis));
            continue;
        }
        const double start = container->playStart, length = container->length;
        for (const auto& inner : clip.innerClips)
        {
            const auto timing = innerTiming (inner);
            bool inside = false;
            if (timing.inBeats && timing.time)
            {
                const double t = *timing.time;
                if (! timing.length)
                    inside = true;
                else
                {
                    const double o = *timing.length;
                    if (start + slack >= t + o || t >= length + start - slack)
                        continue;
                    inside = t >= start - slack && t + o <= length + start + slack;
                }
            }
            clips.push_back (splitContainerClip (clip, inner, start, *time, inside));
            analyses.push_back (analysis);
        }
    }
    project.clips = std::move (clips);
    project.clipAnalyses = std::move (analyses);
}

} // namespace sarnik
