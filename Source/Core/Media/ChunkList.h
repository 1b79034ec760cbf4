#pragma once

// The chunk lists of RIFF/WAVE and FORM AIFF/AIFC files: a four-character id,
// a 32-bit body size (little-endian in RIFF, big-endian in IFF), the body and
// a pad byte after an odd-sized body. The walk tolerates files that end inside
// their sound data and writers that leave the pad byte out, and asks for more
// leading bytes with the one message that all header readers use.
//
// The readers of this folder walk through HeaderBytes and keep only the chunks
// they look up (ChunkIndex), so a file of millions of tiny chunks costs no
// memory; the list form over plain bytes is the public one.

#include "Core/Media/HeaderBytes.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct ChunkRecord
{
    /** The id as stored, with a terminating zero; compared byte for byte. */
    char id[5]{};
    /** File offset of the first body byte (header offset + 8). */
    std::uint64_t bodyOffset = 0;
    /** The declared body size; for a truncated chunk the bytes present up to the end of the file. */
    std::uint64_t size = 0;
    /** The header declared more bytes than the file holds. */
    bool truncated = false;

    bool hasId (const char* fourBytes) const noexcept;
};

/** Sets needBytes to n; name + ": der gelesene Anfang reicht nicht, noetig sind N Bytes". */
std::string needMoreBytes (const std::string& name, std::uint64_t n, std::uint64_t& needBytes);

/** Appends the chunks from start (the first chunk header) to end (the file
    length) to the list. Empty when the list is complete as far as it can be
    read, otherwise the request for more leading bytes: every chunk header up
    to the end of the file must lie within the bytes read, bodies need not. */
std::string walkChunks (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end, std::uint64_t bytesRead,
                        bool littleEndian, const std::string& name, std::vector<ChunkRecord>& chunkList,
                        std::uint64_t& needBytes);

/** The same walk over HeaderBytes, handing each chunk to add in file order. */
std::string walkChunks (HeaderBytes& bytes, std::uint64_t start, std::uint64_t end, bool littleEndian,
                        const std::string& name, const std::function<void (const ChunkRecord&)>& add,
                        std::uint64_t& needBytes);

/** True when at least 8 bytes lie before end, the four id bytes are printable
    ASCII and the declared size fits before end. The 8 bytes must be readable. */
bool looksLikeChunkHeader (const std::uint8_t* bytes, std::uint64_t at, std::uint64_t end, bool littleEndian);

/** The one entry with the id; none with label + " fehlt" or label + " kommt N-mal vor". */
std::optional<ChunkRecord> findRequiredChunk (const std::vector<ChunkRecord>& chunkList, const char* id,
                                              const std::string& label, std::string& message);

/** The one entry with the id, or none; the message is written only for a duplicate. */
std::optional<ChunkRecord> findOptionalChunk (const std::vector<ChunkRecord>& chunkList, const char* id,
                                              const std::string& label, std::string& message);

/** The first chunk of each of a few ids and how often each occurs; what the
    readers need of a chunk list, in constant memory. */
class ChunkIndex
{
public:
    ChunkIndex (std::initializer_list<const char*> wantedIds);

    /** Counts the chunk when its id is one of the wanted ones. */
    void add (const ChunkRecord& chunk);

    /** As findRequiredChunk over the full list. */
    std::optional<ChunkRecord> findRequired (const char* id, const std::string& label, std::string& message) const;

    /** As findOptionalChunk over the full list. */
    std::optional<ChunkRecord> findOptional (const char* id, const std::string& label, std::string& message) const;

    /** How often the id occurred (0 for an id that is not wanted). */
    std::uint64_t count (const char* id) const;

private:
    struct Slot
    {
        char id[5]{};
        ChunkRecord first;
        std::uint64_t count = 0;
    };

    const Slot* slotOf (const char* id) const;

    std::vector<Slot> slots;
};

} // namespace sarnik
