// The ProjectData block file both ways: the import's strict reader names the
// byte of every fault and never allocates a length it has not got, the
// writer's reader takes what the import refuses only for the magic and the
// byte-16 count, and writing back gives the same bytes with every length
// recomputed.

#include "Core/Readers/Logic/LogicBlocks.h"

#include "Support/LogicProjectBytes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::logic;

// Runs a small two-block file through both block readers and the writer, then tests the integer
// readers and the event splitter on bare byte lists. The file is a 24-byte header followed by
// blocks of a 36-byte header and a payload. Readers report failure as text in the result's error,
// where empty means success, and the writer answers a failed result or a bad tag with no bytes at
// all.
Bytes twoBlocks()
{
    return fileOf ({ { "Trak", 1, 4, rowPayload (88, 0), 7, 9, 2 }, { "MSeq", 22, 4, {} } });
}

TEST (LogicBlocks, readsNumbersTagsAndOffsetsOfEveryBlock)
{
    const auto bytes = twoBlocks();
    const auto file = readLogicBlocks (bytes);
    ASSERT_EQ (file.error, "");
    EXPECT_EQ (file.headerVersion, 2511);
    ASSERT_EQ (file.blocks.size(), 2u);
    const auto& row = file.blocks[0];
    EXPECT_EQ (row.tag, "Trak");
    EXPECT_EQ (row.version, 2);
    EXPECT_EQ (row.groupId, 1u);
    EXPECT_EQ (row.objectId, 4u);
    EXPECT_EQ (row.refId, 9u);
    EXPECT_EQ (row.rowIndex, 7u);
    EXPECT_EQ (row.fileOffset, 24u);
    EXPECT_EQ (row.payload.size(), 57u);
    // The second block starts at 24 + 36 + 57 = 117, right after the first one's payload.
    EXPECT_EQ (file.blocks[1].fileOffset, 24u + 36u + 57u);
    EXPECT_TRUE (file.blocks[1].payload.empty());

    const auto kept = readLogicTemplateBlocks (bytes);
    ASSERT_EQ (kept.error, "");
    ASSERT_EQ (kept.blocks.size(), 2u);
    // The template reader keeps the tag in its stored byte order, while the import's reader turns
    // it round to "Trak".
    EXPECT_EQ (kept.blocks[0].tag, "karT");
    EXPECT_EQ (writeLogicProjectData (kept), bytes);
}

