#pragma once

// What libopenmpt itself reports of a module through its public interface,
// read here independently of the reader under test: the channels, the rows
// and note cells of every pattern, and the rows that playback reaches, seen by
// rendering the song in small steps.

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace sarnik::test
{

struct LibraryModule
{
    std::int32_t channels = 0;
    std::vector<std::int32_t> rows;
    /** Per pattern, the cells with a note from 1 to 128. */
    std::vector<std::int32_t> noteCells;
    /** Per pattern, those of them that are tone portamento targets. */
    std::vector<std::int32_t> glideCells;
    /** The channels with at least one note. */
    std::vector<std::int32_t> usedChannels;
    std::vector<std::string> sampleNames;
};

inline LibraryModule libraryModule (const std::string& bytes)
{
    std::ostringstream log;
    openmpt::module module (bytes.data(), bytes.size(), log);
    LibraryModule result;
    result.channels = module.get_num_channels();
    std::vector<bool> used ((std::size_t) result.channels, false);
    for (std::int32_t p = 0; p < module.get_num_patterns(); ++p)
    {
        const auto rows = module.get_pattern_num_rows (p);
        std::int32_t notes = 0, glides = 0;
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < result.channels; ++c)
            {
                const auto note = module.get_pattern_row_channel_command (p, r, c, openmpt::module::command_note);
                if (note < 1 || note > 128)
                    continue;
                ++notes;
                used[(std::size_t) c] = true;
                const auto effect = module.get_pattern_row_channel_command (p, r, c, openmpt::module::command_effect);
                const auto volume = module.get_pattern_row_channel_command (p, r, c, openmpt::module::command_volumeffect);
                if (effect == 4 || effect == 6 || effect == 55 || volume == 11)
                    ++glides;
            }
        result.rows.push_back (rows);
        result.noteCells.push_back (notes);
        result.glideCells.push_back (glides);
    }
    for (std::size_t c = 0; c < used.size(); ++c)
        if (used[c])
            result.usedChannels.push_back ((std::int32_t) c);
    result.sampleNames = module.get_sample_names();
    return result;
}

/** The (pattern, row) of every row playback reaches, once per visit; a row
    played twice in a row counts once. At the song's end the library already
    stands on the row it would play next, an order and row played before:
    that one is not played. */
inline std::vector<std::pair<std::int32_t, std::int32_t>> playedRows (const std::string& bytes)
{
    std::ostringstream log;
    openmpt::module module (bytes.data(), bytes.size(), log);
    module.set_repeat_count (0);
    std::vector<std::pair<std::int32_t, std::int32_t>> rows;
    std::vector<std::pair<std::int32_t, std::int32_t>> places;
    std::int32_t order = -1, row = -1;
    std::vector<float> buffer (16);
    while (module.read (8000, buffer.size(), buffer.data()) > 0)
    {
        if (module.get_current_order() == order && module.get_current_row() == row)
            continue;
        order = module.get_current_order();
        row = module.get_current_row();
        rows.push_back ({ module.get_current_pattern(), row });
        places.push_back ({ order, row });
    }
    if (places.size() > 1 && std::find (places.begin(), places.end() - 1, places.back()) != places.end() - 1)
        rows.pop_back();
    return rows;
}

} // namespace sarnik::test
