#pragma once

// The wave cache: one small ".wave" file per summarised audio source, named by
// the SHA-256 of its key and valid only while the source's reference file keeps
// the size and modification time it had when the summary was made. Files are
// written through a temporary file and moved into place, so a reader sees the
// old complete file, the new one or none; a damaged or stale file is never
// trusted and is replaced by the next write.
//
// Format (little-endian, 44 + 5 n bytes): "SRNW", version 2, n (1..1024), the
// reference size and time (ms since 1970), the sample rate (double), the frames,
// then per column min and max (int8, /127) and low, mid, high (uint8, /255).

#include "Core/Analysis/Sound/WaveSummary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace sarnik
{

/** Size in bytes and modification time in ms of a reference file. */
using WaveStamp = std::pair<std::int64_t, std::int64_t>;

/** Moves the temporary file over the cache file; true when it is in place. */
using WaveCacheReplace = std::function<bool (const juce::File& temporary, const juce::File& cacheFile)>;

/** folder/xx/h.wave with h the SHA-256 of the key's bytes. */
juce::File waveCachePath (const juce::File& folder, const std::string& key);

/** The cached peaks, bands, rate and frames of the key, when the cache file
    is intact and its stamp matches the reference file now. */
std::optional<WaveSummary> readWaveCache (const juce::File& folder, const std::string& key,
                                          const juce::File& referenceFile);

/** Stores the summary under the key; false when the summary is not storable,
    the reference file is missing or does not carry the stamp (its state now
    when no stamp is given), or any write step fails. Leaves no temporary file. */
bool writeWaveCache (const juce::File& folder, const std::string& key, const juce::File& referenceFile,
                     const WaveSummary& summary, const WaveCacheReplace& replace,
                     std::optional<WaveStamp> stamp = std::nullopt);

/** The standard replace step: atomic over an existing cache file, a rename otherwise. */
bool replaceWaveCacheFile (const juce::File& temporary, const juce::File& cacheFile);

/** The stamp of a file as it is now; (0, 0) when it is not a file. */
WaveStamp waveStampOf (const juce::File& file);

} // namespace sarnik
