#pragma once

// The RIFF/WAVE header readers: plain PCM and IEEE float, WAVE_FORMAT_EXTENSIBLE,
// the old codings that are converted for playback (MS-ADPCM, mu-law, MP3 inside
// a WAV) and Ogg Vorbis inside a WAV. Only chunk headers, the fmt body and the
// four bytes of a fact body are read; the data body only for Ogg inside a WAV.
//
// Results are texts: empty on success, otherwise one German diagnostic; only
// the header they are given is written. Multi-byte fields are little-endian.

#include "Core/Model/AudioHeader.h"
#include "Core/Media/ChunkList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The codings that are converted for playback. */
enum class LegacyCoding : std::int32_t
{
    none = 0,
    msAdpcm = 1,
    muLaw = 2,
    mp3 = 3
};

/** Where the parts of a WAV with a converted coding lie. */
struct LegacyWavLayout
{
    LegacyCoding kind = LegacyCoding::none;
    std::int32_t channels = 0;
    std::uint64_t sampleRate = 0;
    std::uint64_t blockAlign = 0;
    /** MS-ADPCM only (fmt extension); 0 for the others. */
    std::uint64_t samplesPerBlock = 0;
    /** File offset of the fmt chunk body. */
    std::uint64_t fmtOffset = 0;
    /** File offset of the data chunk body. */
    std::uint64_t dataOffset = 0;
    /** The data body size as the chunk list records it (cut at the end of the file). */
    std::uint64_t dataLength = 0;
    /** Frames per channel when the layout proves them; none for MP3 inside a WAV. */
    std::optional<std::uint64_t> frameCount;
};

/** Tag 2 gives MS-ADPCM, 7 mu-law, 0x55 MP3, any other none. */
LegacyCoding legacyCodingOf (std::uint16_t tag) noexcept;

/** True for the six Ogg Vorbis tags (0x674F-0x6751, 0x676F-0x6771). */
bool isOggVorbisTag (std::uint16_t tag) noexcept;

/** The format tag of the first fmt chunk, by a quick scan without plausibility
    tests; none unless the bytes begin a RIFF/WAVE. */
std::optional<std::uint16_t> findWavFormatTag (const std::uint8_t* bytes, std::uint64_t length);

/** The reader for files beginning with "RIFF". */
std::string readWavHeader (const std::uint8_t* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                           AudioHeader& header, std::uint64_t& needBytes);
std::string readWavHeader (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes);

/** Reads PCM, IEEE float and extensible fmt bodies; the fmt body must lie
    within bytes. blockAlign is handed back as soon as it is read. */
std::string readWavFormat (const std::uint8_t* bytes, const ChunkRecord& fmtChunk, AudioHeader& header,
                           std::uint16_t& blockAlign);

/** Tags 2, 7 and 0x55; the fmt body must lie within the bytes read. */
std::string readLegacyWavHeader (const std::uint8_t* bytes, std::uint64_t bytesRead,
                                 const std::vector<ChunkRecord>& chunkList, const ChunkRecord& fmtChunk,
                                 const ChunkRecord& dataChunk, AudioHeader& header, std::uint64_t& needBytes);

/** The six Ogg Vorbis tags; the whole data body must be readable. */
std::string readOggInWavHeader (const std::uint8_t* bytes, std::uint64_t bytesRead, const ChunkRecord& fmtChunk,
                                const ChunkRecord& dataChunk, AudioHeader& header, std::uint64_t& needBytes);

/** Fills the layout of a WAV with a converted coding from its fmt body (which
    must lie within bytes, the file from its first byte), the data chunk and the
    fact value. */
std::string parseLegacyFormat (const std::uint8_t* bytes, std::uint64_t fmtOffset, std::uint64_t fmtLength,
                               std::uint64_t dataOffset, std::uint64_t dataLength,
                               std::optional<std::uint32_t> factValue, LegacyWavLayout& layout);

/** The MS-ADPCM tests of a partly filled layout; fmtBody points at the fmt
    body, of which the first min(fmtLength, 22) bytes are read. */
std::string checkMsAdpcmLayout (const std::uint8_t* fmtBody, std::uint64_t fmtLength,
                                std::optional<std::uint32_t> factValue, LegacyWavLayout& layout);

} // namespace sarnik
