#pragma once

// The chunk tree of an ACID project: a Wave64-like container whose chunks are
// named by 16-byte GUIDs and carry 64-bit sizes, 8-byte aligned, lists nested
// at most 64 deep. The whole file turns into one flat list of chunk records
// in document order; payloads stay in the kept bytes and are read in place.
// Beside it the two operations every chunk reader shares: the chunks of one
// kind below a chunk, and a UTF-16 text out of a payload. Nothing throws for
// bad input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct AcidChunk
{
    /** The GUID as 32 lowercase hex digits in file order; a list's list type. */
    std::string id;
    bool isList = false;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataLength = 0;
    /** Indices into the chunk list, in file order; empty for a plain chunk. */
    std::vector<std::uint64_t> children;
};

struct AcidProject
{
    /** From the first version chunk; 0 when there is none. */
    std::uint32_t version = 0;
    std::vector<std::uint8_t> bytes;
    /** Every chunk in document order: a list before its children, depth first. */
    std::vector<AcidChunk> chunks;
    /** The top-level chunks, in file order. */
    std::vector<std::uint64_t> top;
    bool ok = false;
    /** "not an ACID project" or "corrupt ACID block tree" when not ok. */
    std::string error;

    const std::uint8_t* data (const AcidChunk& chunk) const { return bytes.data() + chunk.dataOffset; }
};

/** Deepest list level the walk enters (the top level is 0). */
constexpr int maxAcidChunkDepth = 64;

/** Parses the whole file; on failure only ok, error and nothing else are kept. */
AcidProject parseAcidProject (const void* bytes, std::size_t length);

/** The 32 lowercase hex digits of 16 GUID bytes. */
std::string chunkIdText (const std::uint8_t* guid);

/** Appends the chunks of [start, end) to the project's list and their indices
    to `into`; false when the range does not hold whole chunks. */
bool walkAcidChunks (AcidProject& project, std::uint64_t start, std::uint64_t end,
                     std::vector<std::uint64_t>& into, int depth);

/** Little-endian reads without a bounds check; callers test dataLength first. */
std::uint32_t readU32LE (const std::uint8_t* bytes, std::uint64_t offset);
std::uint16_t readU16LE (const std::uint8_t* bytes, std::uint64_t offset);
std::uint64_t readU64LE (const std::uint8_t* bytes, std::uint64_t offset);
float readF32LE (const std::uint8_t* bytes, std::uint64_t offset);
double readF64LE (const std::uint8_t* bytes, std::uint64_t offset);

/** Every chunk below the chunk (not itself) with that id, in pre-order. */
std::vector<std::uint64_t> findAcidDescendants (const AcidProject& project, std::uint64_t chunk, const std::string& id);

/** The UTF-16LE field at offset as UTF-8, up to its first zero unit; absent
    when the field is odd, does not fit, or holds a broken surrogate pair. */
std::optional<std::string> readAcidUtf16Text (const std::uint8_t* payload, std::uint64_t payloadLength,
                                              std::uint64_t offset, std::uint64_t length);

} // namespace sarnik
