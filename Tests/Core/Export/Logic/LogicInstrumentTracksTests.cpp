// Instrument tracks on a small base: the first added one comes from the
// instrument template with its heavier strip and extra blocks, further ones
// copy the newest, every one takes a free instrument strip, a row before the
// output row and a drummer entry; the strips get numbered, then named.

#include "Core/Export/Logic/LogicInstrumentTracks.h"

#include "Support/LogicProjectBytes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::logic;

// The list of states starts empty, so any entry found after writing was added by the call.
const std::string drummerText = "{\"drummerModelTrackStates\":{},\"autoSelectRegions\":true}";

// The link is copied to offset 153. With 16 link bytes the payload needs at least 169, the size
// used for the free strips; a smaller one would be written past its end.
Bytes instrumentStrip (const Bytes& link, std::size_t payloadSize)
{
    Bytes payload (payloadSize, 0);
    payload[76] = 0x29;
    payload[77] = 0xF5;
    std::copy (link.begin(), link.end(), payload.begin() + 153);
    return payload;
}

// One instrument and as many free strips as asked for, so a test decides when they run out. The
// total capacity is one more than the argument.
std::vector<Block> instrumentBase (int freeStrips)
{
    Bytes song (300, 0);
    // The highest key is 0x5C0000 although the instrument itself has 0x580000. Added tracks are
    // expected to continue from this field, at 0x600000 and 0x640000.
    put32 (song, 128 - 36, 0x5C0000);
    put16 (song, 246 - 36, 2);
    Bytes genm (36, 0);
    genm.insert (genm.end(), drummerText.begin(), drummerText.end());
    auto inst = trackObject ("Inst 1", 1, linkOf (40));
    inst[116 - 36] = 1;
    std::vector<Block> blocks {
        { "Song", 0, 0, song },
        { "Envi", 0, 0x50, Bytes (200, 0) },
        { "Envi", 0, 0x58, inst },
        { "AuCO", 0, 0, instrumentStrip (linkOf (40), 185) },
    };
    // Sixteen zero bytes in place of a link mark a strip as free.
    for (int i = 0; i < freeStrips; ++i)
        blocks.push_back ({ "AuCO", 0, 0, instrumentStrip (Bytes (16, 0), 169), 0, std::uint32_t (102 + i) });
    blocks.push_back ({ "Trak", 0, 4, arrangementRow (0x580000) });
    blocks.push_back ({ "Trak", 0, 4, arrangementRow (0x500000) });
    blocks.push_back ({ "GenM", 0, 0, genm });
    return blocks;
}

/** The base saved with one more instrument: "Inst 2" at key 0x600000, the heavier strip, two slots and a sequence. */
std::vector<Block> instrumentTemplateBlocks()
{
    // The insertions depend on their order, as each one shifts the blocks behind it. The existing
    // strip is replaced first, while it is still at index 3. The new track object then pushes it
    // to 4, the new strip goes in behind it at 5, and the two slots follow at 6 and 7.
    auto blocks = instrumentBase (3);
    blocks[3].payload = instrumentStrip (linkOf (40), 205);
    blocks.insert (blocks.begin() + 3, { "Envi", 0, 0x60, trackObject ("Inst 2", 103, linkOf (60)) });
    blocks.insert (blocks.begin() + 5, { "AuCO", 0, 0, instrumentStrip (linkOf (60), 169) });
    blocks.insert (blocks.begin() + 6, { "AuCU", 0, 0, Bytes (300, 1) });
    blocks.insert (blocks.begin() + 7, { "AuCU", 0, 0, Bytes (300, 2), 0, 5 });
    // Inserting one before the end keeps GenM as the last block.
    blocks.insert (blocks.end() - 1, { "MSeq", 0, 0x400, Bytes (40, 0) });
    return blocks;
}

LogicTemplateBlocks templateOf (const std::vector<Block>& blocks)
{
    return readLogicTemplateBlocks (fileOf (blocks));
}

// Pairs each instrument's key with its name. Sorting by key frees the comparisons from the order
// in which blocks were inserted.
std::vector<std::pair<std::uint32_t, std::string>> instruments (const LogicTemplateBlocks& blocks)
{
    const auto flat = flattenLogicBlocks (blocks);
    std::vector<std::pair<std::uint32_t, std::string>> out;
    for (std::size_t i = 0; i < flat.size(); ++i)
        if (isLogicInstrumentChannelStrip (flat, i))
        {
            // The length is read first because the name has no terminator to search for; the text
            // runs from 196 for that many bytes.
            const auto length = leU16At (flat[i].bytes, 194);
            out.emplace_back (objectKey (flat[i]),
                              std::string (flat[i].bytes.begin() + 196, flat[i].bytes.begin() + 196 + length));
        }
    std::sort (out.begin(), out.end());
    return out;
}

