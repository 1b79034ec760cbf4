// Fuzzes the GoatTracker song parser and its conversion (orderlist walks and
// the note cap) on the bytes of a .sng file.

#include "Core/Readers/Retro/GoatTracker/GoatTrackerConversion.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto parsed = sarnik::parseGoatTrackerSong (data, size);
    if (parsed.song.has_value())
        sarnik::GoatTrackerSongToProject (*parsed.song);
    else if (parsed.error.empty())
        __builtin_trap();
    return 0;
}
