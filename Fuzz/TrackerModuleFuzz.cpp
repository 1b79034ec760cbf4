// Fuzzes the tracker module import and the sample files: the bytes as the
// module, loaded by libopenmpt and read by our own headers and row walk,
// converted and imported, and every sample the module carries made into a
// WAV file in memory.

#include "Core/Readers/Tracker/TrackerFile.h"
#include "Core/Readers/Tracker/TrackerImport.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    harness.import ("module.mod", data, size, &sarnik::importTrackerModule);
    for (std::int32_t sample = 1; sample <= 4; ++sample)
        if (const auto wav = sarnik::extractEmbeddedSample ((const void*) data, size, sample); wav && wav->size() < 44)
            __builtin_trap();
    return 0;
}
