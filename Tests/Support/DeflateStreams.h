#pragma once

// Raw deflate streams for the tests of the unpackers: real ones made by zlib,
// and long runs of zeros written by hand, cheap to make at any claimed size.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace sarnik::test
{
/** The data as one raw deflate stream (no zlib or gzip wrapper); empty when zlib fails. */
inline std::string deflateRaw (std::string_view data, int level = 9, int memoryLevel = 9)
{
    z_stream stream{};
    if (deflateInit2 (&stream, level, Z_DEFLATED, -MAX_WBITS, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out (deflateBound (&stream, (uLong)data.size()) + 16, '\0');
    stream.next_in = (Bytef*)data.data();
    stream.avail_in = (uInt)data.size();
    stream.next_out = (Bytef*)out.data();
    stream.avail_out = (uInt)out.size();
    const bool finished = deflate (&stream, Z_FINISH) == Z_STREAM_END;
    out.resize (finished ? stream.total_out : 0);
    deflateEnd (&stream);
    return out;
}

/** A raw deflate stream of count zero bytes in one fixed-code block: one
    literal, then matches of 258 at distance 1. */
inline std::string deflatedZeros (std::uint64_t count)
{
    std::string out;
    std::uint32_t pending = 0;
    int pendingBits = 0;
    auto bits = [&] (std::uint32_t value, int n)
    {
        pending |= value << pendingBits;
        pendingBits += n;
        while (pendingBits >= 8)
        {
            out.push_back ((char)(pending & 0xFF));
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    auto code = [&] (std::uint32_t c, int n) // Huffman codes go most significant bit first
    {
        std::uint32_t reversed = 0;
        for (int i = 0; i < n; ++i)
            reversed = (reversed << 1) | ((c >> i) & 1);
        bits (reversed, n);
    };
    bits (1, 1); // final block
    bits (1, 2); // fixed codes
    if (count > 0)
    {
        code (0x30, 8); // literal 0
        for (std::uint64_t i = 0; i < (count - 1) / 258; ++i)
        {
            code (0xC5, 8); // length 258
            code (0, 5);    // distance 1
        }
        for (std::uint64_t i = 0; i < (count - 1) % 258; ++i)
            code (0x30, 8);
    }
    code (0, 7); // end of block
    if (pendingBits > 0)
        out.push_back ((char)pending);
    return out;
}
} // namespace sarnik::test
