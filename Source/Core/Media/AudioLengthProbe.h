#pragma once

// Length, channels and sample rate of FLAC, Ogg Vorbis and MP3 files from their
// headers, without decoding. FLAC needs its STREAMINFO block, an MP3 with an
// Xing/Info and LAME tag its first frame; the length of an MP3 without such a
// tag and of an Ogg Vorbis stream is proved only by walking the whole file,
// which through a stream-backed HeaderBytes happens page by page and frame by
// frame, never by holding the file.
//
// Results are texts: empty on success, otherwise one German diagnostic; the
// header is written only on success, and a request for more leading bytes sets
// needBytes.

#include "Core/Model/AudioHeader.h"
#include "Core/Media/HeaderBytes.h"

#include <cstdint>
#include <string>

namespace sarnik
{

/** Dispatches by the first four bytes (at least 4 must be readable): "fLaC"
    to the FLAC reader, "OggS" to the Ogg Vorbis reader, anything else to the
    MP3 reader. */
std::string probeAudioLength (const std::uint8_t* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                              AudioHeader& header, std::uint64_t& needBytes);
std::string probeAudioLength (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes);

std::string readFlacLength (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes);
std::string readMp3Length (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes);
std::string readOggVorbisLength (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes);

/** "Audio: Kopf reicht ueber das Dateiende" when the file is shorter than n;
    "Audio: weiterer Dateianfang noetig" with needBytes = n when fewer than n
    bytes were read; otherwise empty. */
std::string requireHeaderBytes (std::uint64_t bytesRead, std::uint64_t fileLength, std::uint64_t n,
                                std::uint64_t& needBytes);

/** Counts the Layer III frames from the first frame at firstFrame to the end
    of the file (an ID3v1 tag may follow); the whole file must be readable. */
std::string countMp3Frames (HeaderBytes& bytes, std::uint64_t firstFrame, AudioHeader& header,
                            std::uint64_t& needBytes);

} // namespace sarnik
