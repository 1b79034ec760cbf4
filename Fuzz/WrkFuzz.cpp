// Fuzzes the Cakewalk .wrk chunk parser and its conversion. The header is
// made right when it is missing, so that mutations reach the chunk stream.

#include "Core/Readers/Retro/CakewalkWrk/WrkConversion.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes;
    if (size < 8 || std::memcmp (data, "CAKEWALK", 8) != 0)
    {
        bytes = { 'C', 'A', 'K', 'E', 'W', 'A', 'L', 'K', 0x1A, 0x00, (std::uint8_t) (size > 0 && (data[0] & 1) ? 2 : 3) };
        bytes.insert (bytes.end(), data, data + size);
    }
    else
        bytes.assign (data, data + size);
    const auto parsed = sarnik::parseWrkFile (bytes.data(), bytes.size());
    if (parsed.ok && ! sarnik::convertWrkFile (parsed.file).document.has_value())
        __builtin_trap();
    return 0;
}
