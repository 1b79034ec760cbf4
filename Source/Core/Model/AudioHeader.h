#pragma once

// What an audio file holds, read from its header without decoding it. A header
// reader writes all fields only when it succeeds.

#include <cstdint>
#include <string>

namespace sarnik
{

struct AudioHeader
{
    /** "wav", "aiff", "aifc", "flac", "ogg" or "mp3". */
    std::string container;
    /** "pcm", "ieee-float", "unknown" (AIFC only), "mu-law", "ms-adpcm",
        "flac", "vorbis" or "mp3". */
    std::string coding;
    /** Sample frames per channel. */
    std::int64_t frames = 0;
    std::int32_t channels = 0;
    /** Frames per second, always a whole number. */
    std::int64_t sampleRate = 0;
    /** Stored bits per sample; 8 for mu-law, 4 for MS-ADPCM, 0 for MP3 and Vorbis. */
    std::int32_t bitsPerSample = 0;
};

} // namespace sarnik
