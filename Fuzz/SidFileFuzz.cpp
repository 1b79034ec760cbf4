// Fuzzes the PSID and RSID header parser, and every tune of a file it reads
// played, transcribed and converted within a budget of 1,000,000 cycles.

#include "Core/Readers/Retro/Sid/SidPlayback.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto parsed = sarnik::SidFileHeader::parse (data, size);
    if (const auto* header = std::get_if<sarnik::SidFileHeader> (&parsed))
        sarnik::convertSidTranscription (*header, sarnik::SidPlaybackTranscriber (*header, 1000000));
    return 0;
}
