// The pattern cells as the loader reads them, side by side and skipping the
// columns an empty cell leaves unasked, against a plain read here of all six
// of the library's values of every cell one after another; and the row walk
// over flow commands spread through many patterns and channels, which the
// loader gathers pattern by pattern, against the rows libopenmpt's own
// playback reaches.

#include "Core/Readers/Tracker/TrackerFile.h"

#include "Support/FixtureFiles.h"
#include "TrackerOracle.h"
#include "TrackerTestModules.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <libopenmpt/libopenmpt.hpp>

#include <sstream>

namespace sarnik
{
namespace
{
using namespace test;

std::string cellText (const TrackerCell& c)
{
    return std::to_string (c.note) + " i" + std::to_string (c.instrument) + " v" + std::to_string (c.volume)
           + (c.hasVolume ? "+" : "") + " d" + std::to_string (c.delayTicks) + " c" + std::to_string (c.cutTick)
           + (c.hasCut ? "+" : "") + (c.keyOff ? " off" : "") + (c.noteCut ? " cut" : "") + (c.noteFade ? " fade" : "")
           + (c.glide ? " glide" : "") + (c.pitchEffect ? " pitch" : "") + (c.attackEffect ? " attack" : "");
}

/** Every cell's summary from all six values, asked for one cell after another. */
std::vector<std::vector<std::string>> plainCells (const std::string& bytes)
{
    std::ostringstream log;
    openmpt::module library (bytes.data(), bytes.size(), log);
    using M = openmpt::module;
    std::vector<std::vector<std::string>> patterns;
    const auto channels = library.get_num_channels();
    for (std::int32_t p = 0; p < library.get_num_patterns(); ++p)
    {
        auto& cells = patterns.emplace_back();
        for (std::int32_t r = 0; r < library.get_pattern_num_rows (p); ++r)
            for (std::int32_t c = 0; c < channels; ++c)
            {
                const auto value = [&] (int command) { return library.get_pattern_row_channel_command (p, r, c, command); };
                cells.push_back (cellText (summariseTrackerCell (value (M::command_note), value (M::command_instrument),
                                                                 value (M::command_volumeffect), value (M::command_effect),
                                                                 value (M::command_volume), value (M::command_parameter))));
            }
    }
    return patterns;
}

std::vector<std::vector<std::string>> loadedCells (const TrackerModule& module)
{
    std::vector<std::vector<std::string>> patterns;
    for (const auto& pattern : module.patterns)
    {
        auto& cells = patterns.emplace_back();
        for (const auto& cell : pattern.cells)
            cells.push_back (cellText (cell));
    }
    return patterns;
}

std::vector<std::pair<std::int32_t, std::int32_t>> walked (const TrackerModule& module)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> rows;
    for (const auto& row : module.rowWalk)
        rows.push_back ({ (std::int32_t) row.pattern, (std::int32_t) row.row });
    return rows;
}

/** 24 patterns of 64 rows and 12 channels: notes, key-offs, volumes, pitch and
    attack effects, note delays and cuts everywhere, and in a few patterns and
    channels the flow commands: speed and tempo, a break, a loop from the pattern's start, a row delay
    and a jump past two orders. */
std::string manyPatternModule()
{
    constexpr unsigned channels = 12;
    std::vector<std::vector<std::vector<XmCell>>> patterns (24, std::vector<std::vector<XmCell>> (64, std::vector<XmCell> (channels)));
    for (unsigned p = 0; p < patterns.size(); ++p)
        for (unsigned r = 0; r < 64; ++r)
            for (unsigned c = 0; c < channels; ++c)
            {
                auto& cell = patterns[p][r][c];
                const auto k = (p * 31 + r * 7 + c * 13) % 23;
                if (k < 6)
                    cell = { 1 + (p * 5 + r + c * 3) % 96, 1 + k % 2, k % 3 == 0 ? 0x10 + r % 65 : 0 };
                else if (k == 7)
                    cell.note = 97;
                else if (k == 8)
                    cell.instrument = 2;
                else if (k == 9)
                    cell.volume = 0xF3; // tone portamento in the volume column
                static const std::pair<unsigned, unsigned> effects[] = { { 0, 0x37 }, { 1, 0x04 }, { 3, 0x10 }, { 4, 0x44 },
                                                                         { 9, 0x20 }, { 0xC, 0x30 }, { 0xE, 0xD2 },
                                                                         { 0xE, 0xC3 }, { 0xE, 0x12 }, { 0xE, 0x93 } };
                if ((r + c) % 5 == 0)
                {
                    const auto& [effect, parameter] = effects[(p + r + c) % 10];
                    cell.effect = effect;
                    cell.parameter = parameter;
                }
            }
    const auto flow = [&] (unsigned p, unsigned r, unsigned c, unsigned effect, unsigned parameter)
    {
        patterns[p][r][c].effect = effect;
        patterns[p][r][c].parameter = parameter;
    };
    flow (2, 16, 11, 0xF, 3);
    flow (4, 0, 9, 0xF, 0x90);
    flow (5, 20, 10, 0xD, 0x08);
    flow (8, 0, 7, 0xE, 0x60);
    flow (8, 10, 7, 0xE, 0x62);
    flow (11, 30, 10, 0xE, 0xE2);
    flow (14, 40, 11, 0xB, 17);
    flow (19, 0, 9, 0xF, 6);
    std::vector<unsigned> orders;
    for (unsigned o = 0; o < patterns.size(); ++o)
        orders.push_back (o);

    XmInstrument lead;
    lead.name = "Lead";
    lead.samples = { { "Low", std::vector<int> (64, 20), false, 40 }, { "High", std::vector<int> (32, -20), false, 64 } };
    for (std::size_t key = 48; key < 96; ++key)
        lead.keymap[key] = 1;
    XmInstrument pad;
    pad.samples = { { "Pad", std::vector<int> (16, 5) } };
    return xmFile (channels, patterns, orders, { lead, pad });
}

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string ((const char*) block.getData(), block.getSize());
}

