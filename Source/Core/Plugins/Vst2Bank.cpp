/*
 * Fills in a bank's total size once the chunk size has confirmed the length; a buffer that fails a
 * check goes back as it came.
 */
#include "Core/Plugins/Vst2Bank.h"

#include "Core/Formats/ByteCursor.h"

#include <cstddef>

namespace sarnik
{

namespace
{

constexpr std::size_t headerSize = 160;

void writeBigEndian (std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) noexcept
{
    bytes[at] = (std::uint8_t) (value >> 24);
    bytes[at + 1] = (std::uint8_t) (value >> 16);
    bytes[at + 2] = (std::uint8_t) (value >> 8);
    bytes[at + 3] = (std::uint8_t) value;
}

} // namespace

std::vector<std::uint8_t> completeVst2BankSize (std::vector<std::uint8_t> bank)
{
    const auto length = (std::uint64_t) bank.size();

    // The lower bound keeps the header reads and the write inside the buffer, the upper one keeps
    // the total within 32 bits.
    if (length < headerSize || length > 0xFFFFFFFFull)
        return bank;

    ByteCursor header (bank.data(), headerSize);
    header.skip (4); // "CcnK"
    const auto declaredSize = header.u32be();
    header.seek (156);
    const auto dataSize = header.u32be();

    if (declaredSize != 0)
        return bank;

    if ((std::uint64_t) dataSize != length - headerSize)
        return bank;

    // 1160 bytes give 1152, stored as 00 00 04 80.
    writeBigEndian (bank, 4, (std::uint32_t) (length - 8));
    return bank;
}

} // namespace sarnik
