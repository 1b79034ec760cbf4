// Fuzzes the whole FL Studio import from a file's bytes (see FlWrap.h for the
// input forms): event stream, reader, conversion, document check and the
// common reader, without sample folders.

#include "Core/Readers/FlStudio/FlStudioImport.h"
#include "FlWrap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ScratchFile scratch (".flp");
    const auto bytes = sarnik::fuzz::flFileBytes (data, size);
    if (!scratch.write (bytes.data(), bytes.size()))
        return 0;
    sarnik::ScanResult result;
    sarnik::importFlStudioProject (result, scratch.file, nullptr, nullptr, {}, {});
    if (result.error.isNotEmpty() && !result.project.tracks.empty())
        __builtin_trap();
    return 0;
}
