/*
 * Turns a plain description of a project into the bytes of a project file and records where its
 * structural fields lie. Values are appended little-endian to growing byte vectors; a block wraps
 * such a vector in a twelve-byte header, and adding it to another block copies its bytes and moves
 * its recorded positions along. The tree is therefore built from the inside out: a block must be
 * complete before it is added to its parent. The track loop, body, header and root follow that
 * order, and the index comes last because it needs final file positions.
 */
#pragma once

// Builds SONAR project files (.cwp) of both layouts from a description, block
// by block: the indexed layout with its index behind the root, header tempo
// and rate, time base, tempo and meter maps, markers, tracks with event lists,
// mixer strips with plugins and the parameter block, and the audio piece lists
// and file table; the single-block layout with its track objects. The
// description is the record a test compares the import with. The writer also
// lists the block boundaries and length fields for damage tests.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik::test
{

// One note of a clip, written as a 17-byte record. The channel is OR-ed into the low bits of a
// 0x90 status byte, so it must stay within 0 to 15.
struct SonarNotePlan
{
    std::int32_t time = 0;
    std::uint8_t key = 60;
    std::uint8_t velocity = 100;
    std::uint32_t length = 960;
    std::uint8_t channel = 0;
};

// Describes either a note clip or an audio clip, chosen by the audio flag. Audio clips take start,
// seconds, offset and tag; their name, duration, shift, notes and other events are not written.
struct SonarClipPlan
{
    std::int32_t start = 0;
    std::uint32_t duration = 3840;
    std::string name;
    std::vector<SonarNotePlan> notes;
    /** Raw events written after the notes (a controller is 11 bytes). */
    std::vector<std::vector<std::uint8_t>> otherEvents;
    /** Shift in whole ticks and its fraction. */
    std::int32_t shift = 0;
    std::uint16_t shiftFraction = 0;
    /** An audio clip: its length in seconds, the offset into the file and its tag. */
    bool audio = false;
    double seconds = 0;
    double offset = 0;
    std::string tag = "AC01";
};

struct SonarPluginPlan
{
    std::string name;
    std::uint8_t classId[16]{};
    std::uint32_t bypass = 0;
    std::vector<std::uint8_t> state;
};

struct SonarTrackPlan
{
    std::string name;
    std::vector<SonarClipPlan> clips;
    /** Written as a mixer strip with these values when set. */
    std::optional<double> fader;
    std::optional<double> pan;
    // Plugins alone are enough for a strip, without a fader or pan. Strips belong to the indexed
    // layout; the single-block layout leaves the plugins out.
    std::vector<SonarPluginPlan> plugins;
};

struct SonarPiecePlan
{
    std::string tag;
    /** file number, timeline start, file start, length */
    std::vector<std::vector<std::uint32_t>> pieces;
};

// The defaults give a project without tracks, with one tempo and one meter. The header tempo and
// the sample rate reach the file in the indexed layout only, while the tempo map is written in
// both, so headerTempo and tempos can be set to disagree.
struct SonarProjectPlan
{
    bool singleBlock = false;
    std::string version = "26.11.0.25";
    std::uint32_t timeBaseMode = 0;
    std::uint32_t storedTicks = 960;
    /** Hundredths of a beat per minute; the first entry of the tempo map. */
    std::vector<std::uint32_t> tempos{12000};
    std::uint32_t headerTempo = 12000;
    std::uint8_t numerator = 4;
    std::uint8_t exponent = 2;
    std::uint32_t sampleRate = 44100;
    std::vector<std::pair<std::uint32_t, std::string>> markers;
    std::vector<SonarTrackPlan> tracks;
    std::vector<std::string> audioFiles;
    std::vector<SonarPiecePlan> pieceLists;
};

/** The written file, with the position of every block and length field. */
struct SonarWritten
{
    std::vector<std::uint8_t> bytes;
    /** Start and end of every block written. */
    std::vector<std::uint64_t> boundaries;
    /** Positions of u64 block sizes and u32 counts and text lengths. */
    std::vector<std::uint64_t> sizeFields;
    // These fields are four bytes wide, those in sizeFields eight; a test that overwrites one must
    // use the matching width.
    std::vector<std::uint64_t> lengthFields;
};

namespace sonarwriter
{
using Bytes = std::vector<std::uint8_t>;

inline void u8 (Bytes& out, std::uint8_t value)
{
    out.push_back (value);
}

inline void u16 (Bytes& out, std::uint16_t value)
{
    out.push_back ((std::uint8_t)value);
    out.push_back ((std::uint8_t) (value >> 8));
}

inline void u32 (Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

inline void u64 (Bytes& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

// Copies the bit pattern into an integer first, so the byte order comes from the shifts in u64 and
// not from the host.
inline void f64 (Bytes& out, double value)
{
    std::uint64_t bits = 0;
    std::memcpy (&bits, &value, 8);
    u64 (out, bits);
}

inline void text (Bytes& out, const std::string& value)
{
    out.insert (out.end(), value.begin(), value.end());
}

inline void fill (Bytes& out, std::size_t count, std::uint8_t value = 0)
{
    out.insert (out.end(), count, value);
}

/** A block whose content follows; relative positions of inner sizes are kept by the caller. */
struct Block
{
    // The fields below count positions from the first byte of this block's own header, hence the
    // 12 added to content sizes. That lets a parent move them by adding the place where this block
    // starts.
    std::uint32_t kind = 0;
    Bytes content;
    /** Inner blocks and fields, relative to the content's start. */
    std::vector<std::uint64_t> boundaries;
    std::vector<std::uint64_t> sizeFields;
    std::vector<std::uint64_t> lengthFields;

    // Appends a copy of the inner block, so later changes to it have no effect here. For an empty
    // block added to an empty parent, the start is recorded as 0 + 12 = 12 and the end as 12 + 12
    // = 24. Blocks that follow each other directly record the shared position twice, as the end of
    // one and the start of the next.
    void add (const Block& inner)
    {
        const auto at = content.size() + 12;
        boundaries.push_back (at);
        sizeFields.push_back (at);
        for (auto b : inner.boundaries)
            boundaries.push_back (at + b);
        for (auto s : inner.sizeFields)
            sizeFields.push_back (at + s);
        for (auto l : inner.lengthFields)
            lengthFields.push_back (at + l);
        const auto bytes = inner.bytes();
        content.insert (content.end(), bytes.begin(), bytes.end());
        boundaries.push_back (content.size() + 12);
    }

    // Writes a count or text length and records its position. A value written with u32 alone stays
    // out of lengthFields.
    void length (std::uint32_t value)
    {
        lengthFields.push_back (content.size() + 12);
        u32 (content, value);
    }

    // The size field counts the whole block, its twelve header bytes included: four bytes of
    // content give a size of 16.
    Bytes bytes() const
    {
        Bytes out;
        u64 (out, content.size() + 12);
        u32 (out, kind);
        out.insert (out.end(), content.begin(), content.end());
        return out;
    }
};

// Returns the content of an event list block as plain bytes, so the counts inside it are not
// reported in lengthFields. The fixed runs of zeros and markers hold the later fields at their
// offsets; changing the length of one shifts everything behind it.
inline Bytes eventList (const SonarClipPlan& clip)
{
    Bytes out;
    if (clip.audio)
    {
        fill (out, 10);
        u32 (out, (std::uint32_t)clip.start);
        fill (out, 18);
        f64 (out, clip.seconds);
        fill (out, 20);
        u8 (out, 0);
        fill (out, 70);
        // The offset is stored negated: a clip that starts 1.5 seconds into its file gets -1.5.
        f64 (out, -clip.offset);
        // The tag always takes four bytes: shorter ones are padded with spaces, longer ones cut.
        // The piece lists treat their tags the same way, so equal tags still match.
        text (out, (clip.tag + "    ").substr (0, 4));
        u8 (out, 0);
        return out;
    }
    fill (out, 10);
    u32 (out, (std::uint32_t)clip.start);
    fill (out, 20);
    u32 (out, clip.duration);
    u16 (out, 0xFFFF);
    fill (out, 20);
    // The name's length has a single byte and no terminator follows, so a name must not exceed 255
    // bytes or the count would no longer match the text.
    u8 (out, (std::uint8_t)clip.name.size());
    text (out, clip.name);
    u32 (out, 1);
    u16 (out, clip.shiftFraction);
    u32 (out, (std::uint32_t)clip.shift);
    u16 (out, 0xFFFF);
    u32 (out, 1);
    u16 (out, 0);
    u32 (out, 0);
    u16 (out, 0xFFFF);
    fill (out, 37);
    u8 (out, 1);
    u32 (out, 0xFFFFFFFF);
    // Each entry of otherEvents counts as one event whatever its size, so an entry should hold
    // exactly one whole event.
    u32 (out, (std::uint32_t) (clip.notes.size() + clip.otherEvents.size()));
    u8 (out, 0);
    for (const auto& note : clip.notes)
    {
        u8 (out, 0);
        u32 (out, (std::uint32_t)note.time);
        u16 (out, 0xFFFF);
        u8 (out, (std::uint8_t) (0x90 | note.channel));
        u8 (out, note.key);
        u8 (out, note.velocity);
        u32 (out, note.length);
        fill (out, 3);
    }
    for (const auto& event : clip.otherEvents)
        out.insert (out.end(), event.begin(), event.end());
    return out;
}

/** A controller, pitch bend or pressure event of the given status. */
inline std::vector<std::uint8_t> shortEvent (std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                                             std::int32_t time = 0)
{
    Bytes out;
    u8 (out, 0);
    u32 (out, (std::uint32_t)time);
    u16 (out, 0xFFFF);
    u8 (out, status);
    u8 (out, data1);
    u8 (out, data2);
    // Ten bytes are already written here, so the padding is three bytes for status 0xC0, none for
    // 0xD0 and one for the others, such as 0xB0. A size below ten would wrap around in the
    // unsigned subtraction.
    const auto size = (status >> 4) == 0xC ? 13u : (status >> 4) == 0xD ? 10u : 11u;
    fill (out, size - out.size());
    return out;
}

// Starts a track object: zero bytes as the lead, an empty block, then the name. The length
// includes the closing zero, so "Bass" is stored with 5. The caller passes the lead, which differs
// between the layouts, and adds the clips behind the name.
inline Block nameBlockTrack (std::uint32_t kind, const std::string& name, std::size_t lead)
{
    Block track;
    track.kind = kind;
    fill (track.content, lead);
    Block nameBlock;
    nameBlock.kind = 0x100B0000;
    track.add (nameBlock);
    track.length ((std::uint32_t)name.size() + 1);
    text (track.content, name);
    u8 (track.content, 0);
    return track;
}

// The leading word looks like a block kind, but no size precedes it, so the record is not a block
// and adds no boundary.
inline void textRecord (Block& block, const std::string& value)
{
    u32 (block.content, 0x20030000);
    block.length ((std::uint32_t)value.size() + 1);
    text (block.content, value);
    u8 (block.content, 0);
}

// Builds the mixer strip of a track. The number ties it to the parameter records in the time base
// block, where its fader and pan values are stored; the strip itself does not carry them.
inline Block strip (const SonarTrackPlan& track, std::uint32_t number)
{
    Block strip;
    strip.kind = 0x20070000;
    textRecord (strip, track.name);
    for (auto b : {0x03, 0x00, 0x04, 0x20, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00})
        u8 (strip.content, (std::uint8_t)b);
    u32 (strip.content, number);
    u32 (strip.content, 0xEF);
    if (!track.plugins.empty())
    {
        Block bin;
        bin.kind = 0x20080000;
        for (const auto& plugin : track.plugins)
        {
            Block block;
            block.kind = 0x20090000;
            block.content.insert (block.content.end(), plugin.classId, plugin.classId + 16);
            fill (block.content, 16);
            u32 (block.content, plugin.bypass);
            block.length ((std::uint32_t)plugin.name.size() + 1);
            text (block.content, plugin.name);
            u8 (block.content, 0);
            // The state has no length of its own; it runs to the end of the plugin's block.
            block.content.insert (block.content.end(), plugin.state.begin(), plugin.state.end());
            bin.add (block);
        }
        Block chain;
        chain.kind = 0x20070001;
        chain.add (bin);
        strip.add (chain);
    }
    return strip;
}

// Builds one 65-byte record with the value at offset 8, the strip number at 55 and the code
// character at 63. The caller passes '.' for the fader and '/' for the pan.
inline Bytes parameterRecord (std::uint32_t number, char code, double value)
{
    Bytes out;
    for (auto b : {0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00})
        u8 (out, (std::uint8_t)b);
    f64 (out, value);
    fill (out, 16);
    f64 (out, 1.0);
    u32 (out, 0x100);
    fill (out, 8);
    u8 (out, 0);
    u8 (out, 0x0A);
    u8 (out, 0);
    u32 (out, number);
    u32 (out, 0x1100);
    u8 (out, (std::uint8_t)code);
    u8 (out, 0);
    return out;
}

// Returns nothing when the plan has neither files nor piece lists, so the body then ends with its
// last block. Each piece should hold the four values its plan names, since the number of values is
// not checked and only the number of pieces is stored.
inline Bytes audioLists (const SonarProjectPlan& plan)
{
    Bytes out;
    if (plan.audioFiles.empty() && plan.pieceLists.empty())
        return out;
    text (out, "aud1");
    for (const auto& list : plan.pieceLists)
    {
        text (out, (list.tag + "    ").substr (0, 4));
        u32 (out, 0xFFFFFFFF);
        u32 (out, (std::uint32_t)list.pieces.size());
        for (const auto& piece : list.pieces)
            for (auto value : piece)
                u32 (out, value);
        u8 (out, 0);
    }
    fill (out, 4);
    text (out, "fref");
    u32 (out, (std::uint32_t)plan.audioFiles.size());
    for (const auto& path : plan.audioFiles)
    {
        u32 (out, (std::uint32_t)path.size() + 1);
        text (out, path);
        u8 (out, 0);
        fill (out, 4);
    }
    return out;
}
} // namespace sonarwriter

inline SonarWritten writeSonarProject (const SonarProjectPlan& plan)
{
    using namespace sonarwriter;
    Block body;
    body.kind = 0x10020000;
    fill (body.content, 16);

    // Positions in the body's content of the blocks the index names, with their ids.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> indexed;
    // Must be read just before a block is added, while the content's end is still the place where
    // that block will start.
    const auto here = [&body] { return (std::uint64_t)body.content.size(); };

    Block timeBase;
    timeBase.kind = 0x00010001;
    fill (timeBase.content, 4);
    // Counts every track, also those without a strip, and starts again at 1 in the track loop
    // below. Both loops must count alike, or the parameter records would point to another track's
    // strip.
    std::uint32_t stripNumber = 1;
    for (const auto& track : plan.tracks)
    {
        if (track.fader)
        {
            const auto record = parameterRecord (stripNumber, '.', *track.fader);
            timeBase.content.insert (timeBase.content.end(), record.begin(), record.end());
        }
        if (track.pan)
        {
            const auto record = parameterRecord (stripNumber, '/', *track.pan);
            timeBase.content.insert (timeBase.content.end(), record.begin(), record.end());
        }
        ++stripNumber;
    }
    indexed.push_back ({1, here()});
    body.add (timeBase);
    u32 (body.content, plan.timeBaseMode);
    u32 (body.content, plan.storedTicks);

    if (!plan.tempos.empty())
    {
        Block map;
        map.kind = 0x10120000;
        for (std::uint32_t word : {3u, 0u, 0u, 32u, 64u, 128u})
            u32 (map.content, word);
        map.length ((std::uint32_t)plan.tempos.size());
        for (std::size_t i = 0; i < plan.tempos.size(); ++i)
        {
            u32 (map.content, plan.tempos[i]);
            // Tempos are spaced 3840 ticks apart, so {12000, 9000} puts 120 at tick 0 and 90 at
            // tick 3840.
            u32 (map.content, (std::uint32_t) (i * 3840));
        }
        Block outer;
        outer.kind = 0x10120001;
        outer.add (map);
        body.add (outer);
    }
    {
        Block meter;
        meter.kind = 0x100D0000;
        meter.length (1);
        u32 (meter.content, 1);
        u8 (meter.content, plan.numerator);
        u8 (meter.content, plan.exponent);
        u8 (meter.content, 0);
        body.add (meter);
    }
    if (!plan.markers.empty())
    {
        Block markers;
        markers.kind = 0x100C0000;
        fill (markers.content, 12);
        markers.length ((std::uint32_t)plan.markers.size());
        for (const auto& [ticks, name] : plan.markers)
        {
            fill (markers.content, 2);
            u32 (markers.content, ticks);
            fill (markers.content, 6);
            // Unlike a track name, a marker name is counted without a terminator; the four zero
            // bytes behind it are not part of the length.
            markers.length ((std::uint32_t)name.size());
            text (markers.content, name);
            fill (markers.content, 4);
        }
        body.add (markers);
    }

    stripNumber = 1;
    for (const auto& track : plan.tracks)
    {
        if (plan.singleBlock)
        {
            auto object = nameBlockTrack (0x10030000, track.name, 1);
            for (const auto& clip : track.clips)
            {
                Block list;
                list.kind = 0x10100000;
                list.content = eventList (clip);
                object.add (list);
            }
            body.add (object);
            continue;
        }
        auto object = nameBlockTrack (0x10030001, track.name, 13);
        for (const auto& clip : track.clips)
        {
            Block list;
            list.kind = 0x10100000;
            list.content = eventList (clip);
            Block holder;
            holder.kind = 0x10100001;
            holder.add (list);
            object.add (holder);
        }
        indexed.push_back ({2, here()});
        body.add (object);
        if (track.fader || track.pan || !track.plugins.empty())
        {
            indexed.push_back ({3, here()});
            body.add (strip (track, stripNumber));
        }
        ++stripNumber;
    }
    {
        const auto lists = audioLists (plan);
        body.content.insert (body.content.end(), lists.begin(), lists.end());
    }

    // The root: its child, the signature, the header block, the version, the body.
    Block header;
    header.kind = 0x10010000;
    if (!plan.singleBlock)
    {
        Block tempo;
        tempo.kind = 0x10010004;
        u64 (tempo.content, plan.headerTempo);
        u32 (tempo.content, plan.numerator);
        u32 (tempo.content, plan.exponent);
        header.add (tempo);
        Block rate;
        rate.kind = 0x10010005;
        u32 (rate.content, plan.sampleRate);
        header.add (rate);
    }
    Block child;
    child.kind = plan.singleBlock ? 0x10000001 : 0x10000002;
    text (child.content, plan.singleBlock ? std::string ("Cakewalk SONAR\x1A") : std::string ("Cakewalk_SONAR\x1A"));
    child.add (header);
    fill (child.content, 8);
    child.length ((std::uint32_t)plan.version.size() + 1);
    text (child.content, plan.version);
    u8 (child.content, 0);
    // The body's position in the file, taken before the body is added: what the child holds so
    // far, plus the headers of the child and the root.
    const auto bodyAt = child.content.size() + 12 + 12;
    child.add (body);
    Block root;
    root.kind = plan.singleBlock ? 0x10000001 : 0x10000000;
    root.add (child);

    SonarWritten written;
    written.bytes = root.bytes();
    written.boundaries.push_back (0);
    for (auto b : root.boundaries)
        written.boundaries.push_back (b);
    written.sizeFields.push_back (0);
    for (auto s : root.sizeFields)
        written.sizeFields.push_back (s);
    for (auto l : root.lengthFields)
        written.lengthFields.push_back (l);
    if (!plan.singleBlock)
    {
        Bytes index;
        // Twelve header bytes and the count make 16, and each entry takes 4 + 2 + 8 = 14, so three
        // entries give 58. The index stands behind the root and is not part of the root's size.
        u64 (index, 16 + 14 * indexed.size());
        u32 (index, 0x20000000);
        written.lengthFields.push_back (written.bytes.size() + 12);
        u32 (index, (std::uint32_t)indexed.size());
        for (const auto& [id, at] : indexed)
        {
            u32 (index, id);
            u16 (index, 0);
            // Turns a position in the body's content into one in the file by adding the body's
            // header. With the default plan the body starts at 118 and the time base lies 16 bytes
            // into its content, which gives 118 + 12 + 16 = 146.
            u64 (index, bodyAt + 12 + at);
        }
        written.boundaries.push_back (written.bytes.size());
        written.sizeFields.push_back (written.bytes.size());
        written.bytes.insert (written.bytes.end(), index.begin(), index.end());
    }
    // The end of the file. In the single-block layout this repeats the root's end, so users of the
    // list must accept equal neighbours.
    written.boundaries.push_back (written.bytes.size());
    return written;
}

} // namespace sarnik::test
