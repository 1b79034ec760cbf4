#pragma once

// The input forms of the FL Studio targets. The first byte chooses: even
// values hand the rest over as the file; odd values take the rest as the
// events of a file whose header is made right (the data length included), so
// that mutations reach the event stream and the reader behind it. With bit 1
// set a version event goes in front, one of four versions of different record
// sizes (bits 2 and 3).

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik::fuzz
{

inline std::vector<std::uint8_t> flFileBytes (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};
    const auto mode = data[0];
    if ((mode & 1) == 0)
        return std::vector<std::uint8_t> (data + 1, data + size);

    std::vector<std::uint8_t> events;
    if ((mode & 2) != 0)
    {
        static const char* const versions[] = {"20.8.4.2576", "11.4.0", "2.3", "26.0.0"};
        const std::string version = versions[(mode >> 2) & 3];
        events.push_back (0xC7);
        events.push_back ((std::uint8_t) (version.size() + 1));
        events.insert (events.end(), version.begin(), version.end());
        events.push_back (0);
    }
    events.insert (events.end(), data + 1, data + size);

    std::vector<std::uint8_t> file{'F', 'L', 'h', 'd'};
    putU32 (file, 6);
    putU16 (file, 0);
    putU16 (file, 8);
    putU16 (file, 96);
    file.insert (file.end(), {'F', 'L', 'd', 't'});
    putU32 (file, (std::uint32_t)events.size());
    file.insert (file.end(), events.begin(), events.end());
    return file;
}

} // namespace sarnik::fuzz
