// Fuzzes gunzip over the raw bytes, over the bytes packed by zlib (which must
// come back unchanged), and over half of them packed with the other half
// behind, so that the member walk behind a valid first member is reached too.

#include "Core/Formats/Gzip.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
void gunzipChecked (const void* data, std::size_t size)
{
    const auto result = sarnik::gunzipLimited (data, size);
    if (result.bytes.has_value() != result.error.empty())
        __builtin_trap();
    if (result.bytes.has_value() && result.bytes->size() > sarnik::maxGunzipSize)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t noBytes = 0;
    gunzipChecked (size > 0 ? data : &noBytes, size);

    // What zlib packs must come back unchanged.
    const auto whole = sarnik::fuzz::gzipBytes (data, size);
    const auto back = sarnik::gunzipLimited (whole.data(), whole.size());
    if (!back.bytes.has_value() || back.bytes->size() != size ||
        !std::equal (back.bytes->begin(), back.bytes->end(), data))
        __builtin_trap();

    // A valid member with the input behind it: the input is then what follows a member.
    if (size > 0 && data[0] == 0x1f)
        return 0;
    auto packed = sarnik::fuzz::gzipBytes (data, size / 2);
    packed.insert (packed.end(), data + size / 2, data + size);
    gunzipChecked (packed.data(), packed.size());
    return 0;
}
