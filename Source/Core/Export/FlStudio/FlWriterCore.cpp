/*
 * Turns an export timeline into the bytes of an FL Studio project by filling the empty template.
 * The work runs in three stages on one shared state: the template is checked and its anchor events
 * located, the part writers produce channels, notes, playlist items, markers and tempo, and the
 * parts are moved into one event list that is written out. The order matters, because channel
 * numbers and playlist tracks given early are relied on by later writers and by the final
 * assembly. An unusable plan or template ends with an error; smaller losses are collected as
 * omissions and notices.
 */
#include "Core/Export/FlStudio/FlWriter.h"

#include "Core/Readers/FlStudio/FlpEventStream.h"

#include <cmath>
#include <iterator>

namespace sarnik
{
namespace
{
const char* const notEmptyTemplate = "Template must be an empty FL Studio 25 project";

// Returns false so that a check can set the error and leave in one statement. The text is copied
// into the result, so it may belong to a local object.
bool fail (FlWriteState& state, const char* error)
{
    state.result.error = error;
    return false;
}

// Leaves moved-from events behind, so a range can be taken once. An end beyond the list is cut to
// its size.
void moveRange (FlEventList& out, FlEventList& from, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end && i < from.size(); ++i)
        out.push_back (std::move (from[i]));
}

void moveAll (FlEventList& out, FlEventList& from)
{
    out.insert (out.end(), std::make_move_iterator (from.begin()), std::make_move_iterator (from.end()));
}

/** Moves every part into the one list the file is written from: the parts are not used after it. */
void assembleFlProject (FlWriteState& state, FlPatternsAndPlaylist& patterns, std::vector<FlAudioChannel>& audioChannels,
                        FlBytes items, FlTempoChannel& tempo, FlEventList& markers)
{
    auto& events = state.templateEvents;
    for (auto& event : events)
        if (event.id == 0xE0)
        {
            event.payload.clear();
            event.lengthPrefix.clear();
        }
    // The index refers to the template's list, so the items have to be put in before its events
    // are moved out.
    events[(std::size_t)state.lastE9].payload = std::move (items);
    events[(std::size_t)state.lastE9].lengthPrefix.clear();

    const auto d8 = (std::size_t)state.firstD8;
    const auto first40 = (std::size_t)state.first40;
    std::size_t channelEvents = state.channelBlock.size() + tempo.channelEvents.size();
    for (const auto& channel : state.instrumentChannels)
        channelEvents += channel.events.size();
    for (const auto& channel : audioChannels)
        channelEvents += channel.events.size();
    const auto& names = patterns.playlistTracks.names;
    FlEventList list;
    list.reserve (events.size() + patterns.noteEvents.size() + patterns.patternEvents.size() + markers.size()
                  + channelEvents + names.size() + 2);
    // The notes go right after the first 0xD8 event, then the template continues up to its first
    // channel. Its own channel block, from first40 to boundary, is not taken from this list.
    moveRange (list, events, 0, d8 + 1);
    moveAll (list, patterns.noteEvents);
    moveRange (list, events, d8 + 1, first40);
    if (tempo.written)
        list.push_back (std::move (tempo.linkEvent));
    // A track whose notes were all refused still has its channels: they are
    // written, so that the header's count and the tempo channel's number hold.
    if (state.instrumentChannels.empty() && audioChannels.empty())
    {
        moveAll (list, state.channelBlock);
        moveAll (list, patterns.patternEvents);
    }
    else
        for (std::size_t i = 0; i < state.instrumentChannels.size(); ++i)
        {
            moveAll (list, state.instrumentChannels[i].events);
            // Pattern events follow the first channel block, just as they follow the template's
            // block in the case above.
            if (i == 0)
                moveAll (list, patterns.patternEvents);
        }
    for (auto& channel : audioChannels)
        moveAll (list, channel.events);
    // The tempo channel has to come last, since its number is the count of the channels before it.
    if (tempo.written)
        moveAll (list, tempo.channelEvents);
    moveRange (list, events, (std::size_t)state.boundary, events.size());

    auto& grouped = patterns.playlistTracks.grouped;
    if (tempo.written)
    {
        // names refers to this same list, so the added name reaches the call below. Its index is
        // the playlist track the tempo clip was given.
        patterns.playlistTracks.names.push_back ("Tempo");
        grouped.push_back (false);
    }
    writeFlPlaylistTrackNames (list, names, grouped);

    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == 0xE9)
        {
            list.insert (list.begin() + (std::ptrdiff_t) (i + 1), std::make_move_iterator (markers.begin()),
                         std::make_move_iterator (markers.end()));
            // The markers are moved out by now, so a second insertion would add emptied events.
            break;
        }

    // The template's own channel counts when it stands in for the missing ones.
    auto channels = (std::uint32_t) (audioChannels.size() + state.instrumentChannels.size());
    if (channels == 0)
        channels = 1;
    // With 3 instrument channels, 2 audio channels and a tempo channel the count is 6, and the
    // tempo channel's number is 5.
    channels += tempo.written ? 1u : 0u;
    state.result.bytes = writeFlEventStream (state.templates.empty, list, channels);
}
} // namespace

