#include "Core/Formats/Gzip.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Platform/WorkerPool.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#if defined(__linux__)
    #include <sys/mman.h>
#endif

namespace sarnik
{
namespace
{
const char* const tooShortMessage = "zu kurz fuer Gzip";
const char* const noHeaderMessage = "kein Gzip-Kopf";
const char* const reservedFlagsMessage = "Gzip-Kopf hat reservierte Flags";
const char* const extraCutMessage = "Gzip-Extra-Feld ist abgeschnitten";
const char* const nameCutMessage = "Gzip-Dateiname ist abgeschnitten";
const char* const commentCutMessage = "Gzip-Kommentar ist abgeschnitten";
const char* const headerCrcCutMessage = "Gzip-Kopf-CRC ist abgeschnitten";
const char* const noDataMessage = "Gzip enthaelt keine Deflate-Daten";
const char* const limitMessage = "Gzip entpackt mehr als die Grenze von 268435456 Bytes";
const char* const inflateMessage = "Gzip-Daten nicht entpackbar";
const char* const dataCutMessage = "Gzip-Daten sind abgeschnitten";
const char* const trailerCutMessage = "Gzip-Nachsatz ist abgeschnitten";

constexpr std::size_t headerSize = 10;
constexpr std::size_t trailerSize = 8;
constexpr std::size_t windowSize = 32768;
constexpr std::uint64_t maxChunk = 1u << 30; // zlib counts in 32 bits

constexpr unsigned flagHeaderCrc = 0x02;
constexpr unsigned flagExtra = 0x04;
constexpr unsigned flagName = 0x08;
constexpr unsigned flagComment = 0x10;
constexpr unsigned firstReservedFlag = 0x20;

std::string hex (std::uint32_t value, int digits)
{
    char text[16];
    std::snprintf (text, sizeof (text), "%0*x", digits, (unsigned) value);
    return text;
}

/** Large unpacked sets are written once, front to back: huge pages save most of
    the page faults of the fresh buffer. Only advice; nothing changes without it. */
void adviseHugePages (std::vector<std::uint8_t>& buffer)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t hugePage = std::uintptr_t (2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t> (buffer.data());
    const auto first = (start + hugePage - 1) & ~(hugePage - 1);
    const auto last = (start + buffer.capacity()) & ~(hugePage - 1);
    if (buffer.capacity() >= 4 * hugePage && last > first)
        madvise (reinterpret_cast<void*> (first), last - first, MADV_HUGEPAGE);
#else
    (void) buffer;
#endif
}

/** Raw inflate of one deflate stream, appended to output. The output grows
    with what is really produced (never by a size the file claims) and stops
    as soon as it would pass outputLimit more bytes. */
struct InflatePass
{
    std::string error;
    std::uint64_t consumed = 0;
    std::uint64_t produced = 0;
};

InflatePass inflateRaw (const std::uint8_t* input, std::uint64_t inputSize, std::uint64_t outputLimit,
                        std::vector<std::uint8_t>& output, MemoryBudget::Meter& memory)
{
    InflatePass pass;
    z_stream stream {};
    if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
    {
        pass.error = inflateMessage;
        return pass;
    }

    const auto start = output.size();
    // One byte aside: past the limit, only to notice that there is one; with the room held
    // for the buffer full, to learn whether more is to come before the buffer grows past it.
    std::uint8_t spare = 0;
    bool spareHeld = false;
    std::uint64_t inputLeft = inputSize;
    std::uint64_t fed = 0;
    const auto grow = [&] (std::uint64_t atLeast)
    {
        // By doubling (at least the 32 KiB window), never past the limit, and first only up to
        // the room already held.
        const std::uint64_t grown = std::max<std::uint64_t> (windowSize, output.size());
        auto size = std::max<std::uint64_t> (atLeast, start + std::min<std::uint64_t> (pass.produced + grown, outputLimit));
        if (output.size() < output.capacity())
            size = std::min<std::uint64_t> (size, std::max<std::uint64_t> (atLeast, output.capacity()));
        if (size > output.capacity())
        {
            // Past what the trailer claimed: held before the buffer grows.
            const auto capacity = std::max<std::size_t> ((std::size_t) size,
                                                         std::min<std::size_t> (2 * output.capacity(), maxGunzipSize));
            memory.add (capacity - output.capacity());
            output.reserve (capacity);
            adviseHugePages (output);
        }
        output.resize ((std::size_t) size);
        if (spareHeld)
        {
            output[start + pass.produced] = spare;
            ++pass.produced;
            spareHeld = false;
        }
    };
    for (;;)
    {
        if (stream.avail_in == 0 && inputLeft > 0)
        {
            const auto chunk = std::min (inputLeft, maxChunk);
            stream.next_in = const_cast<Bytef*> (input + fed);
            stream.avail_in = (uInt) chunk;
            fed += chunk;
            inputLeft -= chunk;
        }

        std::uint64_t room = 1;
        bool aside = pass.produced >= outputLimit;
        if (! aside && start + pass.produced == output.size())
        {
            if (output.size() == output.capacity() && output.capacity() > 0 && ! spareHeld)
            {
                aside = true;
            }
            else
            {
                try
                {
                    grow (start + pass.produced + (spareHeld ? 1 : 0) + 1);
                }
                catch (const std::bad_alloc&)
                {
                    pass.error = inflateMessage;
                    break;
                }
            }
        }
        if (aside)
        {
            stream.next_out = &spare;
        }
        else
        {
            room = std::min<std::uint64_t> (output.size() - start - pass.produced, maxChunk);
            stream.next_out = output.data() + start + pass.produced;
        }
        stream.avail_out = (uInt) room;

        const int rc = inflate (&stream, Z_NO_FLUSH);
        const auto got = room - stream.avail_out;
        if (aside && pass.produced < outputLimit)
            spareHeld = got > 0;
        else
            pass.produced += got;

        if (pass.produced > outputLimit)
        {
            pass.error = limitMessage;
            break;
        }
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK)
        {
            // Z_BUF_ERROR: there was room, so the input ended before the final block.
            pass.error = rc == Z_BUF_ERROR ? dataCutMessage : inflateMessage;
            break;
        }
    }
    if (spareHeld && pass.error.empty())
    {
        // The stream's last byte came aside.
        try
        {
            grow (start + pass.produced + 1);
        }
        catch (const std::bad_alloc&)
        {
            pass.error = inflateMessage;
        }
    }
    pass.consumed = fed - stream.avail_in;
    inflateEnd (&stream);

