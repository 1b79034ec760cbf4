// Fuzzes the Pro-24 song parser and its conversion. The data length at
// offset 4 is made to give a header of 752 bytes (2946 when the first byte
// is odd) and short inputs are padded, so that mutations reach the master
// track, the track table and the event lists.

#include "Core/Readers/Retro/Pro24/Pro24Conversion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> bytes (data + 1, data + size);
    if (bytes.size() < 3100)
        bytes.resize (3100, 0);
    const std::uint32_t header = (data[0] & 1) != 0 ? 2946 : 752;
    const auto length = (std::uint32_t) bytes.size() - header;
    bytes[4] = (std::uint8_t) (length >> 24);
    bytes[5] = (std::uint8_t) (length >> 16);
    bytes[6] = (std::uint8_t) (length >> 8);
    bytes[7] = (std::uint8_t) length;
    const auto parsed = sarnik::parsePro24Song (bytes.data(), bytes.size());
    if (parsed.ok)
        sarnik::convertPro24Song (parsed.song);
    return 0;
}
