#pragma once

// What the benchmarks of Live sets share: a small deterministic generator for
// the generated sets, gzip as Live writes the set, and the floor every import
// is measured against (zlib's bare inflate plus pugixml's bare parse).

#include <pugixml.hpp>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace sarnik::bench
{

[[noreturn]] inline void fail (const std::string& message)
{
    std::fprintf (stderr, "benchmark: %s\n", message.c_str());
    std::abort();
}

/** A small deterministic generator, so that every run parses the same bytes. */
struct Lcg
{
    std::uint32_t state = 0x1ab1e7ed;

    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }

    int below (int limit) { return (int)(next() % (std::uint32_t)limit); }
};

inline std::string gzipBytes (const std::string& text)
{
    z_stream stream{};
    if (deflateInit2 (&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fail ("deflateInit2 failed");

    std::string out (deflateBound (&stream, (uLong)text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (text.data()));
    stream.avail_in = (uInt)text.size();
    stream.next_out = reinterpret_cast<Bytef*> (out.data());
    stream.avail_out = (uInt)out.size();
    if (deflate (&stream, Z_FINISH) != Z_STREAM_END)
        fail ("deflate did not finish");
    out.resize (stream.total_out);
    deflateEnd (&stream);
    return out;
}

/** zlib's plain inflate of the whole member into a buffer of the known size. */
inline std::string gunzip (const std::string& bytes, std::size_t expectedSize)
{
    std::string out (expectedSize, '\0');
    z_stream stream{};
    if (inflateInit2 (&stream, 15 + 16) != Z_OK)
        fail ("inflateInit2 failed");

    stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (bytes.data()));
    stream.avail_in = (uInt)bytes.size();
    stream.next_out = reinterpret_cast<Bytef*> (out.data());
    stream.avail_out = (uInt)out.size();
    const auto status = inflate (&stream, Z_FINISH);
    out.resize (stream.total_out);
    inflateEnd (&stream);

    if (status != Z_STREAM_END)
        fail ("inflate did not finish");
    return out;
}

inline bool gunzipAndBareParse (const std::string& bytes, std::size_t expectedSize)
{
    const auto text = gunzip (bytes, expectedSize);
    pugi::xml_document document;
    return (bool)document.load_buffer (text.data(), text.size(), pugi::parse_full, pugi::encoding_utf8);
}

} // namespace sarnik::bench
