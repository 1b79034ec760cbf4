#pragma once

// Our own bounded reader of what libopenmpt's public interface does not tell:
// the sample headers (length, loop, width, channels, default volume, stored
// C-5 speed and the rate of the module's type), where each sample's PCM lies
// and how it is coded, and the instruments' note maps, new-note actions, MIDI
// channels and synth sounds. One reader per module format, all of the same
// shape, each reading its file's own layout; every count and offset is
// checked against the bytes before it is used. The sample headers of MOD,
// S3M, XM and IT are Core/Media's (TrackerSampleHeaders.h), which the window
// reads them with too.

#include "Core/Media/TrackerSampleHeaders.h"
#include "Core/Readers/Tracker/TrackerModule.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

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

} // namespace sarnik