TEST (LogicInstrumentTracks, addedTracksTakeFreeStripsRowsAndNames)
{
    const auto instrumentTemplate = templateOf (instrumentTemplateBlocks());
    auto base = templateOf (instrumentBase (3));
    std::string detail;
    // The same template serves for both template arguments. The count of 3 includes the existing
    // instrument, so two are added: the first from the template, the second as a copy of the
    // newest.
    ASSERT_TRUE (writeLogicInstrumentTracks (base, instrumentTemplate, instrumentTemplate, 3, detail)) << detail;
    using Named = std::vector<std::pair<std::uint32_t, std::string>>;
    EXPECT_EQ (instruments (base), (Named { { 0x580000u, "Sarnik 1" }, { 0x600000u, "Sarnik 2" }, { 0x640000u, "Sarnik 3" } }));
    // Names are given out in key order. Two names for three tracks leave the last one with its
    // numbered name.
    nameLogicInstrumentChannelStrips (base, { "Keys", "Bass" });
    EXPECT_EQ (instruments (base), (Named { { 0x580000u, "Keys" }, { 0x600000u, "Bass" }, { 0x640000u, "Sarnik 3" } }));
    // One instrument plus three free strips; taking two of them does not change the sum.
    EXPECT_EQ (logicInstrumentTrackCapacity (base), 4);

    std::vector<std::string> rows;
    std::size_t slots = 0, sequences = 0;
    std::string drummer;
    for (const auto& block : base.blocks)
    {
        // The upper half of the key is enough to tell rows apart: 0x580000 becomes 88, 0x600000
        // becomes 96, 0x640000 becomes 100 and the output's 0x500000 becomes 80.
        if (block.tag == "karT")
            rows.push_back (std::to_string (leU32At (block.payload, 6) >> 16) + "#" + std::to_string (block.header[18]));
        slots += block.tag == "UCuA" ? 1 : 0;
        // The sequence was built with key 0x400, which the block header holds 16 bits higher, as
        // 0x4000000.
        sequences += block.tag == "qeSM" && leU32At (block.header, 8) == 0x4000000 ? 1 : 0;
        if (block.tag == "MneG")
            drummer.assign (block.payload.begin(), block.payload.end());
    }
    // The block order matters as well as the numbers: both new rows must stand between the
    // existing instrument and the output.
    EXPECT_EQ (rows, (std::vector<std::string> { "88#0", "96#2", "100#3", "80#4" }));
    // The base has no slots or sequence, so these come from the template. They arrive once, with
    // the first added track, and the copy made for the second brings no more.
    EXPECT_EQ (slots, 2u);
    EXPECT_EQ (sequences, 1u);
    EXPECT_NE (drummer.find ("\"00800000-0000-0000-0000-000000000002\":{\"keepDrumKitWhenChangingDrummer\":false,"),
               std::string::npos)
        << drummer;
    EXPECT_NE (drummer.find ("\"00800000-0000-0000-0000-000000000004\":{"), std::string::npos);
    const auto song = std::find_if (base.blocks.begin(), base.blocks.end(), [] (const auto& b) { return b.tag == "gnoS"; });
    // Without a Song block the iterator would be the end, and the reads below would go through it,
    // so the test stops here.
    ASSERT_NE (song, base.blocks.end());
    EXPECT_EQ (leU32At (song->payload, 128 - 36), 0x640000u);
    EXPECT_EQ (leU16At (song->payload, 246 - 36), 4u);
}

TEST (LogicInstrumentTracks, failuresLeaveTheBaseAsItWas)
{
    const auto instrumentTemplate = templateOf (instrumentTemplateBlocks());
    struct Case
    {
        const char* what;
        int freeStrips;
        std::int32_t count;
        bool ownTemplate;
        const char* detail;
    };
    // The second case has one free strip for two added tracks, so it covers running out partway.
    // The third uses the base as its own template, which holds no second instrument to take.
    for (const auto& c : std::vector<Case> {
             { "none", 3, 0, false, "target instrument count is below the existing count" },
             { "strips run out", 1, 3, false, "no free instrument channel strip" },
             { "template without a further instrument", 3, 2, true, "one-instrument reference has no added instrument" } })
    {
        auto base = templateOf (instrumentBase (c.freeStrips));
        const auto before = writeLogicProjectData (base);
        std::string detail;
        // With ownTemplate set this refers to base itself, not to a copy.
        const auto& source = c.ownTemplate ? base : instrumentTemplate;
        // The copy keeps the template separate from the base being written, so the call cannot
        // alter its own source.
        const auto sourceCopy = source;
        EXPECT_FALSE (writeLogicInstrumentTracks (base, sourceCopy, sourceCopy, c.count, detail)) << c.what;
        EXPECT_EQ (detail, c.detail) << c.what;
        EXPECT_EQ (writeLogicProjectData (base), before) << c.what;
    }
}
} // namespace
} // namespace sarnik
