/*
 * Turns a decoded project into a Project document with tracks, devices, groups, scenes and an
 * optional arrangement, plus findings and sample references. Sounds with placeable content are
 * numbered as tracks first, since scenes, song, devices and samples refer to tracks by that
 * number. Scenes are built next, then the patterns no scene used, then the song, which continues
 * their note and clip counts against the same budget. MaschineAudioClips gathers its counts and
 * missing files during these steps, so they are collected at the end.
 */
#include "Core/Readers/Maschine/MaschineConversion.h"

#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/Maschine/MaschineLevels.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sarnik::maschine
{
namespace
{
std::string numberText (double value)
{
    return formatNumberText (value, false).value_or ("");
}

// Adds a Channel only when at least one value is usable; a level without a gain, or a missing
// value, is left out and not replaced by a default.
void maschineChannel (XmlNode& track, std::optional<double> volume, std::optional<double> pan)
{
    std::vector<XmlNode> children;
    if (volume)
        if (const auto gain = maschineLevelToGain (*volume))
            children.push_back (makeXmlNode ("Volume", { { "unit", "linear" }, { "value", numberText (*gain) } }, {}));
    // Maps -1 to 0, 0 to 0.5 and 1 to 1. A pan outside the range is dropped, and so is NaN,
    // because its comparison is false.
    if (pan && std::abs (*pan) <= 1.0)
        children.push_back (
            makeXmlNode ("Pan", { { "unit", "normalized" }, { "value", numberText ((*pan + 1.0) * 0.5) } }, {}));
    if (!children.empty())
        track.children.push_back (makeXmlNode ("Channel", {}, std::move (children)));
}

// Takes start in beats but length in ticks. Note times are relative to the clip, and the notes
// written are added to noteCount, which feeds the budget checks.
XmlNode maschineNotesClip (const std::vector<NoteEventRecord>& notes, double start, std::int64_t length,
                           const std::string& name, std::size_t& noteCount)
{
    std::vector<XmlNode> noteNodes;
    for (const auto& note : notes)
    {
        // Drops notes that start at or after the clip's end. A note that starts earlier keeps its
        // full duration: with a length of 1920, a note at 1900 lasting 480 ticks is still written
        // as 0.5 beats.
        if (note.start >= length)
            continue;
        noteNodes.push_back (makeXmlNode ("Note",
                                          { { "time", numberText ((double)note.start / 960.0) },
                                            { "duration", numberText ((double)note.length / 960.0) },
                                            { "key", std::to_string (note.key) },
                                            { "vel", midiValueText (note.velocity).value_or ("") } },
                                          {}));
    }
    noteCount += noteNodes.size();
    XmlAttributes attributes { { "time", numberText (start) }, { "duration", numberText ((double)length / 960.0) } };
    if (!name.empty())
        attributes.push_back ({ "name", name });
    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Notes", {}, std::move (noteNodes)));
    return makeXmlNode ("Clip", std::move (attributes), std::move (children));
}

// No list, an unknown list and an empty list all give null, so a non-null result holds at least
// one note. The pointer leads into the project.
const std::vector<NoteEventRecord>* slotNotes (const MaschineProject& project, const MaschineSlot& slot)
{
    if (!slot.hasNoteList)
        return nullptr;
    const auto list = project.noteLists.find (slot.noteList);
    return list == project.noteLists.end() || list->second.empty() ? nullptr : &list->second;
}

// State shared by the scene and song builders. It holds references and pointers into the project,
// the audio clips and the budget, which must outlive it.
struct SceneContext
{
    const MaschineProject& project;
    MaschineAudioClips& audio;
    // Patterns by object number; for a repeated number the first pattern stays.
    std::map<std::int64_t, const MaschinePattern*> patterns;
    // A sound's object number mapped to its index in trackOrder, which is also the number in its
    // track id.
    std::map<std::int64_t, std::size_t> soundTracks;
    // Filled while scenes are built and then read to find the patterns that no scene names.
    std::set<std::int64_t> usedPatterns;
    std::vector<XmlNode> scenes;
    const ImportBudget& budget;
    std::size_t notes = 0;
    std::size_t clips = 0;

    /** The scenes alone hold more than an import may: nothing more is built,
        and the document fails the pipeline's budget as it stands. */
    bool overBudget() const
    {
        // The limits themselves are still allowed: a count equal to budget.notes passes, one more
        // does not.
        return notes > budget.notes || clips > budget.clips || notes + clips > budget.elements;
    }
};

// Adds one Scene with a slot for each pattern slot that yields a clip. A real scene is kept even
// when empty; a lone pattern without clips adds nothing and returns false.
bool convertMaschineScene (SceneContext& context, const std::string& sceneId, const std::string& name,
                           const std::vector<std::int64_t>& patterns, bool isScene)
{
    std::vector<XmlNode> slots;
    for (const auto number : patterns)
    {
        // Marked before the slots are looked at, so a pattern without content still counts as used
        // by its scene.
        context.usedPatterns.insert (number);
        // at() throws for an unknown number, so the scenes must name only patterns that the
        // project holds.
        const auto& pattern = *context.patterns.at (number);
        for (const auto& slot : pattern.slots)
        {
            // Leaves only the slot loop; the patterns that follow are still marked as used, but
            // add no clips.
            if (context.overBudget())
                break;
            const auto* notes = slotNotes (context.project, slot);
            const auto audio = maschinePlaceableAudioEvents (context.project, pattern, slot);
            if (notes == nullptr && audio.empty())
                continue;
            // The lookup succeeds because a slot that gets here has notes or placeable audio, and
            // the same two tests decided which sounds received a track.
            const auto track = context.soundTracks.at (slot.sound);
            const auto slotId = sceneId + "_" + std::to_string (track);
            XmlNode clip;
            // A clip slot takes one clip. A single audio event fills it when there are no notes;
            // otherwise the audio is only counted: notes with 2 events add 2 to besideNotes, and 3
            // events without notes add 3 and leave the slot out.
            if (notes == nullptr && audio.size() == 1)
            {
                const auto& event = *audio.front();
                clip = context.audio.makeClip (event, (double)event.start / 960.0,
                                               context.audio.clipLength (event, pattern), pattern.name, "", slotId);
            }
            else
            {
                context.audio.besideNotes += (std::int64_t)audio.size();
                if (notes == nullptr)
                    continue;
                clip = maschineNotesClip (*notes, 0.0, pattern.length, pattern.name, context.notes);
            }
            ++context.clips;
            std::vector<XmlNode> children;
            children.push_back (std::move (clip));
            slots.push_back (
                makeXmlNode ("ClipSlot", { { "id", slotId }, { "track", maschineTrackId (track) } }, std::move (children)));
        }
    }
    if (slots.empty() && !isScene)
        return false;
    std::vector<XmlNode> lanes;
    lanes.push_back (makeXmlNode ("Lanes", {}, std::move (slots)));
    context.scenes.push_back (makeXmlNode ("Scene", { { "id", sceneId }, { "name", name } }, std::move (lanes)));
    return true;
}

/** The song's clips per track; none when they would pass the budget. */
std::optional<XmlNode> maschineArrangement (SceneContext& context, std::size_t trackCount, const ImportBudget& budget)
{
    std::map<std::int64_t, const MaschineScene*> scenes;
    for (const auto& scene : context.project.scenes)
        scenes.emplace (scene.objectNumber, &scene);
    // One list per track, indexed by the numbers in soundTracks, so trackCount must be the number
    // of entries in trackOrder.
    std::vector<std::vector<XmlNode>> clips (trackCount);
    // Start of the current section in ticks from the beginning of the song.
    std::int64_t p = 0;
    // Copies that start from the scene totals, so the song shares the budget with the scenes while
    // the totals in the context stay as they are if the song is dropped.
    auto notes = context.notes;
    auto clipCount = context.clips;
    const auto overBudget = [&budget, &notes, &clipCount]
    { return notes > budget.notes || clipCount > budget.clips || notes + clipCount > budget.elements; };
    for (const auto& section : context.project.sections)
    {
        if (section.hasScene)
            for (const auto number : scenes.at (section.scene)->patterns)
            {
                const auto& pattern = *context.patterns.at (number);
                for (const auto& slot : pattern.slots)
                {
                    const auto* slotNoteList = slotNotes (context.project, slot);
                    const auto audio = maschinePlaceableAudioEvents (context.project, pattern, slot);
                    if (slotNoteList == nullptr && audio.empty())
                        continue;
                    const auto track = context.soundTracks.at (slot.sound);
                    // Repeats the pattern until the section is full, so it needs a positive
                    // pattern length. A section of 9600 ticks with a pattern of 3840 gives passes
                    // at 0, 3840 and 7680, the last cut to 1920.
                    for (std::int64_t s = 0; s < section.length; s += pattern.length)
                    {
                        if (slotNoteList != nullptr)
                        {
                            clips[track].push_back (maschineNotesClip (*slotNoteList, (double)(p + s) / 960.0,
                                                                       std::min (section.length - s, pattern.length),
                                                                       pattern.name, notes));
                            ++clipCount;
                        }
                        for (const auto* event : audio)
                        {
                            // Ticks from the event's start to the end of the section. In the pass
                            // at 7680 of a 9600-tick section, an event at 960 has 960 left and
                            // lasts at most 1 beat, while one at 2400 has -480 and is skipped.
                            const auto r = section.length - s - event->start;
                            if (r <= 0)
                                continue;
                            // In the song, audio events are placed beside notes and in any number,
                            // unlike in a scene slot. The track id with an empty slot id makes a
                            // missing file be reported by track and time.
                            clips[track].push_back (context.audio.makeClip (
                                *event, (double)(p + s + event->start) / 960.0,
                                std::min ((double)r / 960.0, context.audio.clipLength (*event, pattern)), pattern.name,
                                maschineTrackId (track), ""));
                            ++clipCount;
                        }
                        // Tested after each pass, so the count can overshoot by one pass at most
                        // before the whole song is given up.
                        if (overBudget())
                            return std::nullopt;
                    }
                }
            }
        // A section without a scene also moves the position on, which leaves a gap of its length
        // in the song.
        p += section.length;
    }
    std::vector<XmlNode> lanes;
    // Tracks without clips get no lane, but the index still names the right track for the others.
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (!clips[i].empty())
            lanes.push_back (makeXmlNode ("Clips", { { "track", maschineTrackId (i) } }, std::move (clips[i])));
    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    return makeXmlNode ("Arrangement", {}, std::move (children));
}

void addCountFinding (std::vector<ImportFinding>& findings, const char* code, std::int64_t count, const char* noun)
{
    if (count > 0)
        findings.push_back ({ code, std::to_string (count) + " " + noun, count });
}
} // namespace

// The one place that forms track ids; the tracks, clip slots, lanes, devices and samples must all
// use it for their references to match.
std::string maschineTrackId (std::size_t trackIndex)
{
    return "maschine_track_" + std::to_string (trackIndex);
}

MaschineConversion convertMaschineProject (const MaschineProject& project, const MaschineSampleLookup& lookup,
                                           const ImportBudget& budget)
{
    MaschineConversion conversion;
    MaschineAudioClips audio (project, lookup);
    // Aggregate initialisation follows the order of the fields in SceneContext, so a field added
    // or moved there must be matched here.
    SceneContext context { project, audio, {}, {}, {}, {}, budget, 0, 0 };
    for (const auto& pattern : project.patterns)
        context.patterns.emplace (pattern.objectNumber, &pattern);

    std::set<std::int64_t> withNotes;
    std::set<std::int64_t> withAudio;
    // Collected over all patterns, so a sound with notes in one pattern and audio in another
    // becomes a single track with content type "notes audio".
    for (const auto& pattern : project.patterns)
        for (const auto& slot : pattern.slots)
        {
            if (slotNotes (project, slot) != nullptr)
                withNotes.insert (slot.sound);
            if (!maschinePlaceableAudioEvents (project, pattern, slot).empty())
                withAudio.insert (slot.sound);
        }
    std::vector<std::int64_t> trackOrder;
    // Tracks are numbered by the first pattern that has a slot for the sound, and within a pattern
    // by ascending object number, because the set is sorted. Sounds 9 and 4 in the first pattern
    // and 2 and 9 in the second give the order 4, 9, 2.
    for (const auto& pattern : project.patterns)
    {
        std::set<std::int64_t> active;
        for (const auto& slot : pattern.slots)
            if (withNotes.count (slot.sound) != 0 || withAudio.count (slot.sound) != 0)
                active.insert (slot.sound);
        for (const auto sound : active)
            if (context.soundTracks.emplace (sound, trackOrder.size()).second)
                trackOrder.push_back (sound);
    }

    std::vector<XmlNode> tracks;
    std::int64_t unnamed = 0;
    for (std::size_t i = 0; i < trackOrder.size(); ++i)
    {
        const auto s = trackOrder[i];
        const auto found = project.sounds.find (s);
        // A sound that the project does not describe still gets its track, with an empty name and
        // no Channel, and is counted as unnamed.
        const MaschineSound* sound = found == project.sounds.end() ? nullptr : &found->second;
        const bool notes = withNotes.count (s) != 0;
        const bool hasAudio = withAudio.count (s) != 0;
        const auto name = sound != nullptr && sound->name ? *sound->name : std::string();
        auto track = makeXmlNode ("Track",
                                  { { "id", maschineTrackId (i) },
                                    { "name", name },
                                    { "contentType", notes && hasAudio ? "notes audio" : (notes ? "notes" : "audio") } },
                                  {});
        maschineChannel (track, sound ? sound->volume : std::nullopt, sound ? sound->pan : std::nullopt);
        if (sound == nullptr || !sound->name)
            ++unnamed;
        tracks.push_back (std::move (track));
    }

    for (const auto& plugin : project.plugins)
    {
        auto device = plugin.device;
        // An instrument is tied to a sound only when its host object number lies exactly 666 or
        // 741 above the sound's number: for sound 1000 that is 1666 or 1741.
        if (device.role == std::optional<std::string> ("instrument") && plugin.hostObject &&
            (isSum (*plugin.hostObject, plugin.sound, 666) || isSum (*plugin.hostObject, plugin.sound, 741)))
        {
            // A sound with a track is referenced by track id. One without a track passes on its
            // name as the channel, and if it has no name either, the device stays as it was read.
            if (const auto track = context.soundTracks.find (plugin.sound); track != context.soundTracks.end())
                device.track = maschineTrackId (track->second);
            else if (const auto owner = project.sounds.find (plugin.sound);
                     owner != project.sounds.end() && owner->second.name)
                device.channel = *owner->second.name;
        }
        conversion.devices.push_back (std::move (device));
    }

    std::vector<XmlNode> structure;
    std::map<std::int64_t, std::string> soundGroups;
    if (project.groups.empty())
        structure = std::move (tracks);
    else
        for (std::size_t g = 0; g < project.groups.size(); ++g)
        {
            // The id uses the group's index in the project, so a group that is left out below
            // leaves a gap in the numbering.
            const auto& group = project.groups[g];
            const auto id = "maschine_group_" + std::to_string (g);
            const std::set<std::int64_t> members (group.sounds.begin(), group.sounds.end());
            std::vector<XmlNode> children;
            bool samples = false;
            // Goes through trackOrder and not the group's own list, so the children appear in
            // track order. The nodes are copied, and a sound listed in two groups appears in both.
            for (std::size_t i = 0; i < trackOrder.size(); ++i)
                if (members.count (trackOrder[i]) != 0)
                    children.push_back (tracks[i]);
            for (const auto sound : group.sounds)
            {
                // For a sound in several groups the last one stays, and its samples are assigned
                // to that group.
                soundGroups[sound] = id;
                const auto found = project.sounds.find (sound);
                samples = samples || (found != project.sounds.end() && !found->second.samplePaths.empty());
            }
            // A group without tracks is kept when one of its sounds has samples, because the
            // instrument samples below name the group's id as their track.
            if (children.empty() && !samples)
                continue;
            XmlAttributes attributes { { "id", id }, { "contentType", "tracks" } };
            if (group.name)
                attributes.push_back ({ "name", *group.name });
            auto groupTrack = makeXmlNode ("Track", std::move (attributes), std::move (children));
            maschineChannel (groupTrack, group.volume, group.pan);
            structure.push_back (std::move (groupTrack));
        }

    // Must run before the loop over lone patterns, which relies on usedPatterns being complete.
    for (const auto& scene : project.scenes)
        if (!context.overBudget())
            convertMaschineScene (context, "maschine_scene_" + std::to_string (scene.objectNumber), scene.name,
                                  scene.patterns, true);
    std::int64_t withoutScene = 0;
    // Each pattern that no scene used becomes a scene of its own. It is counted only when it
    // really produced a clip slot, so empty patterns cause no finding.
    for (const auto& pattern : project.patterns)
        if (!context.overBudget() && context.usedPatterns.count (pattern.objectNumber) == 0 &&
            convertMaschineScene (context, "maschine_pattern_" + std::to_string (pattern.objectNumber), pattern.name,
                                  { pattern.objectNumber }, false))
            ++withoutScene;
    std::optional<XmlNode> arrangement;
    bool songDropped = false;
    // With scenes already over the budget the song is not tried and songDropped stays false; it
    // becomes true only when the song itself went over.
    if (!project.sections.empty() && !context.overBudget())
    {
        arrangement = maschineArrangement (context, trackOrder.size(), budget);
        songDropped = !arrangement.has_value();
    }

    if (lookup)
    {
        // A missing path is reported once however many sounds use it, while a found file is listed
        // for each sound that names it.
        std::set<std::string> missing;
        for (const auto& [number, sound] : project.sounds)
            for (const auto& path : sound.samplePaths)
            {
                const auto answer = lookup (path);
                if (answer.fileExists)
                {
                    InstrumentSample sample;
                    sample.path = path;
                    // The group takes precedence over the sound's own track. With no groups in the
                    // project soundGroups is empty, so the track is used, and a sound with neither
                    // has no track set.
                    if (const auto group = soundGroups.find (number); group != soundGroups.end())
                        sample.track = group->second;
                    else if (const auto track = context.soundTracks.find (number); track != context.soundTracks.end())
                        sample.track = maschineTrackId (track->second);
                    else
                        sample.track = std::nullopt;
                    sample.device = "maschine_sampler";
                    sample.part = sound.name.value_or ("");
                    conversion.instrumentSamples.push_back (std::move (sample));
                }
                else if (missing.insert (path).second)
                    conversion.sampleReferences.push_back ({ path, "", "", "", path });
            }
    }

    std::vector<XmlNode> transport;
    transport.push_back (
        makeXmlNode ("Tempo", { { "unit", "bpm" }, { "value", formatPlainAttributeNumber (project.tempo) } }, {}));
    // Without a usable time signature the element is left out and a finding says so, and no
    // default is written.
    if (project.numerator >= 1 && project.denominator >= 1)
        transport.push_back (makeXmlNode ("TimeSignature",
                                          { { "numerator", std::to_string (project.numerator) },
                                            { "denominator", std::to_string (project.denominator) } },
                                          {}));
    else
        conversion.findings.push_back ({ "maschine_taktart_unbekannt", "Taktart", 1 });
    addCountFinding (conversion.findings, "maschine_pattern_ohne_szene", withoutScene, "Pattern");
    addCountFinding (conversion.findings, "maschine_soundname_unbekannt", unnamed, "Spuren");
    addCountFinding (conversion.findings, "maschine_noten_unlesbar", project.unreadableNotes, "Noten");
    audio.addFindings (conversion.findings);
    // At most one of these two findings appears: when the scenes could not be read, the song's
    // state is not reported separately.
    if (!project.scenesRead)
        conversion.findings.push_back ({ "maschine_szenen_unbekannt", "Szenen", 1 });
    else if (!project.songRead || songDropped)
        conversion.findings.push_back ({ "maschine_song_unbekannt", "Song", 1 });
    // Done after scenes and song are built, since makeClip adds to this list. The instrument
    // samples' missing files stay in front.
    conversion.sampleReferences.insert (conversion.sampleReferences.end(), audio.sampleReferences.begin(),
                                        audio.sampleReferences.end());

    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Application", { { "name", "Maschine" }, { "version", project.versionText } }, {}));
    children.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    children.push_back (makeXmlNode ("Structure", {}, std::move (structure)));
    // Arrangement and Scenes are written only when present. Both are moved into the document, so
    // the context's scenes must not be read after this point.
    if (arrangement)
        children.push_back (std::move (*arrangement));
    if (!context.scenes.empty())
        children.push_back (makeXmlNode ("Scenes", {}, std::move (context.scenes)));
    conversion.document = makeXmlNode ("Project", { { "version", "1.0" } }, std::move (children));
    return conversion;
}

} // namespace sarnik::maschine
