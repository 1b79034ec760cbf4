/*
 * Builds a project in two passes. The functions in acidwriter first turn the plan into Chunk
 * objects in memory, each payload laid out at fixed offsets and in little-endian order. Tree then
 * writes them depth first into one buffer and fills in each chunk size once the end of its content
 * is known. Payload builders note where their length fields lie relative to the payload, and Tree
 * turns these into file positions, so a field that moves must be changed in both its put call and
 * its offset list. writeAcidProject joins the passes, and writeAcidZip packs the result.
 */
#pragma once

// Builds ACID project files (.acd) from a description, chunk by chunk: the
// GUID container with its total size, the version chunk, the tempo record and
// tempo changes, tracks with short or long headers, media lists, events of 112
// and 144 bytes, mixer records, effect chains, the MIDI pool with its three
// record sections, buses and instruments; UTF-16LE texts throughout. Also the
// .acd-zip around a project. The description is the record a test compares
// the import with. The writer lists the chunk boundaries and the length
// fields for damage tests.

#include "Support/ZipWriter.h"

#include <cstdint>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik::test
{

// The default length equals the default ticksPerBeat of AcidProjectPlan, but does not follow when
// a test sets another one.
struct AcidNotePlan
{
    std::uint32_t start = 0;
    std::uint8_t key = 60;
    std::uint8_t velocity = 100;
    std::uint32_t length = 24576;
    /** The status byte: note-on with the channel in its low half. */
    std::uint8_t status = 0x90;
};

struct AcidMidiPlan
{
    std::string name;
    /** The first section's events. */
    std::vector<AcidNotePlan> notes;
    /** Events of the second section, which are never notes. */
    std::vector<AcidNotePlan> laterEvents;
    /** The size of the event records (32 or 36). */
    std::uint32_t eventSize = 32;
};

struct AcidMediaPlan
{
    /** 2 an audio file, 4 MIDI data. */
    std::int32_t kind = 2;
    std::string text;
    /** Written as a time flag list after the entry. */
    std::optional<bool> timeFlag;
};

// With size set to a small value, the fields that no longer fit are left out one by one instead of
// enlarging the payload.
struct AcidEventPlan
{
    std::uint64_t position = 0;
    std::uint64_t length = 24576;
    /** Into the audio file, in 100 ns units. */
    std::uint64_t offset = 0;
    double pitch = 0;
    /** A 112-byte event playing the track file; else 144 bytes naming a media entry. */
    bool playsTrackFile = false;
    // Written only when playsTrackFile is false, and not checked against the number of media
    // entries of the track.
    std::uint32_t media = 0;
    /** Another payload size, for events that cannot be read. */
    std::optional<std::uint32_t> size;
};

struct AcidEffectPlan
{
    std::string name;
    std::uint32_t bypass = 0;
};

// Unset or empty parts produce no chunk, so a default track holds nothing but a short header with
// an empty name. The short header alone stores muted, and the long one alone stores trackFile.
struct AcidTrackPlan
{
    std::string name;
    bool muted = false;
    bool header = true;
    /** The long header with the track file its 112-byte events play. */
    bool longHeader = false;
    std::string trackFile;
    /** The track's own time flag list. */
    std::optional<bool> timeFlag;
    std::vector<AcidMediaPlan> media;
    std::vector<AcidEventPlan> events;
    std::optional<float> volume;
    std::optional<float> pan;
    std::uint32_t bus = 0;
    std::vector<AcidEffectPlan> effects;
    /** The event list as a direct child of the track, which hides the mixer values. */
    bool eventsOnTop = false;
};

struct AcidBusPlan
{
    // Starts at 1 because a track's bus of 0 counts as unset in trackChunk.
    std::uint32_t number = 1;
    std::string name;
    double volume = 1;
    float pan = 0;
};

struct AcidInstrumentPlan
{
    std::string name;
    std::string channel;
    bool vst3 = false;
};

// The defaults give a file with a version, a tempo of 60,000,000 / 500,000 = 120 beats per minute
// in 4/4, and an empty track list.
struct AcidProjectPlan
{
    /** No version chunk when absent. */
    std::optional<std::uint16_t> version = 11;
    /** Microseconds per beat; no tempo record when absent. */
    std::optional<std::uint32_t> tempo = 500000;
    std::uint32_t ticksPerBeat = 24576;
    std::uint16_t numerator = 4;
    std::uint16_t denominator = 4;
    /** Position in ticks and microseconds per beat. */
    std::vector<std::pair<std::uint64_t, std::uint32_t>> tempoChanges;
    std::vector<AcidTrackPlan> tracks;
    std::vector<AcidBusPlan> buses;
    std::vector<AcidInstrumentPlan> instruments;
    std::vector<AcidMidiPlan> pool;
};

// All positions count from the start of the file. The total size of the container, at offset 16,
// is not among sizeFields because Tree does not write it.
struct AcidWrittenProject
{
    std::vector<std::uint8_t> bytes;
    /** Where each chunk starts and ends. */
    std::vector<std::uint64_t> boundaries;
    /** Positions of the u64 chunk sizes. */
    std::vector<std::uint64_t> sizeFields;
    /** Positions of the u32 text and block lengths and counts inside payloads. */
    std::vector<std::uint64_t> lengthFields;
};

namespace acidwriter
{
using Bytes = std::vector<std::uint8_t>;

// Writes the low bytes of value, lowest first. The buffer grows with zeros when the field reaches
// past its end and never shrinks, so a put at out.size() appends. For example, 500000 (0x7A120) in
// four bytes becomes 20 A1 07 00.
inline void put (Bytes& out, std::uint64_t at, std::uint64_t value, int width)
{
    if (out.size() < at + (std::uint64_t) width)
        out.resize (at + (std::uint64_t) width, 0);
    for (int i = 0; i < width; ++i)
        out[at + (std::uint64_t) i] = (std::uint8_t) (value >> (8 * i));
}

// The bits are copied with memcpy, as reading a float through an integer pointer would be
// undefined. 1.0f becomes 00 00 80 3F.
inline void putF32 (Bytes& out, std::uint64_t at, float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, 4);
    put (out, at, bits, 4);
}

inline void putF64 (Bytes& out, std::uint64_t at, double value)
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, 8);
    put (out, at, bits, 8);
}

