// Fuzzes the Renoise import. The first byte chooses the form: odd values pack
// the rest as "Song.xml" into an archive of stored entries with valid
// checksums (and, after the first zero byte, a sample entry of the first
// instrument), so that mutations reach the song's XML, the timing, the
// converter and the sample headers; even values hand the rest over as the file.

#include "Core/Readers/Renoise/RenoiseImport.h"
#include "FuzzSupport.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    if (size == 0)
        return 0;
    const std::string_view rest (reinterpret_cast<const char*> (data + 1), size - 1);
    if ((data[0] & 1) == 0)
        harness.import ("song.xrns", rest.data(), rest.size(), &sarnik::importRenoiseSong);
    else
    {
        std::vector<std::pair<std::string, std::string_view>> entries;
        const auto split = rest.find ('\0');
        entries.push_back ({ "Song.xml", rest.substr (0, split) });
        if (split != std::string_view::npos)
            entries.push_back ({ "SampleData/Instrument00 (A)/Sample00 (B).wav", rest.substr (split + 1) });
        const auto archive = sarnik::fuzz::storedZip (entries);
        harness.import ("song.xrns", archive.data(), archive.size(), &sarnik::importRenoiseSong);
    }
    return 0;
}
