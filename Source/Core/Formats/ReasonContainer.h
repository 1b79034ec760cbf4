#pragma once

// The block container of Reason songs ("X15_FILE"): two heads, each pointing
// to a directory of numbered streams laid over 256 KiB blocks, so that a file
// holds its latest saved state and the one before. Stream kind 1 is the song;
// recordings made into the song are further streams, which are named with
// virtual paths and written out as WAV files in memory for playback. Pure
// functions over the whole file in memory; nothing throws.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

constexpr std::uint64_t x15BlockSize = 262144;
constexpr std::uint64_t x15BlocksStart = 52;

struct X15U64
{
    std::uint64_t value = 0;
    bool ok = false;
};

struct X15U32
{
    std::uint32_t value = 0;
    bool ok = false;
};

/** The song stream of one head. */
struct X15Stream
{
    std::vector<std::uint8_t> bytes;
    bool ok = false;
};

/** One listed stream of kind 2 or higher. */
struct X15StreamEntry
{
    std::uint32_t kind = 0;
    std::uint64_t length = 0;
    /** The file offset of each block, in stream order. */
    std::vector<std::uint64_t> blockOffsets;
};

X15U64 readU64BigEndian (const std::uint8_t* data, std::size_t size, std::uint64_t position);
X15U32 readU32BigEndian (const std::uint8_t* data, std::size_t size, std::uint64_t position);

/** 16 or 34, the head with the larger generation; nothing when they are equal
    or cannot be read. */
std::optional<std::uint64_t> chooseX15Head (const std::uint8_t* data, std::size_t size);

X15Stream readX15SongStream (const std::uint8_t* data, std::size_t size, std::uint64_t head);

/** Every whole directory entry of kind 2 or higher whose length fits both its
    block count and the file. */
std::vector<X15StreamEntry> listX15Streams (const std::uint8_t* data, std::size_t size, std::uint64_t head);

std::optional<std::vector<std::uint8_t>> readX15StreamRange (const std::uint8_t* data, std::size_t size,
                                                             const X15StreamEntry& entry, std::uint64_t start,
                                                             std::uint64_t count);

/** What a recording stream holds. */
struct EmbeddedAudioInfo
{
    std::uint32_t kind = 0;
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint64_t frames = 0;
};

/** By stream kind; a later stream of the same kind replaces an earlier one. */
using EmbeddedAudioTable = std::map<std::uint32_t, EmbeddedAudioInfo>;

EmbeddedAudioTable readEmbeddedAudioTable (const std::uint8_t* data, std::size_t size, std::uint64_t head);

/** "audio/NN name.wav": the number with at least two digits, the name without
    its audio extension, "/", "\" and ":" as "_", "Recording" when empty. */
std::string embeddedAudioPath (std::uint32_t number, const std::string& name);

/** The stream number of such a path (above 1), or nothing. */
std::optional<std::uint32_t> parseEmbeddedAudioPath (const std::string& path);

/** The recording of that stream as a 32-bit float RIFF/WAVE file, or nothing. */
std::optional<std::vector<std::uint8_t>> extractEmbeddedAudio (const std::uint8_t* data, std::size_t size,
                                                               std::uint32_t number);

} // namespace sarnik
