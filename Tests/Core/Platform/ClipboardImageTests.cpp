/*
 * Checks the bytes of a packed 32-bit DIB, a 40-byte header followed by the pixel rows from the
 * bottom up, and the refusal of empty or mismatched input. The fields are read back byte by byte,
 * so the result does not depend on the machine's byte order.
 */
#include "Core/Platform/ClipboardImage.h"

#include <gtest/gtest.h>

namespace sarnik::platform
{
namespace
{
std::uint32_t readLittleEndian (const std::vector<std::uint8_t>& bytes, std::size_t at, int width)
{
    std::uint32_t value = 0;
    // Starts at the highest byte: 28 00 00 00 gives 40.
    for (int i = width; --i >= 0;)
        value = (value << 8) | bytes[at + (std::size_t) i];
    return value;
}

TEST (PackedDibBytes, HoldsTheHeaderAndTheRowsBottomUp)
{
    // Top row: dark blue-grey, empty, half-transparent red; bottom row: grey, empty, grey-blue.
    const std::vector<std::uint32_t> pixels { 0xff102030, 0x00000000, 0x80ff0000,
                                              0xff708090, 0x00000000, 0xff405060 };
    const auto bytes = packedDibBytes (3, 2, pixels);
    // 40 header bytes and six pixels of four; the indexing below relies on this size.
    ASSERT_EQ (bytes.size(), 64u);
    const std::pair<std::size_t, std::uint32_t> header[] = { { 0, 40 }, { 4, 3 }, { 8, 2 } };
    for (const auto& [at, value] : header)
        EXPECT_EQ (readLittleEndian (bytes, at, 4), value) << at;
    EXPECT_EQ (readLittleEndian (bytes, 12, 2), 1u);
    EXPECT_EQ (readLittleEndian (bytes, 14, 2), 32u);
    for (std::size_t at = 16; at < 40; at += 4)
        EXPECT_EQ (readLittleEndian (bytes, at, 4), 0u) << at;

    const auto pixel = [&bytes] (int index) {
        // The index counts stored pixels: 0 to 2 are the bottom row, 3 to 5 the top one.
        const auto at = 40 + (std::size_t) index * 4;
        return std::vector<int> { bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3] };
    };
    struct Case
    {
        int index;
        std::vector<int> bgra;
    };
    const Case cases[] = {
        { 0, { 0x90, 0x80, 0x70, 0xff } }, // the picture's bottom-left pixel comes first
        { 2, { 0x60, 0x50, 0x40, 0xff } },
        { 3, { 0x30, 0x20, 0x10, 0xff } },
        { 4, { 0, 0, 0, 0 } },
        { 5, { 0, 0, 255, 128 } }, // red at alpha 128, not premultiplied
    };
    for (const auto& c : cases)
        EXPECT_EQ (pixel (c.index), c.bgra) << c.index;
}

TEST (PackedDibBytes, RefusesASizeThatDoesNotMatchThePixels)
{
    EXPECT_TRUE (packedDibBytes (3, 2, std::vector<std::uint32_t> (5)).empty());
    EXPECT_TRUE (packedDibBytes (0, 0, {}).empty());
    // The product of the two negative sides is 6 and matches the pixel count, so each side needs
    // its own check.
    EXPECT_TRUE (packedDibBytes (-1, -6, std::vector<std::uint32_t> (6)).empty());
    EXPECT_EQ (packedDibBytes (1, 1, { 0xff000000 }).size(), 44u);
}

TEST (OfferClipboardPng, RefusesNothingToOffer)
{
    EXPECT_FALSE (offerClipboardPng ({}));
}

} // namespace
} // namespace sarnik::platform
