#pragma once

// A RIFF/WAVE file built in memory from PCM that is already in WAV's own
// coding (8-bit unsigned, 16-bit signed little-endian, channels interleaved),
// with an optional forward loop in a "smpl" chunk. The samples of tracker
// modules are offered as such files.

#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{

struct PcmWavLoop
{
    /** First frame of the loop. */
    std::uint32_t start = 0;
    /** Last frame of the loop, inclusive. */
    std::uint32_t last = 0;
};

/** "RIFF", "WAVE", the 16-byte "fmt " chunk, the "smpl" chunk when there is a
    loop, then "data" with a pad byte after an odd length. The rate must be
    above 0. */
std::vector<std::uint8_t> makePcmWavFile (const std::vector<std::uint8_t>& data, std::uint16_t channels,
                                          std::uint16_t bits, std::uint32_t sampleRate, std::optional<PcmWavLoop> loop);

} // namespace sarnik
