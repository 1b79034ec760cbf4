// Track stacks on a small base: a group becomes a track object, a refilled
// channel strip and an arrangement row, the rows are rewritten in the plan's
// order with their depths, the reader nests the tracks under the stack again,
// and a stack that cannot be written leaves the tracks flat with one notice.

#include "Core/Export/Logic/LogicStacks.h"
#include "Core/Readers/Logic/LogicSong.h"
#include "Core/Readers/Logic/LogicTracks.h"

#include "Support/LogicProjectBytes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::logic;

// Builds a channel row whose object number stands at byte 8. Writing a stack depends on finding a
// row with the new object's number.
Bytes channelRow (std::uint32_t objectNumber)
{
    Bytes payload (57, 0);
    put32 (payload, 8, objectNumber);
    return payload;
}

// Builds a small project of two tracks with their strips and rows. The flag adds a strip with no
// track linked to it, which a stack needs for itself. Offsets written as a number less 36 count
// from the block's start, so the header is taken off to index the payload.
std::vector<Block> stackBase (bool freeStrip)
{
    Bytes song (300, 0);
    put32 (song, 128 - 36, 0x5C0000);
    put16 (song, 246 - 36, 2);
    Bytes master (200, 0);
    put16 (master, 118 - 36, 495);
    std::vector<Block> blocks {
        { "Song", 0, 0, song },
        { "Envi", 0, 0x54, master },
        { "Envi", 0, 0x58, trackObject ("Inst 1", 1, linkOf (40)) },
        { "Envi", 0, 0x5C, trackObject ("Audio 1", 2, linkOf (80)) },
        { "AuCO", 0, 0, linkedStrip (0x29, 0xF5, linkOf (40)) },
        { "AuCO", 0, 0, linkedStrip (0xAB, 0xF7, linkOf (80)) },
    };
    if (freeStrip)
        blocks.push_back ({ "AuCO", 0, 0, stripPayload (0xAB, 0xF7, 64, 0), 0, 7 });
    // A row names its object in the upper half of the key: 0x580000 stands for object 0x58, read
    // back as 88.
    for (const auto key : { 0x580000u, 0x5C0000u, 0x500000u })
        blocks.push_back ({ "Trak", 0, 4, arrangementRow (key) });
    // The row for 0x60 is there for the stack, which gets that number as its object. It must stay
    // the first of the three, because a test below removes it by its position.
    for (const auto number : { 0x60u, 0x64u, 0x58u })
        blocks.push_back ({ "Trak", 0, 8, channelRow (number) });
    return blocks;
}

LogicTemplateBlocks templateOf (const std::vector<Block>& blocks)
{
    return readLogicTemplateBlocks (fileOf (blocks));
}

