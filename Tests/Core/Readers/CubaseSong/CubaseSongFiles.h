#pragma once

// Old Cubase song files built in the tests from the layout: the header, the
// chunks up to S000, an arrangement block of track and part records with
// short-form events (Atari, or Windows with 96-byte records), its master
// track, and for Atari songs the tempo record behind the block. Written from
// the layout, not from the reader under test.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sarnik::songtest
{

using Bytes = std::vector<std::uint8_t>;

inline void put (Bytes& out, std::size_t at, std::uint64_t value, int width)
{
    if (out.size() < at + (std::size_t) width)
        out.resize (at + (std::size_t) width, 0);
    for (int i = 0; i < width; ++i)
        out[at + (std::size_t) i] = (std::uint8_t) ((value >> (8 * (width - 1 - i))) & 0xFF);
}

struct SongNote
{
    std::uint32_t position;
    std::uint8_t key;
    std::uint8_t velocity;
    std::uint16_t length;
};

struct SongPart
{
    SongPart (std::uint16_t partTrack, std::uint32_t partStart, std::uint32_t partLength, std::vector<SongNote> partNotes,
              std::uint32_t partIdentity = 0, bool isGhost = false)
        : track (partTrack), start (partStart), length (partLength), notes (std::move (partNotes)), identity (partIdentity),
          ghost (isGhost)
    {
    }

    std::uint16_t track;
    std::uint32_t start;
    std::uint32_t length;
    std::vector<SongNote> notes;
    std::uint32_t identity = 0;
    bool ghost = false;
    std::int16_t delay = 0;
    std::int8_t velocityShift = 0;
    std::uint8_t compression = 0;
    std::int8_t transpose = 0;
    std::string name;
};

/** The records of a block; Atari tracks are 70 bytes, their names in the 10 bytes behind them. */
struct BlockWriter
{
    std::uint32_t recordSize = 70;
    Bytes records;
    std::uint32_t eventBlocks = 0;
    std::uint16_t count = 0;
    std::vector<std::pair<std::size_t, std::string>> trackNames;

    /** A Windows track record is twice its size when bytes 96 to 99 are not 0, as they are here: its kind lies at 105. */
    void track (std::uint16_t number, const std::string& name, std::uint8_t kind = 1)
    {
        const auto at = records.size();
        records.resize (at + (recordSize == 70 ? 70 : 2 * recordSize), 0);
        put (records, at + 46, 0xFFFF, 2);
        put (records, at + 54, number, 2);
        put (records, at + 65, 255, 1);
        if (recordSize == 70)
            trackNames.emplace_back (at + 70, name);
        else
        {
            std::memcpy (records.data() + at + 70, name.data(), std::min<std::size_t> (name.size(), 10));
            put (records, at + 96, 1, 4);
            put (records, at + 105, kind, 1);
        }
        ++count;
    }

    void part (const SongPart& plan)
    {
        Bytes units;
        for (const auto& note : plan.notes)
        {
            units.insert (units.end(), { note.key, (std::uint8_t) (note.position >> 16), (std::uint8_t) (note.position >> 8),
                                         (std::uint8_t) note.position, 0x90, note.velocity });
            units.insert (units.end(), { 0x80, 0, (std::uint8_t) (note.length >> 8), (std::uint8_t) note.length, 0, 0 });
        }
        units.insert (units.end(), { 0, 0xFF, 0xFF, 0xFF, 0, 0 });
        const std::size_t eventsAt = recordSize == 70 ? 86 : 112;
        const std::uint32_t blocks = plan.ghost ? 0 : (std::uint32_t) ((eventsAt + units.size() - recordSize + 191) / 192);
        const auto at = records.size();
        records.resize (at + recordSize + 192 * blocks, 0);
        put (records, at + 36, plan.start, 4);
        put (records, at + 40, plan.length, 4);
        put (records, at + 46, blocks, 2);
        put (records, at + 48, plan.identity, 4);
        put (records, at + 54, plan.track, 2);
        put (records, at + 56, (std::uint16_t) plan.delay, 2);
        put (records, at + 60, (std::uint8_t) plan.velocityShift, 1);
        put (records, at + 61, plan.compression, 1);
        put (records, at + 67, (std::uint8_t) plan.transpose, 1);
        put (records, at + 69, plan.ghost ? 0x40 : 0, 1);
        std::memcpy (records.data() + at + 70, plan.name.data(), std::min<std::size_t> (plan.name.size(), 10));
        if (! plan.ghost)
            std::copy (units.begin(), units.end(), records.begin() + (long) (at + eventsAt));
        eventBlocks += blocks;
        ++count;
    }

    /** +0 count, +2 groups, +4 event blocks, +6 master blocks, records, 16 bytes, master list. */
    Bytes block (const std::vector<std::tuple<std::uint32_t, std::uint8_t, std::uint32_t>>& master)
    {
        for (const auto& [at, name] : trackNames)
        {
            if (records.size() < at + 10)
                records.resize (at + 10, 0);
            std::memcpy (records.data() + at, name.data(), std::min<std::size_t> (name.size(), 10));
        }
        Bytes out;
        put (out, 0, count, 2);
        put (out, 2, 0, 2);
        put (out, 4, recordSize == 70 ? eventBlocks : 0, 2);
        put (out, 6, 1, 2);
        out.insert (out.end(), records.begin(), records.end());
        out.resize (out.size() + 16, 0);
        Bytes area (192, 0);
        std::size_t p = 4;
        for (const auto& [position, kind, value] : master)
        {
            put (area, p, position, 4);
            put (area, p + 4, kind, 1);
            put (area, p + 5, value, 3);
            p += 8;
        }
        put (area, p, 0x7FFFFFFF, 4);
        if (recordSize != 70)
            area.resize (p + 8 + 200, 0);
        out.insert (out.end(), area.begin(), area.end());
        return out;
    }
};

/** Header, padding to 222, one chunk and S000, then the block; the Atari tempo record after. */
inline Bytes songFile (bool atari, const Bytes& block, std::uint32_t headerTempo, std::uint8_t masterMode = 0, bool masterOn = true)
{
    Bytes out = atari ? Bytes { 0, 0, 0, 0x48, 0, 0, 6, 2 } : Bytes { 0, 0, 0, 0x48, 0, 0, 6, 4 };
    out.resize (222, 0);
    put (out, 162, headerTempo, 4);
    put (out, 146, masterMode, 1);
    const auto chunk = out.size();
    out.insert (out.end(), { 'A', 'B', '0', '1' });
    put (out, chunk + 4, 1, 2);
    put (out, chunk + 6, 4, 4);
    out.resize (out.size() + 4, 7);
    out.insert (out.end(), { 'S', '0', '0', '0', 0, 0, 0, 0, 0, 0 });
    out.insert (out.end(), block.begin(), block.end());
    if (atari)
    {
        const auto p = out.size() + 394;
        out.resize (p, 0);
        out[p - 19] = masterOn ? 0x02 : 0x00;
        put (out, p - 18, headerTempo, 4);
    }
    return out;
}


} // namespace sarnik::songtest
