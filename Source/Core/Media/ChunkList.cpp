/*
 * Steps through the chunks of a RIFF or IFF file and answers lookups by id. The HeaderBytes form
 * of walkChunks does the work and hands each record to a callback; the plain-bytes form wraps its
 * input in a HeaderBytes and collects into a vector. Lookups then run over that vector, or over a
 * ChunkIndex that got its ids at construction and was fed by the walk. Problems travel as text: a
 * walk returns it, a lookup writes it into message and leaves message alone otherwise.
 */
#include "Core/Media/ChunkList.h"

#include "Core/Formats/ByteCursor.h"

#include <algorithm>
#include <cstring>

namespace sarnik
{
namespace
{
// The space counts as printable because ids such as "fmt " are padded with it.
bool isIdByte (std::uint8_t c) noexcept
{
    return c >= 0x20 && c <= 0x7E;
}

std::uint32_t sizeField (ByteCursor& header, bool littleEndian) noexcept
{
    return littleEndian ? header.u32le() : header.u32be();
}

bool headerAt (HeaderBytes& bytes, std::uint64_t at, std::uint64_t end, bool littleEndian)
{
    if (at > end || end - at < 8)
        return false;
    // The pointer already starts at the header, so the position becomes 0 and the limit becomes
    // the distance to end.
    return looksLikeChunkHeader (bytes.at (at, 8), 0, end - at, littleEndian);
}

std::string countMessage (const std::string& label, std::uint64_t count)
{
    return label + " kommt " + std::to_string (count) + "-mal vor";
}
} // namespace

bool ChunkRecord::hasId (const char* fourBytes) const noexcept
{
    return std::memcmp (id, fourBytes, 4) == 0;
}

std::string needMoreBytes (const std::string& name, std::uint64_t n, std::uint64_t& needBytes)
{
    needBytes = n;
    return name + ": der gelesene Anfang reicht nicht, noetig sind " + std::to_string (n) + " Bytes";
}

bool looksLikeChunkHeader (const std::uint8_t* bytes, std::uint64_t at, std::uint64_t end, bool littleEndian)
{
    // The test at > end comes first because the unsigned difference end - at would wrap to a huge
    // value.
    if (bytes == nullptr || at > end || end - at < 8)
        return false;
    ByteCursor header (bytes + at, 8);
    const auto id = header.fourCC();
    if (! std::all_of (id.begin(), id.end(), [] (char c) { return isIdByte ((std::uint8_t) c); }))
        return false;
    return sizeField (header, littleEndian) <= end - at - 8;
}

std::string walkChunks (HeaderBytes& bytes, std::uint64_t start, std::uint64_t end, bool littleEndian,
                        const std::string& name, const std::function<void (const ChunkRecord&)>& add,
                        std::uint64_t& needBytes)
{
    std::uint64_t pos = start;
    // After an odd-sized last chunk without a pad byte pos is end + 1, so pos < end must be tested
    // before the subtraction. Fewer than 8 trailing bytes end the walk without a message.
    while (pos < end && end - pos >= 8)
    {
        // Records handed over before this return stay with the receiver. A repeated walk starts
        // again at start, so it needs an empty list or index, or chunks count twice.
        if (! bytes.has (pos + 8))
            return needMoreBytes (name, pos + 8, needBytes);

        auto header = bytes.cursor (pos, 8);
        ChunkRecord record;
        const auto id = header.fourCC();
        for (int i = 0; i < 4; ++i)
        {
            // An unprintable id is taken as the end of the list, not as an error; the chunks found
            // so far stand.
            if (! isIdByte ((std::uint8_t) id[i]))
                return {};
            record.id[i] = id[i];
        }

        const std::uint64_t size = sizeField (header, littleEndian);
        const std::uint64_t remaining = end - (pos + 8);
        record.bodyOffset = pos + 8;
        // Only sound data may run past the end. With a header at 36, end 1000 and a declared size
        // of 2000, the record gets size 956 and truncated; any other chunk that is too long is
        // dropped, and the walk ends either way.
        if (size > remaining)
        {
            if (record.hasId ("data") || record.hasId ("SSND"))
            {
                record.size = remaining;
                record.truncated = true;
                add (record);
            }
            return {};
        }

        record.size = size;
        add (record);

        const std::uint64_t unpadded = pos + 8 + size;
        std::uint64_t next = unpadded + (size % 2);
        // With a header at 100 and size 5 the body ends at 113 and the padded position is 114.
        // Bytes up to 122 must be readable to test both places; 113 is taken only if a plausible
        // header stands there and none at 114.
        if (size % 2 == 1 && end - unpadded >= 8)
        {
            const auto wanted = std::min (end, unpadded + 9);
            if (! bytes.has (wanted))
                return needMoreBytes (name, wanted, needBytes);
            // Some writers leave the pad byte out; the padded position is tried first.
            if (! headerAt (bytes, next, end, littleEndian) && headerAt (bytes, unpadded, end, littleEndian))
                next = unpadded;
        }
        pos = next;
    }
    return {};
}

// HeaderBytes caps the readable bytes at the file length, hence the maximum of end and bytesRead;
// the walk itself still stops at end.
std::string walkChunks (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end, std::uint64_t bytesRead,
                        bool littleEndian, const std::string& name, std::vector<ChunkRecord>& chunkList,
                        std::uint64_t& needBytes)
{
    // Chunk headers are read only below bytesRead; a caller may pass fewer
    // bytes than the file has, never more.
    HeaderBytes view (bytes, bytes == nullptr ? 0 : bytesRead, std::max (end, bytesRead));
    return walkChunks (
        view, start, end, littleEndian, name, [&chunkList] (const ChunkRecord& c) { chunkList.push_back (c); },
        needBytes);
}

std::optional<ChunkRecord> findRequiredChunk (const std::vector<ChunkRecord>& chunkList, const char* id,
                                              const std::string& label, std::string& message)
{
    std::optional<ChunkRecord> found;
    std::uint64_t count = 0;
    // The id test short-circuits, so count rises only on a match, and only the first match is
    // copied.
    for (const auto& chunk : chunkList)
        if (chunk.hasId (id) && count++ == 0)
            found = chunk;
    if (count == 0)
    {
        message = label + " fehlt";
        return std::nullopt;
    }
    if (count > 1)
    {
        message = countMessage (label, count);
        return std::nullopt;
    }
    return found;
}

// An absent chunk and a duplicate both return nothing; the caller tells them apart by message,
// which must therefore be empty beforehand.
std::optional<ChunkRecord> findOptionalChunk (const std::vector<ChunkRecord>& chunkList, const char* id,
                                              const std::string& label, std::string& message)
{
    std::optional<ChunkRecord> found;
    std::uint64_t count = 0;
    for (const auto& chunk : chunkList)
        if (chunk.hasId (id) && count++ == 0)
            found = chunk;
    if (count > 1)
    {
        message = countMessage (label, count);
        return std::nullopt;
    }
    return found;
}

ChunkIndex::ChunkIndex (std::initializer_list<const char*> wantedIds)
{
    for (const auto* id : wantedIds)
    {
        Slot slot;
        std::memcpy (slot.id, id, 4);
        slots.push_back (slot);
    }
}

// Counting stops at the first slot with the id, the same slot that slotOf finds.
void ChunkIndex::add (const ChunkRecord& chunk)
{
    for (auto& slot : slots)
        if (chunk.hasId (slot.id))
        {
            if (slot.count++ == 0)
                slot.first = chunk;
            return;
        }
}

const ChunkIndex::Slot* ChunkIndex::slotOf (const char* id) const
{
    for (const auto& slot : slots)
        if (std::memcmp (slot.id, id, 4) == 0)
            return &slot;
    return nullptr;
}

std::uint64_t ChunkIndex::count (const char* id) const
{
    const auto* slot = slotOf (id);
    return slot == nullptr ? 0 : slot->count;
}

// An id that was not passed to the constructor is reported as missing even if the file contains
// it.
std::optional<ChunkRecord> ChunkIndex::findRequired (const char* id, const std::string& label,
                                                     std::string& message) const
{
    const auto* slot = slotOf (id);
    const auto n = slot == nullptr ? 0 : slot->count;
    if (n == 0)
    {
        message = label + " fehlt";
        return std::nullopt;
    }
    if (n > 1)
    {
        message = countMessage (label, n);
        return std::nullopt;
    }
    return slot->first;
}

std::optional<ChunkRecord> ChunkIndex::findOptional (const char* id, const std::string& label,
                                                     std::string& message) const
{
    const auto* slot = slotOf (id);
    const auto n = slot == nullptr ? 0 : slot->count;
    if (n > 1)
    {
        message = countMessage (label, n);
        return std::nullopt;
    }
    if (n == 0)
        return std::nullopt;
    return slot->first;
}

} // namespace sarnik
