/*
 * Reads a sequence file as a type 1 MIDI file and condenses it into a summary of tempo, meter,
 * length, notes and audio events. readStandardMidiFile copies the bytes and splits them into
 * events, whose data are views into that copy, so the contents must live as long as the events are
 * used. summariseMpcSequence then takes the first track as conductor and the others as note or
 * audio tracks. Damage to the file's structure fails the whole read, while a single event that
 * makes no sense is just counted.
 */
#include "Core/Readers/Mpc/MpcSequenceFile.h"

#include "Core/Formats/Utf8.h"
#include "Core/Formats/Windows1252.h"

#include <cmath>

namespace sarnik
{
namespace
{
// The caller must have checked that `count` bytes are there, at most four. The bytes 07 A1 20 give
// 500000.
std::uint32_t bigEndian (const std::uint8_t* p, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | p[i];
    return value;
}

/** Walks the events of one track chunk; false at the first fault. */
class TrackWalk
{
public:
    // Neither copies nor owns the bytes; the events it produces point into them.
    TrackWalk (const std::uint8_t* begin, std::size_t length) : at (begin), end (begin + length) {}

    bool read (std::vector<SmfEvent>& events)
    {
        // Summed in 64 bits so that passing the 32-bit range can be noticed and refused instead of
        // wrapping.
        std::uint64_t time = 0;
        int running = -1;
        while (at != end)
        {
            std::uint32_t delta = 0;
            // A delta time must be followed by an event, so a chunk that ends right after one is
            // faulty. An empty chunk never enters the loop and is valid.
            if (!quantity (delta) || at == end)
                return false;
            time += delta;
            if (time > 0xFFFFFFFFull)
                return false;

            SmfEvent event;
            event.time = (std::uint32_t)time;
            const std::uint8_t first = *at;
            if (first == 0xFF)
            {
                ++at;
                if (at == end)
                    return false;
                event.status = 0xFF;
                event.metaType = *at++;
                if (!block (event.data))
                    return false;
                // A meta or system exclusive event ends running status: a data byte directly after
                // it has no status to lean on and is a fault.
                running = -1;
            }
            else if (first == 0xF0 || first == 0xF7)
            {
                ++at;
                event.status = first;
                if (!block (event.data))
                    return false;
                running = -1;
            }
            else
            {
                if ((first & 0x80) != 0)
                {
                    // The other system messages, F1 to F6 and F8 to FE, have no place in a MIDI
                    // file.
                    if (first >= 0xF0)
                        return false;
                    running = first;
                    ++at;
                }
                else if (running < 0)
                    return false;
                // Under running status the byte just seen is already the first data byte, so it
                // was not skipped. After 90 3C 64, the bytes 00 3E 64 are a delta of 0 and another
                // 90 event.
                event.status = (std::uint8_t)running;
                // The mask catches C0 to DF, program change and channel pressure, which carry one
                // data byte; the other channel messages carry two.
                const std::size_t count = (running & 0xE0) == 0xC0 ? 1 : 2;
                if ((std::size_t)(end - at) < count)
                    return false;
                event.data = {at, count};
                at += count;
            }
            events.push_back (std::move (event));
        }
        return true;
    }

private:
    /** A variable-length quantity of at most four bytes. */
    bool quantity (std::uint32_t& value)
    {
        value = 0;
        // Each byte adds seven bits, and a clear top bit marks the last: 81 48 gives 128 + 72 =
        // 200. A fourth byte that still asks for more is a fault, which caps the value at
        // 0x0FFFFFFF.
        for (int i = 0; i < 4; ++i)
        {
            if (at == end)
                return false;
            const std::uint8_t byte = *at++;
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    }

    bool block (std::span<const std::uint8_t>& data)
    {
        std::uint32_t length = 0;
        // The length is compared with the bytes left before the position advances, so the pointer
        // cannot leave the chunk.
        if (!quantity (length) || (std::size_t)(end - at) < length)
            return false;
        data = {at, length};
        at += length;
        return true;
    }

    const std::uint8_t* at;
    const std::uint8_t* end;
};

SmfReadResult corrupt (const char* why)
{
    SmfReadResult result;
    result.error = std::string ("sequence file is corrupt: ") + why;
    return result;
}

/** The MPC's own meta event of that kind. */
bool isSequencerEvent (const SmfEvent& event, std::uint8_t kind)
{
    // The size test comes first and guards the three reads; callers that look at later bytes must
    // check the size again.
    return event.status == 0xFF && event.metaType == 0x7F && event.data.size() >= 3 && event.data[0] == 0x47 &&
           event.data[1] == 0x61 && event.data[2] == kind;
}

/** `count` seven-bit units from `from`, least significant first; none when a byte has its top bit set. */
std::optional<std::int64_t> sevenBitUnits (std::span<const std::uint8_t> data, std::size_t from, int count)
{
    // Starts at the last byte, as it is the most significant: 00 03 00 00 gives 3 * 128 = 384.
    // Five units make 35 bits, hence the 64-bit value. The caller must ensure that all `count`
    // bytes exist.
    std::int64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
    {
        const std::uint8_t byte = data[from + (std::size_t)i];
        if ((byte & 0x80) != 0)
            return std::nullopt;
        value = (value << 7) | byte;
    }
    return value;
}

std::string textUpToZero (std::span<const std::uint8_t> data, std::size_t from)
{
    std::size_t stop = from;
    // Stops at the end of the data if no zero follows, and gives an empty text if `from` lies at
    // or behind the end.
    while (stop < data.size() && data[stop] != 0)
        ++stop;
    return stop > from ? mpcNameText (data.data() + from, stop - from) : std::string();
}

void readConductor (const std::vector<SmfEvent>& events, MpcSequenceSummary& summary)
{
    std::optional<std::uint32_t> tempo;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> meter;
    bool lengthSeen = false;
    for (const auto& event : events)
    {
        if (event.status == 0xFF && event.metaType == 0x51 && event.data.size() == 3)
        {
            const auto value = bigEndian (event.data.data(), 3);
            // The first tempo stands for the sequence. Later events raise the change flag if their
            // value differs; repeats of the same tempo do not. The meter below works the same way.
            if (!tempo.has_value())
                tempo = value;
            else if (*tempo != value)
                summary.tempoChanges = true;
        }
        else if (event.status == 0xFF && event.metaType == 0x58 && event.data.size() >= 2)
        {
            const std::pair<std::uint8_t, std::uint8_t> value{event.data[0], event.data[1]};
            if (!meter.has_value())
                meter = value;
            else if (*meter != value)
                summary.meterChanges = true;
        }
        else if (!lengthSeen && isSequencerEvent (event, 0x00) && event.data.size() >= 6 && event.data[3] == 0)
        {
            // The first event of this form settles the question, even if its bar count is
            // unusable; later ones are ignored. Byte 4 holds 1 to 255 bars, and byte 5 must be 0
            // for it to count.
            lengthSeen = true;
            if (event.data[4] != 0 && event.data[5] == 0)
                summary.lengthBars = event.data[4];
        }
    }
    summary.lengthUnknown = !summary.lengthBars.has_value();
    // Tempo is stored as microseconds per quarter note: 500000 gives 120. Rounding to two decimals
    // turns 461538, which is 130.0001..., back into 130. The zero test prevents a division by
    // zero.
    if (tempo.has_value() && *tempo != 0)
        summary.tempo = std::round (60000000.0 / *tempo * 100.0) / 100.0;
    // The second byte is the power of two of the denominator, so 06 03 means 6/8. Powers above 6,
    // denominators beyond 64, leave the meter unset.
    if (meter.has_value() && meter->first > 0 && meter->second <= 6)
    {
        summary.numerator = meter->first;
        summary.denominator = 1 << meter->second;
    }
}

/** The program name at the end of a MIDI header: the bytes behind the last 7F 40 and their count. */
std::optional<std::string> headerDisplayName (std::span<const std::uint8_t> data)
{
    // Searches backwards from the last possible pair. The index is unsigned, so the loop leaves
    // through the break at 0 instead of counting below it.
    for (std::size_t i = data.size() >= 2 ? data.size() - 2 : 0; data.size() >= 2; --i)
    {
        if (data[i] == 0x7F && data[i + 1] == 0x40)
        {
            if (i + 2 >= data.size())
                return std::nullopt;
            const std::size_t count = data[i + 2];
            // The name must fill the data exactly to the end: 7F 40 03 4B 69 74 gives "Kit". If
            // the last marker fails this test, earlier ones are not tried.
            if (count == 0 || i + 3 + count != data.size())
                return std::nullopt;
            return mpcNameText (data.data() + i + 3, count);
        }
        if (i == 0)
            break;
    }
    return std::nullopt;
}

void readSequenceTrack (const std::vector<SmfEvent>& events, MpcSequenceSummary& summary)
{
    MpcSequenceTrack track;
    std::string trackName;
    std::string audioName;
    bool midiHeader = false;
    bool audioHeader = false;
    std::size_t noteEvents = 0;
    // A first pass gathers the headers and the number of note events, because how the second pass
    // judges notes and audio depends on the kind of track, wherever its header stands.
    for (const auto& event : events)
    {
        if (isSequencerEvent (event, 0x11))
            ++noteEvents;
        else if (event.status == 0xFF && event.metaType == 0x03)
            trackName = textUpToZero (event.data, 0);
        else if (isSequencerEvent (event, 0x10) && event.data.size() >= 5)
        {
            midiHeader = true;
            track.id = "midi_" + std::to_string (event.data[4]);
            track.displayName = headerDisplayName (event.data);
        }
        else if (isSequencerEvent (event, 0x13) && event.data.size() >= 6)
        {
            audioHeader = true;
            audioName = textUpToZero (event.data, 5);
            track.id = "audio_" + audioName;
        }
    }
    // A track with both headers is treated as a MIDI track and takes its name from the track name
    // event.
    track.isAudio = audioHeader && !midiHeader;
    track.name = midiHeader ? trackName : audioName;
    if (!midiHeader)
        track.displayName.reset();
    if (midiHeader)
        track.notes.reserve (noteEvents);

    for (const auto& event : events)
    {
        // The kind byte of the MPC's own event, or -1 for any other event.
        const int kind = isSequencerEvent (event, event.data.size() >= 3 ? event.data[2] : 0) ? event.data[2] : -1;
        if (kind == 0x11)
        {
            const auto& data = event.data;
            const auto length = data.size() == 20 ? sevenBitUnits (data, 10, 4) : std::nullopt;
            // A note needs a MIDI header, exactly 20 data bytes, byte 4 up to 127, byte 5 from 1
            // to 127 and a length above 0. Anything else is counted as unread, so losses remain
            // visible. The length sits in bytes 10 to 13.
            if (midiHeader && data.size() == 20 && data[4] <= 127 && data[5] >= 1 && data[5] <= 127 &&
                length.has_value() && *length != 0)
                track.notes.push_back ({event.time, (std::uint32_t)*length, data[4], data[5]});
            else
                ++summary.unreadNoteCount;
        }
        else if (kind == 0x16)
        {
            // On a track that is not audio the event isn't even tried, but it still counts as
            // unread.
            auto audio = track.isAudio ? readMpcAudioEvent (event.data, event.time) : std::nullopt;
            if (audio.has_value())
                track.audioEvents.push_back (std::move (*audio));
            else
                ++summary.unreadAudioCount;
        }
        else if (event.status < 0xF0 || kind == 0x14)
        {
            // Counts channel messages and the MPC's kind 14 events. The second counter leaves out
            // A0 and D0, the two kinds of pressure, so a caller can tell whether anything but
            // pressure was passed over.
            ++summary.otherEventCount;
            const auto high = event.status & 0xF0;
            if (event.status >= 0xF0 || (high != 0xA0 && high != 0xD0))
                ++summary.otherEventNoPressureCount;
        }
    }
    // A track without a readable note or audio event is dropped, yet its counts above remain in
    // the summary.
    if (!track.notes.empty() || !track.audioEvents.empty())
        summary.tracks.push_back (std::move (track));
}
} // namespace

SmfReadResult readStandardMidiFile (const void* bytes, std::size_t length)
{
    const auto* data = static_cast<const std::uint8_t*> (bytes);
    // The length test precedes the reads of the 14 header bytes, and the header must declare its
    // standard size of 6.
    if (data == nullptr || length < 14 || std::string_view ((const char*)data, 4) != "MThd" ||
        bigEndian (data + 4, 4) != 6)
        return corrupt ("no MThd header");
    if (bigEndian (data + 8, 2) != 1)
        return corrupt ("not type 1");
    const auto division = bigEndian (data + 12, 2);
    // A set top bit means time code frames instead of pulses per quarter note, and 0 would leave
    // ticks without a length.
    if (division == 0 || (division & 0x8000) != 0)
        return corrupt ("division is not pulses per quarter note");
    const auto declared = bigEndian (data + 10, 2);

    SmfContents contents;
    contents.division = (std::int32_t)division;
    contents.bytes.assign (data, data + length);
    // From here on the copy is read, so the events point into contents.bytes instead of the
    // caller's buffer. Moving the contents keeps them valid, as a moved vector retains its
    // storage; a copy's events would still point into the original.
    data = contents.bytes.data();
    std::size_t at = 14;
    for (std::uint32_t n = 0; n < declared; ++n)
    {
        // The position never exceeds the length, so the unsigned difference cannot wrap. Comparing
        // against the bytes left also avoids a sum that could overflow.
        if (length - at < 8 || std::string_view ((const char*)data + at, 4) != "MTrk")
            return corrupt ("track is missing");
        const std::size_t chunk = bigEndian (data + at + 4, 4);
        at += 8;
        if (chunk > length - at)
            return corrupt ("track is longer than the file");
        std::vector<SmfEvent> events;
        // Most events of an MPC sequence are its 24-byte note events.
        events.reserve (chunk / 24);
        if (!TrackWalk (data + at, chunk).read (events))
            return corrupt ("event extends past the end of the track");
        contents.tracks.push_back (std::move (events));
        at += chunk;
    }
    SmfReadResult result;
    result.contents = std::move (contents);
    return result;
}

std::optional<MpcAudioEvent> readMpcAudioEvent (std::span<const std::uint8_t> data, std::uint32_t time)
{
    const std::size_t size = data.size();
    // Byte 14 is the name's length. Besides the name there must be the 15 bytes before it and 13
    // behind it: an 8-character name needs at least 36 bytes. This keeps the reads from the end
    // clear of the name.
    if (size < 15 || data[14] == 0 || size < (std::size_t)data[14] + 28)
        return std::nullopt;
    MpcAudioEvent event;
    event.time = time;
    event.sampleName = mpcNameText (data.data() + 15, data[14]);
    // Four units are 28 bits, so the cast loses nothing. A byte with its top bit set leaves the
    // length unset but keeps the event.
    if (const auto ticks = sevenBitUnits (data, 4, 4))
        event.lengthTicks = (std::uint32_t)*ticks;
    // The sample bounds are counted from the end: five bytes of start, five of end, then three
    // zeros. Without those zeros both bounds stay unset.
    if (data[size - 3] == 0 && data[size - 2] == 0 && data[size - 1] == 0)
    {
        event.sampleStart = sevenBitUnits (data, size - 13, 5);
        event.sampleEnd = sevenBitUnits (data, size - 8, 5);
    }
    return event;
}

MpcSequenceSummary summariseMpcSequence (const SmfContents& contents)
{
    MpcSequenceSummary summary;
    summary.division = contents.division;
    // A file that declares no tracks is readable but has no conductor, so the length is marked
    // unknown here.
    if (contents.tracks.empty())
    {
        summary.lengthUnknown = true;
        return summary;
    }
    readConductor (contents.tracks.front(), summary);
    for (std::size_t i = 1; i < contents.tracks.size(); ++i)
        readSequenceTrack (contents.tracks[i], summary);
    return summary;
}

std::optional<double> mpcSequenceLengthBeats (const MpcSequenceSummary& summary)
{
    if (!summary.lengthBars || !summary.numerator || !summary.denominator)
        return std::nullopt;
    // Beats are quarter notes: two bars of 6/8 give 2 * 6 * 4 / 8 = 6. The cast makes the whole
    // product a floating-point one.
    return (double)*summary.lengthBars * *summary.numerator * 4.0 / *summary.denominator;
}

std::string mpcNameText (const std::uint8_t* bytes, std::size_t length)
{
    // UTF-8 is tried first, as it has strict rules that Windows-1252 text with accents rarely
    // meets. A lone E9 fails the test and is converted to "é", while plain ASCII passes unchanged.
    if (isWellFormedUtf8 (bytes, length))
        return std::string ((const char*)bytes, length);
    return cp1252ToUtf8 (bytes, length);
}

} // namespace sarnik
