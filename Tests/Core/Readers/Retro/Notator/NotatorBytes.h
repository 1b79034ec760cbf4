#pragma once

// Notator songs and track blocks built from their layout: 6-byte events at 20-bit positions, blocks
// with their heads, the slot table and the arrangement.

#include "Core/Readers/Retro/RetroTestSupport.h"

#include <array>
#include <bit>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace sarnik::retrotest
{

constexpr unsigned start = 7680;

/** One 6-byte event at a 20-bit position. */
inline Bytes event (unsigned key, unsigned kind, unsigned position, unsigned velocity = 0, unsigned channel = 0)
{
    return { (std::uint8_t) key, (std::uint8_t) (kind << 4 | ((position >> 16) & 0x0F)), (std::uint8_t) (position >> 8),
             (std::uint8_t) position, (std::uint8_t) (velocity << 1), (std::uint8_t) channel };
}

inline Bytes endEvent()
{
    return { 0, 0x0F, 0xFF, 0xFE, 0, 0 };
}

/** A note from start + at for length ticks. */
inline std::vector<Bytes> note (unsigned key, unsigned at, unsigned length, unsigned channel = 0)
{
    return { event (key, 9, start + at, 100, channel), event (key, 8, start + at + length, 0, channel) };
}

/** A track block: its head of the given length, then the events and the end event. */
inline Bytes block (const std::vector<Bytes>& events, const std::string& name = "", unsigned channel = 0, std::size_t head = 44,
             bool settings = false)
{
    Bytes out (head, 0);
    out[2] = 0x2C;
    out[3] = (std::uint8_t) channel;
    if (settings)
        out[10] = 1;
    for (std::size_t i = 0; i < name.size() && i < 8; ++i)
        out[22 + i] = (std::uint8_t) name[i];
    for (const auto& e : events)
        out.insert (out.end(), e.begin(), e.end());
    const auto end = endEvent();
    out.insert (out.end(), end.begin(), end.end());
    return out;
}

inline std::vector<Bytes> join (std::initializer_list<std::vector<Bytes>> parts)
{
    std::vector<Bytes> out;
    for (const auto& part : parts)
        out.insert (out.end(), part.begin(), part.end());
    return out;
}

struct NotatorBytes
{
    std::uint8_t numerator = 4;
    std::uint16_t barTicks = 768;
    std::uint32_t tempo = 1200000;
    std::vector<Bytes> blocks;
    /** (pattern × 16 + slot, block index). */
    std::vector<std::pair<std::size_t, std::size_t>> slots;
    /** (pattern, position, setting); none leaves the arrangement out. */
    std::optional<std::vector<std::tuple<unsigned, unsigned, unsigned>>> arrangement;
    bool arrangementEnds = true;

    Bytes file() const
    {
        Bytes out (7488, 0);
        out[0] = 0x3B;
        out[1] = 0x9E;
        out[4] = 0x06;
        out[5] = 0x50;
        out[29] = numerator;
        set16be (out, 34, barTicks);
        set32be (out, 1008, tempo);
        for (std::size_t i = 0; i < 1600; ++i)
            set32be (out, 1088 + 4 * i, 7488);
        // Blocks lie behind the table's end, whose offset marks an empty slot.
        out.resize (7488 + 44, 0);
        std::vector<std::size_t> at;
        for (const auto& b : blocks)
        {
            at.push_back (out.size());
            out.insert (out.end(), b.begin(), b.end());
        }
        for (const auto& [index, which] : slots)
            set32be (out, 1088 + 4 * index, (std::uint32_t) at[which]);
        if (arrangement.has_value())
        {
            set32be (out, 1036, (std::uint32_t) out.size());
            Bytes head (44, 0);
            head[2] = 0x2C;
            out.insert (out.end(), head.begin(), head.end());
            for (const auto& [pattern, position, setting] : *arrangement)
            {
                Bytes entry (24, 0);
                const auto e = event (pattern, 0, start + position);
                std::copy (e.begin(), e.begin() + 4, entry.begin());
                entry[0] = (std::uint8_t) pattern;
                entry[5] = (std::uint8_t) setting;
                out.insert (out.end(), entry.begin(), entry.end());
            }
            if (arrangementEnds)
            {
                Bytes end (24, 0);
                const auto e = endEvent();
                std::copy (e.begin(), e.end(), end.begin());
                out.insert (out.end(), end.begin(), end.end());
            }
        }
        if (out.size() < 7532)
            out.resize (7532, 0);
        return out;
    }
};

} // namespace sarnik::retrotest
