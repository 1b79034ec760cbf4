// Fuzzes the whole FL Studio import from a file's bytes (see FlWrap.h for the
// input forms): event stream, reader, conversion, document check and the
// common reader, without sample folders.

#include "Core/Readers/FlStudio/FlStudioImport.h"
#include "FlWrap.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    const auto bytes = sarnik::fuzz::flFileBytes (data, size);
    harness.import ("project.flp", bytes.data(), bytes.size(), &sarnik::importFlStudioProject);
    return 0;
}
