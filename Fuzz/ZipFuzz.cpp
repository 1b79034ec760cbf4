// Fuzzes the zip reader: the listing, the lookup, the extraction of the first
// entries and the file name test of every entry path; and the input stored as
// the one entry of an archive, which must come back unchanged.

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

    const auto archive = sarnik::openZip (data, size);
    if (!archive.error.empty())
        return 0;

    // Each extraction lists the archive again; a handful keeps inputs fast.
    std::size_t extracted = 0;
    for (const auto& entry : archive.entries)
    {
        (void)sarnik::entryFileName (entry.name);
        if (archive.findEntry (entry.name) == nullptr)
            __builtin_trap();
        if (extracted++ >= 8)
            continue;

        const auto result = sarnik::extractZipEntry (data, size, entry.name);
        if (result.bytes.has_value() != result.error.empty())
            __builtin_trap();
        // Only the first entry of a name is reachable; it need not be this one.
        if (result.bytes.has_value() && archive.findEntry (entry.name) == &entry && result.bytes->size() != entry.size)
            __builtin_trap();
    }
    return 0;
}
