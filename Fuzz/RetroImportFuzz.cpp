// Fuzzes the seven retro imports whole, from a file on disk through the
// common reader: the first byte chooses the format (its low three bits) and,
// for a Sidplayer song, whether the second half of the rest is its .str
// sidecar (bit 3). The file lies in a folder of its own, so that the sidecar
// search sees only what the input holds; SID tunes run within a budget of
// 1,000,000 cycles.

#include "Core/Readers/Retro/CakewalkWrk/WrkImport.h"
#include "Core/Readers/Retro/GoatTracker/GoatTrackerImport.h"
#include "Core/Readers/Retro/Kcs/KcsImport.h"
#include "Core/Readers/Retro/Notator/NotatorImport.h"
#include "Core/Readers/Retro/Pro24/Pro24Import.h"
#include "Core/Readers/Retro/Sid/SidImport.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerImport.h"

#include <juce_core/juce_core.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace
{
struct Folder
{
    Folder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("sarnik-fuzz-retro-" + juce::String ((int) ::getpid())))
    {
        folder.createDirectory();
    }
    ~Folder() { folder.deleteRecursively(); }
    const juce::File folder;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const Folder scratch;
    if (size == 0)
        return 0;
    static const char* const extensions[] = { "sid", "mus", "sng", "wrk", "all", "cub", "son", "pat" };
    const int format = data[0] & 7;
    const auto* bytes = data + 1;
    auto length = size - 1;
    const auto file = scratch.folder.getChildFile (juce::String ("song.") + extensions[format]);
    const auto sidecar = scratch.folder.getChildFile ("song.str");
    sidecar.deleteFile();
    if (format == 1 && (data[0] & 8) != 0)
    {
        const auto half = length / 2;
        if (! sidecar.replaceWithData (bytes + half, length - half))
            return 0;
        length = half;
    }
    if (! file.replaceWithData (bytes, length))
        return 0;

    sarnik::ScanResult result;
    switch (format)
    {
        case 0: sarnik::importSidFile (result, file, 1000000); break;
        case 1: sarnik::importSidplayerFile (result, file, nullptr, nullptr, {}); break;
        case 2:
            // The dispatcher tells the two .sng formats apart by their first bytes.
            if (length >= 4 && bytes[0] == 'G' && bytes[1] == 'T' && bytes[2] == 'S')
                sarnik::importGoatTrackerSong (result, file, nullptr, nullptr, {});
            else
                sarnik::importPro24Song (result, file, nullptr, nullptr, {});
            break;
        case 3: sarnik::importWrkFile (result, file, nullptr, nullptr, {}); break;
        case 4:
        case 5: sarnik::importKcsFile (result, file, nullptr, nullptr, {}); break;
        default: sarnik::importNotatorFile (result, file, nullptr, nullptr, {}); break;
    }
    file.deleteFile();
    if (result.error.isNotEmpty() && ! result.project.tracks.empty())
        __builtin_trap();
    return 0;
}
