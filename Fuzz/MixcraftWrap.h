#pragma once

// A Mixcraft project around a block run, for the fuzz target and its seeds:
// the RIFF head with the size that fits and the form "MXC3", so that mutations
// of the blocks pass the outer check and reach the walk behind it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sarnik::fuzz
{

inline std::vector<std::uint8_t> wrapMixcraftBlocks (const std::uint8_t* blocks, std::size_t size)
{
    std::vector<std::uint8_t> out { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'M', 'X', 'C', '3' };
    const auto riffSize = (std::uint32_t) (size + 4);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = (std::uint8_t) (riffSize >> (8 * i));
    out.insert (out.end(), blocks, blocks + size);
    return out;
}

/** The block run of a file; empty when it is shorter than the head. */
inline std::vector<std::uint8_t> mixcraftBlocks (const std::vector<std::uint8_t>& file)
{
    if (file.size() < 12)
        return {};
    return std::vector<std::uint8_t> (file.begin() + 12, file.end());
}

} // namespace sarnik::fuzz
