/*
 * Reads channels, frame count, sample width, rate and coding of an AIFF or AIFC file from its
 * leading bytes. readAiffHeader finds the chunks first, then evaluates COMM and after it SSND,
 * because the frame limit drawn from SSND needs the channels, width and coding that COMM put into
 * the same header. readAiffComm and readAiffSsnd run the same two steps for a caller that already
 * has the chunk records, and must be called in that order. An empty string means success. On a
 * failure the header may be partly filled, so the returned text decides.
 */
#include "Core/Media/AiffHeader.h"

#include "Core/Formats/ByteCursor.h"

#include <algorithm>
#include <cstring>

namespace sarnik
{
namespace
{
std::string decimal (std::uint64_t value)
{
    return std::to_string (value);
}

// The COMM bytes the reader looks at: up to the compression type (18..21) and
// the length byte of the compression name (22); the name itself is only
// measured against the body size.
constexpr std::uint64_t commPrefix = 23;

/** The COMM reader over the first min(size, 23) body bytes. */
std::string readCommBody (const std::uint8_t* body, std::uint64_t size, const char* formType, AudioHeader& header)
{
    // 2 bytes channels, 4 frames, 2 sample width and 10 sample rate.
    if (size < 18)
        return "AIFF: COMM-Chunk ist " + decimal (size) + " Bytes lang, mindestens 18 erwartet";

    ByteCursor comm (body, (std::size_t) std::min (size, commPrefix));
    const auto channels = comm.u16be();
    const auto frames = comm.u32be();
    const auto sampleSize = comm.u16be();
    header.channels = channels;
    header.frames = frames;
    header.bitsPerSample = sampleSize;

    // This check and the next keep the frame size in readSsndBody above zero, where it is a
    // divisor.
    if (channels == 0)
        return "AIFF: COMM-Chunk nennt 0 Kanaele";
    if (sampleSize < 1 || sampleSize > 64)
        return "AIFF: COMM-Chunk nennt ungueltige Sample-Breite " + decimal (sampleSize);

    std::uint64_t rate = 0;
    if (auto text = readAiffSampleRate (comm.bytes (10).data(), rate); ! text.empty())
        return text;
    header.sampleRate = (std::int64_t) rate;

    // Plain AIFF has no compression field, so extra COMM bytes are ignored.
    if (std::memcmp (formType, "AIFF", 4) == 0)
    {
        header.coding = "pcm";
        return {};
    }

    if (size < 23)
        return "AIFC: COMM-Chunk ist " + decimal (size) + " Bytes lang, Kompressionsname fehlt";

    const auto compressionType = comm.fourCC();
    const std::uint64_t n = comm.u8();
    // Length byte and name together take an even number of bytes. A name of 14 characters needs a
    // pad byte, 23 + 14 + 1 = 38; one of 3 needs none, 23 + 3 = 26.
    const std::uint64_t needed = 23 + n + (n % 2 == 0 ? 1 : 0);
    if (size < needed)
        return "AIFC: Pascal-Kompressionsname reicht ueber den COMM-Chunk hinaus";

    char type[5]{};
    std::memcpy (type, compressionType.data(), 4);
    header.coding = aifcCodingName (type);
    return {};
}

std::string readSsndBody (const std::uint8_t* body, const ChunkRecord& ssnd, AudioHeader& header)
{
    // The body starts with two 4-byte fields, offset and block size; only the offset is read.
    if (ssnd.size < 8)
        return "AIFF: SSND-Chunk ist " + decimal (ssnd.size) + " Bytes lang, mindestens 8 erwartet";

    const std::uint64_t dataBytes = ssnd.size - 8;
    const std::uint64_t offset = ByteCursor (body, 4).u32be();
    // An offset equal to the data size passes and leaves 0 frames for a known coding.
    if (offset > dataBytes)
        return "AIFF: SSND-Offset " + decimal (offset) + " liegt hinter den " + decimal (dataBytes) + " Datenbytes";

    // Without a known coding, bytes cannot be converted to frames, so the count from COMM stands,
    // but only if the chunk is not truncated.
    if (header.coding == "unknown")
    {
        if (ssnd.truncated)
            return "AIFC: Tondaten abgeschnitten, Kompression unbekannt, Laenge unbekannt";
        return {};
    }

    // Samples occupy whole bytes: 20 bits in stereo make 3 * 2 = 6 bytes per frame. With 6000 data
    // bytes, offset 0 and 1200 frames in COMM, the result is 1000. A partial last frame is
    // dropped, and a smaller count in COMM wins.
    const std::uint64_t frameBytes = ((std::uint64_t) header.bitsPerSample + 7) / 8 * (std::uint64_t) header.channels;
    const auto present = (dataBytes - offset) / frameBytes;
    header.frames = (std::int64_t) std::min<std::uint64_t> ((std::uint64_t) header.frames, present);
    return {};
}
} // namespace

std::string aifcCodingName (const char* compressionType)
{
    // Compared byte for byte including case, over exactly four bytes, so no terminator is needed.
    // The result does not tell the byte order: "twos" and the little-endian "sowt" both give
    // "pcm".
    static const char* const pcmTypes[] = {"NONE", "twos", "sowt", "in24", "in32"};
    static const char* const floatTypes[] = {"fl32", "FL32", "fl64", "FL64"};
    for (const auto* t : pcmTypes)
        if (std::memcmp (compressionType, t, 4) == 0)
            return "pcm";
    for (const auto* t : floatTypes)
        if (std::memcmp (compressionType, t, 4) == 0)
            return "ieee-float";
    return "unknown";
}

std::string readAiffSampleRate (const std::uint8_t* field, std::uint64_t& rate)
{
    // An 80-bit extended float: sign, 15-bit exponent with bias 16383, and a 64-bit mantissa whose
    // top bit is the integer part.
    ByteCursor extended (field, 10);
    const auto signAndExponent = extended.u16be();
    const std::uint64_t mantissa = extended.u64be();
    const bool negative = (signAndExponent & 0x8000) != 0;
    const int exponent = signAndExponent & 0x7FFF;

    if (negative)
        return "AIFF: COMM-Abtastrate ist negativ";
    if (exponent == 0x7FFF)
        return "AIFF: COMM-Abtastrate ist unendlich oder NaN";
    // Also catches a rate of zero, whose mantissa has no top bit.
    if (exponent == 0 || (mantissa >> 63) == 0)
        return "AIFF: COMM-Abtastrate ist keine normalisierte endliche Zahl";
    // Has to come before the shift below, which would be zero or negative from here on.
    if (exponent >= 16446)
        return "AIFF: COMM-Abtastrate liegt ausserhalb sicherer Ganzzahlen";

    // The value is mantissa / 2^shift, as 16383 + 63 = 16446. For 44100 the exponent is 16398, the
    // shift 48 and the mantissa 0xAC44 followed by 48 zero bits.
    const int shift = 16446 - exponent;
    // The first test refuses values below 1 and, by short circuit, keeps the shift at 63 or less,
    // since shifting by 64 is undefined. The mask then finds fraction bits: 22050.5 has shift 49
    // and bit 48 set, so it is refused.
    if (exponent <= 16382 || (mantissa & ((std::uint64_t (1) << shift) - 1)) != 0)
        return "AIFF: COMM-Abtastrate ist nicht ganzzahlig; keine Rundung";

    const auto value = mantissa >> shift;
    // 2^53 - 1, the limit up to which a double holds every integer exactly.
    if (value > 9007199254740991ull)
        return "AIFF: COMM-Abtastrate liegt ausserhalb sicherer Ganzzahlen";
    rate = value;
    return {};
}

std::string readAiffComm (const std::uint8_t* bytes, const ChunkRecord& commChunk, const char* formType,
                          AudioHeader& header)
{
    // The pointer is the start of the file, and the first min(size, 23) body bytes must already be
    // in memory.
    return readCommBody (bytes + commChunk.bodyOffset, commChunk.size, formType, header);
}

std::string readAiffSsnd (const std::uint8_t* bytes, const ChunkRecord& ssndChunk, AudioHeader& header)
{
    // Reads the first 4 body bytes when the chunk has at least 8; the header must already hold the
    // COMM values.
    return readSsndBody (bytes + ssndChunk.bodyOffset, ssndChunk, header);
}

std::string readAiffHeader (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes)
{
    const auto fileLength = bytes.fileLength();
    // A file that is too short is a final error, whereas bytes that are merely not loaded yet are
    // requested through needBytes.
    if (fileLength < 12)
        return "AIFF: mindestens 12 Bytes erwartet, nur " + decimal (fileLength) + " vorhanden";
    if (! bytes.has (12))
        return needMoreBytes ("AIFF", 12, needBytes);
    if (! bytes.matches (0, "FORM"))
        return "AIFF: FORM-Kennung fehlt";

    char formType[5]{};
    std::memcpy (formType, bytes.at (8, 4), 4);
    if (std::memcmp (formType, "AIFF", 4) != 0 && std::memcmp (formType, "AIFC", 4) != 0)
        return "AIFF: FORM-Typ " + std::string (formType, 4) + " wird nicht unterstuetzt";

    ChunkIndex chunks{"COMM", "SSND"};
    // The walk starts behind the 12-byte FORM header and is bounded by the file length; the size
    // stated in FORM is not consulted here.
    if (auto text = walkChunks (
            bytes, 12, fileLength, false, "AIFF", [&chunks] (const ChunkRecord& c) { chunks.add (c); }, needBytes);
        ! text.empty())
        return text;

    std::string message;
    const auto comm = chunks.findRequired ("COMM", "AIFF: COMM-Chunk", message);
    if (! comm.has_value())
        return message;
    if (! bytes.has (comm->bodyOffset + comm->size))
        return needMoreBytes ("AIFF: COMM-Chunk", comm->bodyOffset + comm->size, needBytes);

    const auto prefix = (std::size_t) std::min<std::uint64_t> (comm->size, commPrefix);
    if (auto text = readCommBody (bytes.at (comm->bodyOffset, prefix), comm->size, formType, header); ! text.empty())
        return text;

    const auto ssnd = chunks.findOptional ("SSND", "AIFF: SSND-Chunk", message);
    // The message decides, not the missing value: a file without SSND is accepted and keeps the
    // frame count from COMM.
    if (! message.empty())
        return message;
    if (ssnd.has_value())
    {
        // Only the offset field is requested, never the sound data.
        if (ssnd->size >= 8 && ! bytes.has (ssnd->bodyOffset + 4))
            return needMoreBytes ("AIFF: SSND-Chunk", ssnd->bodyOffset + 4, needBytes);
        // Gives a chunk below 8 bytes a valid pointer; readSsndBody refuses it by size before
        // reading.
        static const std::uint8_t none[4]{};
        const auto* body = ssnd->size >= 8 ? bytes.at (ssnd->bodyOffset, 4) : none;
        if (auto text = readSsndBody (body, *ssnd, header); ! text.empty())
            return text;
    }

    header.container = std::memcmp (formType, "AIFF", 4) == 0 ? "aiff" : "aifc";
    return {};
}

std::string readAiffHeader (const std::uint8_t* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                            AudioHeader& header, std::uint64_t& needBytes)
{
    // A null pointer counts as zero bytes read, whatever bytesRead says.
    HeaderBytes view (bytes, bytes == nullptr ? 0 : bytesRead, fileLength);
    return readAiffHeader (view, header, needBytes);
}

} // namespace sarnik
