// Fuzzes the MPC's sequence files: the strict MIDI file reader and the summary
// of what it read. The header is made right when it is missing, so that
// mutations reach the track chunks and the MPC's own events.

#include "Core/Readers/Mpc/MpcSequenceFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes;
    if (size < 4 || std::memcmp (data, "MThd", 4) != 0)
    {
        const std::uint8_t tracks = size > 0 ? (std::uint8_t) (data[0] & 7) : 0;
        bytes = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, tracks, 0x03, 0xC0 };
    }
    bytes.insert (bytes.end(), data, data + size);
    const auto read = sarnik::readStandardMidiFile (bytes.data(), bytes.size());
    if (read.contents.has_value() == read.error.empty())
    {
        const auto summary = read.contents ? sarnik::summariseMpcSequence (*read.contents) : sarnik::MpcSequenceSummary{};
        if (read.contents && summary.division != read.contents->division)
            __builtin_trap();
    }
    else
        __builtin_trap();
    return 0;
}