    output.resize (start + (std::size_t) std::min (pass.produced, outputLimit));
    return pass;
}

/** CRC-32 of the bytes; a large set's megabytes are summed in shares side by side and the
    shares' sums joined. */
std::uint32_t crcOf (const std::uint8_t* data, std::size_t size)
{
    const auto count = WorkerPool::shares (size, ShareSize::summedBytes);
    if (count < 2)
        return (std::uint32_t) crc32_z (0, data, size);

    const auto bound = [size, count] (std::size_t share) { return size * share / count; };
    std::vector<uLong> sums (count);
    WorkerPool::parallelFor (count,
                             [&] (std::size_t share)
                             { sums[share] = crc32_z (0, data + bound (share), bound (share + 1) - bound (share)); });
    auto crc = sums.front();
    for (std::size_t share = 1; share < count; ++share)
        crc = crc32_combine (crc, sums[share], (z_off_t) (bound (share + 1) - bound (share)));
    return (std::uint32_t) crc;
}

/** Where a member's deflate data begins, or the failure of its header. */
struct MemberHeader
{
    std::string error;
    std::size_t end = 0;
};

/** Reads the header of the member of r bytes (its trailer's eight among them). */
MemberHeader readMemberHeader (const std::uint8_t* member, std::size_t r)
{
    MemberHeader result;
    const auto failed = [&result] (std::string message)
    {
        result.error = std::move (message);
        return result;
    };
    if (r < headerSize + trailerSize)
        return failed (tooShortMessage);

    // The header never reaches into the trailer's eight bytes.
    ByteCursor header (member, r - trailerSize);
    const auto id1 = header.u8();
    const auto id2 = header.u8();
    if (id1 != 0x1F || id2 != 0x8B)
        return failed (noHeaderMessage);
    const auto method = header.u8();
    if (method != 8)
        return failed ("Gzip-Verfahren " + std::to_string (method) + " wird nicht unterstuetzt");
    const unsigned flags = header.u8();
    if (flags >= firstReservedFlag)
        return failed (reservedFlagsMessage);
    header.skip (6); // modification time, extra flags, operating system

    if ((flags & flagExtra) != 0)
    {
        const auto extraLength = header.u16le();
        if (! header.skip (extraLength))
            return failed (extraCutMessage);
    }

    struct ZeroEnded
    {
        unsigned flag;
        const char* cutMessage;
    };
    for (const auto& field : { ZeroEnded { flagName, nameCutMessage }, ZeroEnded { flagComment, commentCutMessage } })
    {
        if ((flags & field.flag) == 0)
            continue;
        const auto rest = header.rest();
        const auto zero = std::find (rest.begin(), rest.end(), std::uint8_t (0));
        if (zero == rest.end())
            return failed (field.cutMessage);
        header.skip ((std::size_t) (zero - rest.begin()) + 1);
    }

    if ((flags & flagHeaderCrc) != 0)
    {
        const auto covered = header.position();
        const auto stored = header.u16le();
        if (! header.ok())
            return failed (headerCrcCutMessage);
        const auto computed = (std::uint32_t) (crc32_z (0, member, covered) & 0xFFFF);
        if (computed != stored)
            return failed ("Gzip-Kopf-CRC ist " + hex (computed, 4) + ", erwartet " + hex (stored, 4));
    }

    if (header.atEnd())
        return failed (noDataMessage);
    result.end = header.position();
    return result;
}

/** Unpacks the member at position into collected (appended) with at most
    limit more bytes; position moves past the member's trailer. */
std::string readMember (const std::uint8_t* data, std::size_t size, std::size_t& position, std::uint64_t limit,
                        std::vector<std::uint8_t>& collected, MemoryBudget::Meter& memory)
{
    const std::size_t r = size - position;
    const std::uint8_t* member = data + position;
    const auto header = readMemberHeader (member, r);
    if (! header.error.empty())
        return header.error;
    const auto e = header.end;

    // All the rest of the input is available; the stream itself says where it ends.
    const auto* deflateData = member + e;
    const auto start = collected.size();
    const auto unpacked = inflateRaw (deflateData, r - e, limit, collected, memory);
    if (! unpacked.error.empty())
        return unpacked.error;

    const auto c = unpacked.consumed;
    const auto n = unpacked.produced;
    ByteCursor trailer (deflateData + c, r - e - c);
    const auto storedCrc = trailer.u32le();
    const auto storedSize = trailer.u32le();
    if (! trailer.ok())
        return trailerCutMessage;
    if (n != storedSize)
        return std::to_string (n) + " Bytes entpackt, erwartet " + std::to_string (storedSize);

    const auto computedCrc = crcOf (collected.data() + start, (std::size_t) n);
    if (computedCrc != storedCrc)
        return "CRC-32 ist " + hex (computedCrc, 8) + ", erwartet " + hex (storedCrc, 8);

    position += e + (std::size_t) c + trailerSize;
    return {};
}

/** What the deflate data inflates to, counted in a window and never kept, up to one byte
    past the limit; ok when the stream ended within the input. */
struct InflateCount
{
    bool ok = false;
    std::uint64_t consumed = 0;
    std::uint64_t produced = 0;
};

InflateCount countInflated (const std::uint8_t* input, std::uint64_t inputSize, std::uint64_t limit)
{
    InflateCount count;
    z_stream stream {};
    if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
        return count;
    std::vector<std::uint8_t> window (windowSize);
    std::uint64_t fed = 0;
    for (;;)
    {
        if (stream.avail_in == 0 && fed < inputSize)
        {
            const auto chunk = std::min (inputSize - fed, maxChunk);
            stream.next_in = const_cast<Bytef*> (input + fed);
            stream.avail_in = (uInt) chunk;
            fed += chunk;
        }
        stream.next_out = window.data();
        stream.avail_out = (uInt) window.size();
        const int rc = inflate (&stream, Z_NO_FLUSH);
        count.produced += window.size() - stream.avail_out;
        if (rc == Z_STREAM_END)
        {
            count.ok = true;
            break;
        }
        if (rc != Z_OK || count.produced > limit)
            break;
    }
    count.consumed = fed - stream.avail_in;
    inflateEnd (&stream);
    return count;
}

/** The input holds, after its first member's header, what may begin another member: the
    gzip signature and method, flags that are not reserved, a header that reads and deflate
    data whose first 64 KiB inflate without fault. Every later member of a stream that
    unpacks passes; bytes of deflate data that only look like a signature hardly ever do,
    as their window starts empty. */
bool mayHoldLaterMember (const std::uint8_t* bytes, std::size_t size)
{
    constexpr std::size_t earliest = headerSize + 1 + trailerSize;
    constexpr std::uint64_t tried = 65536;
    if (size < earliest + headerSize + trailerSize)
        return false;
    const auto* const last = bytes + size - (headerSize + trailerSize);
    for (const auto* at = bytes + earliest; at <= last;)
    {
        at = static_cast<const std::uint8_t*> (std::memchr (at, 0x1F, (std::size_t) (last - at) + 1));
        if (at == nullptr)
            return false;
        if (at[1] == 0x8B && at[2] == 8 && at[3] < firstReservedFlag)
        {
            const auto rest = (std::size_t) (bytes + size - at);
            const auto header = readMemberHeader (at, rest);
            if (header.error.empty())
            {
                const auto trial = countInflated (at + header.end, rest - header.end, tried);
                if (trial.ok || trial.produced > tried)
                    return true;
            }
        }
        ++at;
    }
    return false;
}

/** What all the members inflate to, each counted in a window: their headers are read and
    their data inflated as the unpacking will, nothing else is tested. Stops at the first
    member that does not unpack, and one byte past the limit. */
std::uint64_t inflatedSizeOfMembers (const std::uint8_t* bytes, std::size_t size)
{
    std::uint64_t total = 0;
    std::size_t position = 0;
    while (position < size && total <= maxGunzipSize)
    {
        const auto rest = size - position;
        const auto header = readMemberHeader (bytes + position, rest);
        if (! header.error.empty())
            break;
        const auto count = countInflated (bytes + position + header.end, rest - header.end, maxGunzipSize - total);
        total += count.produced;
        if (! count.ok || rest - header.end - count.consumed < trailerSize)
            break;
        position += header.end + (std::size_t) count.consumed + trailerSize;
    }
    return total;
}

/** The size the trailer claims, within the limit and what deflate can expand the input to. */
std::uint64_t trailerClaim (const std::uint8_t* bytes, std::size_t size)
{
    constexpr std::uint64_t deflateMaxRatio = 1032;
    const std::uint64_t claimed = ByteCursor (bytes + size - 4, 4).u32le();
    return std::min ({ claimed, maxGunzipSize, (std::uint64_t) size * deflateMaxRatio });
}
} // namespace

