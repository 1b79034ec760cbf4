/*
 * Checks the head of the file, copies the bytes and turns them into chunk records that refer to
 * each other by index. walkAcidChunks calls itself for each list and tests every size before it
 * makes a record, so a record's data range lies inside the kept bytes. Within that range readers
 * must still compare their offsets with dataLength, since the little-endian reads check nothing.
 * The search for descendants follows the child indices and relies on the depth limit of the walk.
 */
#include "Core/Readers/Acid/AcidFile.h"

#include "Core/Formats/Utf8.h"

#include <cstring>

namespace sarnik
{
namespace
{
constexpr std::uint8_t containerGuid[16] = { 0x72, 0x69, 0x66, 0x66, 0x2E, 0x91, 0xCF, 0x11,
                                             0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00 };
constexpr std::uint8_t formGuid[16] = { 0x6D, 0x07, 0x1C, 0xEA, 0xA3, 0xEF, 0x78, 0x4C,
                                        0x90, 0x57, 0x7F, 0x79, 0xEE, 0x25, 0x2A, 0xAE };
const std::string versionChunkId = "5a2d8fb20f23d21186af00c04f8edb8a";

// A matching chunk is searched as well, so of two nested chunks with the same id both are found,
// the outer one first.
void collectDescendants (const AcidProject& project, std::uint64_t chunk, const std::string& id,
                         std::vector<std::uint64_t>& into, int depth)
{
    // The walk refused deeper trees, so the depth here is bounded as well.
    if (depth > maxAcidChunkDepth + 1)
        return;
    for (const auto child : project.chunks[chunk].children)
    {
        if (project.chunks[child].id == id)
            into.push_back (child);
        collectDescendants (project, child, id, into, depth + 1);
    }
}
} // namespace

std::uint32_t readU32LE (const std::uint8_t* bytes, std::uint64_t offset)
{
    const auto* p = bytes + offset;
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would not
    // fit after moving up 24 bits.
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16)
           | ((std::uint32_t) p[3] << 24);
}

std::uint16_t readU16LE (const std::uint8_t* bytes, std::uint64_t offset)
{
    return (std::uint16_t) (bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint64_t readU64LE (const std::uint8_t* bytes, std::uint64_t offset)
{
    return (std::uint64_t) readU32LE (bytes, offset) | ((std::uint64_t) readU32LE (bytes, offset + 4) << 32);
}

float readF32LE (const std::uint8_t* bytes, std::uint64_t offset)
{
    const auto bits = readU32LE (bytes, offset);
    float value;
    // Copying the bits is the defined way to view them as a float; the bits come from readU32LE,
    // so the byte order of the machine does not matter.
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

double readF64LE (const std::uint8_t* bytes, std::uint64_t offset)
{
    const auto bits = readU64LE (bytes, offset);
    double value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

std::string chunkIdText (const std::uint8_t* guid)
{
    static const char digits[] = "0123456789abcdef";
    std::string text (32, '0');
    for (int i = 0; i < 16; ++i)
    {
        // The high half of each byte comes first: 0x2E becomes "2e".
        text[(std::size_t) (2 * i)] = digits[guid[i] >> 4];
        text[(std::size_t) (2 * i + 1)] = digits[guid[i] & 15];
    }
    return text;
}

// On failure the records added so far stay in the project, so the caller has to discard it.
bool walkAcidChunks (AcidProject& project, std::uint64_t start, std::uint64_t end,
                     std::vector<std::uint64_t>& into, int depth)
{
    // This comes before the test for an empty range, so a list standing at level 64 fails even
    // when it has no children.
    if (depth > maxAcidChunkDepth)
        return false;
    if (start >= end)
        return start == end;
    const auto* bytes = project.bytes.data();
    auto pos = start;
    while (pos < end)
    {
        const auto remaining = end - pos;
        if (remaining < 24)
            return false;
        const auto size = readU64LE (bytes, pos + 16);
        // The size includes the 24-byte header. A smaller value would make dataLength wrap, and a
        // size of 0 would keep the loop at the same position forever.
        if (size < 24 || size > remaining)
            return false;
        // Rounds up to the next multiple of 8: 41 becomes 48, and 48 stays because the outer
        // remainder turns 8 into 0.
        const auto padded = size + (8 - size % 8) % 8;
        if (padded < size || padded > remaining)
            return false;
        const bool isList = std::memcmp (bytes + pos, "list", 4) == 0;
        if (isList && size < 40)
            return false;

        // The index is taken before the push and used again after the recursion. A reference to
        // the record would dangle, because the nested calls grow the same vector.
        const auto index = (std::uint64_t) project.chunks.size();
        AcidChunk chunk;
        chunk.isList = isList;
        chunk.id = chunkIdText (bytes + (isList ? pos + 24 : pos));
        chunk.dataOffset = pos + (isList ? 40 : 24);
        chunk.dataLength = size - (isList ? 40 : 24);
        project.chunks.push_back (std::move (chunk));
        into.push_back (index);

        if (isList)
        {
            std::vector<std::uint64_t> children;
            // The children end at the unpadded size, and they must fill that range exactly, their
            // own padding included.
            if (! walkAcidChunks (project, pos + 40, pos + size, children, depth + 1))
                return false;
            project.chunks[index].children = std::move (children);
        }
        pos += padded;
    }
    return pos == end;
}

AcidProject parseAcidProject (const void* data, std::size_t length)
{
    AcidProject project;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    // The length is tested first because the comparisons read the first 40 bytes. The stored size
    // must equal the length, so a cut file fails, and so does one with extra bytes at its end.
    if (length < 40 || bytes == nullptr || std::memcmp (bytes, containerGuid, 16) != 0
        || readU64LE (bytes, 16) != (std::uint64_t) length || std::memcmp (bytes + 24, formGuid, 16) != 0)
    {
        project.error = "not an ACID project";
        return project;
    }
    project.bytes.assign (bytes, bytes + length);
    if (! walkAcidChunks (project, 40, length, project.top, 0))
    {
        // A fresh project is returned so that no half-built chunk list gets out.
        AcidProject failed;
        failed.error = "corrupt ACID block tree";
        return failed;
    }
    // The version takes two bytes at offset 4, hence at least 6. A shorter version chunk is passed
    // over and the search goes on.
    for (const auto& chunk : project.chunks)
        if (! chunk.isList && chunk.id == versionChunkId && chunk.dataLength >= 6)
        {
            project.version = readU16LE (project.bytes.data(), chunk.dataOffset + 4);
            break;
        }
    project.ok = true;
    return project;
}

std::vector<std::uint64_t> findAcidDescendants (const AcidProject& project, std::uint64_t chunk, const std::string& id)
{
    std::vector<std::uint64_t> found;
    if (chunk < project.chunks.size())
        collectDescendants (project, chunk, id, found, 0);
    return found;
}

std::optional<std::string> readAcidUtf16Text (const std::uint8_t* payload, std::uint64_t payloadLength,
                                              std::uint64_t offset, std::uint64_t length)
{
    // The offset is tested first so that the subtraction cannot wrap; adding offset and length
    // instead could overflow. With a payload of 20 bytes, offset 16 and length 6 fail because only
    // 4 bytes are left.
    if (length % 2 != 0 || offset > payloadLength || length > payloadLength - offset)
        return std::nullopt;
    auto decoded = decodeUtf16Le (payload + offset, (std::size_t) length, Utf16End::zeroUnit);
    if (! decoded.wellFormed)
        return std::nullopt;
    return std::move (decoded.text);
}

} // namespace sarnik
