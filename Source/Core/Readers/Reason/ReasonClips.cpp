/*
 * Reads the big-endian chunk payloads of clips in a Reason song and turns clips into Clip XML
 * elements with times in beats. For a note clip, the results of readReasonClipHeader and
 * readReasonNoteEvents are the input of convertReasonNoteClip. For an audio clip,
 * readReasonTrackRecordings must first gather the track's recordings; convertReasonAudioClip then
 * lets placeReasonClipAudio match the clip to one of them and addReasonClipAudio attach it.
 * Nothing is kept between calls: tallies and name lists belong to the caller and are only added
 * to.
 */
#include "Core/Readers/Reason/ReasonClips.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>

namespace sarnik
{
namespace
{
// The caller must have checked that four bytes are there. The bytes 00 01 D4 C0 give 120000.
std::uint32_t be32 (const std::uint8_t* b)
{
    // Each byte is widened before its shift, as a byte of 0x80 or more shifted by 24 would not fit
    // a signed int.
    return (std::uint32_t (b[0]) << 24) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 8) | b[3];
}

/** Base-128 digits, most significant first, at most four bytes. */
std::optional<std::uint32_t> readVarint (const std::uint8_t* payload, std::size_t size, std::size_t& at)
{
    // Seven bits come from each byte and a set top bit means that another follows: 81 48 gives (1
    // << 7) | 0x48 = 200. Four bytes hold at most 28 bits, so the shift never loses any.
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (at >= size)
            return std::nullopt;
        // The position moves on even when the read fails later, so callers give up on a failure
        // rather than read on from it.
        const auto byte = payload[at++];
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            return value;
    }
    // The fourth byte still announced another one.
    return std::nullopt;
}

std::optional<std::string> beats (double ticks)
{
    return formatNumberText (ticks / reasonTicksPerBeat, false);
}

const std::uint8_t* chunkData (const ReasonSong& song, std::size_t index)
{
    return song.data (index);
}
} // namespace

std::optional<ReasonClipHeader> readReasonClipHeader (const std::uint8_t* payload, std::size_t size)
{
    // 26 bytes are the least for an empty name: the name starts at byte 25 and the mute byte
    // follows it.
    if (size < 26)
        return std::nullopt;
    const std::size_t nameLength = payload[24];
    // The mute byte at 25 + nameLength must lie inside too, hence >= and not >.
    if (nameLength + 25 >= size)
        return std::nullopt;
    ReasonClipHeader header;
    header.start = be32 (payload + 5);
    header.length = be32 (payload + 9);
    header.name = reasonNameText (payload + 25, nameLength);
    header.muted = payload[25 + nameLength] != 0;
    // The loop fields lie behind the name, so their places shift with its length. A payload that
    // ends before them is still a good header and leaves them at their initial values.
    if (size >= nameLength + 33)
        header.loopEnd = be32 (payload + 29 + nameLength);
    if (size >= nameLength + 37)
        header.loopStartSet = be32 (payload + 33 + nameLength) != 0;
    return header;
}

// The position of the first note stands before the records. Each record is key, velocity,
// duration, status and the distance to the next note, so even the last record must carry a
// distance. One bad record discards the whole list.
std::optional<std::vector<ReasonNoteEvent>> readReasonNoteEvents (const std::uint8_t* payload, std::size_t size)
{
    if (size < 9)
        return std::nullopt;
    const auto count = be32 (payload + 5);
    std::size_t at = 9;
    const auto first = readVarint (payload, size, at);
    if (!first)
        return std::nullopt;
    // No room is reserved from count, which is an unchecked number of the file; a count that is
    // too high ends in nullopt once the bytes run out.
    std::vector<ReasonNoteEvent> events;
    std::uint64_t position = *first;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The sum is kept in 64 bits and tested before it is narrowed. Since the test comes at the
        // start of a record, the distance after the last note may lead past 32 bits without harm.
        if (at + 2 > size || position > 0xFFFFFFFFu)
            return std::nullopt;
        ReasonNoteEvent event;
        event.position = std::uint32_t (position);
        event.key = payload[at];
        event.velocity = payload[at + 1];
        at += 2;
        const auto duration = readVarint (payload, size, at);
        if (!duration || at >= size || event.key > 127 || event.velocity > 127)
            return std::nullopt;
        event.duration = *duration;
        event.status = payload[at++];
        const auto distance = readVarint (payload, size, at);
        if (!distance)
            return std::nullopt;
        events.push_back (event);
        position += *distance;
    }
    return events;
}