// Parses the empty template into the state, where later steps edit it, so this has to run first.
// It accepts a version 25 project with exactly one channel, an empty first 0xE9 event and a
// 16-byte creation date.
bool checkFlTemplate (FlWriteState& state)
{
    auto parsed = FlpEventStreamParser (state.templates.empty);
    if (! parsed.error.empty())
        return fail (state, parsed.error.c_str());
    state.templateEvents = std::move (parsed.events);
    const auto& events = state.templateEvents;

    bool version = false;
    int channels = 0;
    const FlEventEntry* firstE9 = nullptr;
    bool creation = false;
    for (const auto& event : events)
    {
        const auto& p = event.payload;
        if (event.id == 0xC7 && p.size() > 2 && p[0] == '2' && p[1] == '5' && p[2] == '.')
            version = true;
        else if (event.id == 0x40)
            ++channels;
        else if (event.id == 0xE9 && firstE9 == nullptr)
            firstE9 = &event;
        else if (event.id == 0xED && p.size() == 16)
            creation = true;
    }
    if (events.empty() || ! version || channels != 1 || firstE9 == nullptr || ! firstE9->payload.empty())
        return fail (state, notEmptyTemplate);
    if (! creation)
        return fail (state, "Template has no writable creation date event");
    // The PPQ comes from a second reader over the same bytes. It has to be at least 1, as tick
    // positions are scaled by it.
    const auto read = readFlpEventStream (state.templates.empty.data(), state.templates.empty.size());
    if (! read.events.has_value() || read.events->ppq < 1)
        return fail (state, "Template has no readable PPQ");
    state.ppq = read.events->ppq;
    return true;
}

// Finds the positions at which the template is cut and copies out its channel block. The indexes
// of the first 0xD8 and 0x40 are set only while negative, so a second call needs them reset to -1.
bool findFlChannelBounds (FlWriteState& state)
{
    const auto& events = state.templateEvents;
    std::int32_t first63 = -1;
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        const auto id = events[i].id;
        const auto index = (std::int32_t)i;
        if (id == 0xD8 && state.firstD8 < 0)
            state.firstD8 = index;
        else if (id == 0x40 && state.first40 < 0)
            state.first40 = index;
        else if (id == 0xE9)
            state.lastE9 = index;
        else if (id == 0x63 && first63 < 0)
            first63 = index;
    }
    // The channel block ends at the first 0x63, or at the last 0xE9 when there is none. With
    // neither, boundary stays -1 and the order test below fails.
    state.boundary = first63 >= 0 ? first63 : state.lastE9;
    if (state.firstD8 < 0 || state.first40 < 0 || state.first40 >= state.boundary || state.lastE9 < 0)
        return fail (state, "Template channel boundaries are not readable");
    state.channelBlock.assign (events.begin() + state.first40, events.begin() + state.boundary);
    return true;
}

