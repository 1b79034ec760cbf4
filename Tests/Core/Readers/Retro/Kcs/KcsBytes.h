/*
 * Turns a list of named entries into the bytes a KCS reader takes in. block() fills a fixed
 * 9424-byte area of tables and appends the events in list order, so tables and events agree by
 * construction; cub() wraps that result. noteOn() and noteOff() pack notes into the event fields
 * that block() later cuts to bytes.
 */
#pragma once

// KCS song blocks built from their layout: the entry tables, names, header values and 6-byte events,
// as the block of an ".all" file or behind the prefix of a ".cub" file.

#include "Core/Readers/Retro/RetroTestSupport.h"

#include <array>
#include <bit>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace sarnik::retrotest
{

struct KcsEvent
{
    unsigned step, status, data1, data2, data3;
};

/** A song block; entries take their events in table order (sequences, then tracks). */
struct KcsBytes
{
    struct Entry
    {
        bool sequence;
        int number;
        std::string name;
        std::vector<KcsEvent> events;
    };
    std::vector<Entry> entries;
    std::optional<std::pair<float, unsigned>> header;

    Bytes block() const
    {
        Bytes out (9424, 0);
        for (std::size_t i = 0; i < 128; ++i)
        {
            // An unused entry holds 0xFFFFFFFF, since 0 would name the first event.
            set32be (out, 4 * i, 0xFFFFFFFF);
            set32be (out, 768 + 4 * i, 0xFFFFFFFF);
        }
        for (std::size_t j = 0; j < 64; ++j)
        {
            set32be (out, 512 + 4 * j, 0xFFFFFFFF);
            set32be (out, 1280 + 4 * j, 0xFFFFFFFF);
        }
        set16be (out, 6944, 0xFFFF);
        if (header.has_value())
        {
            set16be (out, 6944, 0);
            set32be (out, 7068, std::bit_cast<std::uint32_t> (header->first));
            set16be (out, 7072, header->second);
        }
        std::uint32_t next = 0;
        Bytes events;
        for (const auto& entry : entries)
        {
            const auto firstAt = (entry.sequence ? 0 : 512) + 4 * (std::size_t) entry.number;
            const auto lastAt = (entry.sequence ? 768 : 1280) + 4 * (std::size_t) entry.number;
            set32be (out, firstAt, next);
            next += (std::uint32_t) entry.events.size();
            // The last index is inclusive: entries of 10 and 11 events get 0-9 and 10-20. An entry
            // without events gets a last index one below its first.
            set32be (out, lastAt, next - 1);
            const auto nameAt = (entry.sequence ? 1728 : 2752) + 8 * (std::size_t) entry.number;
            for (std::size_t c = 0; c < entry.name.size() && c < 8; ++c)
                out[nameAt + c] = (std::uint8_t) entry.name[c];
            for (const auto& e : entry.events)
            {
                put16be (events, e.step);
                events.insert (events.end(), { (std::uint8_t) e.status, (std::uint8_t) e.data1, (std::uint8_t) e.data2,
                                               (std::uint8_t) e.data3 });
            }
        }
        out.insert (out.end(), events.begin(), events.end());
        return out;
    }

    Bytes cub() const
    {
        const auto b = block();
        Bytes out (4, 0);
        put32be (out, (std::uint32_t) b.size());
        out.insert (out.end(), b.begin(), b.end());
        return out;
    }
};

inline KcsEvent noteOn (unsigned step, unsigned key, unsigned velocity, unsigned duration = 0, unsigned channel = 0)
{
    // The duration has ten bits: bit 9 sits on top of the key byte, bit 8 on top of the velocity
    // byte, the rest in data3. 528 is 0x210, so key 60 becomes 0xBC and data3 0x10. Higher bits
    // are lost.
    return { step, 0x90 | channel, key | ((duration >> 9) & 1) << 7, velocity | ((duration >> 8) & 1) << 7, duration & 0xFF };
}

inline KcsEvent noteOff (unsigned step, unsigned key, unsigned channel = 0)
{
    return { step, 0x80 | channel, key, 0, 0 };
}

} // namespace sarnik::retrotest
