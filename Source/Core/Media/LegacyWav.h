#pragma once

// WAV files in codings that playback does not read: MS-ADPCM and mu-law are
// decoded into a complete 16-bit PCM RIFF/WAVE image in memory; the Ogg Vorbis
// stream inside a WAV is located so that it can be played as an Ogg file; an MP3
// inside a WAV is only recognised (its data body plays as MP3 unchanged). All
// functions work on a whole file in memory; results are texts, empty on
// success, otherwise one German diagnostic.

#include "Core/Media/WavHeader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** Non-zero when the fmt tag found by a quick scan of the leading bytes is a converted coding. */
LegacyCoding isLegacyWav (const std::uint8_t* bytes, std::uint64_t length);

/** True when the quick scan finds one of the six Ogg Vorbis tags. */
bool isOggInWav (const std::uint8_t* bytes, std::uint64_t length);

/** The layout of a whole WAV with a converted coding. */
std::string parseLegacyWav (const std::uint8_t* bytes, std::uint64_t length, LegacyWavLayout& layout);

/** A 16-bit PCM WAV image of a mu-law or MS-ADPCM layout; the image is
    replaced only on success. */
std::string decodeLegacyWav (const std::uint8_t* bytes, const LegacyWavLayout& layout,
                             std::vector<std::uint8_t>& image);

/** Appends the 16-bit samples of the MS-ADPCM data body, channels interleaved;
    false when a block names a coefficient pair that the fmt body lacks. */
bool decodeMsAdpcm (const std::uint8_t* bytes, const LegacyWavLayout& layout, std::vector<std::int16_t>& samples);

/** The Ogg stream inside a WAV: the streamLength bytes from streamOffset. */
std::string parseOggInWav (const std::uint8_t* bytes, std::uint64_t length, std::uint64_t& streamOffset,
                           std::uint64_t& streamLength);

/** Appends the four bytes of the value, least significant first. */
void appendUint32Le (std::vector<std::uint8_t>& bytes, std::uint32_t value);

} // namespace sarnik
