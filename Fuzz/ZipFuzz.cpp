// Fuzzes the zip reader: the listing, the lookup, the extraction of the first
// entries, their reading in steps and the file name test of every entry path;
// and the input stored as the one entry of an archive, which must come back
// unchanged.

#include "Core/Formats/ZipArchive.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The input stored as one entry must come back unchanged.
    {
        const std::string_view content (reinterpret_cast<const char*> (data), size);
        const auto packed = sarnik::fuzz::storedZip ({{"entry.bin", content}});
        const auto back = sarnik::extractZipEntry (packed.data(), packed.size(), "entry.bin");
        if (!back.bytes.has_value() || back.bytes->size() != size ||
            !std::equal (back.bytes->begin(), back.bytes->end(), data))
            __builtin_trap();
    }

    const sarnik::ZipReader zip (data, size);
    const auto& archive = zip.listing();
    if (archive.error != sarnik::openZip (data, size).error)
        __builtin_trap();
    if (!archive.error.empty())
        return 0;

    // Extraction inflates; a handful keeps inputs fast.
    std::size_t extracted = 0;
    for (const auto& entry : archive.entries)
    {
        (void)sarnik::entryFileName (entry.name);
        if (archive.findEntry (entry.name) == nullptr)
            __builtin_trap();
        if (extracted++ >= 8)
            continue;

        const auto result = zip.extract (entry.name);
        if (result.bytes.has_value() != result.error.empty())
            __builtin_trap();
        if (result.bytes.has_value() && result.bytes->size() != entry.size)
            __builtin_trap();

        // Read in steps, the entry gives the leading bytes of the whole
        // extraction, and the whole of it exactly when the extraction succeeds.
        auto reader = zip.open (entry.name);
        for (const std::uint64_t step : {std::uint64_t (1), std::uint64_t (4096), entry.size})
        {
            if (!reader.require (step))
                break;
            if (reader.available() < std::min (step, reader.size()))
                __builtin_trap();
            if (result.bytes.has_value() &&
                !std::equal (reader.data(), reader.data() + reader.available(), result.bytes->begin()))
                __builtin_trap();
        }
        if (reader.complete() != result.bytes.has_value() || reader.error().empty() != result.bytes.has_value())
            __builtin_trap();
    }
    return 0;
}
