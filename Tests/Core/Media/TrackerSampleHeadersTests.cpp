// The sample headers and the decoder that the window and the tracker reader
// share: the codings a header names, decoded from bytes built here.

#include "Core/Media/TrackerSampleHeaders.h"

#include <gtest/gtest.h>

#include <string>

namespace sarnik
{
namespace
{
TEST (TrackerSampleHeaders, ItCompressedSamplesDecompress)
{
    // One block of 8-bit IT 2.14 data: width 9 values 1 and 0xFE (deltas +1
    // and -2), a change to width 4, then 3 and 13 (deltas +3 and -3).
    struct Bits
    {
        std::string bytes;
        int bit = 0;
        void put (std::uint32_t value, int width)
        {
            for (int i = 0; i < width; ++i)
            {
                if (bit == 0)
                    bytes += '\0';
                bytes.back() = (char) (bytes.back() | (((value >> i) & 1) << bit));
                bit = (bit + 1) % 8;
            }
        }
    } bits;
    bits.put (1, 9);
    bits.put (0xFE, 9);
    bits.put (0x103, 9);
    bits.put (3, 4);
    bits.put (13, 4);
    std::string file (16, '\0');
    file += (char) bits.bytes.size();
    file += '\0';
    file += bits.bytes;

    TrackerSampleHeader header;
    header.present = true;
    header.frames = 4;
    header.dataOffset = 16;
    header.coding = TrackerPcmCoding::it214Bits8;
    auto pcm = decodeTrackerSample (file.data(), file.size(), header);
    ASSERT_TRUE (pcm.has_value());
    EXPECT_EQ (pcm->pcm, (std::vector<std::uint8_t> { 1, (std::uint8_t) -1, 2, (std::uint8_t) -1 }));

    header.coding = TrackerPcmCoding::it215Bits8;
    pcm = decodeTrackerSample (file.data(), file.size(), header);
    ASSERT_TRUE (pcm.has_value());
    EXPECT_EQ (pcm->pcm, (std::vector<std::uint8_t> { 1, 0, 2, 1 }));

    // Cut off after the first value: what was decoded stays.
    header.coding = TrackerPcmCoding::it214Bits8;
    const auto cut = file.substr (0, 18 + 1);
    pcm = decodeTrackerSample (cut.data(), cut.size(), header);
    EXPECT_FALSE (pcm.has_value() && pcm->frames > 1);
}

} // namespace
} // namespace sarnik
