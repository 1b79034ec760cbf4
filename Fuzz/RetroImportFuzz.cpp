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

#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>

namespace
{
/** The SID import with the cycle budget of a fuzzed tune. */
void importSidWithinBudget (sarnik::ScanResult& result, const juce::File& file, sarnik::SampleFolderIndex*,
                            const sarnik::SampleChoiceTable*, std::string, sarnik::ScanContext*)
{
    sarnik::importSidFile (result, file, 1000000);
}

/** The dispatcher tells the two .sng formats apart by their first bytes. */
sarnik::fuzz::ImportEntry sngEntry (const std::uint8_t* bytes, std::size_t length)
{
    if (length >= 4 && bytes[0] == 'G' && bytes[1] == 'T' && bytes[2] == 'S')
        return &sarnik::importGoatTrackerSong;
    return &sarnik::importPro24Song;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    if (size == 0)
        return 0;
    static const char* const names[] = { "song.sid", "song.mus", "song.sng", "song.wrk",
                                         "song.all", "song.cub", "song.son", "song.pat" };
    const int format = data[0] & 7;
    const auto* bytes = data + 1;
    auto length = size - 1;
    const auto sidecar = harness.file ("song.str");
    sidecar.deleteFile();
    if (format == 1 && (data[0] & 8) != 0)
    {
        const auto half = length / 2;
        if (! sidecar.replaceWithData (bytes + half, length - half))
            return 0;
        length = half;
    }

    sarnik::fuzz::ImportEntry entry = nullptr;
    switch (format)
    {
        case 0: entry = &importSidWithinBudget; break;
        case 1: entry = &sarnik::importSidplayerFile; break;
        case 2: entry = sngEntry (bytes, length); break;
        case 3: entry = &sarnik::importWrkFile; break;
        case 4:
        case 5: entry = &sarnik::importKcsFile; break;
        default: entry = &sarnik::importNotatorFile; break;
    }
    harness.import (names[format], bytes, length, entry);
    return 0;
}
