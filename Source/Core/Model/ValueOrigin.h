#pragma once

// Where a known value came from. The code is what the library stores next to
// analysis values, so the numbers are fixed.

#include <cstdint>

namespace sarnik
{

enum class ValueOrigin : std::int32_t
{
    /** Read from the project or audio file itself. */
    file = 0,
    /** Derived by our own analysis. */
    computed = 1,
    /** Read from a file, track or clip name. */
    filename = 2,
    /** Taken from the file system, such as a modification date. */
    filesystem = 3,
};

constexpr std::int32_t originCode (ValueOrigin origin) noexcept
{
    return static_cast<std::int32_t> (origin);
}

/** "file", "computed", "filename", "filesystem"; "unknown" for any other code,
    since stored codes are read back as plain integers. */
constexpr const char* valueOriginName (std::int32_t code) noexcept
{
    switch (code)
    {
        case 0: return "file";
        case 1: return "computed";
        case 2: return "filename";
        case 3: return "filesystem";
        default: return "unknown";
    }
}

} // namespace sarnik
