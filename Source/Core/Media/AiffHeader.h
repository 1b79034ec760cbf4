#pragma once

// The header of FORM AIFF and AIFC files: the COMM chunk (channels, frames,
// sample size, the 80-bit sample rate and the AIFC compression type) and the
// SSND chunk, which limits the frame count to the sound data the file really
// holds. Only positive, finite, normalised rates that are whole numbers up to
// 2^53 - 1 are accepted; a fraction is refused, never rounded.
//
// Results are texts: empty on success, otherwise one German diagnostic; the
// header is written only on success. Multi-byte fields are big-endian.

#include "Core/Model/AudioHeader.h"
#include "Core/Media/ChunkList.h"

#include <cstdint>
#include <string>

namespace sarnik
{

/** The reader for files beginning with "FORM", over the first bytesRead bytes
    of a file of fileLength bytes. */
std::string readAiffHeader (const std::uint8_t* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                            AudioHeader& header, std::uint64_t& needBytes);

/** The same over HeaderBytes (leading bytes or a seekable stream). */
std::string readAiffHeader (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes);

/** Reads the COMM chunk whose body lies within bytes (the file from its first
    byte); formType is the four bytes 8 to 11 of the file. Writes channels,
    frames and bits before it tests them. */
std::string readAiffComm (const std::uint8_t* bytes, const ChunkRecord& commChunk, const char* formType,
                          AudioHeader& header);

/** Reads the SSND chunk (its first 4 body bytes must lie within bytes) and may
    lower the frame count of the header. */
std::string readAiffSsnd (const std::uint8_t* bytes, const ChunkRecord& ssndChunk, AudioHeader& header);

/** The sample rate of the 10-byte extended-precision field, when it is a whole
    number from 1 to 2^53 - 1. */
std::string readAiffSampleRate (const std::uint8_t* field, std::uint64_t& rate);

/** "pcm", "ieee-float" or "unknown" for the four compression type bytes (case matters). */
std::string aifcCodingName (const char* compressionType);

} // namespace sarnik
