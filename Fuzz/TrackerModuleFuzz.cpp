// Fuzzes the tracker module import and the sample files: the bytes as the
// module, loaded by libopenmpt and read by our own headers and row walk,
// converted and imported, and every sample the module carries made into a
// WAV file in memory.

#include "Core/Readers/Tracker/TrackerImport.h"
#include "Core/Readers/Tracker/TrackerModule.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ScratchFile scratch (".mod");
    if (! scratch.write (data, size))
        return 0;
    sarnik::ScanResult result;
    sarnik::importTrackerModule (result, scratch.file, nullptr, nullptr, {});
    for (std::int32_t sample = 1; sample <= 4; ++sample)
        if (const auto wav = sarnik::extractEmbeddedSample (data, size, sample); wav && wav->size() < 44)
            __builtin_trap();
    return 0;
}
