#pragma once

// A whole Cubase or Nuendo project file (".cpr", ".npr"): the RIFF or RIF2
// container of "NUND" chunks, the "Version" archive, the "Arrangement1"
// archive read by the track reader, the version rules that decide which stored
// values are trusted, and the scans of the whole file for plugins, buses and
// the bar offset. Never throws for bad input: the first failure becomes the
// error text, with a detail that shows where reading stopped.

#include "Core/Readers/Cubase/CubaseArchive.h"
#include "Core/Readers/Cubase/CubaseChannels.h"

#include <cstddef>
#include <optional>
#include <string>

namespace sarnik
{

struct CubaseParseResult
{
    /** Present only after a complete read. */
    std::optional<CubaseArchive> archive;
    std::string error;
    /** The failure detail; empty when none was made. */
    std::string detail;
};

CubaseParseResult parseCubaseArchive (const void* bytes, std::size_t size);

// The version rules, in the order the container applies them.

/** Cubase 9 or later, or Nuendo 15 or later. */
bool usesNewPluginLayout (const CubaseArchive& archive);
void applyTrackMixerRule (CubaseArchive& archive);
/** The channels, when given, are the file's output channels read already. */
void applyBusRules (CubaseArchive& archive, const std::uint8_t* bytes, std::size_t size,
                    const std::vector<CubaseOutputChannel>* channels = nullptr);
void linkPluginsToTracks (CubaseArchive& archive, const std::uint8_t* bytes, std::size_t size,
                          const std::vector<CubaseOutputChannel>* channels = nullptr);

} // namespace sarnik
