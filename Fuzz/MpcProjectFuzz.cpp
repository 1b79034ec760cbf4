// Fuzzes the MPC import. The first byte chooses the form: 0 an ".xpj" whose
// data folder is written beside it from the parts of the rest (separated by
// "\n--part--\n": the project file, the list of sequences, then sequence files
// 1, 2, ...); 1 the rest as an ".xpa"; 2 the rest behind gzip's two bytes as
// an MPC 3 ".xpj".

#include "Core/Readers/Mpc/MpcImport.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    if (size == 0)
        return 0;
    const std::string_view rest (reinterpret_cast<const char*> (data + 1), size - 1);
    switch (data[0] % 3)
    {
        case 0:
        {
            std::vector<std::string_view> parts;
            constexpr std::string_view separator = "\n--part--\n";
            for (std::size_t at = 0;;)
            {
                const auto next = rest.find (separator, at);
                parts.push_back (rest.substr (at, next == std::string_view::npos ? std::string_view::npos : next - at));
                if (next == std::string_view::npos)
                    break;
                at = next + separator.size();
            }
            const auto folder = harness.file ("beat_[ProjectData]");
            folder.deleteRecursively();
            if (parts.size() > 1)
            {
                folder.createDirectory();
                for (std::size_t i = 1; i < parts.size() && i < 12; ++i)
                {
                    const auto name = i == 1 ? juce::String ("All Sequences & Songs.xal") : juce::String ((int) i - 1) + ".sxq";
                    sarnik::fuzz::writeFileBytes (folder.getChildFile (name), parts[i].data(), parts[i].size());
                }
            }
            harness.import ("beat.xpj", parts[0].data(), parts[0].size(), &sarnik::importMpcProject);
            break;
        }
        case 1:
            harness.import ("beat.xpa", rest.data(), rest.size(), &sarnik::importMpcProject);
            break;
        default:
        {
            std::string bytes ("\x1F\x8B", 2);
            bytes.append (rest);
            harness.import ("beat.xpj", bytes.data(), bytes.size(), &sarnik::importMpcProject);
            break;
        }
    }
    return 0;
}
