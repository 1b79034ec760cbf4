#pragma once

// The size-prefixed base64 text in which some projects store binary blobs
// (plugin layouts and states): the decimal byte count, a ".", then the data
// with the alphabet ".A-Za-z0-9+", six bits per character, least significant
// bit first, without padding.

#include <cstdint>
#include <string_view>
#include <vector>

namespace sarnik
{

struct SizedBase64Decoder
{
    /** The data of a text of 1 to 33554432 bytes with exactly (8 * count + 5) / 6
        characters after the "."; false on any other form, a character outside
        the alphabet or a set bit beyond the count (the output is then not to be used). */
    static bool decode (std::string_view text, std::vector<std::uint8_t>& out);
};

} // namespace sarnik
