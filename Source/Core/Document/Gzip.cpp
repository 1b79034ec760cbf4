/*
 * Unpacks a gzip buffer held in memory into one vector, member after member, until the input is
 * used up. Each member has its header checked first and is then inflated twice: once into a
 * scratch window to learn its packed and unpacked sizes, and once into the collected bytes after
 * the trailer's size has agreed. The read position and the collected bytes carry over from member
 * to member, and the room left under the size limit shrinks with them. The first fault ends the
 * work with a message, and the bytes gathered so far are not handed out.
 */
#include "Core/Document/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <new>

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
const char* const trailerCutMessage = "Gzip-Nachsatz ist abgeschnitten";

constexpr std::size_t headerSize = 10;
constexpr std::size_t trailerSize = 8;
constexpr std::size_t windowSize = 32768;
constexpr std::uint64_t maxChunk = 1u << 30; // zlib counts in 32 bits

constexpr unsigned flagHeaderCrc = 0x02;
constexpr unsigned flagExtra = 0x04;
constexpr unsigned flagName = 0x08;
constexpr unsigned flagComment = 0x10;
// Flag values from here up have at least one of the top three bits set, so one comparison catches
// them all: 0x1F passes, 0x20 does not.
constexpr unsigned firstReservedFlag = 0x20;

