#pragma once

// The tracker reader's file stage: a module opened with libopenmpt the one
// way the reader does it (from bytes in memory, its log written to nowhere,
// without what the reader does not use: sample data, plugins, the subsong
// lengths), loaded into the TrackerModule record, and its samples decoded
// as PCM and WAV files, with the rules that loading and the sample files
// share.

#include "Core/Readers/Tracker/TrackerFileHeaders.h"
#include "Core/Readers/Tracker/TrackerModule.h"

#include <libopenmpt/libopenmpt_ext.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <streambuf>
#include <vector>

namespace sarnik
{

/** A log that prints nothing. */
class SilentLog : public std::streambuf
{
protected:
    int overflow (int c) override { return c; }
    std::streamsize xsputn (const char*, std::streamsize count) override { return count; }
};

struct OpenedTrackerModule
{
    std::unique_ptr<SilentLog> buffer;
    std::unique_ptr<std::ostream> log;
    std::unique_ptr<openmpt::module_ext> module;
};

/** Throws what the library throws for data it refuses. */
OpenedTrackerModule openTrackerModule (const void* bytes, std::size_t size);

/** The samples that synthesised instruments play, from their note maps. */
std::set<std::int32_t> trackerSynthSamples (const TrackerFileHeaders& headers, std::int32_t instrumentCount);

/** The sample carries PCM: not AdLib, not played by a synth, present with frames. */
bool hasTrackerPcm (const TrackerFileHeaders& headers, std::int32_t sample, const std::set<std::int32_t>& synth);

/** Decodes the module from bytes the caller keeps; none when the library refuses them. */
std::optional<TrackerModule> loadTrackerModule (const void* bytes, std::size_t size);

/** The summary of one cell from the library's six values (note, instrument,
    volume-column code, effect code, volume-column value, effect parameter). */
TrackerCell summariseTrackerCell (std::uint8_t note, std::uint8_t instrument, std::uint8_t volumeCommand,
                                  std::uint8_t effect, std::uint8_t volumeValue, std::uint8_t parameter);

// The PCM record, the WAV writer and the sample paths are those of
// TrackerSamples.h; its own readTrackerSamplePcm and extractEmbeddedSample
// take the bytes as const std::uint8_t*, know the classic types by their
// heads and give a sample whole or not at all; these take them as const
// void*, know the type from the library, read every type whose headers the
// reader reads (MTM and MED too) and keep what a cut sample holds.

/** The sample's PCM through the library and the reader's own headers, for
    every type the reader accepts; none for a module that does not open, a
    number out of range, a sample without PCM or one that the bytes do not hold. */
std::optional<TrackerSamplePcm> readTrackerSamplePcm (const void* bytes, std::size_t size, std::int32_t sampleNumber);

/** The sample as a complete RIFF/WAVE file; none when there is no PCM or the rate is 0. */
std::optional<std::vector<std::uint8_t>> extractEmbeddedSample (const void* bytes, std::size_t size,
                                                                std::int32_t sampleNumber);

/** Installs extractEmbeddedSample as Core/Media's decoder of the module
    samples its own readers do not take (setModuleSampleDecoder); true. */
bool installTrackerSampleDecoder();

} // namespace sarnik
