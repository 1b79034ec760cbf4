// Fuzzes the KCS content test, parser and conversion. Inputs shorter than a
// song block are put into an empty block (tables unused) so that mutations
// reach the tables and the events; the first byte chooses ".all" or ".cub".

#include "Core/Readers/Retro/Kcs/KcsConversion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool cub = (data[0] & 1) != 0;
    std::vector<std::uint8_t> bytes (data + 1, data + size);
    if (bytes.size() < 9424)
    {
        // An empty block with the input over its tables, events of whole 6-byte units behind it.
        std::vector<std::uint8_t> block (9424, 0xFF);
        std::copy (bytes.begin(), bytes.begin() + (std::ptrdiff_t) std::min<std::size_t> (bytes.size(), 1536), block.begin());
        if (bytes.size() > 1536)
            block.insert (block.end(), bytes.begin() + 1536, bytes.begin() + 1536 + (std::ptrdiff_t) ((bytes.size() - 1536) / 6 * 6));
        if (cub)
        {
            const auto length = (std::uint32_t) block.size();
            block.insert (block.begin(), { 0, 0, 0, 0, (std::uint8_t) (length >> 24), (std::uint8_t) (length >> 16),
                                           (std::uint8_t) (length >> 8), (std::uint8_t) length });
        }
        bytes = std::move (block);
    }
    const auto parsed = sarnik::parseKcsFile (bytes.data(), bytes.size(), cub);
    if (parsed.ok)
        sarnik::convertKcsFile (parsed.song);
    return 0;
}
