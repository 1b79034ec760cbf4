#pragma once

// An ACID project around the chunks behind its header, for the fuzz target
// and its seeds: the container GUID, a total size that fits and the form
// GUID, so that mutations of the chunks pass the outer frame and reach the
// tree and the chunk readers behind it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sarnik::fuzz
{

inline std::vector<std::uint8_t> wrapAcidChunks (const std::uint8_t* content, std::size_t size)
{
    static const std::uint8_t container[16] = { 0x72, 0x69, 0x66, 0x66, 0x2E, 0x91, 0xCF, 0x11,
                                                0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00 };
    static const std::uint8_t form[16] = { 0x6D, 0x07, 0x1C, 0xEA, 0xA3, 0xEF, 0x78, 0x4C,
                                           0x90, 0x57, 0x7F, 0x79, 0xEE, 0x25, 0x2A, 0xAE };
    std::vector<std::uint8_t> out (container, container + 16);
    const std::uint64_t total = 40 + (std::uint64_t) size;
    for (int i = 0; i < 8; ++i)
        out.push_back ((std::uint8_t) (total >> (8 * i)));
    out.insert (out.end(), form, form + 16);
    out.insert (out.end(), content, content + size);
    return out;
}

/** The chunks of a file wrapAcidChunks could have made: all behind the header. */
inline std::vector<std::uint8_t> acidChunkContent (const std::vector<std::uint8_t>& file)
{
    if (file.size() < 40)
        return {};
    return std::vector<std::uint8_t> (file.begin() + 40, file.end());
}

} // namespace sarnik::fuzz
