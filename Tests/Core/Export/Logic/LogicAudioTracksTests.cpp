// Audio tracks on a small base: one keeps the base and takes its name, two
// take the audio template, every further one is a clone on a free audio
// strip with its arrangement row before the output row, its channel row
// moved behind the audio rows, a drummer entry and the grown counters.

#include "Core/Export/Logic/LogicAudioTracks.h"

#include "Support/LogicProjectBytes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::logic;

// The object number sits at payload offset 8, unlike an arrangement row, whose key is read at
// payload offset 6.
Bytes channelRow (std::uint32_t objectNumber, std::uint8_t number)
{
    Bytes payload (57, 0);
    put32 (payload, 8, objectNumber);
    return payload;
}

const std::string drummer = "{\"drummerModelTrackStates\":{\"00800000-0000-0000-0000-000000000001\":{\"keepDrumKit"
                            "WhenChangingDrummer\":false,\"stateVersion\":3}},\"autoSelectRegions\":true}";

// One instrument, one audio track and three unused audio strips, so two tracks can be added with
// one strip to spare. Each used strip carries the same link as its track object, 40 for the
// instrument and 80 for the audio track.
std::vector<Block> audioBase()
{
    Bytes song (1000, 0);
    // Offsets are written as position in the whole block minus its 36-byte header, since the
    // payload starts behind that header. This field holds the highest track object key in the
    // base, and the next one the number of tracks, here 2.
    put32 (song, 128 - 36, 0x5C0000);
    put16 (song, 246 - 36, 2);
    Bytes genm (36, 0);
    genm.insert (genm.end(), drummer.begin(), drummer.end());
    // Both sizes are stored after the text is appended: the whole payload's at 0 and the text's at
    // 28. A writer that adds drummer entries has to update the first, which the test below
    // compares with the real payload size.
    put32 (genm, 0, (std::uint32_t) genm.size());
    put32 (genm, 28, (std::uint32_t) drummer.size());
    auto audio = trackObject ("Audio 1", 2, linkOf (80));
    audio[116 - 36] = 1;
    std::vector<Block> blocks {
        { "Song", 0, 0, song },
        { "Envi", 0, 0x48, Bytes (200, 0) },
        { "Envi", 0, 0x58, trackObject ("Inst 1", 1, linkOf (40)) },
        { "Envi", 0, 0x5C, audio },
        { "AuCO", 0, 0, linkedStrip (0x29, 0xF5, linkOf (40)) },
        { "AuCO", 0, 0, linkedStrip (0xAB, 0xF7, linkOf (80)) },
        { "AuCO", 0, 0, stripPayload (0xAB, 0xF7, 64, 0) },
        { "AuCO", 0, 0, stripPayload (0xAB, 0xF7, 64, 0) },
        { "AuCO", 0, 0, stripPayload (0xAB, 0xF7, 64, 0) },
    };
    std::uint32_t row = 0;
    // Instrument, audio and output, in that order. The output row is last, so added tracks have to
    // push it down.
    for (const auto key : { 0x580000u, 0x5C0000u, 0x500000u })
    {
        blocks.push_back ({ "Trak", 0, 4, arrangementRow (key) });
        blocks.back().rowIndex = row++;
    }
    // The channel rows form a second table under row key 8, with their own numbering from 0.
    row = 0;
    for (const auto number : { 0x60u, 0x64u, 0x68u, 0x5Cu, 0x58u })
    {
        blocks.push_back ({ "Trak", 0, 8, channelRow (number, 0) });
        blocks.back().rowIndex = row++;
    }
    blocks.push_back ({ "GenM", 0, 0, genm });
    return blocks;
}

// The blocks go through file bytes and the reader, so tests see what parsing yields: tags come
// back reversed, such as Trak as karT, and a block's key moves up 16 bits, so 4 reads as 0x40000.
LogicTemplateBlocks templateOf (const std::vector<Block>& blocks)
{
    return readLogicTemplateBlocks (fileOf (blocks));
}

// Lists one row table in block order as key#row, the row being header byte 18. The offset counts
// from the start of the block, so 42 reads payload offset 6.
std::vector<std::string> shownKeys (const LogicTemplateBlocks& blocks, std::uint32_t rowKey, std::size_t at)
{
    std::vector<std::string> out;
    for (const auto& block : blocks.blocks)
        if (block.tag == "karT" && leU32At (block.header, 8) == rowKey)
            out.push_back (std::to_string (leU32At (block.payload, at - 36)) + "#" + std::to_string (block.header[18]));
    return out;
}

// The search resumes one character further on, so overlapping matches count too: "aa" occurs twice
// in "aaa".
std::size_t occurrences (const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + 1))
        ++count;
    return count;
}

