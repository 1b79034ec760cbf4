// Fuzzes the old Cubase song and arrangement readers and the song
// conversion. First byte even: the rest is read as a song file (".all");
// odd: as an arrangement file (".arr"); then through the whole import.

#include "Core/Readers/CubaseSong/CubaseSongConversion.h"
#include "Core/Readers/CubaseSong/CubaseSongImport.h"
#include "ImportHarness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto result = (data[0] & 1) == 0 ? sarnik::parseCubaseSongFile (data + 1, size - 1)
                                           : sarnik::parseCubaseArrFile (data + 1, size - 1);
    if (result.error.empty() != result.song.has_value())
        __builtin_trap();
    if (result.song && ! sarnik::convertCubaseSong (*result.song).document)
        __builtin_trap();
    static const sarnik::fuzz::ImportHarness harness;
    harness.import ((data[0] & 1) == 0 ? "song.all" : "song.arr", data + 1, size - 1, &sarnik::importCubaseSong);
    return 0;
}
