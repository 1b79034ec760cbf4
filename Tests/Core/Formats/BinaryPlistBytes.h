#pragma once

// Small binary property lists for the tests: objects given as their bytes,
// one-byte offsets and references, so at most 255 objects and bytes before the table.

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik::test
{
using PlistBytes = std::vector<std::uint8_t>;

inline PlistBytes binaryPlist (const std::vector<PlistBytes>& objects, std::uint8_t top = 0,
                               const char* magic = "bplist00")
{
    PlistBytes out (magic, magic + 8);
    std::vector<std::size_t> offsets;
    for (const auto& object : objects)
    {
        offsets.push_back (out.size());
        out.insert (out.end(), object.begin(), object.end());
    }
    const auto table = out.size();
    for (const auto offset : offsets)
        out.push_back ((std::uint8_t) offset);
    PlistBytes trailer (32, 0);
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = (std::uint8_t) objects.size();
    trailer[23] = top;
    trailer[31] = (std::uint8_t) table;
    out.insert (out.end(), trailer.begin(), trailer.end());
    return out;
}

/** An ASCII string object of at most 255 bytes; from 15 on with a one-byte count object. */
inline PlistBytes plistAscii (const std::string& text)
{
    PlistBytes object;
    if (text.size() < 15)
        object = { (std::uint8_t) (0x50 | text.size()) };
    else
        object = { 0x5F, 0x10, (std::uint8_t) text.size() };
    object.insert (object.end(), text.begin(), text.end());
    return object;
}
/** The saved state of an Audio Unit sampler naming one sample file per path. */
inline PlistBytes samplerState (const std::vector<std::string>& paths)
{
    std::vector<PlistBytes> objects { { 0xD1, 1, 2 }, plistAscii ("file-references") };
    const auto n = (std::uint8_t) paths.size();
    PlistBytes inner { (std::uint8_t) (0xD0 | n) };
    for (std::uint8_t i = 0; i < n; ++i)
        inner.push_back ((std::uint8_t) (3 + 2 * i));
    for (std::uint8_t i = 0; i < n; ++i)
        inner.push_back ((std::uint8_t) (4 + 2 * i));
    objects.push_back (inner);
    for (std::uint8_t i = 0; i < n; ++i)
    {
        objects.push_back (plistAscii ("Sample:" + std::to_string (i + 1)));
        objects.push_back (plistAscii (paths[i]));
    }
    return binaryPlist (objects);
}
} // namespace sarnik::test
