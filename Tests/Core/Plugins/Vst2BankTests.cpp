/*
 * Checks that a bank whose total size is zero gets the buffer length less 8 at offset 4, and that
 * a buffer failing any condition comes back byte for byte. The helpers build a bank with a chosen
 * stated chunk size and read or write its big-endian fields, so a test can bend one field and
 * compare whole buffers.
 */
#include "Core/Plugins/Vst2Bank.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
// Four bytes from the given offset must exist, as nothing is resized here. 168 is stored as 00 00
// 00 A8.
void putBigEndian (std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (std::size_t) i] = (std::uint8_t) (value >> (24 - 8 * i));
}

std::uint32_t bigEndianAt (const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t value = 0;

    for (int i = 0; i < 4; ++i)
        value = (value << 8) | bytes[at + (std::size_t) i];

    return value;
}

/** An opaque-chunk bank: "CcnK", zero total size, "FBCh", then the chunk size and chunk. */
std::vector<std::uint8_t> bank (std::size_t chunkSize, std::uint32_t statedChunkSize)
{
    // The filler is non-zero, so a stray zero written outside the size field shows up in the
    // comparison.
    std::vector<std::uint8_t> bytes (160 + chunkSize, 0x5A);
    putBigEndian (bytes, 0, 0x43636E4B);
    putBigEndian (bytes, 4, 0);
    putBigEndian (bytes, 8, 0x46424368);
    putBigEndian (bytes, 156, statedChunkSize);
    return bytes;
}
} // namespace

TEST (Vst2BankTest, FillsInAZeroTotalSize)
{
    for (const std::size_t chunk : { 0u, 1u, 1000u })
    {
        const auto original = bank (chunk, (std::uint32_t) chunk);
        const auto completed = completeVst2BankSize (original);

        ASSERT_EQ (completed.size(), original.size());
        EXPECT_EQ (bigEndianAt (completed, 4), (std::uint32_t) (original.size() - 8));

        // Nothing but the size field changes.
        auto expected = original;
        putBigEndian (expected, 4, (std::uint32_t) (original.size() - 8));
        EXPECT_EQ (completed, expected);
    }

    // The bare 160-byte header with zero sizes: 152, whatever its magic words.
    const std::vector<std::uint8_t> zeros (160, 0);
    const auto completed = completeVst2BankSize (zeros);
    EXPECT_EQ (bigEndianAt (completed, 4), 152u);
    EXPECT_EQ (completed[3], 0);
    // 152 fits in one byte, so big-endian order puts it in the last byte of the field.
    EXPECT_EQ (completed[7], 152);
}

TEST (Vst2BankTest, LeavesOtherBuffersUnchanged)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };

    auto withSize = [] (std::uint32_t size)
    {
        auto bytes = bank (16, 16);
        putBigEndian (bytes, 4, size);
        return bytes;
    };

    // 168 is the right size for a 16-byte chunk: 160 + 16 - 8. The rows with only the lowest or
    // highest byte set require all four bytes to be zero before the field counts as empty.
    const std::vector<Case> cases = {
        { "empty", {} },
        { "159 bytes", std::vector<std::uint8_t> (159, 0) },
        { "size already right", withSize (168) },
        { "size already wrong", withSize (5) },
        { "only the lowest size byte set", withSize (1) },
        { "only the highest size byte set", withSize (0x01000000) },
        { "chunk size one short", bank (16, 15) },
        { "chunk size one long", bank (16, 17) },
        { "chunk size little-endian", bank (16, 0x10000000) },
    };

    for (const auto& entry : cases)
        EXPECT_EQ (completeVst2BankSize (entry.bytes), entry.bytes) << entry.name;
}