// Here the distance stands before each point, counted from the point before and from 0 for the
// first, so unlike the notes no distance follows the last one.
std::optional<std::vector<ReasonAutomationPoint>> readReasonAutomationPoints (const std::uint8_t* payload,
                                                                              std::size_t size)
{
    if (size < 18)
        return std::nullopt;
    const auto count = be32 (payload + 14);
    std::size_t at = 18;
    std::uint64_t position = 0;
    std::vector<ReasonAutomationPoint> points;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto distance = readVarint (payload, size, at);
        // A successful readVarint leaves at no greater than size, so the subtraction cannot wrap.
        // The 14 bytes are the value's four and ten more that must all be zero for a point not to
        // be marked otherKind.
        if (!distance || size - at < 14)
            return std::nullopt;
        position += *distance;
        if (position > 0xFFFFFFFFu)
            return std::nullopt;
        ReasonAutomationPoint point;
        point.position = std::uint32_t (position);
        point.value = be32 (payload + at);
        point.otherKind = std::any_of (payload + at + 4, payload + at + 14, [] (std::uint8_t b) { return b != 0; });
        points.push_back (point);
        at += 14;
    }
    return points;
}

// Note positions count from the clip's start, so they are written without adding header.start.
// Each note left out raises exactly one tally, in the order tested: a muted note beyond the end
// counts as muted only. A number that cannot be written gives nullopt, with the tallies already
// raised.
std::optional<XmlNode> convertReasonNoteClip (const ReasonClipHeader& header,
                                              const std::vector<ReasonNoteEvent>& events, ReasonNoteTally& tally)
{
    std::vector<XmlNode> notes;
    for (const auto& event : events)
    {
        if (event.status == 1)
        {
            ++tally.muted;
            continue;
        }
        if (event.status != 0)
        {
            ++tally.otherStatus;
            continue;
        }
        // A note that starts exactly at the clip's end is left out; one that starts earlier and
        // sounds past the end keeps its full duration.
        if (event.position >= header.length)
        {
            ++tally.beyondEnd;
            continue;
        }
        const auto time = beats (event.position);
        const auto duration = beats (event.duration);
        const auto velocity = formatNumberText (event.velocity / 127.0, false);
        if (!time || !duration || !velocity)
            return std::nullopt;
        notes.push_back (makeXmlNode ("Note",
                                      {{"time", *time},
                                       {"duration", *duration},
                                       {"channel", "0"},
                                       {"key", std::to_string (event.key)},
                                       {"vel", *velocity}},
                                      {}));
    }
    const auto time = beats (header.start);
    const auto duration = beats (header.length);
    if (!time || !duration)
        return std::nullopt;
    XmlAttributes attributes{{"time", *time}, {"duration", *duration}};
    if (!header.name.empty())
        attributes.emplace_back ("name", header.name);
    if (header.muted)
        attributes.emplace_back ("enable", "false");
    // A loop is written only when it starts at 0 and ends inside the clip. Any other clip is
    // written without loop attributes.
    if (header.loopEnd != 0 && header.loopEnd < header.length && !header.loopStartSet)
    {
        const auto loopEnd = beats (header.loopEnd);
        if (!loopEnd)
            return std::nullopt;
        attributes.emplace_back ("loopStart", "0");
        attributes.emplace_back ("loopEnd", *loopEnd);
    }
    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
    return makeXmlNode ("Clip", std::move (attributes), std::move (children));
}

// Empty text stands both for a length of zero and for a text that does not fit in the payload;
// callers cannot tell them apart.
std::string readReasonSizedText (const std::uint8_t* payload, std::size_t size, std::size_t lengthAt,
                                 std::size_t textAt)
{
    // The first test keeps the subtraction from wrapping. The length is held in 64 bits so that
    // textAt + length cannot wrap either.
    if (lengthAt > size || size - lengthAt < 4)
        return {};
    const std::uint64_t length = be32 (payload + lengthAt);
    if (length == 0 || textAt + length > size)
        return {};
    return reasonNameText (payload + textAt, std::size_t (length));
}

