// Fuzzes the plugin-state readers of the export, which read source projects
// again. The first byte chooses the reader (unknown values do nothing), the
// rest is the file. The REAPER reader's records are written back as REAPER
// chunks, so the chunk writer meets whatever states the reader accepts. Byte 5
// hands the rest to the shared state checks; bytes 6 to 16 choose the readers of
// PluginStateUnitsWrap.h, which wrap the rest as their formats need.

#include "Core/Export/PluginStates/AbletonPluginStates.h"
#include "Core/Export/PluginStates/AuditionPluginStates.h"
#include "Core/Export/PluginStates/BitwigPluginStates.h"
#include "Core/Export/PluginStates/CubasePluginStates.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Export/PluginStates/ReaperPluginChunk.h"
#include "Core/Export/PluginStates/ReaperPluginStates.h"
#include "PluginStateUnitsWrap.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace
{
void checkLimits (const std::vector<sarnik::PluginStateRecord>& records)
{
    std::uint64_t total = 0;
    for (const auto& record : records)
    {
        // The decoded settings of one plugin stay near the 32 MiB limit (plus the preset form's head).
        if (record.state.size() > sarnik::maxPluginStateBytes + 4096)
            __builtin_trap();
        total += record.state.size();
    }
    if (total > sarnik::maxProjectStateBytes + records.size() * 4096ull)
        __builtin_trap();
}

void takers (const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes (data, data + size);
    sarnik::PluginStateRecord record;
    std::string reason;
    sarnik::takeAuPresetState (bytes, record, reason);
    sarnik::takeVst2State (bytes, size > 20 ? data[19] : 1, record, reason);
    sarnik::takeVstPresetState (bytes, "0123456789ABCDEF0123456789ABCDEF", record, reason);
    sarnik::readAuPresetIdentity (bytes, 0x61756678, 0x44656d6f, 0x41636d65);
    std::vector<std::uint8_t> decoded;
    sarnik::decodeBase64Limited (std::string_view (reinterpret_cast<const char*> (data), size), decoded, 4096);
    if (decoded.size() > 4096)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto* file = data + 1;
    const auto length = size - 1;
    switch (data[0])
    {
    case 0:
        checkLimits (sarnik::abletonPluginStates (file, length));
        break;
    case 1:
    {
        const auto records = sarnik::reaperPluginStates (file, length);
        checkLimits (records);
        for (const auto& record : records)
        {
            if (!record.omission.empty())
                continue;
            sarnik::ReaperPluginChunk chunk;
            // What the reader takes from a REAPER block the writer can put back; a CLAP id
            // may hold characters the writer does not quote.
            if (!sarnik::reaperPluginChunk (record, chunk) && record.format != "clap")
                __builtin_trap();
        }
        break;
    }
    case 2:
        checkLimits (sarnik::cubasePluginStates (file, length));
        break;
    case 3:
        checkLimits (sarnik::auditionPluginStates (file, length));
        break;
    case 4:
        checkLimits (sarnik::bitwigPluginStates (file, length));
        break;
    case 5:
        takers (file, length);
        break;
    default:
        if (data[0] >= 6 && data[0] < 6 + sarnik::fuzz::morePluginStateForms)
            sarnik::fuzz::runMorePluginStateUnits ((std::uint8_t) (data[0] - 6), file, length);
        break;
    }
    return 0;
}
