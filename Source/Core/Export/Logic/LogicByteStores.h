#pragma once

// Little-endian stores into a Logic block being built. The caller has sized the
// block; the template builder, which grows its blocks, widens them first.

#include "Core/Readers/Logic/LogicBlocks.h"

#include <cstddef>
#include <cstdint>

namespace sarnik::logicstore
{

inline void put16 (LogicBytes& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = std::uint8_t (value);
    bytes[at + 1] = std::uint8_t (value >> 8);
}

inline void put32 (LogicBytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (std::size_t) i] = std::uint8_t (value >> (8 * i));
}

inline void put64 (LogicBytes& bytes, std::size_t at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[at + (std::size_t) i] = std::uint8_t (value >> (8 * i));
}

} // namespace sarnik::logicstore
