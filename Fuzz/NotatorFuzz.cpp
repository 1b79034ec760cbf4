// Fuzzes the Notator song and pattern parsers and their conversions. The
// first byte chooses: even values read the rest as a pattern file; odd ones
// as a song, with the signature made right and short inputs padded.

#include "Core/Readers/Retro/Notator/NotatorConversion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> bytes (data + 1, data + size);
    if ((data[0] & 1) == 0)
    {
        const auto parsed = sarnik::parseNotatorPattern (bytes.data(), bytes.size());
        if (parsed.ok)
            sarnik::convertNotatorPattern (parsed.file);
        return 0;
    }
    if (bytes.size() < 7600)
        bytes.resize (7600, 0);
    bytes[0] = 0x3B;
    bytes[1] = 0x9E;
    bytes[4] = 0x06;
    bytes[5] = 0x50;
    const auto parsed = sarnik::parseNotatorSong (bytes.data(), bytes.size());
    if (parsed.ok)
        sarnik::convertNotatorSong (parsed.song);
    return 0;
}
