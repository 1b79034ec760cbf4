#pragma once

// Where the samples of a tracker module lie and how they are coded: the one
// reader of the sample headers of MOD, S3M, XM and IT modules, for the window
// (TrackerSamples.h) and for the tracker reader alike, and the decoder of the
// PCM that a header describes. Every count and offset is checked against the
// bytes before it is used; a slot whose data lies beyond the bytes is not
// present.

#include "Core/Media/TrackerSamples.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{

/** How a sample's data is stored in its file. */
enum class TrackerPcmCoding
{
    signed8,
    unsigned8,
    delta8,
    signed16le,
    unsigned16le,
    delta16le,
    signed16be,
    /** IT 2.14 compression; the "215" forms integrate twice. */
    it214Bits8,
    it214Bits16,
    it215Bits8,
    it215Bits16,
};

struct TrackerSampleHeader
{
    /** The slot holds a sample that the format stores (not an empty slot). */
    bool present = false;
    /** An AdLib (OPL) sound: no PCM at all. */
    bool adlib = false;
    std::uint32_t frames = 0;
    bool stereo = false;
    bool sixteenBit = false;
    bool loop = false;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    /** 0 to 64. */
    std::int32_t defaultVolume = 64;
    /** The C-5 speed the file stores (S3M and IT; may be 0). */
    std::int32_t storedRate = 0;
    /** The rate for every other type, never 0. */
    std::int32_t typeRate = 8363;
    std::size_t dataOffset = 0;
    TrackerPcmCoding coding = TrackerPcmCoding::signed8;
    /** Stereo data stored as the whole left channel, then the whole right. */
    bool planarStereo = true;
};

struct TrackerSampleHeaders
{
    /** Index = sample number − 1. */
    std::vector<TrackerSampleHeader> samples;
    /** XM only, one per instrument: index = library note value − 1, the
        number of the sample the note plays, 0 for none. */
    std::vector<std::array<std::int32_t, 128>> noteSamples;
};

/** The headers of a MOD's `slots` samples (31, or 15 for the oldest form)
    whose data follows `patterns` patterns of `channels` channels; 0 patterns
    counts ProTracker's way, the highest of all 128 order entries. None
    without a channel or when the header does not fit the bytes. */
TrackerSampleHeaders readModSampleHeaders (const std::uint8_t* bytes, std::size_t size, int slots,
                                           std::int32_t channels, std::uint64_t patterns);

/** The headers of an S3M's instruments; AdLib sounds and packed samples are not present. */
TrackerSampleHeaders readS3mSampleHeaders (const std::uint8_t* bytes, std::size_t size);

/** The headers of an XM's samples, numbered across its instruments, and
    each instrument's note map. Samples packed as 4-bit ADPCM are not present. */
TrackerSampleHeaders readXmSampleHeaders (const std::uint8_t* bytes, std::size_t size);

/** The headers of an IT's samples. */
TrackerSampleHeaders readItSampleHeaders (const std::uint8_t* bytes, std::size_t size);

/** The sample's PCM as 8-bit signed or 16-bit signed little-endian values,
    stereo interleaved, without its rate; frames cut to the data that the
    bytes hold. None when nothing of it is there. */
std::optional<TrackerSamplePcm> decodeTrackerSample (const void* bytes, std::size_t size,
                                                     const TrackerSampleHeader& header);

/** The rate of a sample tuned by semitones and 1/128 semitone steps from 8363 Hz. */
std::int32_t transposedRate (std::int32_t semitones, std::int32_t fineTune);

/** The rate of ProTracker's finetune nibble (-8 to 7 eighths of a semitone). */
std::int32_t fineTunedRate (std::uint8_t fineTune);

/** The loop from start to the frame before end, both cut to the frames; a
    loop only when flag is set and it holds a frame. */
void setSampleLoop (TrackerSampleHeader& sample, bool flag, std::uint64_t start, std::uint64_t end);

} // namespace sarnik
