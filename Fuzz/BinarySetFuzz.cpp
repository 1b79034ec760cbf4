// Fuzzes the parser of the old binary Live sets and the fix-ups of the tree
// it gives. Inputs without the binary set's magic get it put in front, since
// nothing else is ever parsed.

#include "Core/Readers/Ableton/AbletonBinaryConversion.h"
#include "Core/Readers/Ableton/BinarySetReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes;
    if (sarnik::isAbletonBinarySet (data, size))
    {
        bytes.assign (data, data + size);
    }
    else
    {
        // The low bit of the first byte picks the byte order's magic.
        const bool big = size > 0 && (data[0] & 1) != 0;
        bytes = {0xab, 0x1e, (std::uint8_t) (big ? 0x56 : 0x12), (std::uint8_t) (big ? 0x78 : 0x34)};
        if (size > 0)
            bytes.insert (bytes.end(), data + 1, data + size);
    }

    const auto result = sarnik::convertAbletonBinarySet (bytes.data(), bytes.size());
    if (result.document.has_value() != result.error.empty())
        __builtin_trap();
    return 0;
}
