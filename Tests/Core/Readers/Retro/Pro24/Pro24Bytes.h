/*
 * Builds the bytes of a Pro-24 song in memory, so that a test can change one part while the others
 * stay consistent. A test fills the fields of Pro24Bytes, writes its event lists with list() and
 * calls file(). That method first works out where each part will lie, because the header and the
 * pattern entries hold pointers to parts written after them, and then appends the parts in that
 * same order. The fields stay unchanged, so a test may alter one and call file() again.
 */
#pragma once

// Pro-24 songs built from their layout: header, track table, master track with its mark, and the
// event lists the pattern entries point at.

#include "Core/Readers/Retro/RetroTestSupport.h"

#include <array>
#include <bit>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace sarnik::retrotest
{

constexpr std::uint32_t pro24Base = 0x10000;

struct Pro24Bytes
{
    struct Entry
    {
        std::uint32_t start = 0;
        std::uint32_t length = 96;
        /** Index into lists; -1 points into the header. */
        int list = 0;
        bool settings = false;
    };
    std::uint32_t headerSize = 752;
    std::uint16_t tempo = 120;
    std::array<std::uint8_t, 24> channels {};
    std::array<std::vector<Entry>, 24> tracks;
    std::array<std::string, 24> names;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> master { { 0, 1 } };
    std::vector<Bytes> lists;
    bool withMark = true;
    // How many tracks, counted from the first, get an end entry. Below 24 the table is too short,
    // and the tracks without an end lose their name as well.
    int trackEnds = 24;

    Bytes file() const
    {
        std::size_t entries = (std::size_t) trackEnds;
        for (const auto& track : tracks)
            entries += track.size();
        const std::size_t masterAt = headerSize + 32 * entries;
        const std::size_t dataAt = masterAt + 8 * master.size() + 8;
        std::vector<std::size_t> listAt;
        std::size_t at = dataAt;
        for (const auto& list : lists)
        {
            listAt.push_back (at);
            at += list.size();
        }
        // Short songs are padded with zeros to 1520 bytes, one more than the length the header
        // test expects to be rejected.
        const std::size_t size = std::max<std::size_t> (at, 1520);
        // With one pattern entry the master track lies at 752 + 32 * 25 = 1552 and its pointer is
        // 1552 - 752 + 0x10000 = 0x10320. The base itself therefore stands for the first byte
        // behind the header.
        const auto pointer = [] (std::size_t offset, std::uint32_t header) { return (std::uint32_t) (offset - header + pro24Base); };

        Bytes out (headerSize, 0);
        set32be (out, 0, pro24Base);
        set32be (out, 4, (std::uint32_t) (size - headerSize));
        set32be (out, 12, pointer (masterAt, headerSize));
        for (std::size_t i = 0; i < 24; ++i)
            out[24 + i] = channels[i];
        set16be (out, 482, tempo);
        int ends = 0;
        for (std::size_t t = 0; t < 24; ++t)
        {
            for (const auto& e : tracks[t])
            {
                Bytes entry (32, 0);
                set32be (entry, 0, e.start);
                set32be (entry, 4, e.list < 0 ? pro24Base : pointer (listAt[(std::size_t) e.list], headerSize));
                set32be (entry, 8, e.length);
                entry[14] = 0x80;
                entry[16] = e.settings ? 0x40 : 0x80;
                entry[18] = 0x01;
                out.insert (out.end(), entry.begin(), entry.end());
            }
            if (ends++ < trackEnds)
            {
                Bytes end (32, 0);
                set32be (end, 0, 0x0FFFFFFF);
                // The name starts at byte 22 of a 32-byte entry, so it may have at most 10
                // characters.
                for (std::size_t c = 0; c < names[t].size(); ++c)
                    end[22 + c] = (std::uint8_t) names[t][c];
                out.insert (out.end(), end.begin(), end.end());
            }
        }
        for (const auto& [time, kind] : master)
        {
            put32be (out, time);
            out.insert (out.end(), { kind, 0, 0, 0 });
        }
        put32be (out, 0x7FFFFFFF);
        put32be (out, withMark ? 0x12345678 : 0);
        for (const auto& list : lists)
            out.insert (out.end(), list.begin(), list.end());
        out.resize (size, 0);
        return out;
    }
};

/** Status, notes as data bytes and time steps, the end mark. */
inline Bytes list (std::initializer_list<std::uint8_t> body, bool end = true)
{
    Bytes out (body);
    if (end)
        out.insert (out.end(), { 0xFF, 0x00 });
    return out;
}

} // namespace sarnik::retrotest
