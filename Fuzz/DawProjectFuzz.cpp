// Fuzzes the DAWproject import from a file's bytes. The first byte chooses the
// form: odd values pack the rest into an archive of stored entries with valid
// checksums, so mutations reach the document check and the reader; even values
// hand the rest over as the file unchanged. In the packed form, with bit 2 set
// two bytes give the length L (little-endian) of the entry "audio/sample.wav"
// that ends the input, so that embedded audio headers are read; with bit 1
// set metadata.xml follows project.xml after the first zero byte.

#include "Core/Readers/DawProject/DawProjectImport.h"
#include "FuzzSupport.h"
#include "ImportHarness.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    if (size == 0)
        return 0;

    const auto mode = data[0];
    const std::string_view rest (reinterpret_cast<const char*> (data + 1), size - 1);

    if ((mode & 1) == 0)
    {
        harness.import ("project.dawproject", rest.data(), rest.size(), &sarnik::importDawprojectFile);
    }
    else
    {
        std::vector<std::pair<std::string, std::string_view>> entries;
        std::string_view documents = rest;
        if ((mode & 4) != 0 && documents.size() >= 2)
        {
            const std::size_t wanted = (std::uint8_t)documents[0] | ((std::size_t) (std::uint8_t)documents[1] << 8);
            documents.remove_prefix (2);
            const auto audioSize = std::min (wanted, documents.size());
            entries.push_back ({"audio/sample.wav", documents.substr (documents.size() - audioSize)});
            documents.remove_suffix (audioSize);
        }
        const auto split = (mode & 2) != 0 ? documents.find ('\0') : std::string_view::npos;
        if (split == std::string_view::npos)
        {
            entries.push_back ({"project.xml", documents});
        }
        else
        {
            entries.push_back ({"project.xml", documents.substr (0, split)});
            entries.push_back ({"metadata.xml", documents.substr (split + 1)});
        }
        const auto archive = sarnik::fuzz::storedZip (entries);
        harness.import ("project.dawproject", archive.data(), archive.size(), &sarnik::importDawprojectFile);
    }
    return 0;
}
