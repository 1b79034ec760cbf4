#pragma once

// One arrangement block of an old Cubase file as the block reader measured
// it, and the builders that turn its records into tracks, parts and notes.

#include "Core/Formats/ByteCursor.h"
#include "Core/Readers/CubaseSong/CubaseSong.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sarnik
{

struct CubaseSongBlock
{
    std::uint64_t offset = 0;
    /** Each record's [start, end). */
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    std::vector<CubaseMasterEntry> masterEntries;
    std::uint64_t recordsEnd = 0;
    /** The end of the master area (Atari), or of the master-track list (Windows). */
    std::uint64_t end = 0;
    std::uint16_t masterBlocks = 0;
    std::size_t groupDefinitions = 0;
    /** 70 for the Atari form, 96 or 192. */
    std::uint32_t recordSize = 70;
};

CubaseSongArrangement buildAtariArrangement (const std::uint8_t* bytes, std::size_t size, const CubaseSongBlock& block,
                                             CubaseSong& song);

CubaseSongArrangement buildWindowsArrangement (const std::uint8_t* bytes, std::size_t size, const CubaseSongBlock& block,
                                               CubaseSong& song);

/** A big-endian number of 1 to 4 bytes at the offset; the caller has checked that it lies within the bytes. */
inline std::uint32_t songBe (const std::uint8_t* bytes, std::uint64_t at, int width)
{
    return (std::uint32_t) ByteCursor (bytes + at, (std::size_t) width).uintBe ((std::uint64_t) width);
}

} // namespace sarnik
