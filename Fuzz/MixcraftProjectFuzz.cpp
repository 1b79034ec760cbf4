// Fuzzes the Mixcraft import. The first byte chooses the form: odd values take
// the rest as the block run, wrapped in a RIFF head whose size fits (so that
// mutations reach the tracks, marker list, clips and effect lists); even
// values hand the rest over as the file.

#include "Core/Readers/Mixcraft/MixcraftImport.h"
#include "ImportHarness.h"
#include "MixcraftWrap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        harness.import ("project.mx9", data + 1, size - 1, &sarnik::importMixcraftProject);
    else
    {
        const auto file = sarnik::fuzz::wrapMixcraftBlocks (data + 1, size - 1);
        harness.import ("project.mx9", file.data(), file.size(), &sarnik::importMixcraftProject);
    }
    return 0;
}