// Takes off one suffix at most: "Bass (Imported)" gives "Bass". A text that is nothing but the
// suffix stays as it is, so a name never becomes empty here.
std::string stripImportedSuffix (const std::string& text)
{
    for (const std::string suffix : {" (Importiert)", " (Imported)"})
        if (text.size() > suffix.size() && text.compare (text.size() - suffix.size(), suffix.size(), suffix) == 0)
            return text.substr (0, text.size() - suffix.size());
    return text;
}

// Maps recording id to recording. An entry with stream 0 or tempo 0 stays in the map, but
// placeReasonClipAudio refuses it.
ReasonRecordings readReasonTrackRecordings (const ReasonSong& song, std::size_t track)
{
    ReasonRecordings recordings;
    for (const auto reference : childChunksWithId (song, track, "TREF"))
    {
        const auto info = findReasonDescendant (song, reference, "TRRI");
        if (!info)
            continue;
        const auto* data = chunkData (song, *info);
        const auto size = song.chunks[*info].size;
        if (size < 17)
            continue;
        ReasonRecording recording;
        recording.id = be32 (data + 5);
        recording.stream = be32 (data + 13);
        recording.name = stripImportedSuffix (readReasonSizedText (data, size, 29, 33));
        // Without a TRTM chunk of exactly 18 bytes the tempo keeps its initial value. It counts
        // thousandths of a beat per minute, as the division by 1000 and 60 further down shows.
        if (const auto tempo = findReasonDescendant (song, reference, "TRTM"); tempo && song.chunks[*tempo].size == 18)
            recording.tempo = be32 (chunkData (song, *tempo) + 10);
        const auto [entry, added] = recordings.emplace (recording.id, recording);
        // The same recording named twice: no clip may guess which one it plays.
        if (!added)
            entry->second.stream = 0;
    }
    return recordings;
}

// Chunks with an empty or cut-off name are passed over, so there may be fewer names than ACRC
// chunks.
std::vector<std::string> reasonClipRecordingNames (const ReasonSong& song, std::size_t clip)
{
    std::vector<std::string> names;
    for (const auto index : childChunksWithId (song, clip, "ACRC"))
    {
        const auto* data = chunkData (song, index);
        const auto size = song.chunks[index].size;
        if (size < 17)
            continue;
        const std::uint64_t length = be32 (data + 13);
        if (length != 0 && size >= length + 17)
            names.push_back (reasonNameText (data + 17, std::size_t (length)));
    }
    return names;
}

// Every early return hands back audio as it was created, without a recording or stream. The
// pointers set later lead into recordings and song, so both must outlive the result.
ReasonClipAudio placeReasonClipAudio (const ReasonSong& song, std::size_t clip, const ReasonClipHeader& header,
                                      const ReasonRecordings& recordings)
{
    ReasonClipAudio audio;
    const auto reference = findReasonDescendant (song, clip, "ACRC");
    const auto item = findReasonDescendant (song, clip, "ARIT");
    if (!reference || !item || song.chunks[*reference].size < 9 || song.chunks[*item].size < 9)
        return audio;
    const auto* referenceData = chunkData (song, *reference);
    const auto offset = std::int32_t (be32 (referenceData + 5));
    const auto found = recordings.find (be32 (chunkData (song, *item) + 5));
    if (found == recordings.end() || found->second.stream == 0 || found->second.tempo == 0)
        return audio;
    const auto stream = song.embeddedAudio.find (found->second.stream);
    if (stream == song.embeddedAudio.end())
        return audio;
    const auto clipName =
        stripImportedSuffix (readReasonSizedText (referenceData, song.chunks[*reference].size, 13, 17));
    // The names are compared only when both are known; a missing name does not prevent the match,
    // two different ones do.
    if (!clipName.empty() && !found->second.name.empty() && clipName != found->second.name)
        return audio;
    // Only a zero or negative offset is placed: its amount is how far into the recording the clip
    // starts playing.
    if (offset > 0)
        return audio;
    audio.recording = &found->second;
    audio.stream = &stream->second;
    // Converted to double before the sign is turned, as the lowest 32-bit value has no positive
    // counterpart.
    audio.playStart = -double (offset) / reasonTicksPerBeat;
    audio.clipLength = header.length / reasonTicksPerBeat;
    const double bps = found->second.tempo / 1000.0 / 60.0;
    const double rate = stream->second.sampleRate;
    const double seconds = double (stream->second.frames) / rate;
    // The clip must end within the recording, give or take two sample frames. With tempo 120000
    // bps is 2, so 96000 frames at 48000 Hz last 2 seconds or 4 beats, and playStart + clipLength
    // may exceed 4 by about 0.00008.
    audio.valid = audio.playStart + audio.clipLength <= seconds * bps + (2.0 / rate) * bps;
    return audio;
}

