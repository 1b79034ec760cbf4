// Fuzzes the VST3 bundle description reader: the trailing-comma pass and the
// parse behind it. Every class it keeps must be well formed.

#include "Core/Plugins/Vst3ModuleInfo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    if (sarnik::dropTrailingCommas (text).size() > size)
        __builtin_trap();
    const auto info = sarnik::parseVst3ModuleInfo (text);
    if (info.classIds.size() != info.classes.size())
        __builtin_trap();
    for (std::size_t i = 0; i < info.classes.size(); ++i)
    {
        const auto& [id, kind] = info.classes[i];
        if (id != info.classIds[i] || id.size() != 37 || id.compare (0, 5, "vst3:") != 0 || kind < 0 || kind > 2)
            __builtin_trap();
        for (std::size_t c = 5; c < id.size(); ++c)
            if (! ((id[c] >= '0' && id[c] <= '9') || (id[c] >= 'A' && id[c] <= 'F')))
                __builtin_trap();
    }
    return 0;
}