std::uint64_t gunzipSizeClaim (const void* data, std::size_t size)
{
    if (data == nullptr || size < headerSize + trailerSize)
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    // A trailer gives only its own member's size: a stream that may hold more than one
    // member is claimed at what its members really inflate to.
    if (mayHoldLaterMember (bytes, size))
        return std::min ({ inflatedSizeOfMembers (bytes, size), maxGunzipSize,
                           (std::uint64_t) size * 1032 });
    return trailerClaim (bytes, size);
}

GunzipResult gunzipLimited (const void* data, std::size_t size)
{
    return gunzipLimited (data, size, gunzipSizeClaim (data, size));
}

GunzipResult gunzipLimited (const void* data, std::size_t size, std::uint64_t claimed)
{
    GunzipResult result;
    if (data == nullptr)
    {
        result.error = tooShortMessage;
        return result;
    }

    const auto* bytes = static_cast<const std::uint8_t*> (data);
    std::vector<std::uint8_t> collected;
    std::size_t position = 0;

    // The claim is the whole result, so the buffer never has to move. Held first (a read
    // that holds nothing yet waits here for room), then only reserved: the pages are
    // touched as the bytes arrive. A false claim changes nothing but the first allocation;
    // growth past it is held as it comes.
    claimed = std::min (claimed, maxGunzipSize);
    if (claimed > 0)
    {
        result.memory.add (claimed);
        try
        {
            collected.reserve ((std::size_t) claimed);
            adviseHugePages (collected);
        }
        catch (const std::bad_alloc&)
        {
            // Grown on the way instead.
        }
    }
    do
    {
        result.error = readMember (bytes, size, position, maxGunzipSize - collected.size(), collected, result.memory);
        if (! result.error.empty())
            return result;
    } while (position < size);

    result.bytes = std::move (collected);
    return result;
}

} // namespace sarnik
