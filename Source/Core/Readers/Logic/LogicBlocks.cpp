/*
 * Splits Logic project data into a file header and a run of blocks, and joins them again. Both
 * readers walk alike: a block header of fixed size, the payload length at its byte 28, the
 * payload, then the next block. At the first broken block they set the error and return with the
 * blocks read so far, so a caller has to look at the error before using the list. readLogicBlocks
 * decodes the header fields, while readLogicTemplateBlocks keeps the headers raw so that
 * writeLogicProjectData can put them back. splitLogicEvents works one level down, inside a single
 * payload.
 */
#include "Core/Readers/Logic/LogicBlocks.h"

#include <cstring>

namespace sarnik
{
namespace
{
constexpr std::uint8_t logicMagic[4] { 0x23, 0x47, 0xC0, 0xAB };

std::string byteAt (std::size_t position, const char* what)
{
    return "byte " + std::to_string (position) + ": " + what;
}

// Writes little-endian over bytes that must already exist; it does not grow the buffer.
void putU64 (LogicBytes& bytes, std::size_t offset, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[offset + (std::size_t) i] = std::uint8_t (value >> (8 * i));
}
} // namespace

// Returns 0 when the value does not fit, which looks the same as a stored 0. The offset is
// compared first because the subtraction would wrap round for an offset past the end.
std::uint16_t leU16At (std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 2)
        return 0;
    return std::uint16_t (bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t leU32At (std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return 0;
    // Each byte is widened to unsigned before the shift; as a plain int, a byte from 0x80 up moved
    // by 24 bits would run into the sign.
    return std::uint32_t (bytes[offset]) | (std::uint32_t (bytes[offset + 1]) << 8)
           | (std::uint32_t (bytes[offset + 2]) << 16) | (std::uint32_t (bytes[offset + 3]) << 24);
}

std::uint64_t leU64At (std::span<const std::uint8_t> bytes, std::size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return 0;
    // With four to seven bytes left, only the low half is read and the upper half counts as zero.
    if (bytes.size() - offset < 8)
        return leU32At (bytes, offset);
    return std::uint64_t (leU32At (bytes, offset)) | (std::uint64_t (leU32At (bytes, offset + 4)) << 32);
}

LogicBlockFile readLogicBlocks (std::span<const std::uint8_t> bytes)
{
    LogicBlockFile result;
    // The size test has to come first, as it ensures that memcmp and the header reads below have
    // their bytes.
    if (bytes.size() < logicFileHeaderSize || std::memcmp (bytes.data(), logicMagic, 4) != 0)
    {
        result.error = "byte 0: Logic header not readable";
        return result;
    }
    result.headerVersion = leU16At (bytes, 4);
    // The stored count leaves out the file header, and any difference, whether bytes are missing
    // or extra, ends the read.
    if (leU32At (bytes, 16) != bytes.size() - logicFileHeaderSize)
    {
        result.error = "byte 16: file is cut off";
        return result;
    }
    std::size_t position = logicFileHeaderSize;
    while (position < bytes.size())
    {
        const auto remaining = bytes.size() - position;
        if (remaining < logicBlockHeaderSize)
        {
            result.error = byteAt (position, "block header is cut off");
            return result;
        }
        const auto head = bytes.subspan (position, logicBlockHeaderSize);
        const auto length = leU64At (head, 28);
        // Compares with what is left instead of adding the length to the position, since a huge
        // 64-bit length could wrap that sum and seem to fit.
        if (length > remaining - logicBlockHeaderSize)
        {
            result.error = byteAt (position, "block length beyond the end of the file");
            return result;
        }
        LogicBlock block;
        // The tag is stored backwards: the bytes "DCBA" become "ABCD". The template reader keeps
        // the stored order, so tags from the two readers do not compare equal.
        block.tag = { char (head[3]), char (head[2]), char (head[1]), char (head[0]) };
        block.version = leU16At (head, 4);
        block.groupId = leU32At (head, 6);
        block.objectId = leU32At (head, 10);
        block.refId = leU32At (head, 14);
        block.rowIndex = leU32At (head, 18);
        // Points at the block's header, not at its payload.
        block.fileOffset = position;
        const auto* start = bytes.data() + position + logicBlockHeaderSize;
        block.payload.assign (start, start + length);
        result.blocks.push_back (std::move (block));
        position += logicBlockHeaderSize + (std::size_t) length;
    }
    return result;
}

// Checks neither the magic nor the stored byte count, only that the blocks fit the data. The count
// in the kept header may therefore be out of step; the writer sets it anew.
LogicTemplateBlocks readLogicTemplateBlocks (std::span<const std::uint8_t> bytes)
{
    LogicTemplateBlocks result;
    if (bytes.size() < logicFileHeaderSize)
    {
        result.error = "ProjectData is too short";
        return result;
    }
    result.header.assign (bytes.begin(), bytes.begin() + logicFileHeaderSize);
    std::size_t position = logicFileHeaderSize;
    while (position < bytes.size())
    {
        const auto remaining = bytes.size() - position;
        if (remaining < logicBlockHeaderSize)
        {
            result.error = "ProjectData block header is incomplete";
            return result;
        }
        const auto head = bytes.subspan (position, logicBlockHeaderSize);
        const auto length = leU64At (head, 28);
        if (length > remaining - logicBlockHeaderSize)
        {
            result.error = "ProjectData block payload is incomplete";
            return result;
        }
        LogicTemplateBlock block;
        // Kept in file order, so the writer can copy it straight back to the first four header
        // bytes.
        block.tag = { char (head[0]), char (head[1]), char (head[2]), char (head[3]) };
        block.header.assign (head.begin(), head.end());
        const auto* start = bytes.data() + position + logicBlockHeaderSize;
        block.payload.assign (start, start + length);
        result.blocks.push_back (std::move (block));
        position += logicBlockHeaderSize + (std::size_t) length;
    }
    return result;
}

// Returns empty bytes for any input it cannot write: a failed read, a header of the wrong size, a
// tag that is not four characters, or too much data. All of this is tested before the first byte
// is written, so no partial output comes back.
LogicBytes writeLogicProjectData (const LogicTemplateBlocks& blocks)
{
    if (! blocks.error.empty() || blocks.header.size() != logicFileHeaderSize)
        return {};
    std::size_t total = logicFileHeaderSize;
    for (const auto& block : blocks.blocks)
    {
        if (block.header.size() != logicBlockHeaderSize || block.tag.size() != 4)
            return {};
        total += logicBlockHeaderSize + block.payload.size();
    }
    // The count in the file header has only 32 bits, so a larger total would be cut to a wrong
    // number.
    if (total - logicFileHeaderSize > 0xFFFFFFFFull)
        return {};
    LogicBytes out;
    out.reserve (total);
    out.insert (out.end(), blocks.header.begin(), blocks.header.end());
    for (const auto& block : blocks.blocks)
    {
        const auto at = out.size();
        out.insert (out.end(), block.header.begin(), block.header.end());
        // Tag and length come from the block's own fields and overwrite the raw header copy.
        // Changing a payload or tag is thus enough; the other header bytes go out as they were
        // read.
        std::memcpy (out.data() + at, block.tag.data(), 4);
        putU64 (out, at + 28, block.payload.size());
        out.insert (out.end(), block.payload.begin(), block.payload.end());
    }
    // Bytes 16 to 19 take the count without the file header, low byte first, as readLogicBlocks
    // expects it: 300 becomes 2C 01 00 00.
    const auto count = std::uint32_t (out.size() - logicFileHeaderSize);
    for (int i = 0; i < 4; ++i)
        out[16 + (std::size_t) i] = std::uint8_t (count >> (8 * i));
    return out;
}

// Groups 16-byte records into events: byte 7 below 0x80 opens an event, and 0x80 or more continues
// the current one. A payload of 69 bytes whose four records hold 00, 80, 80 and 00 there gives
// events of 48 and 16 bytes and a remainder of 5. The remainder is only counted, not returned as
// data.
std::vector<LogicBytes> splitLogicEvents (const LogicBlock& block, std::size_t& remainder)
{
    std::vector<LogicBytes> events;
    const auto& payload = block.payload;
    remainder = payload.size() % 16;
    for (std::size_t at = 0; at + 16 <= payload.size(); at += 16)
    {
        const auto* record = payload.data() + at;
        // The first record opens an event even when it is marked as a continuation, so there is
        // always a last event to append to.
        if (events.empty() || record[7] < 0x80)
            events.emplace_back();
        events.back().insert (events.back().end(), record, record + 16);
    }
    return events;
}

} // namespace sarnik