// Starts at the last byte and shifts down to the first, so the bytes 34 12 (hex) give 0x1234. The
// caller must have checked that byteCount bytes are there, and more than four would not fit the
// result.
std::uint32_t readLittleEndian (const std::uint8_t* p, int byteCount)
{
    std::uint32_t value = 0;
    for (int i = byteCount - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// Pads with zeros to the given width, so 0x2A with 4 digits reads "002a". The buffer holds the 8
// digits of a full 32-bit value and the terminator with room to spare.
std::string hex (std::uint32_t value, int digits)
{
    char text[16];
    std::snprintf (text, sizeof (text), "%0*x", digits, (unsigned) value);
    return text;
}

/** Raw inflate of one deflate stream. Measuring, the output goes to a 32 KiB
    window and is only counted, stopping as soon as it passes outputLimit;
    otherwise it must fill exactly the outputLimit bytes at output. */
struct InflatePass
{
    std::string error;
    std::uint64_t consumed = 0;
    std::uint64_t produced = 0;
};

InflatePass inflateRaw (const std::uint8_t* input, std::uint64_t inputSize, std::uint64_t outputLimit,
                        std::uint8_t* output, bool measuring)
{
    InflatePass pass;
    z_stream stream {};
    // Negative window bits select raw deflate: zlib then expects no header or trailer of its own,
    // and readMember has to check both.
    if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
    {
        pass.error = inflateMessage;
        return pass;
    }

    std::vector<std::uint8_t> window;
    std::uint8_t spare = 0; // zlib wants an output pointer even for no output
    try
    {
        if (measuring)
            window.resize (windowSize);
    }
    catch (const std::bad_alloc&)
    {
        // The zlib state is not freed by a destructor, so every way out after inflateInit2 has to
        // pass through inflateEnd.
        inflateEnd (&stream);
        pass.error = inflateMessage;
        return pass;
    }

    std::uint64_t inputLeft = inputSize;
    std::uint64_t fed = 0;
    for (;;)
    {
        // Refilled only once zlib has used up the last chunk. A chunk is at most 1 GiB, so the
        // cast to uInt loses nothing.
        if (stream.avail_in == 0 && inputLeft > 0)
        {
            const auto chunk = std::min (inputLeft, maxChunk);
            stream.next_in = const_cast<Bytef*> (input + fed);
            stream.avail_in = (uInt) chunk;
            fed += chunk;
            inputLeft -= chunk;
        }

        std::uint64_t room = 0;
        if (measuring)
        {
            // Each round overwrites the window. That is fine because zlib keeps its own history
            // for back references and the output is only counted here.
            stream.next_out = window.data();
            room = window.size();
        }
        else if (pass.produced < outputLimit)
        {
            stream.next_out = output + pass.produced;
            room = std::min (outputLimit - pass.produced, maxChunk);
        }
        else
        {
            // The buffer is full: only a final block that adds nothing may follow.
            stream.next_out = &spare;
            // With no room at all zlib could report a lack of progress instead of the stream's
            // end, so it gets one byte that must stay unwritten.
            room = 1;
        }
        stream.avail_out = (uInt) room;

        const int rc = inflate (&stream, Z_NO_FLUSH);
        const auto delivered = room - stream.avail_out;
        // A byte in the spare slot means the stream is longer than outputLimit. This is tested
        // before produced grows, because afterwards a last round that exactly fills the buffer
        // would look the same.
        if (! measuring && pass.produced >= outputLimit && delivered > 0)
        {
            pass.error = inflateMessage;
            break;
        }
        pass.produced += delivered;

        // Exactly outputLimit bytes are still allowed. The test comes before the one for the
        // stream's end, so that a stream whose last round passes the limit is refused too.
        if (measuring && pass.produced > outputLimit)
        {
            pass.error = limitMessage;
            break;
        }
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK)
        {
            // Z_BUF_ERROR: there was room, so the input ended before the final block.
            pass.error = inflateMessage;
            break;
        }
    }
    // Input handed over but left unread does not count: with 100 bytes fed and 8 still in
    // avail_in, 92 were consumed. This is how the measuring pass finds where the trailer begins.
    pass.consumed = fed - stream.avail_in;
    inflateEnd (&stream);

    if (pass.error.empty() && ! measuring && pass.produced != outputLimit)
        pass.error = inflateMessage;
    return pass;
}

/** Unpacks the member at position into collected (appended) with at most
    limit more bytes; position moves past the member's trailer. */
std::string readMember (const std::uint8_t* data, std::size_t size, std::size_t& position, std::uint64_t limit,
                        std::vector<std::uint8_t>& collected)
{
    // Needs position <= size, since the subtraction is unsigned.
    const std::size_t r = size - position;
    const std::uint8_t* member = data + position;
    if (r < headerSize + trailerSize)
        return tooShortMessage;
    if (member[0] != 0x1F || member[1] != 0x8B)
        return noHeaderMessage;
    if (member[2] != 8)
        return "Gzip-Verfahren " + std::to_string (member[2]) + " wird nicht unterstuetzt";
    const unsigned flags = member[3];
    if (flags >= firstReservedFlag)
        return reservedFlagsMessage;

    // The header never reaches into the trailer's eight bytes.
    const std::size_t headerLimit = r - trailerSize;
    std::size_t e = headerSize;

    if ((flags & flagExtra) != 0)
    {
        if (headerLimit < 12)
            return extraCutMessage;
        // The two length bytes sit at offsets 10 and 11 and the field follows them, so a length of
        // 5 moves e to 17.
        const std::size_t extraEnd = 12 + readLittleEndian (member + 10, 2);
        if (extraEnd > headerLimit)
            return extraCutMessage;
        e = extraEnd;
    }

    struct ZeroEnded
    {
        unsigned flag;
        const char* cutMessage;
    };
    // The name precedes the comment in the header, so the order of this list matters: e must have
    // passed the first before the second is searched.
    for (const auto& field : { ZeroEnded { flagName, nameCutMessage }, ZeroEnded { flagComment, commentCutMessage } })
    {
        if ((flags & field.flag) == 0)
            continue;
        const auto* zero = std::find (member + e, member + headerLimit, std::uint8_t (0));
        if (zero == member + headerLimit)
            return field.cutMessage;
        e = (std::size_t) (zero - member) + 1;
    }

    if ((flags & flagHeaderCrc) != 0)
    {
        if (e + 2 > headerLimit)
            return headerCrcCutMessage;
        const auto stored = readLittleEndian (member + e, 2);
        // The header check value is the low 16 bits of the CRC-32 over all header bytes before it,
        // including the optional fields.
        const auto computed = (std::uint32_t) (crc32_z (0, member, e) & 0xFFFF);
        if (computed != stored)
            return "Gzip-Kopf-CRC ist " + hex (computed, 4) + ", erwartet " + hex (stored, 4);
        e += 2;
    }

    if (e >= headerLimit)
        return noDataMessage;

    // First pass: measure with all the rest of the input available.
    const auto* deflateData = member + e;
    const auto measured = inflateRaw (deflateData, r - e, limit, nullptr, true);
    if (! measured.error.empty())
        return measured.error;

    const auto c = measured.consumed;
    const auto n = measured.produced;
    // consumed never exceeds the r - e bytes offered, so this cannot wrap around.
    if (r - e - c < trailerSize)
        return trailerCutMessage;
    const auto storedCrc = readLittleEndian (deflateData + c, 4);
    const auto storedSize = readLittleEndian (deflateData + c + 4, 4);
    // Compared before the output is allocated, so a wrong size costs no buffer.
    if (n != storedSize)
        return std::to_string (n) + " Bytes entpackt, erwartet " + std::to_string (storedSize);

    // Second pass: straight into the member's own bytes. A single member is
    // allocated once at its final size; later members grow the buffer by
    // doubling, so many small members do not copy everything each time.
    const auto start = collected.size();
    try
    {
        // With a capacity of 100, needing 120 reserves 200 and needing 300 reserves 300. The cap
        // never falls below needed, because n is at most the limit the caller worked out from
        // collected's size.
        const auto needed = start + (std::size_t) n;
        if (needed > collected.capacity() && start > 0)
            collected.reserve (std::max (needed, std::min<std::size_t> (2 * collected.capacity(), maxGunzipSize)));
        collected.resize (needed);
    }
    catch (const std::bad_alloc&)
    {
        return inflateMessage;
    }
    // The address is taken after the resize, which may have moved the buffer. Input and output are
    // now exactly the measured sizes, so any difference between the passes is an error.
    const auto unpacked = inflateRaw (deflateData, c, n, collected.data() + start, false);
    if (! unpacked.error.empty())
        return unpacked.error;

    const auto computedCrc = (std::uint32_t) crc32_z (0, collected.data() + start, (std::size_t) n);
    if (computedCrc != storedCrc)
        return "CRC-32 ist " + hex (computedCrc, 8) + ", erwartet " + hex (storedCrc, 8);

    // Moves only on success: a 10-byte header, 20 deflate bytes and the trailer advance it by 38.
    position += e + (std::size_t) c + trailerSize;
    return {};
}
} // namespace

GunzipResult gunzipLimited (const void* data, std::size_t size)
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
    // The body runs at least once, so empty input is reported as too short. Any bytes after a
    // member must form another whole member; zero padding at the end is an error.
    do
    {
        // The limit covers all members together, not each one alone.
        result.error = readMember (bytes, size, position, maxGunzipSize - collected.size(), collected);
        if (! result.error.empty())
            return result;
    } while (position < size);

    result.bytes = std::move (collected);
    return result;
}

} // namespace sarnik