/** UTF-8 (up to three-byte sequences) as UTF-16LE units, without a terminator. */
inline Bytes utf16 (const std::string& text)
{
    Bytes out;
    for (std::size_t i = 0; i < text.size();)
    {
        // char may be signed, and without the cast bytes from 0x80 up would be negative and fail
        // the comparisons below.
        const auto c = (std::uint8_t) text[i];
        std::uint32_t unit = c;
        std::size_t width = 1;
        // The lead byte decides the width, provided enough bytes follow. In the two-byte case, C3
        // A9 gives (3 << 6) | 0x29 = 0xE9, written as E9 00. A lead byte at the very end of the
        // text is written as a unit of its own.
        if (c >= 0xE0 && i + 2 < text.size())
        {
            unit = ((c & 0x0Fu) << 12) | (((std::uint8_t) text[i + 1] & 0x3Fu) << 6) | ((std::uint8_t) text[i + 2] & 0x3Fu);
            width = 3;
        }
        else if (c >= 0xC0 && i + 1 < text.size())
        {
            unit = ((c & 0x1Fu) << 6) | ((std::uint8_t) text[i + 1] & 0x3Fu);
            width = 2;
        }
        out.push_back ((std::uint8_t) (unit & 0xFF));
        out.push_back ((std::uint8_t) (unit >> 8));
        i += width;
    }
    return out;
}

inline void append (Bytes& out, const Bytes& more)
{
    out.insert (out.end(), more.begin(), more.end());
}

