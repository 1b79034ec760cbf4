// Fuzzes the SONAR import. The first byte chooses the form: odd values take
// the rest as the content of the project's body, wrapped in a frame and an
// index that fit it (so that mutations reach the tracks, event lists, maps,
// strips, plugins and audio lists); even values hand the rest over as the file.

#include "Core/Readers/Sonar/SonarImport.h"
#include "ImportHarness.h"
#include "SonarWrap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        harness.import ("project.cwp", data + 1, size - 1, &sarnik::importSonarProject);
    else
    {
        const auto file = sarnik::fuzz::wrapSonarBody (data + 1, size - 1);
        harness.import ("project.cwp", file.data(), file.size(), &sarnik::importSonarProject);
    }
    return 0;
}