// Writes the same group twice, first with a depth too large to store and then with a proper one,
// and passes both through the reader. Only the second may be nested by the stored depths.
TEST (LogicStacks, aGroupBecomesAStackThatTheReaderNestsAgain)
{
    auto base = templateOf (stackBase (true));
    // The third value of a row is its depth. 300 is more than a byte can hold and must be limited
    // to 255 instead of wrapping round to 44.
    const std::vector<LogicTrackRow> rows { { LogicRowKind::stack, 0, 0, "Drums" },
                                            { LogicRowKind::instrument, 1, 1, {} },
                                            { LogicRowKind::audio, 1, 300, {} } };
    LogicExportResult result;
    writeLogicGroups (base, rows, result);
    EXPECT_TRUE (result.omissions.empty());

    const auto parsed = parseLogicProjectData (writeLogicProjectData (base));
    ASSERT_EQ (parsed.error, "");
    const auto& song = parsed.song;
    // The plan has three rows, and the base's row for object 80, which no planned row uses, stays
    // behind them as the fourth.
    ASSERT_EQ (song.trackRows.size(), 4u);
    std::vector<std::string> shape;
    for (const auto& row : song.trackRows)
        shape.push_back (std::to_string (row.rowIndex) + ":" + std::to_string (row.objectRef) + "@"
                         + std::to_string (row.depth));
    // Each text reads as row, object and depth. The stack's object 96 is 0x60, and 88 and 92 are
    // the base's own tracks.
    EXPECT_EQ (shape, (std::vector<std::string> { "0:96@0", "1:88@1", "2:92@255", "3:80@0" }));
    ASSERT_TRUE (song.trackObjects.contains (0x60));
    EXPECT_EQ (logicObjectName (song.trackObjects.at (0x60)), "Drums");

    // The ids carry the object numbers in decimal, which is how these nodes are matched with the
    // song's rows. No node is made for the stack.
    std::vector<XmlNode> tracks;
    for (const auto* id : { "logic_track_88", "logic_track_92" })
        tracks.push_back (makeXmlNode ("Track", { { "id", id }, { "contentType", "notes" } }, {}));
    std::int64_t untrusted = 0;
    // The depth of 255 is more than one below its stack, so the rows are not trusted as they stand.
    auto nested = nestLogicTracks (tracks, song, untrusted);
    EXPECT_EQ (untrusted, 1);

    // Starts from a new base, since the first one already contains a stack.
    auto second = templateOf (stackBase (true));
    writeLogicGroups (second, { rows[0], rows[1], { LogicRowKind::audio, 1, 1, {} } }, result);
    const auto again = parseLogicProjectData (writeLogicProjectData (second));
    // Set back so that the zero expected below speaks for the second project alone.
    untrusted = 0;
    nested = nestLogicTracks (tracks, again.song, untrusted);
    EXPECT_EQ (untrusted, 0);
    // The stack's node was not among the tracks passed in, so the nesting itself has to create it,
    // with id and name from the song, and move both tracks beneath it.
    ASSERT_EQ (nested.size(), 1u);
    EXPECT_EQ (*findAttribute (nested[0], "id"), "logic_track_96");
    EXPECT_EQ (*findAttribute (nested[0], "name"), "Drums");
    EXPECT_EQ (nested[0].children.size(), 2u);
}

// Takes away one of the two things a stack needs in each pass. Both must end in a single notice
// and an untouched project, never in a half-written stack.
TEST (LogicStacks, aStackThatCannotBeWrittenLeavesTheTracksFlat)
{
    for (const bool freeStrip : { false, true })
    {
        // Without a free strip, or without the channel row of the stack's key.
        auto blocks = stackBase (freeStrip);
        // The channel rows are the last three blocks, so this removes the one for 0x60, the number
        // the stack's object would get.
        if (freeStrip)
            blocks.erase (blocks.end() - 3);
        auto base = templateOf (blocks);
        const auto before = writeLogicProjectData (base);
        LogicExportResult result;
        writeLogicGroups (base, { { LogicRowKind::stack, 0, 0, "Drums" }, { LogicRowKind::instrument, 1, 1, {} } }, result);
        ASSERT_EQ (result.omissions.size(), 1u) << freeStrip;
        EXPECT_EQ (result.omissions[0].item, "Groups");
        EXPECT_EQ (result.omissions[0].reason, "Logic export: the groups could not be written and stay flat");
        // Comparing the complete output shows that a refusal leaves no trace in the blocks, not
        // even a partly filled strip.
        EXPECT_EQ (writeLogicProjectData (base), before);
    }
}

// A stack counts as empty when the next row is no deeper than itself. Empty is followed by a row
// of depth 0 and goes; Outer then holds nothing and goes too. Last ends the list, and only Full
// keeps its audio row.
TEST (LogicStacks, emptyStacksAreDropped)
{
    using K = LogicRowKind;
    const std::vector<LogicTrackRow> rows { { K::stack, 0, 0, "Outer" }, { K::stack, 0, 1, "Empty" },
                                            { K::instrument, 1, 0, {} },  { K::stack, 0, 0, "Full" },
                                            { K::audio, 1, 1, {} },       { K::stack, 0, 0, "Last" } };
    const auto kept = dropEmptyLogicStacks (rows);
    ASSERT_EQ (kept.size(), 3u);
    EXPECT_EQ (kept[0].kind, K::instrument);
    EXPECT_EQ (kept[1].name, "Full");
    EXPECT_EQ (kept[2].kind, K::audio);
    const auto donor = readLogicTemplateBlocks (logicTemplateStack());
    EXPECT_EQ (donor.error, "");
    EXPECT_EQ (donor.blocks.size(), 3u);
}
} // namespace
} // namespace sarnik
