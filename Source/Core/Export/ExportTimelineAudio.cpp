// The audio sections of one arrangement clip: what audioClipPlacement says
// plays where, turned into beats on the timeline, the repeats of a container
// that loops its one inner audio clip, and the splitting of container clips
// whose audio lies in several inner clips.

#include "Core/Analysis/Music/AudioPlacement.h"
#include "Core/Analysis/Music/ClipInBeats.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/ExportTimelineSteps.h"
#include "Core/Formats/NumberText.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace sarnik
{
namespace
{
// A text shorter than the prefix simply compares unequal, because substr from position 0 cuts the
// count to what is there and cannot throw.
bool startsWith (std::string_view text, std::string_view start)
{
    return text.substr (0, start.size()) == start;
}

// The size is tested first because the unsigned subtraction would wrap around for a shorter text
// and substr would then throw std::out_of_range.
bool endsWith (std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr (text.size() - end.size()) == end;
}

/** The clip's audio contents; a clip without contents of its own may carry
    its one audio content in its only inner clip. */
std::vector<const ClipContent*> audioContentsOf (const Clip& clip)
{
    std::vector<const ClipContent*> contents;
    // The pointers lead into the clip that was passed in, so the list must not outlive it.
    for (const auto& content : clip.contents)
        if (content.kind == ContentKind::audio)
            contents.push_back (&content);
    // The inner clip is looked at only when the clip has no contents of any kind. A clip with
    // other contents but no audio gives an empty list here, and run() then decides whether that
    // needs an omission.
    if (clip.contents.empty() && clip.innerClips.size() == 1 && clip.innerClips[0].contents.size() == 1
        && clip.innerClips[0].contents[0].kind == ContentKind::audio)
        contents.push_back (&clip.innerClips[0].contents[0]);
    return contents;
}

// One pass over one clip step. It keeps references to the timeline, the build state and the step,
// so it is made as a temporary and run at once. The resolved placement and the count flag are
// shared by all contents of the clip within that pass.
struct AudioClipRun
{
    ExportTimeline& timeline;
    ExportBuildState& state;
    const ExportClipStep& step;
    std::string item = exportClipItem (step.clip);
    // Keeps one pass from raising clipsBeyondWarpMarkers more than once, however many contents or
    // estimated sections it meets.
    bool countedBeyondMarkers = false;

    void omit (const char* reason, const std::string& location) { omit (std::string (reason), location); }
    void omit (std::string reason, const std::string& location)
    {
        timeline.omissions.push_back ({item, std::move (reason), location});
    }

    // A clip that has no audio, neither of its own nor in an inner clip, returns without a word.
    // The tempo is tested only after that, so such a clip gets no audio omission in a project
    // without a readable tempo.
    void run()
    {
        const auto contents = audioContentsOf (step.clip);
        if (contents.empty())
        {
            // The first inner clip with audio ends the method, so a container gets one omission
            // here and not one per inner clip.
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

    /** Where the clip's sound lies: the same for each of its contents, so it
        is worked out once. */
    struct Resolved
    {
        /** Set when the clip cannot be placed at all. */
        std::string reason;
        double position = 0.0;
        std::string location;
        AudioPlacement placement;
    };
    // Filled by the first content that passes the tempo and algorithm checks in addContent, and
    // reused for the later ones.
    std::optional<Resolved> resolved {};

    // Finds the clip to place, moves the position if an inner clip starts elsewhere than its
    // container, then asks the placement for the sections. A failure is returned as a reason,
    // which addContent reports for each content. After an early return the placement is still
    // empty, so the reason has to be read before it.
    Resolved resolve() const
    {
        const double tempo = timeline.tempo;
        Resolved result;
        result.position = step.position;
        result.location = step.location;
        Clip work;
        const auto& clip = step.clip;
        if (clip.innerClips.empty())
            work = clip;
        else
        {
            // Resolving through the inner clip would place the inner clip's
            // sound in place of the container's own audio.
            auto inner = clip.contents.empty() ? clipInBeats (clip, tempo) : std::nullopt;
            // Reached both for a container with contents of its own and for one that clipInBeats
            // cannot turn into a single clip.
            if (! inner)
            {
                result.reason = NEEDS_TRANS ("Audio in an inner clip cannot be resolved safely");
                return result;
            }
            work = std::move (*inner);
            // The resolved time is in beats, whatever unit the container counts in.
            const auto own = parseOptionalNumber (clip.time);
            const auto placed = parseOptionalNumber (work.time);
            if (own && placed)
            {
                // The step's position belongs to the container, so only the difference to the
                // resolved time is added. A container at 4 seconds and tempo 120 starts at 4 * 120
                // / 60 = 8 beats; if the resolved clip starts at beat 10, the position moves on by
                // 2.
                const double ownBeats = clip.timeUnit && *clip.timeUnit == "seconds" ? *own * tempo / 60.0 : *own;
                if (*placed != ownBeats)
                {
                    result.position += *placed - ownBeats;
                    if (! std::isfinite (result.position) || ! isTickRepresentable (result.position))
                    {
                        result.reason = NEEDS_TRANS ("Audio position cannot be represented safely");
                        return result;
                    }
                    // The label names a beat, so it is made again for the moved position;
                    // omissions would otherwise point at the container's start.
                    result.location = exportLocationLabel (timeline.tracks[step.trackIndex], step.trackIndex,
                                                           result.position);
                }
            }
        }
        // The placement refuses a disabled clip; the sections carry the flag instead.
        if (step.disabled)
            work.enable = std::string ("true");

        result.placement = audioClipPlacement (work, state.project.tempo, false);
        // The placement explains a refusal in German; the report needs one of the fixed English
        // sentences so that equal reasons group.
        if (! result.placement.known)
            result.reason = checkClipExportSupport (result.placement.reason);
        return result;
    }

    // Checks what concerns the whole content first, each failure giving one omission and no
    // sections. After that each section is judged alone, so a bad one is reported and skipped
    // while the others are still written.
    void addContent (const ClipContent& content)
    {
        const double tempo = timeline.tempo;
        // Seconds are turned into beats below with the start tempo alone, which holds only while
        // the tempo stays constant.
        if (timeline.tempoAutomated)
            return omit ("Audio during tempo changes is omitted in this version", step.location);
        if (content.audioAlgorithm && *content.audioAlgorithm == "repitch")
            return omit ("Stretched audio section is omitted in this version", step.location);

        if (! resolved)
            resolved = resolve();
        const auto& [reason, position, location, placement] = *resolved;
        if (! reason.empty())
            return omit (reason, location);
        if (! std::isfinite (placement.length) || ! (placement.length > 0.0))
            return omit ("Audio length is missing or invalid", location);
        if (! isTickRepresentable (placement.length * tempo / 60.0))
            return omit ("Audio length is shorter than one tick", location);
        // A missing external flag counts as not external; only the exact text "true" lets the path
        // through.
        if (! content.external || *content.external != "true" || content.filePath.empty())
            return omit ("Sample path is missing or inside the project archive", location);
        if (placement.sections.empty())
            return omit ("No safe audio section is available", location);

        // The reference stays valid through the loop, since omit() adds to the timeline's
        // omissions and not to its tracks.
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
            // An estimated section is still written if it passes the checks below; the count only
            // records that the clip has such sections.
            if (section.kind == AudioSection::estimated && ! countedBeyondMarkers)
            {
                countedBeyondMarkers = true;
                ++state.clipsBeyondWarpMarkers;
            }
            // Both lengths are in seconds, so they differ when the sample does not play at its own
            // speed: 2 seconds on the timeline from 4 seconds of file is stretched audio. The
            // tolerance absorbs rounding.
            if (! state.allowStretchedAudio && std::fabs ((e - s) - (fe - fs)) > 1e-9)
            {
                omit ("Stretched audio section is omitted in this version", location);
                continue;
            }
            // Section times are seconds from the clip's start and the position is in beats. At
            // tempo 120, 0.5 seconds into a clip at beat 16 gives 0.5 * 120 / 60 + 16 = 17.
            const double start = s * tempo / 60.0 + position;
            const double end = e * tempo / 60.0 + position;
            // The end is compared again after the conversion, because adding a large position can
            // round a very short section down to no length.
            if (! isTickRepresentable (start) || ! std::isfinite (end) || ! (end > start))
            {
                omit ("Audio position cannot be represented safely", location);
                continue;
            }
            ExportAudioSection written {start, end, fs, fe, content.filePath, {}, step.disabled};
            written.name = step.clip.name.value_or ("");
            written.color = step.clip.color.value_or ("");
            written.clip = (std::int64_t) step.clipIndex;
            sections.push_back (std::move (written));
        }
    }
};

/** Most repeats a looped container is written as; more cannot be meant as audio clips. */
constexpr std::size_t maxLoopRepeats = 4096;

// A missing unit counts as beats here, unlike in innerTiming, where the unit must be stated.
bool inBeats (const OptionalText& unit)
{
    return ! unit || *unit == "beats";
}

/** One repeat of a looped container: a container without a loop that holds
    the inner clip once, and its place after the container's start in beats. */
struct LoopRepeat
{
    Clip clip;
    double offset = 0.0;
};

/** A container with no contents of its own that loops its one inner audio
    clip from the loop start, all in beats, the inner clip inside the loop:
    one repeat per turn of the loop, the last one cut at the container's end.
    None for any other clip, which the placement then judges as it is. */
std::optional<std::vector<LoopRepeat>> loopRepeats (const Clip& clip)
{
    constexpr double slack = 1e-9;
    // A stated playStop is refused as well, since the number of turns below is worked out from the
    // duration alone.
    if (! clip.contents.empty() || clip.innerClips.size() != 1 || ! hasAudioContent (clip.innerClips[0])
        || ! clip.timeUnit || *clip.timeUnit != "beats" || ! inBeats (clip.contentTimeUnit) || clip.playStop)
        return std::nullopt;
    const auto& inner = clip.innerClips[0];
    const auto loopStart = parseOptionalNumber (clip.loopStart);
    const auto loopEnd = parseOptionalNumber (clip.loopEnd);
    const auto length = parseOptionalNumber (clip.duration);
    const auto time = parseOptionalNumber (clip.time);
    // A missing playStart means the loop start, but one that is present and unreadable stays empty
    // and makes the clip fail the next test.
    const auto playStart = clip.playStart ? parseNumberText (*clip.playStart) : loopStart;
    const auto innerTime = parseOptionalNumber (inner.time);
    const auto innerLength = parseOptionalNumber (inner.duration);
    // The presence tests come first because the later ones read the values. Playback must begin at
    // the loop start, otherwise the first turn would be shorter than the rest, and the inner clip
    // must fit in the loop so that no turn cuts it.
    if (! loopStart || ! loopEnd || ! length || ! time || ! playStart || ! innerTime || ! innerLength
        || ! inBeats (inner.timeUnit) || ! (*loopStart >= 0.0) || ! (*loopEnd > *loopStart) || ! (*length > 0.0)
        || std::abs (*playStart - *loopStart) > slack || ! (*innerLength > 0.0) || *innerTime < *loopStart - slack
        || *innerTime + *innerLength > *loopEnd + slack)
        return std::nullopt;
    const double turn = *loopEnd - *loopStart;
    if (! std::isfinite (turn) || ! std::isfinite (*length) || *length / turn > (double) maxLoopRepeats)
        return std::nullopt;

    std::vector<LoopRepeat> repeats;
    const double lead = *innerTime - *loopStart;
    // With a loop from 0 to 4, an inner clip at 1 of length 2 and a container of 10 beats, the
    // turns start at 0, 4 and 8. The inner clip plays 2, 2 and min(2, 10 - 8 - 1) = 1 beats. The
    // offset is multiplied and not summed, so rounding errors do not pile up.
    for (std::size_t k = 0; (double) k * turn < *length - slack; ++k)
    {
        const double offset = (double) k * turn;
        const double played = std::min (*innerLength, *length - offset - lead);
        // The container may end before the inner clip begins in a turn: at 8.5 beats in the
        // example above, the third turn would play -0.5. If that holds for every turn the list is
        // empty, which still differs from nullopt: the caller then writes nothing.
        if (! (played > slack))
            continue;
        LoopRepeat repeat {clip, offset};
        auto& once = repeat.clip;
        // Without loop and play start the content counts from the container's start, so the inner
        // clip's time becomes its distance from the loop start.
        once.loopStart.reset();
        once.loopEnd.reset();
        once.playStart.reset();
        // resolve() compares this time with the resolved one, so it must move by the same offset
        // that addClipAudioSections adds to the position.
        once.time = formatNumberText (*time + offset, true);
        once.duration = formatNumberText (std::min (turn, *length - offset), true);
        auto& innerCopy = once.innerClips.front();
        innerCopy.time = formatNumberText (lead, true);
        innerCopy.duration = formatNumberText (played, true);
        // One number that cannot be written gives up the whole split, so a loop is never exported
        // with a turn missing.
        if (! once.time || ! once.duration || ! innerCopy.time || ! innerCopy.duration)
            return std::nullopt;
        repeats.push_back (std::move (repeat));
    }
    return repeats;
}

/** The inner clip's time and length in beats, as far as they are known. */
struct InnerTiming
{
    bool inBeats = false;
    std::optional<double> time;
    std::optional<double> length;
};

// A length of zero or less is treated as unknown, and flattenContainerClips does not test such an
// inner clip against the container's range.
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

// A looped container is run once per turn, each with its own position and label; any other clip
// runs as it stands.
void addClipAudioSections (ExportTimeline& timeline, ExportBuildState& state, const ExportClipStep& step)
{
    const auto repeats = loopRepeats (step.clip);
    if (! repeats)
        return AudioClipRun {timeline, state, step}.run();
    for (const auto& repeat : *repeats)
    {
        const double position = step.position + repeat.offset;
        // Offsets only rise, so the repeats already written stay and the rest end in a single
        // omission at the original clip's location.
        if (! isTickRepresentable (position))
            return AudioClipRun {timeline, state, step}.omit ("Audio position cannot be represented safely", step.location);
        const ExportClipStep once {repeat.clip, step.analysis, step.trackIndex, position, -1.0, step.zeroLength,
                                   step.disabled,
                                   exportLocationLabel (timeline.tracks[step.trackIndex], step.trackIndex, position)};
        AudioClipRun {timeline, state, once}.run();
    }
}

// Translates a refusal of the placement into a fixed report sentence. The comparison is by exact
// German text, so a text changed in the analysis falls through to the general sentence at the end.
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
    if (startsWith (r, "fehler: Projekttempo"))
        return "Audio playback settings cannot be resolved safely";
    // The limit stands between the two fixed parts, so start and end are compared separately and
    // any number matches.
    if (startsWith (r, "fehler: mehr als ") && endsWith (r, " Schleifendurchlaeufe"))
        return "Audio loop settings cannot be resolved safely";
    if (startsWith (r, "fehler: mehr als ") && endsWith (r, " Abschnitte"))
        return "Audio clip structure cannot be resolved safely";
    // Every other refusal of the placement is one of the analysis' own German texts.
    return "Audio position cannot be resolved safely";
}

// Accepts a container that flattenContainerClips can cut up, and returns its play start and length
// in beats. A single inner clip is left to loopRepeats and resolve(), and a loop or playStop is
// refused because the inner clips would then not map one to one onto the timeline.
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
    // The play start is later subtracted from inner times in beats, so another unit matters unless
    // the value is 0, which is the same in all of them.
    if (*playStart != 0.0 && clip.contentTimeUnit && *clip.contentTimeUnit != "beats")
        return std::nullopt;
    return FlattenableContainer {*playStart, *length};
}

// Makes a container that holds just the one inner clip. When inside is true the caller must have
// read the inner clip's time, since without it the new clip would have none.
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
        // For a container at beat 16 with play start 2, an inner clip at 6 sounds at 6 - 2 + 16 =
        // 20. The play start is used up by this, which is why it was cleared above, and the inner
        // clip then sits at 0 of its new container.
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
    // A missing flag means switched on. Either level being off silences the part, so the result is
    // written to both.
    auto switchedOff = [] (const OptionalText& enable) { return enable && *enable != "true" && *enable != "1"; };
    if (switchedOff (container.enable) || switchedOff (inner.enable))
    {
        split.enable = std::string ("false");
        innerCopy.enable = std::string ("false");
    }
    return split;
}

// Replaces each eligible container by one clip per audible inner clip. Clips and analyses are
// matched by index, so both lists are rebuilt together and the project stays untouched if their
// sizes differ. Indices into the clips taken before this call no longer fit once a container has
// been split.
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
        // Every part receives a copy of the container's analysis, so a container with notes in use
        // stays whole; its notes would otherwise appear once per part.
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
        // Each new clip copies the container; without its inner clips that
        // copy stays small however many inner clips there are.
        const auto innerClips = std::move (clip.innerClips);
        clip.innerClips.clear();
        for (const auto& inner : innerClips)
        {
            const auto timing = innerTiming (inner);
            bool inside = false;
            // An inner clip without a readable time in beats stays marked as not inside, so it
            // becomes a clip that ends in an omission instead of vanishing.
            if (timing.inBeats && timing.time)
            {
                const double t = *timing.time;
                if (! timing.length)
                    inside = true;
                else
                {
                    const double o = *timing.length;
                    // The audible range runs from the play start over the container's length. With
                    // play start 2 and length 8 that is 2 to 10: an inner clip from 0 to 2 is
                    // dropped, one from 4 to 6 is inside, and one from 9 to 12 crosses the edge
                    // and is passed on as not inside.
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