TEST (LogicAudioTracks, furtherTracksAreClonesOnFreeStrips)
{
    const auto base = templateOf (audioBase());
    // The audio template is the base with one more audio track, made here the way the base grows.
    auto audioTemplate = base;
    {
        // Changes are made on the flat list and only reach the template through
        // restoreLogicBlocks.
        auto flat = flattenLogicBlocks (audioTemplate);
        std::uint64_t counter = 0;
        std::string detail;
        ASSERT_TRUE (addLogicAudioChannel (flat, counter, detail)) << detail;
        restoreLogicBlocks (audioTemplate, flat);
    }

    auto one = base;
    std::string detail;
    // The wanted count includes the track already in the base, so 1 adds nothing and just renames
    // it.
    ASSERT_TRUE (writeLogicAudioTracks (one, audioTemplate, 1, { "Drums" }, detail)) << detail;
    const auto oneFlat = flattenLogicBlocks (one);
    const auto oneTracks = listLogicAudioChannelStrips (oneFlat);
    ASSERT_EQ (oneTracks.size(), 1u);
    // The second half of each pair is an index into the same flat list, so it must not be used
    // with another one. The name starts at block offset 196, and its five letters end before 201.
    EXPECT_EQ (std::string (oneFlat[oneTracks[0].second].bytes.begin() + 196,
                            oneFlat[oneTracks[0].second].bytes.begin() + 201), "Drums");

    auto three = base;
    ASSERT_TRUE (writeLogicAudioTracks (three, audioTemplate, 3, { "A", "Bass", "" }, detail)) << detail;
    const auto flat = flattenLogicBlocks (three);
    const auto tracks = listLogicAudioChannelStrips (flat);
    ASSERT_EQ (tracks.size(), 3u);
    EXPECT_EQ (tracks[0].first, 0x5C0000u);
    EXPECT_EQ (tracks[1].first, 0x600000u);
    EXPECT_EQ (tracks[2].first, 0x640000u);
    // The name length is a 16-bit value just before the text: 1 for "A", 4 for "Bass".
    EXPECT_EQ (leU16At (flat[tracks[0].second].bytes, 194), 1u);
    EXPECT_EQ (leU16At (flat[tracks[1].second].bytes, 194), 4u);
    EXPECT_EQ (leU16At (flat[tracks[2].second].bytes, 194), 7u); // the clone's own name stays
    // Capacity counts used and free strips together: one used and three free at the start, still 4
    // after two of them were taken.
    EXPECT_EQ (logicAudioTrackCapacity (three), 4);

    // In hex the keys are 0x580000, 0x5C0000, 0x600000, 0x640000 and 0x500000. The first two rows
    // stay, the new ones take 2 and 3, and the output row moves from 2 to 4.
    EXPECT_EQ (shownKeys (three, 0x40000, 42),
               (std::vector<std::string> { "5767168#0", "6029312#1", "6291456#2", "6553600#3", "5242880#4" }));
    const auto& song = three.blocks[0].payload;
    // The highest key rises by 0x40000 for each of the two added tracks, and the track count goes
    // from 2 to 4.
    EXPECT_EQ (leU32At (song, 128 - 36), 0x640000u);
    EXPECT_EQ (leU16At (song, 246 - 36), 4u);
    std::string state (three.blocks.back().payload.begin(), three.blocks.back().payload.end());
    // One entry was in the base and each added track brings one more.
    EXPECT_EQ (occurrences (state, "keepDrumKit"), 3u);
    EXPECT_EQ (leU32At (three.blocks.back().payload, 0), three.blocks.back().payload.size());
    // Each call counts its identifiers from 1: the template's clone and this call's both hold track identifier 2.
    EXPECT_EQ (occurrences (state, "\"0080A000-0000-0000-0000-000000000002\":{\"keepDrumKit"), 2u) << state;
}

TEST (LogicAudioTracks, failuresLeaveTheBaseAsItWas)
{
    struct Case
    {
        const char* what;
        std::int32_t count;
        const char* detail;
    };
    // The base already has one audio track, so 0 would mean removing it, while 6 needs five free
    // strips and there are three.
    for (const auto& c : std::vector<Case> { { "none", 0, "target audio count is below the existing count" },
                                             { "strips run out", 6, "free audio channel strip is missing" } })
    {
        auto blocks = audioBase();
        auto base = templateOf (blocks);
        auto audioTemplate = base;
        auto flat = flattenLogicBlocks (audioTemplate);
        std::uint64_t counter = 0;
        std::string detail;
        ASSERT_TRUE (addLogicAudioChannel (flat, counter, detail));
        restoreLogicBlocks (audioTemplate, flat);
        // Comparing the written bytes catches any change in the blocks that reaches the output,
        // including one made before the failure was noticed.
        const auto before = writeLogicProjectData (base);
        EXPECT_FALSE (writeLogicAudioTracks (base, audioTemplate, c.count, {}, detail)) << c.what;
        EXPECT_EQ (detail, c.detail) << c.what;
        EXPECT_EQ (writeLogicProjectData (base), before) << c.what;
    }
    auto other = templateOf (audioBase());
    std::string detail;
    // Used as its own audio template, the base offers no additional audio track to take over, so
    // growing to 2 is refused.
    EXPECT_FALSE (writeLogicAudioTracks (other, other, 2, {}, detail));
    EXPECT_EQ (detail, "audio tracks need the unchanged template");
}

TEST (LogicAudioTracks, identifiersAndTheirText)
{
    std::uint64_t counter = 0;
    // Called just to move the counter on, so the next identifier ends in 2.
    makeLogicObjectUuid (counter);
    const auto second = makeLogicObjectUuid (counter);
    EXPECT_EQ (logicUuidText (second), "0080A000-0000-0000-0000-000000000002");
}
} // namespace
} // namespace sarnik
