/*
 * Builds sessions as byte strings, from the inside out: the number writers fill records, the
 * record writers put a count in front, and chunk, list and sesFile add ids and lengths. Lengths
 * and counts come from the actual content, so the output is consistent until a test alters or cuts
 * it.
 */
#pragma once

// Audition sessions for the reader's tests: binary ".ses" files written from
// the chunk layout, and ".sesx" documents of a few lines.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sarnik::auditiontest
{
// Writes the low byte first on any machine and drops what exceeds 16 bits.
inline std::string u16 (std::uint32_t value)
{
    return std::string{(char)(value & 0xFF), (char)((value >> 8) & 0xFF)};
}

inline std::string u32 (std::uint32_t value)
{
    std::string out (4, '\0');
    // Copies the machine's own byte order, so the result is little-endian on a little-endian
    // machine.
    std::memcpy (out.data(), &value, 4);
    return out;
}

inline std::string f64 (double value)
{
    std::string out (8, '\0');
    std::memcpy (out.data(), &value, 8);
    return out;
}

inline std::string zeros (std::size_t count)
{
    return std::string (count, '\0');
}

inline std::string chunk (const char* id, const std::string& payload)
{
    // Exactly four characters of the id are read, so short ids need a blank, as in "hdr ". Odd
    // payloads get no filler byte.
    return std::string (id, 4) + u32 ((std::uint32_t)payload.size()) + payload;
}

inline std::string list (const std::string& inner)
{
    // The length sits behind four zero bytes, at offset 8, not directly after the id as in chunk.
    return "LIST" + zeros (4) + u32 ((std::uint32_t)inner.size()) + inner;
}

/** "COOLNESS", the length of the rest, the chunks. */
inline std::string sesFile (const std::string& chunks)
{
    return "COOLNESS" + u32 ((std::uint32_t)chunks.size()) + chunks;
}

/** A track list of records of the size, each with its name at offset 20. */
inline std::string tracks (const std::vector<std::string>& names, std::size_t size = 72)
{
    std::string out = u32 ((std::uint32_t)names.size());
    for (const auto& name : names)
    {
        auto record = zeros (20) + name;
        // Pads or cuts the record to its size; at 72 bytes a name has room for 52.
        record.resize (size, '\0');
        out += record;
    }
    return out;
}

struct Block
{
    std::uint32_t start, length, id, file, track, sourceOffset;
};

inline std::string blocks (const std::vector<Block>& list)
{
    std::string out = u32 ((std::uint32_t)list.size());
    // One record is 88 bytes, with the start at offset 32, the file at 48, the track at 52 and the
    // source offset at 64.
    for (const auto& b : list)
        out += zeros (32) + u32 (b.start) + u32 (b.length) + u32 (b.id) + zeros (4) + u32 (b.file) + u32 (b.track) +
               zeros (8) + u32 (b.sourceOffset) + zeros (20);
    return out;
}

struct Timing
{
    std::uint32_t id, file, start, length;
};

inline std::string timings (const std::vector<Timing>& list)
{
    // The record size is written behind the count: 4 + 4 + 16 + 4 + 4 + 40 = 72.
    std::string out = u32 ((std::uint32_t)list.size()) + u32 (72);
    for (const auto& t : list)
        out += u32 (t.id) + u32 (t.file) + zeros (16) + u32 (t.start) + u32 (t.length) + zeros (40);
    return out;
}

inline std::string loops (const std::vector<std::uint32_t>& ids)
{
    std::string out = u32 ((std::uint32_t)ids.size());
    for (const auto id : ids)
        out += u32 (id) + zeros (164);
    return out;
}

inline std::string wav (std::uint32_t number, const std::string& path)
{
    return chunk ("wav ", u32 (number) + zeros (4) + path + std::string (1, '\0'));
}

struct Cue
{
    std::uint32_t position, length;
    std::string name;
};

inline std::string cues (const std::vector<Cue>& list)
{
    std::string out = u32 ((std::uint32_t)list.size());
    for (const auto& cue : list)
    {
        // The stored name length includes the closing zero, so "Verse" counts 6.
        const auto field = cue.name + std::string (1, '\0');
        out +=
            u32 (cue.position) + u32 (cue.length) + u16 ((std::uint32_t)field.size()) + zeros (2) + field + zeros (1);
    }
    return out;
}

inline std::string prefixed (const std::string& text)
{
    return u32 ((std::uint32_t)text.size()) + text;
}

/** One effect chain of the paths. */
inline std::string effectChains (const std::vector<std::string>& paths)
{
    std::string body = prefixed ("Chain" + std::string (1, '\0'));
    std::string fixed = zeros (48);
    const auto count = u32 ((std::uint32_t)paths.size());
    // The number of effects goes to offset 32 of the fixed 48 bytes.
    std::memcpy (fixed.data() + 32, count.data(), 4);
    body += fixed;
    for (const auto& path : paths)
        body += prefixed (path) + prefixed ("x");
    // The body length leaves out the 12 closing zeros.
    return u32 (1) + zeros (8) + u32 ((std::uint32_t)body.size()) + body + zeros (12);
}
} // namespace sarnik::auditiontest
