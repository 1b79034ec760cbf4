#pragma once

// GoatTracker song files built from their layout: the table layout of "GTS2"
// to "GTS5" and the legacy layout of "GTS!".

#include "Core/Readers/Retro/RetroTestSupport.h"

#include <array>
#include <string>
#include <vector>

namespace sarnik::retrotest
{

struct GoatTrackerBytes
{
    std::string identifier = "GTS5";
    std::string name = "Song";
    std::string author = "Author";
    std::string copyright = "2024";
    /** Per subtune, per voice: the entries (ending in 0xFF) and then the restart position. */
    std::vector<std::vector<Bytes>> subtunes;
    std::vector<std::string> instrumentNames { "Lead" };
    int tables = 4;
    /** Rows without the end row, which is added. */
    std::vector<std::vector<std::array<std::uint8_t, 4>>> patterns;

    Bytes tableLayout() const
    {
        Bytes out;
        header (out);
        put8 (out, (unsigned) instrumentNames.size());
        for (const auto& instrument : instrumentNames)
        {
            out.insert (out.end(), 9, 0);
            putField (out, instrument, 16);
        }
        for (int t = 0; t < tables; ++t)
        {
            put8 (out, 1);
            put16le (out, 0);
        }
        put8 (out, (unsigned) patterns.size());
        for (const auto& pattern : patterns)
        {
            put8 (out, (unsigned) pattern.size() + 1);
            for (const auto& row : pattern)
                out.insert (out.end(), row.begin(), row.end());
            out.insert (out.end(), { 0xFF, 0, 0, 0 });
        }
        return out;
    }

    /** The legacy layout; the rows are the three stored bytes, their last byte of four unused. */
    Bytes legacyLayout (std::size_t tail = 256) const
    {
        Bytes out;
        header (out);
        for (int i = 0; i < 31; ++i)
        {
            out.insert (out.end(), 7, 0);
            put8 (out, 2);
            putField (out, i < (int) instrumentNames.size() ? instrumentNames[(std::size_t) i] : "", 16);
            out.insert (out.end(), 2, 0);
        }
        put8 (out, (unsigned) patterns.size());
        for (const auto& pattern : patterns)
        {
            put8 (out, (unsigned) (pattern.size() + 1) * 3);
            for (const auto& row : pattern)
                out.insert (out.end(), row.begin(), row.begin() + 3);
            out.insert (out.end(), { 0xFF, 0, 0 });
        }
        out.insert (out.end(), tail, 0);
        return out;
    }

private:
    void header (Bytes& out) const
    {
        putText (out, identifier);
        putField (out, name, 32);
        putField (out, author, 32);
        putField (out, copyright, 32);
        put8 (out, (unsigned) subtunes.size());
        for (const auto& subtune : subtunes)
            for (const auto& list : subtune)
            {
                put8 (out, (unsigned) list.size() - 1);
                out.insert (out.end(), list.begin(), list.end());
            }
    }
};

/** One orderlist: the entries, an end mark and the restart position 0. */
inline Bytes orderlist (std::initializer_list<std::uint8_t> entries, std::uint8_t restart = 0)
{
    Bytes list (entries);
    list.push_back (0xFF);
    list.push_back (restart);
    return list;
}

/** A pattern of the row count whose rows are empty, with notes placed at some rows. */
inline std::vector<std::array<std::uint8_t, 4>> pattern (std::size_t rows,
                                                        std::initializer_list<std::pair<std::size_t, std::array<std::uint8_t, 4>>> placed = {})
{
    std::vector<std::array<std::uint8_t, 4>> out (rows, { 0, 0, 0, 0 });
    for (const auto& [row, value] : placed)
        out[row] = value;
    return out;
}

/** A three-voice song laid out as game songs are: subtune 1 turns the music off (every voice
    plays an empty pattern of rests), the music is in subtunes 2 and 3. Subtune 2 (32 rows) holds
    8 melody and 4 bass notes, subtune 3 (16 rows) 8 and 8; the third voice is silent throughout. */
inline GoatTrackerBytes musicOffFirstSong()
{
    constexpr std::uint8_t restRow = 0xBD, keyOff = 0xBE;
    GoatTrackerBytes song;
    song.name = "Game";
    song.patterns = {
        pattern (16, {}),
        pattern (16, { { 0, { 0x70, 1, 0, 0 } }, { 4, { 0x74, 1, 0, 0 } }, { 8, { 0x77, 1, 0, 0 } },
                       { 12, { 0x7C, 1, 0, 0 } }, { 14, { keyOff, 0, 0, 0 } } }),
        pattern (16, { { 0, { 0x64, 2, 0, 0 } }, { 8, { 0x67, 2, 0, 0 } } }),
        pattern (8, { { 0, { 0x70, 1, 0, 0 } }, { 2, { 0x72, 1, 0, 0 } }, { 4, { 0x74, 1, 0, 0 } },
                      { 6, { 0x75, 1, 0, 0 } } }),
    };
    for (auto& row : song.patterns[0])
        row[0] = restRow;
    song.subtunes = {
        { orderlist ({ 0 }), orderlist ({ 0 }), orderlist ({ 0 }) },
        // The melody twice; the bass loops through its restart position.
        { orderlist ({ 1, 1 }), orderlist ({ 2 }), orderlist ({ 0 }) },
        // A repeat mark plays the run twice; the other voice loops it.
        { orderlist ({ 0xD1, 3 }), orderlist ({ 3 }), orderlist ({ 0 }) },
    };
    return song;
}

} // namespace sarnik::retrotest
