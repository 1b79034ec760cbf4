#pragma once

// The media streams that both the project's archive and its plain files hand
// out: WAV files in codings that the audio readers do not know become streams
// they do know (mu-law and MS-ADPCM a 16-bit PCM image, Ogg Vorbis inside a
// WAV its Ogg stream, MP3 inside a WAV its MP3 data, flagged: its length is
// known only after decoding), and streams over bytes in memory.

#include "Core/Media/SampleStream.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace sarnik
{

/** Files above this size are not converted (their image would not fit the limit either). */
constexpr juce::int64 maxConvertedWavBytes = 256000000;

/** Why a file above the limits is not read. */
inline constexpr const char* mediaTooLargeText = "the file is too large for Sarnik to draw";

/** Looks at the first 4096 bytes of an opened stream and replaces a WAV in a
    converted coding by a stream the audio readers know; any other stream is
    handed back at position 0. */
SampleStream convertLegacyWavMedia (SampleStream media);

/** A stream that owns the bytes it reads. */
SampleStream memoryMedia (std::vector<std::uint8_t> bytes);

} // namespace sarnik
