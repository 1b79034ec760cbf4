/*
 * Builds a song from the inside out, as byte vectors in memory. The small appenders add to a
 * vector the caller owns, while chunk and form wrap finished data, so each size is known before it
 * is written. The plain structs describe the song; trackChunk, deviceChunk and pluginChunk turn
 * them into chunks, songBody joins these, songStream wraps the body and x15File cuts streams into
 * blocks, with songFile running the whole path. Ids that link one struct to another are written as
 * given and not checked against each other. Integers are big-endian, but recording samples are
 * little-endian.
 */
#pragma once

// Writes Reason songs for the tests, from a description of the song: the
// "X15_FILE" block container with its two heads and directories, the song
// stream with its name list, body and hash, the body's IFF chunks (tracks,
// lanes, clips, notes, automation points, devices, cables, plugin records)
// and recording streams of 32-bit float samples. The description is the
// writer's own record of what it put into the song.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik::test::reason
{

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first whatever the host's byte order: 0x01020304 appends 01 02 03 04.
inline void be32 (Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back (std::uint8_t (v >> shift));
}

inline void be64 (Bytes& out, std::uint64_t v)
{
    be32 (out, std::uint32_t (v >> 32));
    be32 (out, std::uint32_t (v));
}

inline void zeros (Bytes& out, std::size_t n)
{
    out.insert (out.end(), n, 0);
}

// Appends the characters alone, with no length and no terminator; a caller that needs a length
// writes it first.
inline void text (Bytes& out, const std::string& s)
{
    out.insert (out.end(), s.begin(), s.end());
}

/** Base-128, most significant digit first. */
inline void varint (Bytes& out, std::uint32_t v)
{
    // Five 7-bit digits cover all 32 bits.
    std::uint8_t digits[5];
    int n = 0;
    // The body runs once even for 0, so zero still takes one byte.
    do
    {
        digits[n++] = std::uint8_t (v & 0x7F);
        v >>= 7;
    } while (v != 0);
    // The digits were gathered lowest first, so they go out in reverse, with the top bit set on
    // every byte but the last. 300 gives the digits 0x2C and 2 and is written as 82 2C.
    for (int i = n - 1; i >= 0; --i)
        out.push_back (std::uint8_t (digits[i] | (i > 0 ? 0x80 : 0)));
}

// The id must be four characters, since its length is not written. The size field counts the data
// without the pad byte: three bytes of data give a size of 3 and a chunk of 12 bytes. The pad
// keeps the next chunk on an even offset.
inline Bytes chunk (const std::string& id, const Bytes& data)
{
    Bytes out;
    text (out, id);
    be32 (out, std::uint32_t (data.size()));
    out.insert (out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        out.push_back (0);
    return out;
}

/** A "FORM" (or "CAT ", "LIST") of the type holding the children. */
inline Bytes form (const std::string& type, const std::vector<Bytes>& children, const std::string& id = "FORM")
{
    Bytes data;
    text (data, type);
    // Children come from chunk or form and so are already padded, which lets them be joined
    // without gaps.
    for (const auto& c : children)
        data.insert (data.end(), c.begin(), c.end());
    return chunk (id, data);
}

struct Note
{
    // Counted from the same origin for all notes of a clip; noteEvents turns it into gaps, so the
    // notes must be in ascending order.
    std::uint32_t position = 0;
    std::uint32_t duration = 0;
    std::uint8_t key = 60;
    std::uint8_t velocity = 100;
    std::uint8_t status = 0;
};

struct NoteClip
{
    std::uint32_t start = 0;
    std::uint32_t length = 61440;
    std::string name;
    bool muted = false;
    std::vector<Note> notes;
    // Goes into the clip header after the mute flag; 0 unless a test sets it.
    std::uint32_t loopEnd = 0;
    // Adds an SPTN chunk to the clip; the notes are written either way.
    bool pattern = false;
};

struct Recording
{
    // The number an audio clip refers to, separate from the stream number below, under which
    // songFile stores the samples.
    std::uint32_t id = 1;
    std::uint32_t stream = 2;
    std::uint32_t tempo = 120000;
    std::string name;
    std::uint8_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint32_t frames = 44100;
};

struct AudioClip
{
    std::uint32_t start = 0;
    std::uint32_t length = 15360;
    // May be negative; it is written as its two's complement bits, so -1 becomes FF FF FF FF.
    std::int32_t offset = 0;
    std::uint32_t recording = 1;
    std::string name;
    std::string referenceName;
};

struct Point
{
    // Written as it stands, so the caller gives the distance itself; noteEvents, by contrast,
    // works out its gaps from positions.
    std::uint32_t distance = 0;
    std::uint32_t value = 0;
    bool otherKind = false;
};

struct AutomationClip
{
    std::uint32_t start = 0;
    std::uint32_t length = 61440;
    std::vector<Point> points;
};

struct Track
{
    // Unset leaves out the TRDC chunk, while a device id of 0 is still written.
    std::optional<std::uint32_t> device;
    std::vector<NoteClip> noteClips;
    std::vector<AudioClip> audioClips;
    std::vector<Recording> recordings;
    /** Clips on an automation lane of the track. */
    std::vector<AutomationClip> automation;
    /** The track that carries the song's tempo and signature lanes. */
    std::vector<AutomationClip> tempoLane;
    std::vector<AutomationClip> signatureLane;
};

struct Device
{
    std::uint32_t id = 0;
    std::string name;
    std::string type;
    /** Compact parameters: number and value. */
    std::vector<std::pair<std::uint8_t, std::int32_t>> parameters;
    /** The "Enabled" property as form and value, written instead of the compact form. */
    std::optional<std::pair<std::uint8_t, std::uint8_t>> enabled = {};
};

struct Cable
{
    std::uint32_t receiver = 0;
    std::uint32_t receivingSocket = 0;
    std::uint32_t sender = 0;
    std::uint32_t sendingSocket = 0;
};

struct PluginRecord
{
    // Selects the layout of the strings in pluginChunk, where 0 differs from all other values.
    std::uint8_t kind = 0;
    std::string key;
    std::string name;
    std::string vendor;
};

struct Song
{
    std::string formatId = "RS1300";
    std::string programVersion = "12.5.0";
    std::uint32_t tempo = 120000;
    std::uint8_t numerator = 4;
    std::uint8_t denominator = 4;
    // When false, the SNGI chunk is left out, and with it the tempo and the time signature above.
    bool songInfo = true;
    std::vector<Track> tracks;
    std::vector<Device> devices;
    std::vector<Cable> cables;
    std::vector<PluginRecord> plugins;
};

inline Bytes clipHeader (std::uint32_t start, std::uint32_t length, const std::string& name, bool muted,
                         std::uint32_t loopEnd = 0)
{
    Bytes d;
    zeros (d, 5);
    be32 (d, start);
    be32 (d, length);
    zeros (d, 11);
    // The length has a single byte here, so a name must stay within 255 bytes; sizedName uses
    // four. Everything after the name moves with its length.
    d.push_back (std::uint8_t (name.size()));
    text (d, name);
    d.push_back (muted ? 1 : 0);
    zeros (d, 3);
    be32 (d, loopEnd);
    be32 (d, 0);
    return chunk ("SNIC", d);
}

inline Bytes noteEvents (const std::vector<Note>& notes)
{
    Bytes d;
    zeros (d, 5);
    be32 (d, std::uint32_t (notes.size()));
    // The first note's position stands before the notes, and each note ends with the gap to the
    // next one. Notes at 0, 3840 and 5760 write 0 first, then the gaps 3840, 1920 and 0. An empty
    // clip writes a count of 0 and one zero byte.
    varint (d, notes.empty() ? 0 : notes.front().position);
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        d.push_back (notes[i].key);
        d.push_back (notes[i].velocity);
        varint (d, notes[i].duration);
        d.push_back (notes[i].status);
        // The subtraction is unsigned, so a note placed before its predecessor would wrap to a
        // huge gap.
        varint (d, i + 1 < notes.size() ? notes[i + 1].position - notes[i].position : 0);
    }
    return chunk ("SNTE", d);
}

inline Bytes automationPoints (const std::vector<Point>& points)
{
    Bytes d;
    zeros (d, 14);
    be32 (d, std::uint32_t (points.size()));
    for (const auto& p : points)
    {
        varint (d, p.distance);
        be32 (d, p.value);
        zeros (d, 10);
        // Marks the eighth of the ten bytes just appended, so this must follow the zeros directly.
        if (p.otherKind)
            d[d.size() - 3] = 1;
    }
    return chunk ("SAUT", d);
}

inline Bytes lane (char kind, std::uint16_t code, const std::vector<Bytes>& clips)
{
    Bytes header;
    zeros (header, 5);
    header.push_back (std::uint8_t (kind));
    // A zero byte, then the code with its high byte first: 0x8102 is written as 00 81 02.
    Bytes parameter{0, std::uint8_t (code >> 8), std::uint8_t (code)};
    std::vector<Bytes> children{chunk ("LANC", header), chunk ("LASC", parameter)};
    children.insert (children.end(), clips.begin(), clips.end());
    return form ("LANF", children);
}

inline Bytes automationLane (char kind, std::uint16_t code, const std::vector<AutomationClip>& clips)
{
    std::vector<Bytes> snifs;
    for (const auto& c : clips)
        snifs.push_back (form ("SNIF", {clipHeader (c.start, c.length, "", false), automationPoints (c.points)}));
    return lane (kind, code, snifs);
}

// The value sits at offset 5, the four-byte name length at 9 + lead and the name right behind it.
// With a lead of 4 the length is at 13 and the name at 17.
inline Bytes sizedName (std::size_t lead, std::uint32_t value, const std::string& name)
{
    Bytes d;
    zeros (d, 5);
    be32 (d, value);
    zeros (d, lead);
    be32 (d, std::uint32_t (name.size()));
    text (d, name);
    return d;
}

inline Bytes trackChunk (const Track& t)
{
    std::vector<Bytes> children;
    if (t.device)
    {
        Bytes d;
        zeros (d, 9);
        be32 (d, *t.device);
        children.push_back (chunk ("TRDC", d));
    }
    for (const auto& r : t.recordings)
    {
        Bytes info;
        zeros (info, 5);
        be32 (info, r.id);
        zeros (info, 4);
        be32 (info, r.stream);
        zeros (info, 12);
        be32 (info, std::uint32_t (r.name.size()));
        text (info, r.name);
        Bytes tempo;
        zeros (tempo, 10);
        be32 (tempo, r.tempo);
        zeros (tempo, 4);
        children.push_back (form ("TREF", {chunk ("TRRI", info), chunk ("TRTM", tempo)}));
    }
    if (!t.tempoLane.empty() || !t.signatureLane.empty())
    {
        // A ']' lane without clips comes before the tempo and signature lanes, even when only one
        // of them has clips.
        children.push_back (lane (']', 0, {}));
        if (!t.tempoLane.empty())
            children.push_back (automationLane ('[', 0x8000, t.tempoLane));
        if (!t.signatureLane.empty())
            children.push_back (automationLane ('[', 0x8102, t.signatureLane));
    }
    if (!t.noteClips.empty())
    {
        std::vector<Bytes> clips;
        for (const auto& c : t.noteClips)
        {
            std::vector<Bytes> parts{clipHeader (c.start, c.length, c.name, c.muted, c.loopEnd), noteEvents (c.notes)};
            if (c.pattern)
                parts.push_back (chunk ("SPTN", {0, 0}));
            clips.push_back (form ("SNIF", parts));
        }
        children.push_back (lane ('Y', 0, clips));
    }
    if (!t.audioClips.empty())
    {
        std::vector<Bytes> clips;
        for (const auto& c : t.audioClips)
        {
            Bytes item;
            zeros (item, 5);
            be32 (item, c.recording);
            clips.push_back (form ("SNIF", {clipHeader (c.start, c.length, c.name, false), chunk ("SASF", {0, 0}),
                                            chunk ("ACRC", sizedName (4, std::uint32_t (c.offset), c.referenceName)),
                                            chunk ("ARIT", item)}));
        }
        children.push_back (lane ('\\', 0, clips));
    }
    if (!t.automation.empty())
        children.push_back (automationLane ('[', 0x0101, t.automation));
    return form ("TRFM", children);
}

inline Bytes deviceChunk (const Device& d)
{
    Bytes desc;
    zeros (desc, 6);
    be32 (desc, d.id);
    be32 (desc, std::uint32_t (d.name.size()));
    text (desc, d.name);
    zeros (desc, 9);
    be32 (desc, std::uint32_t (d.type.size()));
    text (desc, d.type);
    std::vector<Bytes> children{chunk ("DESC", desc)};
    // The named property takes the place of the compact form, so a device with both set writes no
    // compact parameters.
    if (d.enabled)
    {
        Bytes parm;
        text (parm, "VRTG");
        zeros (parm, 4);
        parm.push_back (0x07);
        text (parm, "Enabled");
        parm.push_back (d.enabled->first);
        // Both forms put four bytes after the form byte; the value is the second of them for form
        // 4 and the last for any other.
        if (d.enabled->first == 4)
        {
            parm.push_back (0);
            parm.push_back (d.enabled->second);
            zeros (parm, 2);
        }
        else
        {
            zeros (parm, 3);
            parm.push_back (d.enabled->second);
        }
        children.push_back (chunk ("PARM", parm));
    }
    else if (!d.parameters.empty())
    {
        Bytes parm{0xBC, 0x03, 0, 0, 0, 60};
        zeros (parm, 120);
        // The count is one byte, so at most 255 parameters fit. It lies at offset 126, and each
        // entry after it takes five bytes.
        parm.push_back (std::uint8_t (d.parameters.size()));
        for (const auto& [number, value] : d.parameters)
        {
            parm.push_back (number);
            be32 (parm, std::uint32_t (value));
        }
        children.push_back (chunk ("PARM", parm));
    }
    return form ("DEVI", children);
}

inline Bytes pluginChunk (const PluginRecord& p)
{
    Bytes d{0xBC, 0, p.kind, 0, 0};
    be32 (d, std::uint32_t (p.key.size()));
    text (d, p.key);
    if (p.kind == 0)
        zeros (d, 5);
    else
        be32 (d, 0);
    // Five strings, each behind its length, with the name always second. The vendor is fifth for
    // kind 0 and third otherwise, and the unused places are written as empty strings with a length
    // of 0.
    for (const auto* t :
         {"", p.name.c_str(), p.kind == 0 ? "" : p.vendor.c_str(), "", p.kind == 0 ? p.vendor.c_str() : ""})
    {
        be32 (d, std::uint32_t (std::strlen (t)));
        text (d, t);
    }
    return chunk ("45Pr", d);
}

/** The song body: a 128-byte head, then the chunks. */
inline Bytes songBody (const Song& song)
{
    Bytes body;
    text (body, song.formatId.substr (0, 6));
    // At most six characters precede this, so the count cannot go below zero and the chunks start
    // at offset 128.
    zeros (body, 128 - body.size());
    const auto append = [&body] (const Bytes& b) { body.insert (body.end(), b.begin(), b.end()); };
    if (song.songInfo)
    {
        Bytes info;
        zeros (info, 9);
        be32 (info, song.tempo);
        zeros (info, 4);
        info.push_back (song.numerator);
        info.push_back (song.denominator);
        append (chunk ("SNGI", info));
    }
    std::vector<Bytes> tracks;
    for (const auto& t : song.tracks)
        tracks.push_back (trackChunk (t));
    // Written even when the song has no tracks.
    append (form ("TTCT", tracks));
    for (const auto& d : song.devices)
        append (deviceChunk (d));
    for (const auto& c : song.cables)
    {
        Bytes d;
        zeros (d, 6);
        be32 (d, c.receiver);
        be32 (d, c.receivingSocket);
        be32 (d, c.sender);
        be32 (d, c.sendingSocket);
        zeros (d, 4);
        append (chunk ("CNCT", d));
    }
    for (const auto& p : song.plugins)
        append (pluginChunk (p));
    return body;
}

/** The song stream around a body: the name list, the REMB form, the body and its hash. */
inline Bytes songStream (const Bytes& body, const std::vector<std::pair<std::string, std::string>>& names,
                         bool hash = true)
{
    std::vector<Bytes> entries;
    for (const auto& [name, value] : names)
    {
        Bytes id;
        zeros (id, 6);
        be32 (id, std::uint32_t (name.size()));
        text (id, name);
        Bytes t;
        be32 (t, std::uint32_t (value.size()));
        text (t, value);
        entries.push_back (form ("WWNM", {chunk ("WWID", id), chunk ("BODY", t)}));
    }
    Bytes inner;
    const auto append = [&inner] (const Bytes& b) { inner.insert (inner.end(), b.begin(), b.end()); };
    append (form ("WWWI", entries, "CAT "));
    append (form ("REMB", {}));
    append (chunk ("BODY", body));
    // Filler that does not depend on the body, so a changed body needs no new hash. Passing false
    // leaves the chunk out.
    if (hash)
        append (chunk ("Hash", Bytes (37, 0x5A)));
    Bytes stream;
    text (stream, "FORM");
    // The size counts the four type characters as well as the inner chunks.
    be32 (stream, std::uint32_t (inner.size() + 4));
    text (stream, "X15S");
    stream.insert (stream.end(), inner.begin(), inner.end());
    return stream;
}

inline Bytes songStream (const Song& song)
{
    return songStream (songBody (song), {{"PROGRAMVERSION", song.programVersion}});
}

/** A recording stream: its 1024-byte head, then little-endian float samples. */
inline Bytes recordingStream (std::uint8_t channels, std::uint32_t rate, std::uint32_t frames)
{
    Bytes s{0x05, 0x13, 0xA9, 0x97, 0xBC, 0x01, 0x03, 0x00, 0, 0, 0, 0, channels};
    be32 (s, rate);
    zeros (s, 1024 - s.size());
    for (std::uint32_t i = 0; i < frames * channels; ++i)
    {
        // A ramp from -100/128 to 99/128 that repeats every 200 samples. Dividing by a power of
        // two keeps each value exact, so a test can compare without tolerance. The index runs over
        // interleaved samples, so the channels share one ramp.
        const float v = float (int (i % 200) - 100) / 128.0f;
        std::uint32_t bits;
        // Copies the float's bits so that the shifts below can write them lowest byte first: 0.5
        // is 0x3F000000 and is written as 00 00 00 3F.
        std::memcpy (&bits, &v, 4);
        for (int b = 0; b < 4; ++b)
            s.push_back (std::uint8_t (bits >> (8 * b)));
    }
    return s;
}

struct Stream
{
    std::uint32_t kind = 1;
    Bytes bytes;
};

struct Head
{
    std::uint64_t generation = 1;
    std::vector<Stream> streams;
};

constexpr std::size_t blockSize = 262144;

/** Where the writer put things, for the damage tests. */
struct Layout
{
    /** File offsets of every block start. */
    std::vector<std::size_t> blockStarts;
    /** File offsets of every length field in the directories. */
    std::vector<std::size_t> lengthFields;
};

/** The container: head A at 16, head B at 34; each head's streams, then the
    two directories, every block but the file's last padded to 256 KiB. */
inline Bytes x15File (const Head& a, const Head& b, Layout* layout = nullptr)
{
    std::vector<Bytes> blocks;
    struct Placed
    {
        std::uint32_t kind;
        std::uint64_t length;
        std::vector<std::uint64_t> indexes;
    };
    std::vector<Placed> placed[2];
    const Head* heads[2]{&a, &b};
    for (int h = 0; h < 2; ++h)
        for (const auto& s : heads[h]->streams)
        {
            Placed p{s.kind, s.bytes.size(), {}};
            // An empty stream still gets one empty block, because the loop runs until an index
            // exists. A stream of 300000 bytes gets two blocks, of 262144 and 37856 bytes.
            for (std::size_t at = 0; at < s.bytes.size() || p.indexes.empty(); at += blockSize)
            {
                p.indexes.push_back (blocks.size());
                const auto end = std::min (s.bytes.size(), at + blockSize);
                blocks.emplace_back (s.bytes.begin() + std::ptrdiff_t (std::min (at, s.bytes.size())),
                                     s.bytes.begin() + std::ptrdiff_t (end));
            }
            placed[h].push_back (std::move (p));
        }
    std::uint64_t directories[2];
    std::vector<std::size_t> lengthAt[2];
    for (int h = 0; h < 2; ++h)
    {
        // Directories are added after all streams, when the block indexes they list are known.
        // Each one is a single block, and head A's must fit in blockSize or the padding count
        // below would wrap.
        directories[h] = blocks.size();
        Bytes d (8, 0xFF);
        zeros (d, 4);
        for (const auto& p : placed[h])
        {
            be32 (d, p.kind);
            // Relative to the directory's own start, as its place in the file is not known yet;
            // the first length field is at 16.
            lengthAt[h].push_back (d.size());
            be64 (d, p.length);
            be64 (d, p.indexes.size());
            for (const auto i : p.indexes)
                be64 (d, i);
            d.insert (d.end(), {0xC0, 0xCA, 0xC0, 0x1A});
        }
        zeros (d, 20);
        blocks.push_back (std::move (d));
    }
    Bytes file;
    text (file, "X15_FILE");
    zeros (file, 8);
    be64 (file, a.generation);
    be64 (file, directories[0]);
    zeros (file, 2);
    be64 (file, b.generation);
    be64 (file, directories[1]);
    zeros (file, 2);
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        // The heads end at byte 52, so block n starts at 52 + n * 262144. Padding hides where a
        // stream ends; only its length field in the directory tells.
        if (layout != nullptr)
            layout->blockStarts.push_back (file.size());
        file.insert (file.end(), blocks[i].begin(), blocks[i].end());
        if (i + 1 < blocks.size())
            zeros (file, blockSize - blocks[i].size());
    }
    if (layout != nullptr)
        for (int h = 0; h < 2; ++h)
            for (const auto at : lengthAt[h])
                layout->lengthFields.push_back (layout->blockStarts[directories[h]] + at);
    return file;
}

/** The song file: the newer head B holds the song and its recordings, the
    older head A the same song. */
inline Bytes songFile (const Song& song, Layout* layout = nullptr)
{
    const auto stream = songStream (song);
    // Each head gets its own copy of the song stream in its own blocks, so damage to one copy
    // leaves the other whole.
    Head older{1, {{1, stream}}};
    Head newer{2, {{1, stream}}};
    for (const auto& t : song.tracks)
        for (const auto& r : t.recordings)
            newer.streams.push_back ({r.stream, recordingStream (r.channels, r.rate, r.frames)});
    return x15File (older, newer, layout);
}

} // namespace sarnik::test::reason
