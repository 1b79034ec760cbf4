#pragma once

// Opening a module with libopenmpt the one way the reader does it: from bytes
// in memory, its log written to nowhere, without what the reader does not
// use (sample data, plugins, the subsong lengths); and the PCM
// rules that loading and the sample files share.

#include "Core/Readers/Tracker/TrackerFileHeaders.h"

#include <libopenmpt/libopenmpt_ext.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <streambuf>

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

} // namespace sarnik