TEST (TrackerCellReading, CellsAreThoseOfAPlainReadOfEveryValue)
{
    std::vector<std::pair<std::string, std::string>> modules { { "many patterns", manyPatternModule() } };
    for (const auto* name : { "test.mod", "test.xm", "test.s3m" })
        if (const auto file = fixtureFile ("modules", name); ! fixtureMissing (file))
            modules.push_back ({ name, bytesOf (file) });
    for (const auto& [name, bytes] : modules)
    {
        const auto module = loadTrackerModule (bytes.data(), bytes.size());
        ASSERT_TRUE (module.has_value()) << name;
        const auto plain = plainCells (bytes);
        const auto loaded = loadedCells (*module);
        ASSERT_EQ (loaded.size(), plain.size()) << name;
        for (std::size_t p = 0; p < plain.size(); ++p)
            EXPECT_EQ (loaded[p], plain[p]) << name << ", pattern " << p;
    }
}

TEST (TrackerCellReading, FlowCommandsOfManyPatternsAndChannelsLeadTheWalk)
{
    const auto bytes = manyPatternModule();
    const auto module = loadTrackerModule (bytes.data(), bytes.size());
    ASSERT_TRUE (module.has_value());
    const auto played = playedRows (bytes);
    EXPECT_EQ (walked (*module), played);
    // The break, the loop, the row delay and the jump each change the rows.
    EXPECT_NE (played.size(), 24u * 64u);
    EXPECT_TRUE (module->tempoVaries);
    EXPECT_TRUE (module->hasTempo);
    EXPECT_DOUBLE_EQ (module->tempo, 125.0);
    ASSERT_FALSE (module->rowWalk.empty());
    EXPECT_EQ (module->rowWalk.back().ticksPerRow, 6u);
}

} // namespace
} // namespace sarnik
