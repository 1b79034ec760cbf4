#pragma once

// Our own bounded reader of what libopenmpt's public interface does not tell:
// the sample headers (length, loop, width, channels, default volume, stored
// C-5 speed and the rate of the module's type), where each sample's PCM lies
// and how it is coded, and the instruments' note maps, new-note actions, MIDI
// channels and synth sounds. One reader per module format, all of the same
// shape, each reading its file's own layout; every count and offset is
// checked against the bytes before it is used.

#include "Core/Readers/Tracker/TrackerModule.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

struct TrackerInstrumentHeader
{
    bool present = false;
    /** Index = library note value − 1; sample numbers, 0 for none. */
    std::array<std::int32_t, 128> noteMap {};
    /** 0 cuts the previous note. */
    std::int32_t newNoteAction = 0;
    /** 0 none, 1 to 16 a channel, 17 mapped. */
    std::int32_t midiChannel = 0;
    /** The instrument's sounds are synthesised, not sampled. */
    bool synth = false;
};

struct TrackerFileHeaders
{
    /** Index = sample number − 1. */
    std::vector<TrackerSampleHeader> samples;
    /** Index = instrument number − 1. */
    std::vector<TrackerInstrumentHeader> instruments;
    /** The tempo counts in the classic way (ticks of 2.5 / tempo seconds). */
    bool classicTempo = true;
    /** Rows per beat as the file states them (MT2), 0 when it does not. */
    std::int32_t rowsPerBeat = 0;
};

/** The headers of the module's type ("mod", "stk", "s3m", "xm", "it", "mtm",
    "med", "mt2"); channelCount and patternCount are the library's (a MOD's
    sample data follows the patterns the library read; 0 when not known).
    Empty lists for a type it does not know and for a layout that does not
    fit the bytes. */
TrackerFileHeaders readTrackerFileHeaders (const void* bytes, std::size_t size, const std::string& type,
                                           std::int32_t channelCount, std::int32_t patternCount = 0);

/** The sample's PCM as 8-bit signed or 16-bit signed little-endian values,
    stereo interleaved; frames cut to the data that the bytes hold. None when
    nothing of it is there. */
std::optional<TrackerSamplePcm> decodeTrackerSample (const void* bytes, std::size_t size,
                                                     const TrackerSampleHeader& header);

/** The rate of a sample tuned by semitones and 1/128 semitone steps from 8363 Hz. */
std::int32_t transposedRate (std::int32_t semitones, std::int32_t fineTune);

} // namespace sarnik