TEST (LogicBlocks, damagedFilesAreRefusedWithTheirByte)
{
    const auto good = twoBlocks();
    struct Case
    {
        const char* what;
        Bytes bytes;
        std::string importError;
        std::string templateError;
    };
    auto cut = [&] (std::size_t size) { return Bytes (good.begin(), good.begin() + (std::ptrdiff_t) size); };
    auto withCount = [] (Bytes bytes, std::uint32_t count)
    {
        put32 (bytes, 16, count);
        return bytes;
    };
    // The last block has no payload, so its 36-byte header ends the file.
    const auto lastHeader = good.size() - 36;
    auto hugeLength = good;
    // The length is 64 bits wide at byte 28 of the block header. Setting the top bit of its upper
    // half gives 2^63 + 57, which a reader looking at the lower half alone would take for 57.
    put32 (hugeLength, 24 + 28 + 4, 0x80000000u);
    Bytes header24 (good.begin(), good.begin() + 24);
    header24[3] = 0xAA;
    // A correct count is the file size less 24, so 25 and 23 miss it by one either way. The cut
    // header gets a matching count, 152 - 24 = 117 + 11, so that the block header itself is what
    // fails.
    std::vector<Case> cases {
        { "23 bytes", cut (23), "byte 0: Logic header not readable", "ProjectData is too short" },
        { "wrong magic", withCount (header24, 0), "byte 0: Logic header not readable", "" },
        { "count one less", withCount (good, (std::uint32_t) good.size() - 25), "byte 16: file is cut off", "" },
        { "count one more", withCount (good, (std::uint32_t) good.size() - 23), "byte 16: file is cut off", "" },
        { "header cut", withCount (cut (lastHeader + 35), (std::uint32_t) lastHeader + 11),
          "byte " + std::to_string (lastHeader) + ": block header is cut off", "ProjectData block header is incomplete" },
        { "length with the top bit", hugeLength, "byte 24: block length beyond the end of the file",
          "ProjectData block payload is incomplete" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (readLogicBlocks (c.bytes).error, c.importError) << c.what;
        EXPECT_EQ (readLogicTemplateBlocks (c.bytes).error, c.templateError) << c.what;
    }
    // A header with a count of 0 is a valid file without blocks, not an error.
    const auto only = withCount (Bytes (good.begin(), good.begin() + 24), 0);
    const auto empty = readLogicBlocks (only);
    EXPECT_EQ (empty.error, "");
    EXPECT_TRUE (empty.blocks.empty());
}

TEST (LogicBlocks, writingRecomputesLengthsAndRefusesBadTags)
{
    auto kept = readLogicTemplateBlocks (twoBlocks());
    const auto before = writeLogicProjectData (kept);
    kept.blocks[1].payload.resize (10, 0x55);
    const auto grown = writeLogicProjectData (kept);
    ASSERT_EQ (grown.size(), before.size() + 10);
    EXPECT_EQ (leU32At (grown, 16), leU32At (before, 16) + 10);
    // This is the second block's own length field, which was 0 before the payload grew.
    EXPECT_EQ (leU64At (grown, 24 + 36 + 57 + 28), 10u);

    // The writer puts out the tag as it stands and does not reverse it, so callers must supply the
    // stored order.
    kept.blocks[0].tag = "Trak";
    const auto retagged = writeLogicProjectData (kept);
    EXPECT_EQ (std::string (retagged.begin() + 24, retagged.begin() + 28), "Trak");
    for (const auto* tag : { "abc", "abcde" })
    {
        auto bad = kept;
        bad.blocks[0].tag = tag;
        EXPECT_TRUE (writeLogicProjectData (bad).empty()) << tag;
    }
    auto failed = kept;
    failed.error = "ProjectData block payload is incomplete";
    EXPECT_TRUE (writeLogicProjectData (failed).empty());
}

TEST (LogicBlocks, littleEndianReadersStayInsideTheList)
{
    const Bytes six { 1, 2, 3, 4, 5, 6 };
    // Four bytes from offset 3 would need byte 6, one past the end, so the result is 0 and not a
    // partial value.
    EXPECT_EQ (leU32At (six, 3), 0u);
    EXPECT_EQ (leU16At (six, 4), 0x0605u);
    EXPECT_EQ (leU16At (six, 5), 0u);
    EXPECT_EQ (leU16At (six, 100), 0u);
    // The lower half fits and is kept; the upper half has just two of its four bytes and counts as
    // 0.
    EXPECT_EQ (leU64At (six, 0), 0x04030201u);
    EXPECT_EQ (leU64At (Bytes { 1, 2, 3 }, 0), 0u);
    const Bytes eight { 1, 0, 0, 0, 0, 0, 0, 0x80 };
    EXPECT_EQ (leU64At (eight, 0), 0x8000000000000001ull);
}

TEST (LogicBlocks, eventsJoinTheirContinuationRecords)
{
    LogicBlock block;
    block.payload.assign (40, 0);
    // The top bit in byte 7 joins the second 16-byte record to the first, and the 8 bytes after
    // them are reported as rest.
    block.payload[16 + 7] = 0x80;
    std::size_t rest = 0;
    auto events = splitLogicEvents (block, rest);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].size(), 32u);
    EXPECT_EQ (rest, 8u);

    block.payload.assign (48, 0);
    // A continuation mark on the very first record has nothing to join, so that record stands as
    // an event of its own. 0x88 further on joins just as 0x80 does.
    block.payload[7] = 0x80;
    block.payload[32 + 7] = 0x88;
    events = splitLogicEvents (block, rest);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].size(), 16u);
    EXPECT_EQ (events[1].size(), 32u);
    EXPECT_EQ (rest, 0u);
}
} // namespace
} // namespace sarnik
