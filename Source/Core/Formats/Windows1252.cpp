/*
 * Walks the bytes once, sends 0x80 to 0x9F through a 32-entry table and hands each resulting code
 * point to appendUtf8.
 */
#include "Core/Formats/Windows1252.h"

#include "Core/Formats/Utf8.h"

#include <cstdint>

namespace sarnik
{
namespace
{
constexpr char16_t highTable[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

} // namespace

std::string cp1252ToUtf8 (const void* bytes, std::size_t length)
{
    std::string out;
    if (bytes == nullptr)
        return out;
    const auto* in = static_cast<const std::uint8_t*> (bytes);
    // A lower bound only: bytes from 0x80 up take two or three bytes, so 0x80 becomes 0x20AC and
    // then three.
    out.reserve (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        const auto byte = in[i];
        appendUtf8 (out, byte >= 0x80 && byte < 0xA0 ? highTable[byte - 0x80] : (char16_t)byte);
    }
    return out;
}

} // namespace sarnik