FlWriteResult writeFlStudioProject (const ExportTimeline& timeline, const FlTemplateSet& templates, double creationTime,
                                    const FlSampleFiles* samples)
{
    FlWriteState state (timeline, templates, creationTime);
    auto& result = state.result;
    result.omissions = timeline.omissions;
    result.notices = timeline.notices;

    // Later steps divide by the denominator and scale the tempo, so zero, negative and non-finite
    // values end the export here.
    if (! timeline.ok || ! std::isfinite (timeline.tempo) || timeline.tempo <= 0.0 || timeline.numerator < 1
        || timeline.denominator < 1)
    {
        result.error = "Plan has no valid base tempo or time signature";
        // result is a reference into state, so returning it without the move would copy everything
        // it holds.
        return std::move (result);
    }
    if (! checkFlTemplate (state) || ! writeFlBaseTempo (state))
        return std::move (result);
    bool loopSet = false;
    for (auto& event : state.templateEvents)
        if (event.id == 0x09 && event.payload.size() == 1)
        {
            event.payload[0] = 1;
            loopSet = true;
            break;
        }
    if (! loopSet)
    {
        result.error = notEmptyTemplate;
        return std::move (result);
    }
    if (! findFlChannelBounds (state))
        return std::move (result);

    // Instrument channels come before the notes, because the note writer takes the finished
    // channel list.
    state.instrumentChannels = writeFlInstrumentChannels (timeline, templates.sampler, templates.synth, result, samples);
    state.noteClips = FlpNoteWriter (timeline, state.ppq, state.instrumentChannels, result);

    // Bar length in ticks: at 96 per quarter note 4/4 gives 384 and 6/8 gives 6 * 4 / 8 * 96 =
    // 288. The negated test below raises anything under 1, and NaN, to 1.
    auto ticksPerBar = roundFlHalfAway ((double)timeline.numerator * 4.0 / (double)timeline.denominator * state.ppq);
    if (! (ticksPerBar >= 1.0))
        ticksPerBar = 1.0;
    // A double beyond the 64-bit range must not be cast, so lengths above 1.8e19 become 2 to the
    // power of 63.
    const auto barTicks = ticksPerBar > 1.8e19 ? (std::uint64_t)1 << 63 : (std::uint64_t)ticksPerBar;

    const auto instrumentCount = (std::int32_t)state.instrumentChannels.size();
    // Audio channels are numbered on from the instruments: after 3 of those the first number is 3.
    // The item ids given here are provisional, as the playlist is renumbered below.
    auto audio = writeFlAudioChannels (timeline, templates.audio, state.ppq, instrumentCount, instrumentCount + 1,
                                       result.omissions, samples);
    // The level writer needs the set of routed tracks, so routing has to run before it.
    const auto routed = writeFlMixerRouting (timeline, state.instrumentChannels, audio.channels, state.templateEvents,
                                             result);
    writeFlChannelLevels (timeline, state.instrumentChannels, audio.channels, routed, result.omissions);

    std::vector<std::int32_t> audioTracks;
    audioTracks.reserve (audio.items.size());
    for (const auto& item : audio.items)
        audioTracks.push_back (item.trackIndex);
    // The note clips are handed over here, so state.noteClips is not to be read afterwards.
    auto patterns = writeFlPatternsAndPlaylist (timeline, std::move (state.noteClips), audioTracks, barTicks, result);
    // A track is held when it was routed or has a channel, and it counts as written when it is
    // held or has a playlist track. The set keeps a track with several channels from counting
    // twice.
    auto heldTracks = routed;
    for (const auto& channel : state.instrumentChannels)
        heldTracks.insert (channel.trackIndex);
    for (const auto& channel : audio.channels)
        heldTracks.insert (channel.trackIndex);
    omitUnwrittenFlTracks (timeline, patterns.playlistTracks, heldTracks, result.omissions);
    for (std::size_t t = 0; t < timeline.tracks.size(); ++t)
        if (heldTracks.count ((std::int32_t) t) != 0
            || (t < patterns.playlistTracks.playlistTrack.size() && patterns.playlistTracks.playlistTrack[t] >= 0))
            ++result.tracksWritten;

    // Mixer edits may have moved the template's events: find the anchors again.
    state.firstD8 = state.first40 = state.lastE9 = state.boundary = -1;
    // Takes the channel block anew along with the indexes, which were reset because a first index
    // already set would be kept.
    findFlChannelBounds (state);

    FlBytes items = patterns.patternItems;
    std::uint32_t audioClips = 0;
    for (const auto& item : audio.items)
    {
        const auto track = item.trackIndex >= 0 && (std::size_t)item.trackIndex < patterns.playlistTracks.playlistTrack.size()
                               ? patterns.playlistTracks.playlistTrack[(std::size_t)item.trackIndex]
                               : -1;
        // An item whose track has no playlist place is left out of both the bytes and the clip
        // count.
        if (track < 0)
        {
            result.omissions.push_back ({timeline.tracks[(std::size_t)item.trackIndex].name,
                                         "Track index cannot be represented in FL Studio", {}});
            continue;
        }
        const auto bytes = makeFlAudioPlaylistItem (item, track);
        items.insert (items.end(), bytes.begin(), bytes.end());
        ++audioClips;
    }
    // Numbers pattern and audio items together from 1. The tempo item brings its own id and is
    // added afterwards.
    renumberFlPlaylistItems (items, 1);
    if (audioClips > 8)
        result.notices.push_back ("FL Studio Fruity Edition loads at most 8 audio clips per project");
    result.audioClipsWritten = audioClips;

    auto markers = writeFlMarkers (state);
    const auto signatures = writeFlTimeSignatures (timeline, state.ppq, result.omissions);
    markers.insert (markers.end(), signatures.begin(), signatures.end());
    // The notice is given once, however many changes were left out. It depends on the exact
    // wording of the reason, so a change to that text has to be made here too.
    for (const auto& omission : result.omissions)
        if (omission.reason == "Time signature change cannot be written to FL Studio")
        {
            result.notices.push_back ("Time signature changes were omitted; the base signature was written");
            break;
        }

    auto tempoChannelNumber = (std::int32_t) (audio.channels.size() + state.instrumentChannels.size());
    if (tempoChannelNumber == 0)
        tempoChannelNumber = 1;
    // The clip takes the playlist track after the named ones. Its id follows from the 80-byte
    // records: 12 items make 960 bytes, so the id is 13.
    auto tempo = writeFlTempoChanges (timeline, templates.tempo, state.ppq, tempoChannelNumber,
                                            (std::int32_t)patterns.playlistTracks.names.size(), barTicks,
                                            (std::int32_t) (items.size() / 80 + 1), result.omissions);
    if (timeline.tempoAutomated && ! tempo.written)
        result.notices.push_back ("Tempo changes were omitted; the base tempo was written");
    if (tempo.written)
    {
        items.insert (items.end(), tempo.item.begin(), tempo.item.end());
        result.notices.insert (result.notices.end(), tempo.notices.begin(), tempo.notices.end());
    }

    // Has to come before the assembly, which moves the template events away.
    setFlCreationTime (state.templateEvents, state.creationTime);
    assembleFlProject (state, patterns, audio.channels, std::move (items), tempo, markers);
    return std::move (result);
}

} // namespace sarnik
