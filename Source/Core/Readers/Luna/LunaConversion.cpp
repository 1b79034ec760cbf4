/*
 * Builds the project document from the session's tables and fills the lists of audio sources,
 * devices and sampler samples beside it. The tempo step runs first, because its result decides
 * whether audio clips can be placed. Sources from the descriptors are entered before the tracks
 * are walked, so that clips find them by uid. Each converted track gives a Structure entry and, if
 * it has clips, a lane with the same id. A shared counter runs through the steps, and its entries
 * become findings at the end.
 */
#include "Core/Readers/Luna/LunaConversion.h"

#include "Core/Readers/Luna/LunaAudio.h"
#include "Core/Readers/Luna/LunaPlugins.h"
#include "Core/Readers/Luna/LunaTimeline.h"

#include <algorithm>

namespace sarnik
{
namespace
{
std::string beatsText (std::int64_t ticks)
{
    return lunaNumberText ((double) ticks / lunaTicksPerBeat);
}

// Unlike an audio clip, a note clip without a positive length is kept, so that its position and
// name are not lost.
void addNoteClips (const LunaSession& session, const LunaTrack& track, XmlNode& clips, LunaFindingCounter& counter)
{
    if (track.playlistUid.empty() || track.trackType != 1)
        return;
    for (const auto& clip : session.clips)
    {
        if (clip.playlistUid != track.playlistUid || clip.clipType != 1)
            continue;
        if (clip.start < 0)
        {
            countLunaFinding (counter, "luna_clip_invalid_length");
            continue;
        }
        XmlAttributes attributes { { "time", beatsText (clip.start) } };
        // With start 480 and stop 480 the clip is counted, gets no duration and holds an empty
        // Notes element; its notes are not converted.
        const bool hasLength = clip.start < clip.stop;
        if (hasLength)
            attributes.emplace_back ("duration", beatsText (clip.stop - clip.start));
        else
            countLunaFinding (counter, "luna_clip_invalid_length");
        if (! clip.name.empty())
            attributes.emplace_back ("name", clip.name);
        if (clip.mute != 0)
            attributes.emplace_back ("enable", "false");

        std::vector<XmlNode> content;
        content.push_back (hasLength ? convertLunaMidiNotes (session, clip, counter) : makeXmlNode ("Notes", {}, {}));
        clips.children.push_back (makeXmlNode ("Clip", std::move (attributes), std::move (content)));
    }
}

/** Effects that sit on no track and nowhere else a device can be placed. */
std::int64_t unplacedPlugins (const LunaSession& session)
{
    std::int64_t count = 0;
    // An effect counts only if it has a name, no track, another plugin id than the one excluded
    // here, and no identity from lunaPluginIdentity.
    for (const auto& effect : session.effects)
        if (! effect.pluginName.empty() && effect.trackUid.empty() && effect.pluginId != "uaudio_neve_console"
            && ! lunaPluginIdentity (session, effect))
            ++count;
    return count;
}
} // namespace

LunaConversion convertLunaSession (const LunaSession& session)
{
    LunaConversion conversion;
    LunaFindingCounter counter;
    std::vector<XmlNode> transport;
    std::vector<XmlNode> arrangement;

    const bool tempoUsable = convertLunaTempoAndSignatures (session, counter, transport, arrangement);

    // The pointers lead into session.tracks, which stays unchanged during the call, so sorting
    // moves no track data. Tracks of other types are left out.
    std::vector<const LunaTrack*> tracks;
    for (const auto& track : session.tracks)
        if (track.trackType == 0 || track.trackType == 1)
            tracks.push_back (&track);
    // Tracks with the same ord keep the order of the table.
    std::stable_sort (tracks.begin(), tracks.end(),
                      [] (const LunaTrack* a, const LunaTrack* b) { return a->ord < b->ord; });

    // A descriptor supplies the expected sample rate, which convertLunaAudioClips cannot give for
    // a source it has to add itself.
    for (const auto& descriptor : session.audioDescriptors)
    {
        if (! isLunaSourceUid (descriptor.stem))
        {
            countLunaFinding (counter, "luna_source_uid_invalid");
            continue;
        }
        conversion.audioSources.push_back (
            { descriptor.stem, "audio/" + descriptor.stem + ".wav", descriptor.stem + ".wav", descriptor.sampleRate, {} });
    }

    std::vector<XmlNode> structure;
    std::vector<XmlNode> lanes;
    for (const auto* track : tracks)
    {
        // The same text goes to the Track, its Clips element and the audio clip references;
        // findLunaClip depends on all of them being equal.
        const auto id = "luna_track_" + track->uid;
        std::vector<XmlNode> channel;
        if (auto mix = convertLunaChannel (session, *track, counter); ! mix.empty())
            channel.push_back (makeXmlNode ("Channel", {}, std::move (mix)));
        structure.push_back (makeXmlNode ("Track",
                                          { { "id", id },
                                            { "name", track->name },
                                            { "contentType", track->trackType == 1 ? "notes" : "audio" } },
                                          std::move (channel)));

        auto clips = makeXmlNode ("Clips", { { "track", id } }, {});
        // Called for both track types, but it returns at once for an audio track, so a lane holds
        // clips of one kind.
        addNoteClips (session, *track, clips, counter);
        if (track->trackType == 0)
            convertLunaAudioClips (session, *track, id, tempoUsable, clips, conversion, counter);
        // The element moves as a whole, so the child indices kept in the audio references stay
        // right. A track without clips gets no lane.
        if (! clips.children.empty())
            lanes.push_back (std::move (clips));
    }
    if (! lanes.empty())
        arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));

    std::vector<XmlNode> markers;
    for (const auto& marker : session.markers)
    {
        // A marker at 0 is valid; only positions before the start are dropped and counted.
        if (marker.location < 0)
        {
            countLunaFinding (counter, "luna_marker_invalid");
            continue;
        }
        markers.push_back (makeXmlNode ("Marker", { { "time", beatsText (marker.location) }, { "name", marker.name } }, {}));
    }
    if (! markers.empty())
        arrangement.push_back (makeXmlNode ("Markers", {}, std::move (markers)));

    std::vector<XmlNode> project;
    project.push_back (makeXmlNode ("Application", { { "name", "LUNA" }, { "version", session.version } }, {}));
    project.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    project.push_back (makeXmlNode ("Structure", {}, std::move (structure)));
    // Transport and Structure are written even when empty, Arrangement only when it has content.
    if (! arrangement.empty())
        project.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    conversion.document = makeXmlNode ("Project", { { "version", "1.0" } }, std::move (project));

    conversion.devices = lunaSessionDevices (session);
    for (const auto& effect : session.effects)
    {
        const auto device = lunaPluginIdentity (session, effect);
        if (effect.type == 65 && device && device->track)
            for (auto& sample : readLunaSamplerSamples (effect, *device))
                conversion.samplerSamples.push_back (std::move (sample));
    }

    // This finding bypasses the counter because its text is a sentence, while counted findings
    // carry just the number.
    if (const auto unplaced = unplacedPlugins (session); unplaced > 0)
        conversion.findings.push_back ({ "luna_plugins_not_on_track",
                                         "Some plugins are not on a track, a user bus or the main output (for example "
                                         "on a cue bus) and are not read yet: "
                                             + std::to_string (unplaced),
                                         unplaced });
    // Each code gives one finding with its total, so three clips with the same problem appear once
    // with the count 3.
    for (const auto& [code, count] : counter)
        conversion.findings.push_back ({ code, std::to_string (count), count });
    return conversion;
}

} // namespace sarnik
