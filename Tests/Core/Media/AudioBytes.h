#pragma once

// Small hand-made audio files as byte strings for the header reader tests:
// RIFF and IFF chunks, fmt bodies, COMM bodies and Ogg pages.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace sarnik::test
{

inline void putLe (std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((char) ((value >> (8 * i)) & 0xFF));
}

inline void putBe (std::string& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back ((char) ((value >> (8 * i)) & 0xFF));
}

inline std::string le16 (std::uint32_t v)
{
    std::string s;
    putLe (s, v, 2);
    return s;
}

inline std::string le32 (std::uint32_t v)
{
    std::string s;
    putLe (s, v, 4);
    return s;
}

inline std::string be16 (std::uint32_t v)
{
    std::string s;
    putBe (s, v, 2);
    return s;
}

inline std::string be32 (std::uint32_t v)
{
    std::string s;
    putBe (s, v, 4);
    return s;
}

/** A chunk: id, size (declared, or the body's), body, pad byte when odd (unless left out). */
inline std::string riffChunk (const char* id, const std::string& body, std::optional<std::uint32_t> declared = {},
                              bool pad = true)
{
    std::string out (id, 4);
    putLe (out, declared.value_or ((std::uint32_t) body.size()), 4);
    out += body;
    if (pad && body.size() % 2 == 1)
        out.push_back ('\0');
    return out;
}

inline std::string iffChunk (const char* id, const std::string& body, std::optional<std::uint32_t> declared = {})
{
    std::string out (id, 4);
    putBe (out, declared.value_or ((std::uint32_t) body.size()), 4);
    out += body;
    if (body.size() % 2 == 1)
        out.push_back ('\0');
    return out;
}

inline std::string riffFile (const std::string& chunks, const char* type = "WAVE")
{
    return "RIFF" + le32 ((std::uint32_t) (4 + chunks.size())) + std::string (type, 4) + chunks;
}

inline std::string formFile (const std::string& chunks, const char* type = "AIFF")
{
    return "FORM" + be32 ((std::uint32_t) (4 + chunks.size())) + std::string (type, 4) + chunks;
}

/** A 16-byte fmt body; block align and byte rate follow from the others unless given. */
inline std::string fmtBody (std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                            std::optional<std::uint32_t> blockAlign = {}, std::optional<std::uint32_t> byteRate = {})
{
    const auto align = blockAlign.value_or (channels * bits / 8);
    return le16 (tag) + le16 (channels) + le32 (rate) + le32 (byteRate.value_or (rate * align)) + le16 (align) +
           le16 (bits);
}

/** WAVE_FORMAT_EXTENSIBLE with the PCM (0x01) or IEEE float (0x03) SubFormat. */
inline std::string extensibleBody (std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                                   std::uint32_t validBits, std::uint8_t guidFirst, std::uint32_t cbSize = 22)
{
    auto body = fmtBody (0xFFFE, channels, rate, bits) + le16 (cbSize) + le16 (validBits) + le32 (3);
    const std::uint8_t guid[16] = {guidFirst, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                   0x80,      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.append ((const char*) guid, 16);
    return body;
}

/** The 10-byte extended-precision field of an exponent and a mantissa. */
inline std::string extended (std::uint32_t signAndExponent, std::uint64_t mantissa)
{
    return be16 (signAndExponent) + [&]
    {
        std::string s;
        putBe (s, mantissa, 8);
        return s;
    }();
}

/** The extended field of a whole number. */
inline std::string extendedOf (std::uint64_t value)
{
    int exponent = 16383 + 63;
    while ((value >> 63) == 0)
    {
        value <<= 1;
        --exponent;
    }
    return extended ((std::uint32_t) exponent, value);
}

inline std::string commBody (std::uint32_t channels, std::uint32_t frames, std::uint32_t bits, std::uint32_t rate)
{
    return be16 (channels) + be32 (frames) + be16 (bits) + extendedOf (rate);
}

/** One Ogg page with the given header type, granule, serial and body (lacing for bodies up to 255 x 255). */
inline std::string oggPage (std::uint8_t headerType, std::uint64_t granule, std::uint32_t serial,
                            const std::string& body)
{
    std::string page = "OggS";
    page.push_back (0);
    page.push_back ((char) headerType);
    putLe (page, granule, 8);
    putLe (page, serial, 4);
    putLe (page, 0, 4); // sequence
    putLe (page, 0, 4); // checksum (not read)
    std::string lacing;
    auto rest = body.size();
    do
    {
        const auto piece = rest >= 255 ? 255 : rest;
        lacing.push_back ((char) piece);
        rest -= piece;
        if (piece < 255)
            break;
    } while (true);
    page.push_back ((char) lacing.size());
    return page + lacing + body;
}

/** The body of a Vorbis identification header. */
inline std::string vorbisIdentification (std::uint32_t channels, std::uint32_t rate)
{
    std::string body;
    body.push_back (1);
    body += "vorbis";
    body += le32 (0);
    body.push_back ((char) channels);
    body += le32 (rate);
    body += std::string (14, '\0');
    return body;
}

inline const std::uint8_t* bytesOf (const std::string& s)
{
    return reinterpret_cast<const std::uint8_t*> (s.data());
}

} // namespace sarnik::test
