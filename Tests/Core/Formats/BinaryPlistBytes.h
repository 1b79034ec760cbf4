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

/** An ASCII string object of at most 14 bytes. */
inline PlistBytes plistAscii (const std::string& text)
{
    PlistBytes object { (std::uint8_t) (0x50 | text.size()) };
    object.insert (object.end(), text.begin(), text.end());
    return object;
}
} // namespace sarnik::test
