/*
 * Turns a project into the timeline that export writers work from, with whatever cannot be carried
 * over recorded as an omission instead of stopping the build. The header comes first and can
 * refuse the whole project; then the tracks are set up, since samples and clips find their track
 * by id and refer to it by index. Arrangement clips follow, each checked and measured in beats
 * before its notes, curves and audio are added, then markers, texts and counted notices. The build
 * state carries the tempo's readability and the notice counters between these steps. The timeline
 * is marked ok only at the very end, so a caller must look at that flag before using the content.
 * The remaining functions are small rules for labels, numbers and flags that the build shares with
 * other code.
 */
#include "Core/Export/ExportTimeline.h"

#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/ExportTimelineSteps.h"
#include "Core/Formats/NumberText.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace sarnik
{
namespace
{
const char* const projectItem = "Project";

void omit (ExportTimeline& timeline, std::string item, std::string reason, std::string location = {})
{
    timeline.omissions.push_back ({std::move (item), std::move (reason), std::move (location)});
}

/** The header: tempo, metre and channels; false when the project is refused.
    takenRows, when given, are the project's own rows, moved instead of copied. */
bool takeHeader (ExportTimeline& timeline, const Project& project, bool acceptTempoChanges, bool allowMissingTempo,
                 bool& tempoReadable, std::vector<TempoChangeRow>* takenRows)
{
    const auto tempo = parseOptionalNumber (project.tempo);
    // Handed back to the caller because seconds can be turned into beats only with a tempo above
    // 0.
    tempoReadable = tempo && *tempo > 0.0;
    const auto n = parseOptionalNumber (project.timeSigNum);
    const auto d = parseOptionalNumber (project.timeSigDen);
    constexpr double maxInt32 = 2147483647.0;
    // A changing metre needs a complete tempo map here already, while a changing tempo without one
    // is refused further down with its own reason. The upper bound keeps the later casts to 32
    // bits within range.
    const bool refused = (! tempoReadable && ! allowMissingTempo) || ! n || ! d || *n <= 0.0 || *d <= 0.0
                         || *n > maxInt32 || *d > maxInt32 || (project.tempoAutomated && ! acceptTempoChanges)
                         || (project.timeSigAutomated && (! acceptTempoChanges || ! project.tempoMapComplete));
    if (refused)
    {
        omit (timeline, projectItem, "Tempo or time signature is missing, invalid or changes");
        return false;
    }

    // Tempo 0 stands for a missing or unreadable one, which gets this far only when the caller
    // allows it.
    timeline.tempo = tempoReadable ? *tempo : 0.0;
    timeline.tempoAutomated = project.tempoAutomated;
    timeline.metreAutomated = project.timeSigAutomated;
    if (project.tempoAutomated || project.timeSigAutomated)
    {
        // Checked before the rows are moved, so a project refused here keeps them.
        if (! project.tempoMapComplete || project.tempoChanges.empty())
        {
            omit (timeline, projectItem, "Tempo changes are not known for this project");
            return false;
        }
        // Rows are taken only for an automated tempo or metre; otherwise the timeline's list stays
        // empty and its one tempo holds throughout.
        if (takenRows != nullptr)
            timeline.tempoChanges = std::move (*takenRows);
        else
            timeline.tempoChanges = project.tempoChanges;
        // What plays from the start is the course's tempo at beat 0, not a stored knob value beside it.
        if (const auto map = buildTempoMap (timeline.tempo, timeline.tempoChanges);
            tempoReadable && map.isValid() && ! map.getPoints().empty())
            timeline.tempo = map.getPoints().front().bpm;
    }

    timeline.numerator = (std::int32_t) std::trunc (*n);
    timeline.denominator = (std::int32_t) std::trunc (*d);
    timeline.channels = project.channels;
    // Compares the truncated values with the parsed ones to catch fractions: 3.5 becomes 3 and
    // differs, 0.5 becomes 0 and is below 1.
    if (timeline.numerator < 1 || timeline.denominator < 1 || timeline.numerator != *n || timeline.denominator != *d)
    {
        omit (timeline, projectItem, "Time signature is not a positive whole number");
        return false;
    }
    return true;
}

// Absent texts become empty, while volume and pan stay unset when absent, so a writer can tell
// "not known" from a real 0.
ExportTrack exportTrackOf (const ProjectTrack& source)
{
    ExportTrack track;
    track.name = source.name.value_or ("");
    track.muted = parseFlagText (source.muted, false);
    track.contentType = source.contentType.value_or ("");
    track.id = source.id;
    track.color = source.color.value_or ("");
    track.parentId = source.parentId.value_or ("");
    track.volume = parseOptionalNumber (source.volume);
    track.pan = parseOptionalNumber (source.pan);
    track.destination = source.destination.value_or ("");
    return track;
}

// Hands each sample to its track. A sample without a known track is not lost but listed as
// unplaced; one that has a track but no path becomes an omission.
void takeInstrumentSamples (ExportTimeline& timeline, const Project& project,
                            const std::unordered_map<std::string, std::size_t>& trackById)
{
    const char* const invalidSample = "Instrument sample has an invalid path or key range";
    for (const auto& sample : project.instrumentSamples)
    {
        // Samples kept inside the project file cannot be handed to another program.
        if (sample.container)
            continue;
        // A sample that names no track is treated like one whose track id is unknown.
        const auto found = sample.track ? trackById.find (*sample.track) : trackById.end();
        if (found == trackById.end())
        {
            timeline.unplacedInstrumentSamples.push_back (sample.part.empty() ? sample.path : sample.part);
            // An omission is added on top of the unplaced entry only when the sample did name a
            // track and has no path either.
            if (sample.track && sample.path.empty())
                omit (timeline, sample.part, invalidSample);
            continue;
        }
        auto& track = timeline.tracks[found->second];
        if (sample.path.empty())
        {
            omit (timeline, sample.part.empty() ? track.name : sample.part, invalidSample);
            continue;
        }
        track.instrumentSamples.push_back ({sample.path, sample.device, sample.part, sample.keyLow, sample.keyHigh});
    }
}

/** The clip's start in beats, or the reason why it has none. */
std::optional<double> clipPosition (const Clip& clip, const ExportTimeline& timeline, bool tempoReadable,
                                    std::string& reason)
{
    const auto time = parseOptionalNumber (clip.time);
    if (! time || *time < 0.0 || ! clip.timeUnit)
    {
        // NEEDS_TRANS only marks the text for translation and leaves it in English here; the
        // caller stores the reason as it is.
        reason = NEEDS_TRANS ("Clip position is unknown or invalid");
        return std::nullopt;
    }
    double position = *time;
    if (*clip.timeUnit == "seconds")
    {
        // With a fixed tempo, seconds become beats by tempo / 60: 3 seconds at 120 is 6 beats.
        // With changing tempo no single factor holds, so the clip is refused.
        if (timeline.tempoAutomated)
            reason = NEEDS_TRANS ("Clip position in seconds cannot be converted safely with tempo changes");
        else if (! tempoReadable)
            reason = NEEDS_TRANS ("Clip position in seconds cannot be converted without a readable tempo");
        else
            position = *time * timeline.tempo / 60.0;
    }
    else if (*clip.timeUnit != "beats")
        reason = NEEDS_TRANS ("Clip position unit is unknown");
    // An empty reason means success so far, so the caller must pass the text in empty.
    if (! reason.empty())
        return std::nullopt;

    // A huge time in seconds can become infinite once multiplied. This is tested first because the
    // tick test refuses infinity too and would give the wrong reason.
    if (! std::isfinite (position))
        reason = NEEDS_TRANS ("Clip position overflows when converted");
    else if (! isTickRepresentable (position))
        reason = NEEDS_TRANS ("Clip position is shorter than one representable tick");
    return reason.empty() ? std::optional<double> (position) : std::nullopt;
}

// Checks one clip step by step and leaves at the first failure with a single omission; only a clip
// that passes everything reaches the two calls at the end that add content.
void takeClip (ExportTimeline& timeline, ExportBuildState& state, std::size_t clipIndex,
               const std::unordered_map<std::string, std::size_t>& trackById)
{
    const auto& project = state.project;
    const auto& clip = project.clips[clipIndex];
    auto item = exportClipItem (clip);
    const auto found = trackById.find (clip.track);
    if (found == trackById.end())
        return omit (timeline, std::move (item), "Track is missing");

    std::string reason;
    const auto position = clipPosition (clip, timeline, state.tempoReadable, reason);
    if (! position)
        return omit (timeline, std::move (item), std::move (reason));

    const auto trackIndex = found->second;
    const auto& track = timeline.tracks[trackIndex];
    const bool audioTrack = track.contentType == "audio";
    auto location = exportLocationLabel (track, trackIndex, *position);
    // Omissions from here on name a place only for clips on audio tracks; for other tracks the
    // location stays empty.
    const auto audioLocation = audioTrack ? location : std::string();

    // An end of -1 means that no length is known: the clip has no duration, or a zero one on a
    // track that is not audio, which the flag below tells apart.
    double end = -1.0;
    bool zeroLength = false;
    const auto duration = parseOptionalNumber (clip.duration);
    if (duration && *duration == 0.0 && ! audioTrack)
        zeroLength = true;
    else if (clip.duration)
    {
        // A zero length on an audio track lands here as well, as do negative and unreadable ones.
        if (! duration || ! (*duration > 0.0))
            return omit (timeline, std::move (item), "Clip length is missing or invalid", audioLocation);
        // Seconds get this far only with a fixed, readable tempo, because clipPosition has refused
        // the clip otherwise. At 90, a length of 4 seconds is 6 beats.
        const double length = *clip.timeUnit == "seconds" ? *duration * timeline.tempo / 60.0 : *duration;
        if (! isTickRepresentable (length))
            return omit (timeline, std::move (item), "Clip length is shorter than one tick", audioLocation);
        end = *position + length;
    }

    // A clip without contents of its own may still hold its audio in inner clips, so it is dropped
    // only when none of those has any.
    if (audioTrack && clip.contents.empty())
    {
        bool innerAudio = false;
        for (const auto& inner : clip.innerClips)
            innerAudio = innerAudio || hasAudioContent (inner);
        if (! innerAudio)
            return omit (timeline, std::move (item), "Audio clip has no readable sample", location);
    }

    // A disabled clip is not left out here; the flag travels with the step. A clip that does not
    // say counts as enabled.
    const bool disabled = ! parseFlagText (clip.enable, true);
    // Analyses are matched to clips by index, so the two lists must keep the same order. A shorter
    // list costs only the clips beyond its end.
    if (clipIndex >= project.clipAnalyses.size())
        return omit (timeline, std::move (item), "Note analysis is missing", audioLocation);

    // The location is moved into the step, so nothing below may use it; audioLocation is a copy of
    // its own.
    const ExportClipStep step {clip, project.clipAnalyses[clipIndex], trackIndex, *position, end,
                               zeroLength, disabled, std::move (location), clipIndex};
    addClipNotesAndCurves (timeline, state, step);
    addClipAudioSections (timeline, state, step);
}

// Marker times are taken over as they stand, without a unit conversion. A bad one is reported and
// the others still go in.
void takeMarkers (ExportTimeline& timeline, const Project& project)
{
    for (const auto& marker : project.markers)
    {
        const auto time = parseNumberText (marker.time);
        if (! time || *time < 0.0)
        {
            omit (timeline, "Marker", "Position is unknown or invalid");
            continue;
        }
        timeline.markers.push_back ({*time, marker.name.value_or ("")});
    }
}

ExportTimeline buildFrom (const Project& project, bool acceptTempoChanges, bool allowStretchedAudio,
                          bool allowMissingTempo, std::vector<TempoChangeRow>* takenRows = nullptr)
{
    ExportTimeline timeline;
    ExportBuildState state {project};
    state.allowStretchedAudio = allowStretchedAudio;
    // A refused project returns with its omission and without the ok mark.
    if (! takeHeader (timeline, project, acceptTempoChanges, allowMissingTempo, state.tempoReadable, takenRows))
        return timeline;

    // A clip or sample goes to the first track of its id.
    std::unordered_map<std::string, std::size_t> trackById;
    timeline.tracks.reserve (project.tracks.size());
    for (const auto& track : project.tracks)
    {
        // The index is the list's size before the track is added, so this must come before
        // push_back. For a repeated id, emplace keeps the first entry.
        trackById.emplace (track.id, timeline.tracks.size());
        timeline.tracks.push_back (exportTrackOf (track));
    }
    takeInstrumentSamples (timeline, project, trackById);

    // Counts by index because takeClip needs it to find the clip's analysis.
    for (std::size_t i = 0; i < project.clips.size(); ++i)
        if (project.clips[i].placement == ClipPlacement::arrangement)
            takeClip (timeline, state, i, trackById);

    takeMarkers (timeline, project);
    timeline.title = project.title.value_or ("");
    timeline.artist = project.artist.value_or ("");
    timeline.comment = project.comment.value_or ("");

    // The report translates a notice of one as a whole and the others by their counted pattern.
    if (state.notesWithoutLength > 0)
        timeline.notices.push_back (state.notesWithoutLength == 1
                                        ? "1 note with no length was written with the shortest possible length"
                                        : std::to_string (state.notesWithoutLength)
                                              + " notes with no length were written with the shortest possible length");
    if (state.clipsBeyondWarpMarkers > 0)
        timeline.notices.push_back (state.clipsBeyondWarpMarkers == 1
                                        ? "1 audio clip uses a sample position assumed beyond the warp markers"
                                        : std::to_string (state.clipsBeyondWarpMarkers)
                                              + " audio clips use a sample position assumed beyond the warp markers");

    // Runs after all clips and markers are in, since the sections named here are created by them.
    for (auto& track : timeline.tracks)
    {
        replaceControlChars (track.name);
        for (auto& section : track.midiSections)
            replaceControlChars (section.name);
        for (auto& section : track.audioSections)
            replaceControlChars (section.name);
    }
    for (auto& marker : timeline.markers)
        replaceControlChars (marker.name);
    for (auto& channel : timeline.channels)
        if (channel.name)
            replaceControlChars (*channel.name);
    timeline.ok = true;
    return timeline;
}
} // namespace

// Builds the tempo map anew on each call, so code that converts many beats does better to build
// one map and ask it repeatedly.
double ExportTimeline::secondsAtBeat (double beat) const
{
    return buildTempoMap (tempo, tempoChanges).secondsAt (beat);
}

ExportTimeline buildExportTimeline (const Project& project, bool acceptTempoChanges, bool allowStretchedAudio,
                                    bool allowMissingTempo, bool flattenContainers)
{
    if (! flattenContainers)
        return buildFrom (project, acceptTempoChanges, allowStretchedAudio, allowMissingTempo);
    // Flattening rewrites the clips, so it works on a copy and the caller's project stays as it
    // was.
    Project copy;
    copy.assign (project);
    flattenContainerClips (copy);
    return buildFrom (copy, acceptTempoChanges, allowStretchedAudio, allowMissingTempo);
}

// The project's rows are gone afterwards only if the header took them, that is, for an automated
// tempo or metre with a complete map. The caller must not rely on them after the call.
ExportTimeline buildExportTimelineTakingTempo (Project& project, bool acceptTempoChanges, bool allowStretchedAudio,
                                               bool allowMissingTempo)
{
    // Only the header reads the rows, so the rest of the build never sees them gone.
    return buildFrom (project, acceptTempoChanges, allowStretchedAudio, allowMissingTempo, &project.tempoChanges);
}

// Only an absent name becomes "Clip"; an empty one stays empty.
std::string exportClipItem (const Clip& clip)
{
    return clip.name ? *clip.name : std::string ("Clip");
}

// Gives for example "track Bass, beat 12.3" for beat 12.34, or an empty text when the beat cannot
// be counted in 64-bit tenths, which callers must expect.
std::string exportLocationLabel (const ExportTrack& track, std::size_t index, double beat)
{
    // 2^63 / 10: tenths of a beat beyond it do not fit a 64-bit count.
    constexpr double largest = 9.223372036854776e17;
    if (! std::isfinite (beat) || beat > largest)
        return {};
    const double tenths = std::round (beat * 10.0);
    // Catches large negative beats, which the test above lets through, and values that rounding
    // lifts to the limit; the cast below would be undefined for them.
    if (! (std::fabs (tenths) < 9.2233720368547758e18))
        return {};
    const auto n = (std::int64_t) tenths;
    const auto whole = n / 10;
    const auto digit = n % 10;
    // The sign would be lost when the whole part is 0: -0.3 gives n = -3, whole 0 and digit -3, so
    // the minus is added by hand to make "-0.3".
    std::string beatText = (n < 0 && whole == 0 ? "-" : "") + std::to_string (whole);
    if (digit != 0)
        beatText += "." + std::to_string (digit < 0 ? -digit : digit);

    auto trackText = "track " + (track.name.empty() ? std::to_string (index + 1) : track.name);
    // Done before the search for the separator, because a line break in front of "@ " turns into a
    // space and only then forms one.
    replaceControlChars (trackText);
    // The report separates its own fields with " @ ".
    std::string label;
    // The body moves the index on, by three for a separator and by one otherwise: "A @ B" becomes
    // "A - B".
    for (std::size_t i = 0; i < trackText.size();)
    {
        if (trackText.compare (i, 3, " @ ") == 0)
        {
            label += " - ";
            i += 3;
        }
        else
            label += trackText[i++];
    }
    return label + ", beat " + beatText;
}

// Lists every note and audio section of a track as omitted for the same reason, one entry each,
// for a track whose content is not written.
ExportOmissions trackContentOmissions (const ExportTrack& track, std::size_t index, const std::string& reason)
{
    const auto place = [&track, index] (double beat)
    {
        auto label = exportLocationLabel (track, index, beat);
        if (label.empty())
        {
            // Without a usable beat, the label for beat 0 is built and its beat part cut off,
            // which leaves the track alone. The search runs from the end because a track name may
            // itself contain ", beat ".
            label = exportLocationLabel (track, index, 0.0);
            label.erase (label.rfind (", beat "));
        }
        return label;
    };
    ExportOmissions omissions;
    omissions.reserve (track.notes.size() + track.audioSections.size());
    for (const auto& note : track.notes)
        omissions.push_back ({track.name, reason, place (note.start)});
    for (const auto& section : track.audioSections)
        omissions.push_back ({track.name, reason, place (section.start)});
    return omissions;
}

// Names the receiver by looking for the destination id among the tracks, then the channels. One
// found without a name shows its id, and an id found nowhere is shown as it is.
std::string exportSendItem (const ExportTimeline& timeline, const std::string& senderName, const ExportSend& send)
{
    std::string receiver = send.destination.empty() ? "?" : send.destination;
    const auto track = std::find_if (timeline.tracks.begin(), timeline.tracks.end(),
                                     [&] (const ExportTrack& t) { return t.id == send.destination; });
    if (track != timeline.tracks.end())
        receiver = track->name.empty() ? track->id : track->name;
    else
        for (const auto& channel : timeline.channels)
            if (channel.id == send.destination)
            {
                receiver = channel.name && ! channel.name->empty() ? *channel.name : channel.id;
                break;
            }
    auto item = senderName + " \xE2\x86\x92 " + receiver;
    replaceControlChars (item);
    return item;
}

// Only the exact texts "true" and "1" count as set. Any other text, such as "True", is false even
// where the default is true, which applies to absent text alone.
bool parseFlagText (const OptionalText& text, bool defaultFlag)
{
    if (! text)
        return defaultFlag;
    return *text == "true" || *text == "1";
}

std::optional<double> parseOptionalNumber (const OptionalText& text)
{
    return text ? parseNumberText (*text) : std::nullopt;
}

// Tells whether a beat value survives rounding to 960 ticks per beat: 0.001 gives 0.96 and rounds
// to 1, while 0.0005 gives 0.48, rounds to 0 and is refused. Exactly 0 passes, so a caller that
// needs a real length must test for that itself.
bool isTickRepresentable (double beats)
{
    if (! std::isfinite (beats) || beats < 0.0)
        return false;
    const double ticks = std::round (beats * 960.0);
    return std::isfinite (ticks) && (beats == 0.0 || ticks != 0.0);
}

// Adds one omission per track with curves, however many it has. TRANS translates at once, so the
// entry is already in the user's language.
void omitUnwrittenCurves (const ExportTimeline& timeline, ExportOmissions& omissions)
{
    for (const auto& track : timeline.tracks)
        if (! track.curveEvents.empty())
            omissions.push_back ({track.name, TRANS ("MIDI controller curves were not exported").toStdString(), {}});
}

void replaceControlChars (std::string& text)
{
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative and count as
    // below 32. Tabs stay, and the text keeps its length.
    for (auto& c : text)
        if ((unsigned char) c < 32 && c != '\t')
            c = ' ';
}

// Looks at the clip's own contents only; takeClip asks again for each inner clip.
bool hasAudioContent (const Clip& clip)
{
    for (const auto& content : clip.contents)
        if (content.kind == ContentKind::audio)
            return true;
    return false;
}

} // namespace sarnik