// Needs at least 32 hex digits in lower case, since digit maps letters from 'a' only. Bytes keep
// the order of the text: "5a" gives 5 * 16 + 10 = 0x5A as the first byte.
inline std::array<std::uint8_t, 16> guidOf (const char* idText)
{
    std::array<std::uint8_t, 16> guid {};
    const auto digit = [] (char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (int i = 0; i < 16; ++i)
        guid[(std::size_t) i] = (std::uint8_t) (digit (idText[2 * i]) * 16 + digit (idText[2 * i + 1]));
    return guid;
}

/** A chunk of the tree: plain with its payload, or a list with its children. */
struct Chunk
{
    // For a list this is the list's type, which is written after the common list GUID and the
    // size.
    std::string id;
    bool list = false;
    Bytes payload;
    std::vector<Chunk> children;
    /** Offsets inside the payload of its u32 length fields. */
    std::vector<std::uint64_t> lengths;
};

inline Chunk plain (std::string id, Bytes payload, std::vector<std::uint64_t> lengths = {})
{
    // The braces fill the fields of Chunk in the order of their declaration, here and in listOf,
    // so reordering the struct breaks both.
    return { std::move (id), false, std::move (payload), {}, std::move (lengths) };
}

inline Chunk listOf (std::string id, std::vector<Chunk> children)
{
    return { std::move (id), true, {}, std::move (children), {} };
}

// Chunks are written one behind the other into the same buffer, and positions are noted on the
// way. The caller puts the 40-byte file header into out first, which makes the noted positions
// absolute and keeps chunk starts on multiples of 8.
class Tree
{
public:
    void write (const Chunk& chunk)
    {
        const auto at = (std::uint64_t) out.size();
        boundaries.push_back (at);
        sizeFields.push_back (at + 16);
        if (chunk.list)
        {
            static const std::uint8_t listGuid[16] = { 'l', 'i', 's', 't', 0x2F, 0x91, 0xCF, 0x11,
                                                       0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00 };
            out.insert (out.end(), listGuid, listGuid + 16);
            // Holds the place of the size until finish knows it. Children start at offset 40,
            // behind two GUIDs and this field.
            put (out, at + 16, 0, 8);
            const auto type = guidOf (chunk.id.c_str());
            out.insert (out.end(), type.begin(), type.end());
            for (const auto& child : chunk.children)
                write (child);
            // Each child's padding lies inside the list.
            finish (at, out.size());
        }
        else
        {
            const auto guid = guidOf (chunk.id.c_str());
            out.insert (out.end(), guid.begin(), guid.end());
            put (out, at + 16, 0, 8);
            // The payload of a plain chunk starts 24 bytes in, behind the 16-byte GUID and the
            // 8-byte size.
            for (const auto field : chunk.lengths)
                lengthFields.push_back (at + 24 + field);
            append (out, chunk.payload);
            finish (at, out.size());
        }
    }

    Bytes out;
    std::vector<std::uint64_t> boundaries, sizeFields, lengthFields;

private:
    // The size counts the chunk's own header but not the padding after it. A payload of 5 bytes
    // gives a size of 29, followed by three zero bytes up to 32. The end is noted before the
    // padding, so it equals the start of the next chunk only when no padding is needed.
    void finish (std::uint64_t at, std::uint64_t end)
    {
        put (out, at + 16, end - at, 8);
        out.resize (end);
        boundaries.push_back (end);
        while (out.size() % 8 != 0)
            out.push_back (0);
    }
};

namespace ids
{
// GUIDs in the byte order of the file. tempo, tempoChange and timeFlag each serve twice, as the
// type of a list and as the id of the chunks inside it.
inline const char* const version = "5a2d8fb20f23d21186af00c04f8edb8a";
inline const char* const tempo = "be3967941a398443878538bda35f409a";
inline const char* const tempoChange = "07521655f6713e4e83be9dee9c5ba303";
inline const char* const trackList = "47076c4d1623d21186b000c04f8edb8a";
inline const char* const track = "48076c4d1623d21186b000c04f8edb8a";
inline const char* const header = "49076c4d1623d21186b000c04f8edb8a";
inline const char* const timeFlag = "5287535c45e3784f83b8551935b4c6f7";
inline const char* const mediaList = "1d54047b1c0adc4faeb3d4935206611d";
inline const char* const mediaEntry = "44030abfa7f8f44788cba63c7756ba9e";
inline const char* const eventList = "4a076c4d1623d21186b000c04f8edb8a";
inline const char* const event = "6a208d162123d21186b000c04f8edb8a";
inline const char* const mixerList = "266cd4690b7fd211871700c04f8edb8a";
inline const char* const mixerRecord = "276cd4690b7fd211871700c04f8edb8a";
inline const char* const trackExtras = "246cd4690b7fd211871700c04f8edb8a";
inline const char* const effectChain = "f49892f79556174b9ddb19a0912d39f3";
inline const char* const pool = "5b2d8fb20f23d21186af00c04f8edb8a";
inline const char* const midiData = "b5c7e0971f2d46449de8c07ff6f43b3b";
inline const char* const busList = "e42b0d22d37fd211871800c04f8edb8a";
inline const char* const busRecord = "9d74b872ab14884594a939343aeef7cc";
} // namespace ids

// A false flag is still written, as a zero at byte 8, which differs from having no list at all.
inline Chunk timeFlagList (bool set)
{
    Bytes flag (32, 0);
    flag[8] = set ? 1 : 0;
    return listOf (ids::timeFlag, { plain (ids::timeFlag, flag) });
}

// Both forms begin with the size of their fixed part, 56 or 64, and the texts follow directly
// behind it. Text lengths are in bytes, not characters: "Bass" is stored with length 8.
inline Chunk trackHeader (const AcidTrackPlan& track)
{
    const auto name = utf16 (track.name);
    Bytes payload;
    if (! track.longHeader)
    {
        payload.assign (56, 0);
        put (payload, 0, 56, 4);
        payload[8] = track.muted ? 2 : 0;
        put (payload, 28, name.size(), 4);
        append (payload, name);
        return plain (ids::header, payload, { 28 });
    }
    const auto file = utf16 (track.trackFile);
    payload.assign (64, 0);
    put (payload, 0, 64, 4);
    put (payload, 32, file.size(), 4);
    put (payload, 36, name.size(), 4);
    // The file comes before the name, in the same order as their lengths at 32 and 36.
    append (payload, file);
    append (payload, name);
    return plain (ids::header, payload, { 32, 36 });
}

inline Chunk eventChunk (const AcidEventPlan& event)
{
    Bytes payload (event.size.value_or (event.playsTrackFile ? 112u : 144u), 0);
    // Keeps put from growing a payload whose size was chosen by the test. With a size of 30,
    // position (16 to 24) is written, but length would end at 32 and is skipped.
    const auto fits = [&] (std::uint64_t at, int width) { return at + (std::uint64_t) width <= payload.size(); };
    if (fits (16, 8))
        put (payload, 16, event.position, 8);
    if (fits (24, 8))
        put (payload, 24, event.length, 8);
    if (fits (32, 8))
        put (payload, 32, event.offset, 8);
    if (fits (40, 8))
        putF64 (payload, 40, event.pitch);
    if (! event.playsTrackFile && fits (72, 4))
        put (payload, 72, event.media, 4);
    return plain (ids::event, payload);
}

// Each entry is a GUID, the bypass value, the name's length, the name and the same GUID again.
// "EQ" takes 16 + 4 + 4 + 6 + 16 = 46 bytes.
inline Chunk effectChain (const std::vector<AcidEffectPlan>& effects)
{
    Bytes payload;
    std::vector<std::uint64_t> lengths;
    // Runs on across the effects so that their GUIDs differ: the first gets bytes 1 to 16, the
    // second 17 to 32. It wraps at 256, so the seventeenth effect repeats the first GUID.
    std::uint8_t seed = 1;
    for (const auto& effect : effects)
    {
        Bytes guid (16);
        for (auto& b : guid)
            b = seed++;
        auto name = utf16 (effect.name);
        // The terminator counts in the stored length here, unlike in track headers and media
        // entries.
        name.push_back (0);
        name.push_back (0);
        append (payload, guid);
        const auto at = payload.size();
        put (payload, at, effect.bypass, 4);
        put (payload, at + 4, name.size(), 4);
        lengths.push_back (at + 4);
        append (payload, name);
        append (payload, guid);
    }
    return plain (ids::effectChain, payload, lengths);
}

// Collects the children in a fixed order: header, time flag, media, mixer, effects, events.
inline Chunk trackChunk (const AcidTrackPlan& track)
{
    std::vector<Chunk> children;
    if (track.header)
        children.push_back (trackHeader (track));
    if (track.timeFlag)
        children.push_back (timeFlagList (*track.timeFlag));
    if (! track.media.empty())
    {
        std::vector<Chunk> entries;
        for (const auto& media : track.media)
        {
            const auto text = utf16 (media.text);
            Bytes payload (36, 0);
            // Goes through an unsigned 32-bit value, so a negative kind keeps its bit pattern: -1
            // becomes FF FF FF FF.
            put (payload, 8, (std::uint32_t) media.kind, 4);
            put (payload, 20, text.size(), 4);
            append (payload, text);
            entries.push_back (plain (ids::mediaEntry, payload, { 20 }));
            // The flag list is a sibling right behind its entry, not a child of it, so its place
            // in the order is what ties the two together.
            if (media.timeFlag)
                entries.push_back (timeFlagList (*media.timeFlag));
        }
        children.push_back (listOf (ids::mediaList, std::move (entries)));
    }
    // One set value is enough to write the whole record, and the others then get neutral values. A
    // track with only a pan is stored with volume 1 and bus 0.
    if (track.volume || track.pan || track.bus != 0)
    {
        Bytes record (20, 0);
        put (record, 8, track.bus, 4);
        putF32 (record, 12, track.volume.value_or (1.0f));
        putF32 (record, 16, track.pan.value_or (0.0f));
        children.push_back (listOf (ids::mixerList, { plain (ids::mixerRecord, record) }));
    }
    if (! track.effects.empty())
        children.push_back (effectChain (track.effects));
    if (! track.events.empty())
    {
        std::vector<Chunk> events;
        for (const auto& event : track.events)
            events.push_back (eventChunk (event));
        auto list = listOf (ids::eventList, std::move (events));
        if (track.eventsOnTop)
            children.push_back (std::move (list));
        else
            children.push_back (listOf (ids::trackExtras, { std::move (list) }));
    }
    return listOf (ids::track, std::move (children));
}

// Appends a length prefix and a record of that many bytes. The size must be at least 32, because
// the note length fills bytes 28 to 31 and would otherwise run past the record.
inline void midiEvent (Bytes& out, std::vector<std::uint64_t>& lengths, const AcidNotePlan& note, std::uint32_t size)
{
    lengths.push_back (out.size());
    // Taken before the prefix is written, since put changes out.size().
    const auto at = out.size() + 4;
    put (out, out.size(), size, 4);
    out.resize (at + size, 0);
    put (out, at + 4, note.start, 4);
    out[at + 20] = note.status;
    out[at + 21] = note.key;
    out[at + 22] = note.velocity;
    put (out, at + 28, note.length, 4);
}

// Three length-prefixed blocks come before the events, and the last one holds the event count at
// offset 552. A section without events still takes 3 * 4 + 24 + 52 + 576 = 664 bytes.
inline void midiSection (Bytes& out, std::vector<std::uint64_t>& lengths, const std::vector<AcidNotePlan>& events,
                         std::uint32_t eventSize)
{
    for (const std::uint32_t size : { 24u, 52u, 576u })
    {
        lengths.push_back (out.size());
        const auto at = out.size() + 4;
        put (out, out.size(), size, 4);
        out.resize (at + size, 0);
        if (size == 576)
        {
            put (out, at + 552, events.size(), 4);
            // The count is listed with the lengths so that damage tests can change it as well.
            lengths.push_back (at + 552);
        }
    }
    for (const auto& event : events)
        midiEvent (out, lengths, event, eventSize);
}

inline Chunk midiData (const AcidMidiPlan& midi)
{
    const auto name = utf16 (midi.name);
    Bytes payload (60, 0);
    put (payload, 8, name.size(), 4);
    // These three length fields add up to 12, the number of zero bytes added after the name, so
    // they must change together.
    put (payload, 20, 4, 4);
    put (payload, 24, 2, 4);
    put (payload, 32, 6, 4);
    std::vector<std::uint64_t> lengths { 8, 20, 24, 32 };
    append (payload, name);
    payload.resize (payload.size() + 12, 0);
    midiSection (payload, lengths, midi.notes, midi.eventSize);
    midiSection (payload, lengths, midi.laterEvents, midi.eventSize);
    // The third section is written without events, whatever the plan holds.
    midiSection (payload, lengths, {}, midi.eventSize);
    return plain (ids::midiData, payload, lengths);
}

// Shares its chunk id with instrumentRecord; the number at offset 8 is 3 here and 5 there. The pan
// fills the last four of the 100 fixed bytes, and the name follows twice, each time with a
// terminator and no length field.
inline Chunk busRecord (const AcidBusPlan& bus)
{
    Bytes payload (100, 0);
    put (payload, 8, 3, 4);
    put (payload, 16, bus.number, 4);
    putF64 (payload, 20, bus.volume);
    putF32 (payload, 96, bus.pan);
    for (int twice = 0; twice < 2; ++twice)
    {
        append (payload, utf16 (bus.name));
        payload.push_back (0);
        payload.push_back (0);
    }
    return plain (ids::busRecord, payload);
}

inline Chunk instrumentRecord (const AcidInstrumentPlan& instrument)
{
    Bytes payload (100, 0);
    put (payload, 8, 5, 4);
    for (int twice = 0; twice < 2; ++twice)
    {
        append (payload, utf16 (instrument.name));
        payload.push_back (0);
        payload.push_back (0);
    }
    // Only written when set, as an empty text would still add a terminator.
    if (! instrument.channel.empty())
    {
        append (payload, utf16 (instrument.channel));
        payload.push_back (0);
        payload.push_back (0);
    }
    if (instrument.vst3)
    {
        // Far enough behind the texts not to be read as a third one.
        payload.resize (payload.size() + 16, 0);
        // The literal must not contain a zero byte, because the string built from it would end
        // there.
        const std::string state = "VC2!\x01\x02\x03\x04\x05VST3PluginState";
        payload.insert (payload.end(), state.begin(), state.end());
        payload.resize (payload.size() + 8, 0);
    }
    return plain (ids::busRecord, payload);
}
} // namespace acidwriter

