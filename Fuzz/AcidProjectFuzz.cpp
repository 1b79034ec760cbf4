// Fuzzes the ACID import. The first byte chooses the form: odd values take the
// rest as the chunks behind a header whose total size fits (so that mutations
// reach the chunk tree, the tracks, events, MIDI pool, mixer, buses and
// plugins); even values hand the rest over as the file.

#include "AcidWrap.h"
#include "Core/Readers/Acid/AcidImport.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        harness.import ("project.acd", data + 1, size - 1, &sarnik::importAcidProject);
    else
    {
        const auto file = sarnik::fuzz::wrapAcidChunks (data + 1, size - 1);
        harness.import ("project.acd", file.data(), file.size(), &sarnik::importAcidProject);
    }
    return 0;
}
