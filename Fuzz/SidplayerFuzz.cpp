// Fuzzes the Sidplayer file layout, the expansion and playback of its voices
// (strict, then lenient) and the conversion. The first byte splits the rest:
// even values hand it over as one .mus file; odd ones cut it in two, a .mus
// file and its .str sidecar, whose voices join as the import joins them.

#include "Core/Readers/Retro/Sidplayer/SidplayerConversion.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto* bytes = data + 1;
    const auto length = size - 1;
    const auto musLength = (data[0] & 1) != 0 ? length / 2 : length;
    auto song = sarnik::parseSidplayerFile (bytes, musLength, true);
    if (musLength < length)
    {
        auto sidecar = sarnik::parseSidplayerFile (bytes + musLength, length - musLength, false);
        if (sidecar.error.empty() && sarnik::strVoicesCompatible (song.voices, sidecar.voices))
            for (auto& voice : sidecar.voices)
                song.voices.push_back (std::move (voice));
    }
    sarnik::convertSidplayerFile (song.voices);
    return 0;
}
