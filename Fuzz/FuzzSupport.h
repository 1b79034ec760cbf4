#pragma once

// Helpers the fuzz targets share: wrapping fuzzer bytes into the containers a
// reader expects (a gzip member, a stored zip archive) so that mutations reach
// the parsers behind the checksums. ImportHarness.h takes the bytes on to a
// family's import entry.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sarnik::fuzz
{

inline std::uint32_t crc32Of (const void* data, std::size_t size)
{
    return (std::uint32_t)::crc32 (0L, static_cast<const Bytef*> (data), (uInt)size);
}

inline void putU16 (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back ((std::uint8_t) (value & 0xff));
    out.push_back ((std::uint8_t) ((value >> 8) & 0xff));
}

inline void putU32 (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    putU16 (out, value & 0xffff);
    putU16 (out, value >> 16);
}

/** Overwrites the last four bytes with the little-endian CRC-32 of the bytes
    before them, the trailer every packet of ours ends with. */
inline void fixTrailingCrc (std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 4)
        return;
    const auto crc = crc32Of (bytes.data(), bytes.size() - 4);
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + (std::size_t)i] = (std::uint8_t) ((crc >> (8 * i)) & 0xff);
}

/** One gzip member holding the bytes, deflated by zlib. */
inline std::vector<std::uint8_t> gzipBytes (const std::uint8_t* data, std::size_t size)
{
    z_stream stream{};
    if (deflateInit2 (&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::vector<std::uint8_t> out (deflateBound (&stream, (uLong)size) + 32);
    stream.next_in = const_cast<Bytef*> (data);
    stream.avail_in = (uInt)size;
    stream.next_out = out.data();
    stream.avail_out = (uInt)out.size();
    const auto status = deflate (&stream, Z_FINISH);
    out.resize (stream.total_out);
    deflateEnd (&stream);
    return status == Z_STREAM_END ? out : std::vector<std::uint8_t>();
}

/** A zip archive of stored (uncompressed) entries with correct checksums. */
inline std::vector<std::uint8_t> storedZip (const std::vector<std::pair<std::string, std::string_view>>& entries)
{
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> directory;
    for (const auto& [name, content] : entries)
    {
        const auto offset = (std::uint32_t)out.size();
        const auto crc = crc32Of (content.data(), content.size());
        const auto size = (std::uint32_t)content.size();

        putU32 (out, 0x04034b50);
        putU16 (out, 20);
        putU16 (out, 0);
        putU16 (out, 0);
        putU16 (out, 0);
        putU16 (out, 0);
        putU32 (out, crc);
        putU32 (out, size);
        putU32 (out, size);
        putU16 (out, (std::uint32_t)name.size());
        putU16 (out, 0);
        out.insert (out.end(), name.begin(), name.end());
        out.insert (out.end(), content.begin(), content.end());

        putU32 (directory, 0x02014b50);
        putU16 (directory, 20);
        putU16 (directory, 20);
        putU16 (directory, 0);
        putU16 (directory, 0);
        putU16 (directory, 0);
        putU16 (directory, 0);
        putU32 (directory, crc);
        putU32 (directory, size);
        putU32 (directory, size);
        putU16 (directory, (std::uint32_t)name.size());
        putU16 (directory, 0);
        putU16 (directory, 0);
        putU16 (directory, 0);
        putU16 (directory, 0);
        putU32 (directory, 0);
        putU32 (directory, offset);
        directory.insert (directory.end(), name.begin(), name.end());
    }
    const auto directoryOffset = (std::uint32_t)out.size();
    out.insert (out.end(), directory.begin(), directory.end());
    putU32 (out, 0x06054b50);
    putU16 (out, 0);
    putU16 (out, 0);
    putU16 (out, (std::uint32_t)entries.size());
    putU16 (out, (std::uint32_t)entries.size());
    putU32 (out, (std::uint32_t)directory.size());
    putU32 (out, directoryOffset);
    putU16 (out, 0);
    return out;
}

} // namespace sarnik::fuzz
