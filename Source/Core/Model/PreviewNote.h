#pragma once

// One note of a short preview, timed in seconds: what the eight-bar preview
// plays and what a preview drag writes as a MIDI file.

#include <cstdint>

namespace sarnik
{

struct PreviewNote
{
    double start = 0.0;
    double duration = 0.0;
    std::int32_t key = 0;
    std::int32_t velocity = 0;
};

} // namespace sarnik
