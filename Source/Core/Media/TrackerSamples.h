#pragma once

// The samples inside a tracker module, taken out as complete WAV files in
// memory: the PCM of one sample of a MOD (31 or 15 samples), S3M, XM or IT
// module with its rate and loop. A project names such a sample with a virtual
// path: "sample/", the sample number, a blank and anything after it.
//
// The sample headers are those of TrackerSampleHeaders.h, which the tracker
// reader reads too; here a sample is taken whole or not at all: a module that
// does not read, or whose bytes do not hold all of a sample, gives no sample,
// never a partial one. IT samples stored compressed (the 2.14 and 2.15 forms)
// are decompressed here, also for the tracker reader, so the window and the
// import decode them alike. The other module forms (MTM, MED, ...) are
// decoded by the tracker reader, which this folder may not include: it
// installs its decoder here at start-up.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sarnik
{

struct TrackerSamplePcm
{
    /** 8-bit as signed bytes, 16-bit as signed little-endian values; stereo interleaved, left first. */
    std::vector<std::uint8_t> pcm;
    std::uint32_t frames = 0;
    std::int32_t channels = 1;
    std::int32_t bits = 8;
    std::int32_t sampleRate = 0;
    std::uint32_t loopStart = 0;
    /** The frame after the loop's last one. */
    std::uint32_t loopEnd = 0;
    bool hasLoop = false;
};

/** The sample number of "sample/N rest" (an optional "-", digits within 32
    bits, a blank); none unless N > 0. */
std::optional<std::int32_t> parseEmbeddedSamplePath (std::string_view path);

/** The PCM of sample n (from 1); none for a module that does not read, a
    number out of range or a sample without sampled sound. */
std::optional<TrackerSamplePcm> readTrackerSamplePcm (const std::uint8_t* bytes, std::size_t size, std::int32_t n);

/** Sample n as a complete PCM WAV file, with a "smpl" chunk for a looped
    sample; none also when its rate is not above 0. */
std::optional<std::vector<std::uint8_t>> extractEmbeddedSample (const std::uint8_t* bytes, std::size_t size,
                                                                std::int32_t n);

/** One channel of IT-compressed sample data from pos: blocks of bit-packed
    deltas, summed once (2.14) or, with twice, two times (2.15). 8-bit values
    lie in the signed byte range. Stops at the end of the bytes or at a value
    that does not decode, so it may give fewer than the frames; pos moves past
    the blocks read. */
std::vector<std::int16_t> decompressItSample (const std::uint8_t* bytes, std::size_t size, std::size_t& pos,
                                              std::uint32_t frames, bool sixteen, bool twice);

/** The WAV file of the PCM. */
std::vector<std::uint8_t> trackerSampleWav (const TrackerSamplePcm& sample);

/** Sample n (from 1) of a module as a complete WAV file, or none; must never
    throw and must bound what it allocates by the bytes. */
using ModuleSampleDecoder = std::optional<std::vector<std::uint8_t>> (*) (const std::uint8_t* bytes, std::size_t size,
                                                                          std::int32_t n);

/** Installs the decoder that extractModuleSample asks for a module of none
    of the forms read here (null for none); returns the one it replaces. */
ModuleSampleDecoder setModuleSampleDecoder (ModuleSampleDecoder decoder);

/** extractEmbeddedSample for a MOD, S3M, XM or IT module, by its head; the
    installed decoder's answer for any other bytes. */
std::optional<std::vector<std::uint8_t>> extractModuleSample (const std::uint8_t* bytes, std::size_t size,
                                                              std::int32_t n);

} // namespace sarnik
