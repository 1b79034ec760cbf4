#pragma once

// The waveform summary of an audio source: one full decode into at most 1024
// columns, each with the lowest and highest sample and the shares of low,
// middle and high frequencies. The same decode can hand its samples to the
// sound features and the key from sound. Summaries are kept in the wave cache,
// so a source is decoded again only when an analysis is wanted or the cache
// file is missing, stale or damaged.
//
// Nothing here throws to the caller; every failure is a summary with a message
// (English, shown to the user in place of the waveform), and the given
// analysis targets always receive an outcome.

#include "Core/Analysis/Sound/KeyFromSound.h"
#include "Core/Media/ProjectArchive.h"
#include "Core/Media/SampleStream.h"
#include "Core/Analysis/Sound/SoundFeatures.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** Lowest and highest sample of a column over all channels (not clamped). */
struct WavePeak
{
    float min = 0.0f;
    float max = 0.0f;
};

/** Shares of a column's energy below 250 Hz, from 250 to 2000 Hz and above; they add up to 1. */
struct WaveBands
{
    float low = 0.0f;
    float mid = 0.0f;
    float high = 0.0f;
};

/** The form in which views keep a waveform. */
struct PeakRecord
{
    float min = 0.0f;
    float max = 0.0f;
    float low = 0.0f;
    float mid = 0.0f;
    float high = 0.0f;
};

struct WaveSummary
{
    std::vector<WavePeak> peaks;
    /** Same count as peaks. */
    std::vector<WaveBands> bands;
    double sampleRate = 0.0;
    std::int64_t frames = 0;
    /** Empty when valid; otherwise the reason shown in place of the waveform. */
    juce::String message;
    /** Decoded, the source unchanged, and storing it in the wave cache failed. */
    bool cacheWriteFailed = false;

    /** No columns, no rate or length, and the message. */
    static WaveSummary failure (const juce::String& message);

    bool isValid() const noexcept { return message.isEmpty() && ! peaks.empty(); }
};

/** One record per peak; bands of the same index, 0 where bands are missing. */
std::vector<PeakRecord> peakRecordsOf (const WaveSummary& summary);

/** What names an audio source. */
struct WaveSource
{
    /** The project file that holds the entry; not used to open a plain file. */
    juce::File projectFile;
    /** The caller's identifier of the source. */
    juce::String id;
    /** Key of the wave cache file (the source's sample key). */
    std::string cacheKey;
    /** Path of the entry inside the project file, or the full path of a plain file. */
    std::string entryPath;
    /** True when entryPath is a file of its own on disk. */
    bool plainFile = false;

    /** The file whose size and modification time stand for the content. */
    juce::File referenceFile() const;
};

/** The texts of reads that may succeed next time ("reading was interrupted",
    "the file could not be read to the end", "the file changed while it was
    being read", "the file could not be opened"): no verdict about the file.
    A file that cannot be opened (its permissions, a lock held by another
    program, no file handle left) says nothing about its sound, and a stored
    outcome would be stamped with a size and time that mending the permissions
    leaves unchanged, so the file would never be tried again. */
bool isReadFailureText (const juce::String& text);

/** Decoded float bytes of frames resampled from the source to the target rate;
    none for bad rates or channels, or a count beyond 64 bits. */
std::optional<std::uint64_t> decodedFloatBytes (std::uint64_t frames, double sourceRate, double targetRate,
                                                std::int32_t channels);

/** True for an AIFC whose COMM chunk, within the first 4096 bytes at the
    stream's position, names the compression "able"; the position is restored. */
bool isRefusedAifc (juce::InputStream& stream);

/** Sets each given target to its failed form with the reason. */
void failHandOffs (SoundFeaturesOutcome* features, ListOutcome<Key>* key, const std::string& reason);

using StopFunction = std::function<bool()>;

/** The summary of a source, from the wave cache when no target is given and
    the cache is current, else decoded (and then stored in the cache). archive
    may be null; stop and decodeStarted may be empty. */
WaveSummary readWaveSummary (const WaveSource& source, std::shared_ptr<ProjectArchive> archive,
                             const juce::File& waveCacheFolder, juce::AudioFormatManager& formats,
                             const StopFunction& stop, const std::function<void()>& decodeStarted,
                             SoundFeaturesOutcome* features, ListOutcome<Key>* key);

/** Decodes the opened media into a summary, feeding the given targets; the
    key name serves the key's drum test. */
WaveSummary decodeWaveSummary (SampleStream media, juce::AudioFormatManager& formats, const StopFunction& stop,
                               const std::function<void()>& decodeStarted, SoundFeaturesOutcome* features,
                               ListOutcome<Key>* key, std::string_view keyName);

/** Test hook: decoding that would hold more than this many bytes of samples
    fails as an allocation failure does; 0 (the default) sets no limit. */
void setDecodeMemoryLimitForTests (std::uint64_t bytes);

/** The name a source's sound is tested for drum words by: its entryPath with
    every backslash turned into "/" (the whole path of a plain file, folders
    included; the path inside the project of an entry). */
std::string keyNameOf (const WaveSource& source);

} // namespace sarnik
