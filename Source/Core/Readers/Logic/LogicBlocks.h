#pragma once

// The ProjectData file of Logic Pro and GarageBand packages: a 24-byte file
// header and blocks of a 36-byte header and a payload, all numbers
// little-endian. The import reads it with decoded numbers and tags in reading
// order; the Logic writer keeps every block header as stored so that blocks
// can be cloned byte for byte, and writes the file back recomputing every
// length. Nothing here throws for bad content.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sarnik
{

using LogicBytes = std::vector<std::uint8_t>;

/** One block as the import keeps it. */
struct LogicBlock
{
    /** Reading order: the stored "karT" is "Trak". */
    std::string tag;
    std::uint32_t groupId = 0;
    std::uint32_t objectId = 0;
    std::uint32_t rowIndex = 0;
    std::uint16_t version = 0;
    std::uint32_t refId = 0;
    /** Offset of the block header in the file. */
    std::uint64_t fileOffset = 0;
    LogicBytes payload;
};

struct LogicBlockFile
{
    std::uint16_t headerVersion = 0;
    std::vector<LogicBlock> blocks;
    /** Empty when the whole file was read. */
    std::string error;
};

/** One block as the writer keeps it. */
struct LogicTemplateBlock
{
    /** Stored order ("karT"); replaces header bytes 0-3 on writing. */
    std::string tag;
    /** The 36 header bytes as read. */
    LogicBytes header;
    LogicBytes payload;
};

struct LogicTemplateBlocks
{
    /** The 24 file-header bytes as read. */
    LogicBytes header;
    std::vector<LogicTemplateBlock> blocks;
    std::string error;
};

constexpr std::size_t logicFileHeaderSize = 24;
constexpr std::size_t logicBlockHeaderSize = 36;

/** The strict reader of the import: magic, the byte-16 count and every block
    length are checked; errors name the byte position. */
LogicBlockFile readLogicBlocks (std::span<const std::uint8_t> bytes);

/** The writer's reader: the same block walk, without testing the magic or the
    byte-16 count. */
LogicTemplateBlocks readLogicTemplateBlocks (std::span<const std::uint8_t> bytes);

/** The file bytes, every length recomputed; empty when refused. */
LogicBytes writeLogicProjectData (const LogicTemplateBlocks& blocks);

/** Little-endian numbers; 0 when they do not fit. */
std::uint16_t leU16At (std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t leU32At (std::span<const std::uint8_t> bytes, std::size_t offset);
/** Eight bytes when they remain, else four bytes as a 32-bit value, else 0. */
std::uint64_t leU64At (std::span<const std::uint8_t> bytes, std::size_t offset);

/** The events of an event-list payload in 16-byte records; a record whose byte
    7 has its high bit set continues the event before it. `remainder` receives
    the payload size modulo 16. */
std::vector<LogicBytes> splitLogicEvents (const LogicBlock& block, std::size_t& remainder);

} // namespace sarnik