/** The project file of the description. */
inline AcidWrittenProject writeAcidProject (const AcidProjectPlan& plan)
{
    using namespace acidwriter;
    // The order of the blocks below is the order of the chunks in the file.
    std::vector<Chunk> top;
    if (plan.version)
    {
        Bytes payload (8, 0);
        put (payload, 4, *plan.version, 2);
        top.push_back (plain (ids::version, payload));
    }
    if (plan.tempo)
    {
        Bytes payload (24, 0);
        put (payload, 4, plan.ticksPerBeat, 4);
        put (payload, 8, *plan.tempo, 4);
        put (payload, 16, plan.numerator, 2);
        put (payload, 18, plan.denominator, 2);
        // The record sits in a list that carries the same id.
        top.push_back (listOf (ids::tempo, { plain (ids::tempo, payload) }));
    }
    if (! plan.tempoChanges.empty())
    {
        std::vector<Chunk> changes;
        for (const auto& [position, tempo] : plan.tempoChanges)
        {
            Bytes payload (40, 0);
            // The record begins with its own payload size, like a track header does with its fixed
            // part.
            put (payload, 0, 40, 4);
            put (payload, 16, position, 8);
            put (payload, 24, tempo, 4);
            changes.push_back (plain (ids::tempoChange, payload));
        }
        top.push_back (listOf (ids::tempoChange, std::move (changes)));
    }
    if (! plan.pool.empty())
    {
        std::vector<Chunk> data;
        for (const auto& midi : plan.pool)
            data.push_back (midiData (midi));
        top.push_back (listOf (ids::pool, std::move (data)));
    }
    if (! plan.buses.empty() || ! plan.instruments.empty())
    {
        std::vector<Chunk> records;
        for (const auto& bus : plan.buses)
            records.push_back (busRecord (bus));
        for (const auto& instrument : plan.instruments)
            records.push_back (instrumentRecord (instrument));
        top.push_back (listOf (ids::busList, std::move (records)));
    }
    {
        std::vector<Chunk> tracks;
        for (const auto& track : plan.tracks)
            tracks.push_back (trackChunk (track));
        top.push_back (listOf (ids::trackList, std::move (tracks)));
    }

    Tree tree;
    static const std::uint8_t container[16] = { 0x72, 0x69, 0x66, 0x66, 0x2E, 0x91, 0xCF, 0x11,
                                                0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00 };
    static const std::uint8_t form[16] = { 0x6D, 0x07, 0x1C, 0xEA, 0xA3, 0xEF, 0x78, 0x4C,
                                           0x90, 0x57, 0x7F, 0x79, 0xEE, 0x25, 0x2A, 0xAE };
    tree.out.insert (tree.out.end(), container, container + 16);
    // Reserves the total size, which is filled in after the last chunk and includes this header
    // and all padding.
    put (tree.out, 16, 0, 8);
    tree.out.insert (tree.out.end(), form, form + 16);
    for (const auto& chunk : top)
        tree.write (chunk);
    put (tree.out, 16, tree.out.size(), 8);

    AcidWrittenProject written;
    written.bytes = std::move (tree.out);
    written.boundaries = std::move (tree.boundaries);
    written.sizeFields = std::move (tree.sizeFields);
    written.lengthFields = std::move (tree.lengthFields);
    return written;
}

/** An .acd-zip of the project under `memberName` and further members. */
inline std::string writeAcidZip (const AcidProjectPlan& plan, const std::string& memberName,
                                 const std::vector<std::pair<std::string, std::string>>& others = {})
{
    // The project is added before the other members, which follow in the order given.
    const auto project = writeAcidProject (plan);
    ZipWriter zip;
    zip.add (memberName, project.bytes);
    for (const auto& [name, bytes] : others)
        zip.add (name, bytes, true);
    return zip.bytes();
}

} // namespace sarnik::test
