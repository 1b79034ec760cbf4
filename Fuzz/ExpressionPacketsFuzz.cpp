// Fuzzes the expressions, curve and used-expressions packet decoders, over the
// raw bytes and over the bytes with their checksum made right. The expected
// note count is taken from the packet's own header, so that it matches unless
// the mutation broke it.

#include "Core/Packets/ExpressionPackets.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
std::size_t headerCount (const std::uint8_t* data, std::size_t size)
{
    if (size < 10)
        return 0;
    return (std::size_t)data[6] | ((std::size_t)data[7] << 8) | ((std::size_t)data[8] << 16) |
           ((std::size_t)data[9] << 24);
}

void decodeAll (const std::uint8_t* data, std::size_t size)
{
    const auto expected = headerCount (data, size);

    std::vector<sarnik::NoteExpressionsEntry> entries;
    const auto entriesError = sarnik::decodeExpressionsPacket (data, size, expected, entries);
    if (!entriesError.empty() && !entries.empty())
        __builtin_trap();
    if (entriesError.empty() && entries.size() != expected)
        __builtin_trap();

    std::vector<sarnik::TextPoint> points;
    const auto pointsError = sarnik::decodeCurvePacket (data, size, points);
    if (!pointsError.empty() && !points.empty())
        __builtin_trap();
    if (pointsError.empty())
    {
        std::vector<std::uint8_t> again;
        if (!sarnik::encodeCurvePacket (points, again).empty())
            __builtin_trap();
    }

    sarnik::UsedExpressions used;
    const auto usedError = sarnik::decodeUsedExpressionsPacket (data, size, expected, used);
    if (!usedError.empty() && (!used.notes.empty() || !used.curves.empty()))
        __builtin_trap();
    if (usedError.empty())
    {
        std::vector<std::uint8_t> again;
        if (!sarnik::encodeUsedExpressionsPacket (used, again).empty())
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    decodeAll (size > 0 ? data : nullptr, size);

    std::vector<std::uint8_t> fixed (data, data + size);
    sarnik::fuzz::fixTrailingCrc (fixed);
    decodeAll (fixed.data(), fixed.size());
    return 0;
}
