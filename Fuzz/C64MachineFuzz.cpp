// Fuzzes the simplified C64 with arbitrary tunes: the first 8 bytes set the
// header (RSID or PSID, load, init and play address, songs, timing, clock),
// the rest is the program. Every tune runs under the drivers, is transcribed
// and converted within a budget of 1,000,000 cycles for the whole input.

#include "Core/Readers/Retro/Sid/SidPlayback.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 9)
        return 0;
    sarnik::SidFileHeader header;
    header.version = 2;
    header.isRsid = (data[0] & 1) != 0;
    header.clock = (data[0] >> 1) & 3;
    header.loadAddress = (std::uint16_t) (data[1] | data[2] << 8);
    if (header.loadAddress == 0)
        header.loadAddress = 0x1000;
    header.initAddress = (std::uint16_t) (data[3] | data[4] << 8);
    if (header.initAddress == 0)
        header.initAddress = header.loadAddress;
    header.playAddress = header.isRsid ? 0 : (std::uint16_t) (data[5] | data[6] << 8);
    header.songs = 1 + (data[7] & 3);
    header.speed = data[7] >> 2;
    const auto room = 65536 - (std::size_t) header.loadAddress;
    header.data.assign (data + 8, data + 8 + std::min (size - 8, room));
    const auto transcription = sarnik::SidPlaybackTranscriber (header, 1000000);
    sarnik::convertSidTranscription (header, transcription);
    return 0;
}
