/*
 * Builds a Project tree from the parsed record, together with devices, findings and a list of
 * where each soundbite is played. convertDigitalPerformerProject drives the rest: it makes a track
 * and a lane for each sequence with notes, sorts audio events into one clip list per audio track,
 * then adds channels, transport, markers and curves. Tracks, lanes, channels and devices refer to
 * each other through ids made from list positions, so the id helpers must be given the same index
 * everywhere. Audio lengths pass from samples through seconds to ticks along the tempo map, and
 * times are turned into beats only when written.
 */
#include "Core/Readers/DigitalPerformer/DigitalPerformerConversion.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace sarnik
{
namespace
{
constexpr double ticksPerBeat = 480.0;

// Tick 720 is written as 1.5 beats. Differences of ticks may be passed as well as positions, since
// the scale has no offset.
std::string beats (double ticks)
{
    return formatAttributeNumber (ticks / ticksPerBeat);
}

// The prefix differs from that of dpTrackId, so audio track 0 and sequence 0 do not share an id.
std::string dpAudioTrackId (std::size_t index)
{
    return "dp_audio_track_" + std::to_string (index);
}

void addFinding (std::map<std::string, std::int64_t>& counts, const char* code, std::uint64_t count)
{
    // A count of 0 makes no entry, so it gives no finding later. Larger counts are cut to the
    // greatest signed value before the cast, which could otherwise turn them negative.
    if (count > 0)
        counts[code] += (std::int64_t) std::min<std::uint64_t> (count, (std::uint64_t) std::numeric_limits<std::int64_t>::max());
}
} // namespace

// index is the position in project.sequences; lanes and devices name the track by the same
// position.
std::string dpTrackId (std::size_t index)
{
    return "dp_track_" + std::to_string (index);
}

// index is the position among all channels, with or without a sequence, so a destination can name
// either sort by one numbering.
std::string dpChannelId (std::size_t index)
{
    return "dp_channel_" + std::to_string (index);
}

XmlNode convertDigitalPerformerNotes (const DpSequence& sequence)
{
    std::vector<XmlNode> notes;
    notes.reserve (sequence.notes.size());
    double end = 0.0;
    for (const auto& note : sequence.notes)
    {
        // The clip starts at 0, so note times inside it equal the positions in the song. Dividing
        // by 127.0 brings the velocity to the scale of 0 to 1: 127 gives 1 and 64 about 0.504.
        notes.push_back (makeXmlNode ("Note",
                                      { { "time", beats (note.start) },
                                        { "duration", beats (note.duration) },
                                        { "channel", "0" },
                                        { "key", std::to_string (note.key) },
                                        { "vel", formatAttributeNumber (note.velocity / 127.0) } },
                                      {}));
        // The latest end counts, not the end of the last note in the list: a note from 0 to 960
        // followed by one from 480 to 720 gives 960, a clip of 2 beats.
        end = std::max (end, note.start + note.duration);
    }
    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
    return makeXmlNode ("Clip", { { "time", "0" }, { "duration", beats (end) } }, std::move (children));
}

XmlNode convertDigitalPerformerTempo (const std::vector<DpTempoPoint>& tempoMap)
{
    std::vector<XmlNode> points;
    // "hold" keeps each tempo up to the next point, the same stepwise course dpTicksAfterSeconds
    // calculates with.
    for (const auto& point : tempoMap)
        points.push_back (makeXmlNode ("RealPoint",
                                       { { "time", beats (point.time) },
                                         { "value", formatAttributeNumber (point.bpm) },
                                         { "interpolation", "hold" } },
                                       {}));
    return makeXmlNode ("TempoAutomation", { { "timeUnit", "beats" } }, std::move (points));
}

XmlNode convertDigitalPerformerMeter (const std::vector<DpMeterPoint>& meterMap)
{
    std::vector<XmlNode> points;
    for (const auto& point : meterMap)
        points.push_back (makeXmlNode ("TimeSignaturePoint",
                                       { { "time", beats (point.time) },
                                         { "numerator", std::to_string (point.numerator) },
                                         { "denominator", std::to_string (point.denominator) } },
                                       {}));
    return makeXmlNode ("TimeSignatureAutomation", { { "timeUnit", "beats" } }, std::move (points));
}

XmlNode convertDigitalPerformerMarkers (const std::vector<DpMarker>& markers)
{
    std::vector<XmlNode> children;
    for (const auto& marker : markers)
    {
        XmlAttributes attributes { { "time", beats (marker.time) } };
        // An unnamed marker is still written with its time, only without the name attribute.
        if (! marker.name.empty())
            attributes.push_back ({ "name", marker.name });
        children.push_back (makeXmlNode ("Marker", std::move (attributes), {}));
    }
    return makeXmlNode ("Markers", {}, std::move (children));
}

// Walks the tempo segments from a, using up s on the way. With 120 bpm from tick 0 and 60 bpm from
// tick 960, one second from tick 480 spends 0.5 s reaching 960 at 960 ticks per second, then 0.5 s
// at 480 ticks per second, and ends at tick 1200.
std::optional<double> dpTicksAfterSeconds (double a, double s, const std::vector<DpTempoPoint>& map)
{
    if (! std::isfinite (a) || ! std::isfinite (s) || a < 0.0 || s < 0.0)
        return std::nullopt;
    // A first point at 0 guarantees that every start from 0 on lies within a segment with a known
    // tempo.
    if (map.empty() || map.front().time != 0.0)
        return std::nullopt;
    for (std::size_t i = 0; i < map.size(); ++i)
    {
        const auto& point = map[i];
        // Points are checked as the walk reaches them, also those before the start, so a bad point
        // beyond the end spoils nothing. The comparison with the point before refuses equal times
        // too, and the lower bpm limit keeps the rate above 0 for the division below.
        if (! std::isfinite (point.time) || point.time < 0.0 || ! std::isfinite (point.bpm) || point.bpm < 20.0
            || point.bpm > 999.0 || (i > 0 && ! (point.time > map[i - 1].time)))
            return std::nullopt;
        const bool last = i + 1 == map.size();
        const auto next = last ? std::numeric_limits<double>::infinity() : map[i + 1].time;
        // A start exactly on the next point belongs to that point's segment. The last segment has
        // no end and is never skipped.
        if (! last && a >= next)
            continue;
        const auto rate = point.bpm * ticksPerBeat / 60.0;
        const auto remaining = (next - a) / rate;
        // For the last segment remaining is infinite, so whatever is left of s ends there.
        if (remaining >= s || ! std::isfinite (next))
            return a + s * rate;
        // The segment is used up: its seconds are taken off and the walk goes on from its end.
        s -= remaining;
        a = next;
    }
    return std::nullopt;
}

std::vector<XmlNode> dpChannelParameters (const DpChannel& channel)
{
    std::vector<XmlNode> parameters;
    if (channel.hasPan)
        parameters.push_back (
            makeXmlNode ("Pan", { { "unit", "normalized" }, { "value", formatAttributeNumber (channel.pan) } }, {}));
    // Volume is written for every channel, while a channel without pan gets no Pan element rather
    // than an assumed middle position.
    parameters.push_back (
        makeXmlNode ("Volume", { { "unit", "linear" }, { "value", formatAttributeNumber (channel.volume) } }, {}));
    return parameters;
}

// The vector holds one node or none and serves directly as the children of a Track. Further
// channels of the same sequence are passed over.
std::vector<XmlNode> dpTrackChannel (const DigitalPerformerProject& project, std::size_t sequence)
{
    for (std::size_t k = 0; k < project.channels.size(); ++k)
    {
        const auto& channel = project.channels[k];
        // An empty optional never equals a value, so channels without a sequence are skipped here
        // as well.
        if (channel.sequence != sequence)
            continue;
        XmlAttributes attributes { { "id", dpChannelId (k) } };
        if (channel.destination)
            attributes.push_back ({ "destination", dpChannelId (*channel.destination) });
        std::vector<XmlNode> result;
        result.push_back (makeXmlNode ("Channel", std::move (attributes), dpChannelParameters (channel)));
        return result;
    }
    return {};
}

std::vector<XmlNode> convertDigitalPerformerChannels (const DigitalPerformerProject& project)
{
    std::vector<XmlNode> channels;
    for (std::size_t k = 0; k < project.channels.size(); ++k)
    {
        const auto& channel = project.channels[k];
        // Tests whether a sequence is present, not its number: a channel that plays sequence 0 is
        // left out too. Those channels are written inside their tracks by dpTrackChannel.
        if (channel.sequence)
            continue;
        XmlAttributes attributes { { "id", dpChannelId (k) } };
        if (! channel.name.empty())
            attributes.push_back ({ "name", channel.name });
        if (channel.isMaster)
            attributes.push_back ({ "role", "master" });
        if (channel.destination)
            attributes.push_back ({ "destination", dpChannelId (*channel.destination) });
        channels.push_back (makeXmlNode ("Channel", std::move (attributes), dpChannelParameters (channel)));
    }
    return channels;
}

// The Audio Unit type goes before the position: aumu and aumf are the music device and music
// effect types, so such a plugin is an instrument in any slot and even without a channel. The
// remaining rules need the channel.
std::optional<std::string> dpDeviceRole (const DpPlugin& plugin, const DpChannel* channel)
{
    if (plugin.format == "au" && (plugin.pluginId.rfind ("au:aumu:", 0) == 0 || plugin.pluginId.rfind ("au:aumf:", 0) == 0))
        return "instrument";
    if (channel == nullptr)
        return std::nullopt;
    // On a channel that plays a sequence the first slot is taken as the instrument: slot 0 gives
    // "instrument", slot 1 and up "audioFX".
    if (channel->sequence)
        return plugin.slot == 0 ? "instrument" : "audioFX";
    if (channel->isMaster || channel->hasBusSlot)
        return "audioFX";
    // Nothing known about the channel speaks for either role, so the device is left without one.
    return std::nullopt;
}

std::vector<ProjectDevice> convertDigitalPerformerDevices (const DigitalPerformerProject& project)
{
    std::vector<ProjectDevice> devices;
    for (const auto& plugin : project.plugins)
    {
        ProjectDevice device;
        // An index beyond the channel list is treated like no channel, which leaves the role to
        // the Audio Unit type alone.
        const DpChannel* channel = plugin.channel && *plugin.channel < project.channels.size()
                                       ? &project.channels[*plugin.channel]
                                       : nullptr;
        // The plugin's own sequence goes before the one its channel plays. A channel without a
        // sequence is given by name instead of by track id.
        if (plugin.sequence)
            device.track = dpTrackId (*plugin.sequence);
        else if (channel != nullptr)
        {
            if (channel->sequence)
                device.track = dpTrackId (*channel->sequence);
            else
                device.channel = channel->name;
        }
        // Limited before the cast, so a slot above the signed range becomes the greatest value and
        // not a negative one.
        device.slot = (std::int32_t) std::min<std::uint32_t> (plugin.slot, (std::uint32_t) std::numeric_limits<std::int32_t>::max());
        device.format = plugin.format;
        device.role = dpDeviceRole (plugin, channel);
        device.enabled = plugin.enabled;
        device.name = plugin.name;
        device.pluginId = plugin.pluginId;
        devices.push_back (std::move (device));
    }
    return devices;
}

XmlNode convertDigitalPerformerAudioClip (const DpAudioEvent& event, const std::vector<DpTempoPoint>& tempoMap)
{
    XmlAttributes attributes { { "time", beats (event.start) } };
    // Samples become seconds: offset 22050 at 44100 Hz gives 0.5. An offset of 0 is left out, and
    // a sample rate of 0 skips both divisions, so the clip then has only its time.
    if (event.sampleRate != 0 && event.offset != 0)
        attributes.push_back ({ "playStart", formatAttributeNumber ((double) event.offset / event.sampleRate) });
    // The length in beats depends on where the clip starts, because tempo changes may lie under
    // it. Without a usable tempo map the duration attribute is left out and the clip is still
    // written.
    if (event.sampleRate != 0)
        if (const auto end = dpTicksAfterSeconds (event.start, (double) event.length / event.sampleRate, tempoMap))
            attributes.push_back ({ "duration", beats (*end - event.start) });
    return makeXmlNode ("Clip", std::move (attributes), {});
}

DigitalPerformerConversion convertDigitalPerformerProject (const DigitalPerformerProject& project)
{
    DigitalPerformerConversion conversion;
    std::vector<XmlNode> tracks;
    std::vector<XmlNode> lanes;

    for (std::size_t i = 0; i < project.sequences.size(); ++i)
    {
        const auto& sequence = project.sequences[i];
        // Skipped without renumbering, so i keeps matching the sequence numbers that channels and
        // plugins hold.
        if (sequence.notes.empty())
            continue;
        XmlAttributes attributes { { "id", dpTrackId (i) }, { "contentType", "notes" } };
        if (! sequence.name.empty())
            attributes.push_back ({ "name", sequence.name });
        tracks.push_back (makeXmlNode ("Track", std::move (attributes), dpTrackChannel (project, i)));
        std::vector<XmlNode> clip;
        clip.push_back (convertDigitalPerformerNotes (sequence));
        lanes.push_back (makeXmlNode ("Clips", { { "track", dpTrackId (i) } }, std::move (clip)));
    }

    // Made for all soundbites before the events are read, so that the soundbite number of an event
    // can index this list directly.
    for (const auto& soundbite : project.soundbites)
        conversion.audioReferences.push_back ({ soundbite.fileName, soundbite.fileText18, soundbite.fileText19, {} });

    std::vector<std::vector<XmlNode>> clips (project.audioTrackNames.size());
    for (const auto& event : project.audioEvents)
    {
        // An event that names no existing audio track or soundbite gives neither a clip nor a use;
        // both indexes are relied on below.
        if (event.audioTrack >= clips.size() || event.soundbite >= project.soundbites.size())
            continue;
        auto& list = clips[event.audioTrack];
        // Taken before the clip is added, so list.size() is the position the clip is about to get.
        // The first number is the audio track for now and becomes the lane position further down.
        conversion.audioReferences[event.soundbite].uses.push_back ({ event.audioTrack, list.size() });
        list.push_back (convertDigitalPerformerAudioClip (event, project.tempoMap));
    }

    std::vector<std::optional<std::uint64_t>> lanePositions (clips.size());
    for (std::size_t j = 0; j < clips.size(); ++j)
    {
        if (clips[j].empty())
            continue;
        // Note lanes come first and empty audio tracks get no lane. After two note lanes, with
        // audio track 0 empty, audio track 1 stands at position 2.
        lanePositions[j] = lanes.size();
        tracks.push_back (makeXmlNode (
            "Track", { { "id", dpAudioTrackId (j) }, { "name", project.audioTrackNames[j] }, { "contentType", "audio" } },
            {}));
        lanes.push_back (makeXmlNode ("Clips", { { "track", dpAudioTrackId (j) } }, std::move (clips[j])));
    }
    // Replaces the audio track number by the position of its lane. Each use was recorded together
    // with a clip, so its track is not empty and has a position.
    for (auto& reference : conversion.audioReferences)
        for (auto& use : reference.uses)
            use.first = lanePositions[use.first].value_or (0);

    // Asked before the channels join the list, so a project with nothing but busses also counts as
    // having no track. The audio references are returned even then, but no devices or findings.
    if (tracks.empty())
        return conversion;

    for (auto& channel : convertDigitalPerformerChannels (project))
        tracks.push_back (std::move (channel));
    conversion.devices = convertDigitalPerformerDevices (project);

    // The map is ordered by code, so the findings come out alphabetically whatever the order of
    // the calls below.
    std::map<std::string, std::int64_t> counts;
    addFinding (counts, "dp_abschnitte_unlesbar", project.unreadableSections);
    addFinding (counts, "dp_audio_abschnitt_unlesbar", project.unreadableAudioSections);
    addFinding (counts, "dp_audio_soundbite_unlesbar", project.unreadableSoundbites);
    addFinding (counts, "dp_noten_ohne_dauer", project.notesWithoutDuration);
    addFinding (counts, "dp_plugins_unlesbar", project.unreadablePlugins);
    addFinding (counts, "dp_taktart_unbekannt", project.meterMap.empty() ? 1 : 0);
    addFinding (counts, "dp_tempo_unbekannt", project.tempoMap.empty() ? 1 : 0);
    for (const auto& [code, count] : counts)
        conversion.findings.push_back ({ code, std::to_string (count), count });

    // Holds the values at the start of the song. Either element is absent when its map is empty,
    // and a finding was counted for that above.
    std::vector<XmlNode> transport;
    if (! project.tempoMap.empty())
        transport.push_back (makeXmlNode (
            "Tempo", { { "unit", "bpm" }, { "value", formatAttributeNumber (project.tempoMap.front().bpm) } }, {}));
    if (! project.meterMap.empty())
        transport.push_back (makeXmlNode ("TimeSignature",
                                          { { "numerator", std::to_string (project.meterMap.front().numerator) },
                                            { "denominator", std::to_string (project.meterMap.front().denominator) } },
                                          {}));

    std::vector<XmlNode> arrangement;
    // The lanes must go in exactly as collected, since the uses of the audio references already
    // point at their positions.
    arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    if (! project.markers.empty())
        arrangement.push_back (convertDigitalPerformerMarkers (project.markers));
    const auto firstBpm = project.tempoMap.empty() ? 0.0 : project.tempoMap.front().bpm;
    // The curve is written only when some point differs from the first: two points of 120 bpm add
    // nothing to the Tempo in Transport.
    if (std::any_of (project.tempoMap.begin(), project.tempoMap.end(),
                     [firstBpm] (const DpTempoPoint& point) { return ! (point.bpm == firstBpm); }))
        arrangement.push_back (convertDigitalPerformerTempo (project.tempoMap));
    // Unlike the tempo, the number of points decides here, so two points of the same metre still
    // give a curve.
    if (project.meterMap.size() >= 2)
        arrangement.push_back (convertDigitalPerformerMeter (project.meterMap));

    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Application", { { "name", "Digital Performer" }, { "version", "" } }, {}));
    children.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    children.push_back (makeXmlNode ("Structure", {}, std::move (tracks)));
    children.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    conversion.document = makeXmlNode ("Project", { { "version", "1.0" } }, std::move (children));
    return conversion;
}

} // namespace sarnik