bool addReasonClipAudio (XmlNode& clip, const ReasonClipAudio& audio)
{
    if (!audio.valid)
        return false;
    const double bps = audio.recording->tempo / 1000.0 / 60.0;
    const double seconds = double (audio.stream->frames) / audio.stream->sampleRate;
    const double end = audio.playStart + audio.clipLength;
    // The warp line must cover the played part, which may end slightly after the file within the
    // two frames allowed.
    const double length = std::max (end, seconds * bps);
    const auto playStart = formatNumberText (audio.playStart, false);
    const auto duration = formatNumberText (seconds, false);
    const auto contentEnd = formatNumberText (length / bps, false);
    const auto beatEnd = formatNumberText (length, false);
    // All numbers are formatted before the clip is touched, so a return of false leaves it
    // unchanged.
    if (!playStart || !duration || !contentEnd || !beatEnd)
        return false;
    clip.attributes.emplace_back ("contentTimeUnit", "beats");
    if (audio.playStart != 0)
        clip.attributes.emplace_back ("playStart", *playStart);
    std::vector<XmlNode> file;
    file.push_back (makeXmlNode (
        "File", {{"path", embeddedAudioPath (audio.stream->kind, audio.recording->name)}, {"external", "false"}}, {}));
    // Two points make a straight line, one constant tempo from beats to seconds: at 2 beats per
    // second, a length of 4 beats is paired with content time 2.
    std::vector<XmlNode> warps;
    warps.push_back (makeXmlNode ("Warp", {{"time", "0"}, {"contentTime", "0"}}, {}));
    warps.push_back (makeXmlNode ("Warp", {{"time", *beatEnd}, {"contentTime", *contentEnd}}, {}));
    warps.push_back (makeXmlNode ("Audio",
                                  {{"duration", *duration},
                                   {"sampleRate", std::to_string (audio.stream->sampleRate)},
                                   {"channels", std::to_string (audio.stream->channels)}},
                                  std::move (file)));
    clip.children.push_back (
        makeXmlNode ("Warps", {{"timeUnit", "beats"}, {"contentTimeUnit", "seconds"}}, std::move (warps)));
    return true;
}

// Gives nullopt only when the clip has no usable header, no length or unwritable times; names then
// stays as it was. A clip whose audio cannot be placed is still returned, without Warps, and its
// recording names are appended to names.
std::optional<XmlNode> convertReasonAudioClip (const ReasonSong& song, std::size_t clip,
                                               const ReasonRecordings& recordings, std::vector<std::string>& names,
                                               bool& placed)
{
    placed = false;
    std::optional<ReasonClipHeader> header;
    // The last SNIC child decides: if that one cannot be read, an earlier good header is dropped
    // as well.
    for (const auto child : reasonChildChunks (song, clip))
        if (song.chunks[child].tag == "SNIC")
            header = readReasonClipHeader (chunkData (song, child), song.chunks[child].size);
    if (!header || header->length == 0)
        return std::nullopt;
    const auto time = beats (header->start);
    const auto duration = beats (header->length);
    if (!time || !duration)
        return std::nullopt;
    auto clipNames = reasonClipRecordingNames (song, clip);
    auto name = header->name;
    // A nameless clip takes over the recording's name only when there is exactly one; with several
    // none is chosen.
    if (name.empty() && clipNames.size() == 1)
        name = clipNames.front();
    XmlAttributes attributes{{"time", *time}, {"duration", *duration}};
    if (!name.empty())
        attributes.emplace_back ("name", name);
    if (header->muted)
        attributes.emplace_back ("enable", "false");
    auto element = makeXmlNode ("Clip", std::move (attributes), {});
    const auto audio = placeReasonClipAudio (song, clip, *header, recordings);
    if (audio.valid && addReasonClipAudio (element, audio))
        placed = true;
    else
        names.insert (names.end(), clipNames.begin(), clipNames.end());
    return element;
}

} // namespace sarnik
