#pragma once

// Waveform summaries of many audio sources, computed on the thread
// "WaveformProbe": requests are queued first in first out, and consecutive
// entries of one project file share its archive, which is opened once for
// them and closed when the queue runs empty. Every request and result carries
// a generation; a reset throws away everything of older generations, and a
// summary of an older generation is computed to its end but not filed.
//
// Besides polling with lookup and hasPending, the owner may set a callback
// that is posted to the message thread whenever a summary is filed.

#include "Core/Analysis/Sound/WaveSummary.h"
#include "Core/Platform/LatestRequestWorker.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <variant>

namespace sarnik
{

struct WaveRequest
{
    std::int32_t generation = 0;
    juce::String id;
    WaveSource source;
};

class ProjectArchive;

class WaveformProbe
{
public:
    /** Starts the worker; summaries are cached in the folder. */
    explicit WaveformProbe (const juce::File& waveCacheFolder);

    /** Interrupts the summary being computed and waits for the worker. */
    ~WaveformProbe();

    /** A new generation: queue, results and pending pairs are emptied. */
    void reset (std::int32_t newGeneration);

    /** Queues the source under (generation, source id); false for another
        generation or a pair already pending or answered. */
    bool request (std::int32_t requestGeneration, const WaveSource& source);

    /** A copy of the summary filed under the pair. */
    std::optional<WaveSummary> lookup (std::int32_t resultFor, const juce::String& id) const;

    /** True while a pair of that generation is queued or being processed. */
    bool hasPending (std::int32_t pendingFor) const;

    /** Called on the message thread after a summary was filed. */
    void setResultCallback (std::function<void()> callback);

    /** How many project archives the worker has opened (one per run of entries of a project). */
    int archivesOpened() const noexcept { return archiveCount.load(); }

private:
    using Pair = std::pair<std::int32_t, juce::String>;

    /** On the worker: summarises one request and files it while its generation is current. */
    bool summarise (const WaveRequest& request);
    /** On the worker: the archive of the request's project file, kept for the entries that follow. */
    std::shared_ptr<ProjectArchive> archiveFor (const WaveSource& source);

    const juce::File cacheFolder;
    std::unique_ptr<juce::AudioFormatManager> formats;
    std::atomic<bool> shuttingDown{false};
    std::atomic<int> archiveCount{0};

    juce::CriticalSection lock;
    std::set<Pair> pending;
    std::map<Pair, WaveSummary> results;
    std::int32_t generation = 0;

    // Worker thread only.
    std::shared_ptr<ProjectArchive> openArchive;
    juce::File openArchiveFile;

    std::unique_ptr<LatestRequestWorker<WaveRequest, std::monostate>> worker;
};

} // namespace sarnik
