#pragma once

// A SONAR project around a body's content, for the fuzz target and its seeds:
// the root and its child with the signature, a header with tempo and rate, a
// version text, the body, and an index naming the blocks in the body that the
// reader looks up through it (tracks, mixer strips, the time base). Mutations
// of the content so pass the outer frame and reach the blocks behind it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik::fuzz
{

inline void putLe (std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

inline std::vector<std::uint8_t> wrapSonarBody (const std::uint8_t* content, std::size_t size)
{
    const std::string signature ("Cakewalk_SONAR\x1A", 15);
    const std::string version ("26.0", 5);
    std::vector<std::uint8_t> header;
    putLe (header, 12 + 28 + 16, 8);
    putLe (header, 0x10010000, 4);
    putLe (header, 28, 8);
    putLe (header, 0x10010004, 4);
    putLe (header, 12000, 8);
    putLe (header, 4, 4);
    putLe (header, 2, 4);
    putLe (header, 16, 8);
    putLe (header, 0x10010005, 4);
    putLe (header, 44100, 4);

    const std::uint64_t bodyAt = 24 + signature.size() + header.size() + 12 + version.size();
    const std::uint64_t rootSize = bodyAt + 12 + size;
    std::vector<std::uint8_t> out;
    out.reserve ((std::size_t)rootSize + 16 + 14 * 256);
    putLe (out, rootSize, 8);
    putLe (out, 0x10000000, 4);
    putLe (out, rootSize - 12, 8);
    putLe (out, 0x10000002, 4);
    out.insert (out.end(), signature.begin(), signature.end());
    out.insert (out.end(), header.begin(), header.end());
    putLe (out, 0, 8);
    putLe (out, version.size(), 4);
    out.insert (out.end(), version.begin(), version.end());
    putLe (out, 12 + size, 8);
    putLe (out, 0x10020000, 4);
    out.insert (out.end(), content, content + size);

    // The index: every block in the content the reader finds through it, at most 256.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> entries;
    for (std::uint64_t p = bodyAt + 12; p + 12 <= rootSize && entries.size() < 256; ++p)
    {
        std::uint64_t blockSize = 0;
        for (int i = 0; i < 8; ++i)
            blockSize |= (std::uint64_t)out[p + i] << (8 * i);
        std::uint32_t kind = 0;
        for (int i = 0; i < 4; ++i)
            kind |= (std::uint32_t)out[p + 8 + i] << (8 * i);
        if (blockSize < 12 || blockSize > rootSize - p)
            continue;
        const auto family = kind >> 16;
        if (family == 0x1003 || family == 0x2007 || kind == 0x00010001)
            entries.push_back ({kind == 0x00010001 ? 1u : 2u, p});
    }
    putLe (out, 16 + 14 * entries.size(), 8);
    putLe (out, 0x20000000, 4);
    putLe (out, entries.size(), 4);
    for (const auto& [id, at] : entries)
    {
        putLe (out, id, 4);
        putLe (out, 0, 2);
        putLe (out, at, 8);
    }
    return out;
}

/** The content of the body of a file wrapSonarBody could have made; empty when it is no such file. */
inline std::vector<std::uint8_t> sonarBodyContent (const std::vector<std::uint8_t>& file)
{
    const auto le = [&file] (std::size_t at, int bytes)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes && at + i < file.size(); ++i)
            value |= (std::uint64_t)file[at + i] << (8 * i);
        return value;
    };
    if (file.size() < 64)
        return {};
    const auto rootSize = le (0, 8);
    const auto h = 39 + le (39, 8);
    const auto body = h + 12 + le (h + 8, 4);
    if (rootSize > file.size() || body + 12 > rootSize)
        return {};
    return std::vector<std::uint8_t> (file.begin() + (std::ptrdiff_t) (body + 12),
                                      file.begin() + (std::ptrdiff_t)rootSize);
}

} // namespace sarnik::fuzz
