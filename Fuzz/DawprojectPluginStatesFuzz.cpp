// Fuzzes the plugin states of a DAWproject file. The first byte chooses the
// form: even values hand the rest over as the file unchanged; odd values pack
// the rest into an archive of stored entries with valid checksums, so that
// mutations reach the document and the preset checks: the rest is a row of
// parts, each two length bytes (little-endian) and that many bytes (the last
// part takes what remains), for "project.xml" and then the state files
// "s/0.vstpreset", "s/1.clap-preset", "s/2.fxp", "s/3.aupreset" and "s/4".
// Every kept state must lie within the limit of one plugin, and a record that
// is left out holds no state.

#include "Core/Export/PluginStates/DawprojectPluginStates.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr std::array<const char*, 6> partNames{"project.xml", "s/0.vstpreset", "s/1.clap-preset",
                                               "s/2.fxp",     "s/3.aupreset",  "s/4"};

void check (const std::vector<sarnik::PluginStateRecord>& records)
{
    for (const auto& record : records)
        if (record.state.size() > 33554432 || (!record.omission.empty() && !record.state.empty()) ||
            record.trackKey.empty())
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto mode = data[0];
    std::string_view rest (reinterpret_cast<const char*> (data + 1), size - 1);

    if ((mode & 1) == 0)
    {
        check (sarnik::dawprojectPluginStates (data + 1, size - 1));
        return 0;
    }

    std::vector<std::pair<std::string, std::string_view>> entries;
    for (std::size_t i = 0; i < partNames.size() && !rest.empty(); ++i)
    {
        std::size_t length = rest.size();
        if (rest.size() >= 2)
        {
            length = (std::uint8_t)rest[0] | ((std::size_t) (std::uint8_t)rest[1] << 8);
            rest.remove_prefix (2);
        }
        else
        {
            rest.remove_prefix (rest.size());
        }
        const auto part = rest.substr (0, std::min (length, rest.size()));
        rest.remove_prefix (part.size());
        entries.push_back ({partNames[i], part});
    }
    const auto archive = sarnik::fuzz::storedZip (entries);
    check (sarnik::dawprojectPluginStates (archive.data(), archive.size()));
    return 0;
}
