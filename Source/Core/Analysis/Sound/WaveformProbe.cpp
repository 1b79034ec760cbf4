/*
 * Fetches waveform summaries on a background worker and keeps them by generation and source id. A
 * request is entered as pending and queued; the worker then reads the summary and files it under
 * the lock, and the callback only announces that lookup has something new. Raising or changing the
 * generation through reset makes requests of the old one worthless, even one already being
 * decoded.
 */
#include "Core/Analysis/Sound/WaveformProbe.h"

#include "Core/Media/ProjectMedia.h"
#include "Core/Media/SampleFormats.h"

namespace sarnik
{

WaveformProbe::WaveformProbe (const juce::File& waveCacheFolder)
    : cacheFolder (waveCacheFolder), formats (makeSampleFormatManager())
{
    worker = std::make_unique<LatestRequestWorker<WaveRequest, std::monostate>> (
        "WaveformProbe",
        [this] (WaveRequest& request, const std::function<bool()>&) -> std::optional<std::monostate>
        {
            if (summarise (request))
                return std::monostate();
            return std::nullopt;
        },
        LatestRequestWorker<WaveRequest, std::monostate>::Delivery(), nullptr,
        [this] { openArchive.reset(); });
}

WaveformProbe::~WaveformProbe()
{
    // Set before the worker is released, so that a decode in progress sees its stop function
    // return true.
    shuttingDown = true;
    worker.reset();
}

void WaveformProbe::reset (std::int32_t newGeneration)
{
    const juce::ScopedLock guard (lock);
    generation = newGeneration;
    worker->cancel();
    results.clear();
    pending.clear();
}

bool WaveformProbe::request (std::int32_t requestGeneration, const WaveSource& source)
{
    const juce::ScopedLock guard (lock);
    const Pair pair{requestGeneration, source.id};
    // A failed summary is filed as a result too, so its source is refused here until the next
    // reset.
    if (requestGeneration != generation || pending.count (pair) > 0 || results.count (pair) > 0)
        return false;
    pending.insert (pair);
    worker->enqueue ({requestGeneration, source.id, source});
    return true;
}

std::optional<WaveSummary> WaveformProbe::lookup (std::int32_t resultFor, const juce::String& id) const
{
    const juce::ScopedLock guard (lock);
    const auto found = results.find ({resultFor, id});
    if (found == results.end())
        return std::nullopt;
    return found->second;
}

bool WaveformProbe::hasPending (std::int32_t pendingFor) const
{
    const juce::ScopedLock guard (lock);
    // Pairs sort by generation first and the empty id sorts lowest, so this finds the generation's
    // first entry. With only {3, a} and {5, b} pending, asking for 4 lands on {5, b} and gives
    // false.
    const auto first = pending.lower_bound ({pendingFor, juce::String()});
    return first != pending.end() && first->first == pendingFor;
}

void WaveformProbe::setResultCallback (std::function<void()> callback)
{
    if (callback == nullptr)
        return worker->setDelivery ({});
    worker->setDelivery ([announce = std::move (callback)] (std::monostate&&) { announce(); });
}

std::shared_ptr<ProjectArchive> WaveformProbe::archiveFor (const WaveSource& source)
{
    if (source.plainFile || isReasonProjectFile (source.projectFile) || isTrackerModuleFile (source.projectFile))
        return nullptr;
    // Successive requests from one project share the open archive; a null one is tried again.
    if (openArchive == nullptr || openArchiveFile != source.projectFile)
    {
        openArchive = ProjectArchive::open (source.projectFile);
        openArchiveFile = source.projectFile;
        ++archiveCount;
    }
    return openArchive;
}

bool WaveformProbe::summarise (const WaveRequest& request)
{
    const Pair pair{request.generation, request.id};
    {
        const juce::ScopedLock guard (lock);
        if (request.generation != generation || shuttingDown)
        {
            pending.erase (pair);
            return false;
        }
    }

    const auto archive = archiveFor (request.source);
    const auto stop = [this] { return shuttingDown.load(); };
    // Runs without the lock, so request, lookup and reset need not wait for a decode.
    auto summary = readWaveSummary (request.source, archive, cacheFolder, *formats, stop, {}, nullptr, nullptr);

    const juce::ScopedLock guard (lock);
    // The generation may have changed during the decode, so it is compared again; a late summary
    // is dropped and false keeps it from being announced.
    const bool filed = request.generation == generation && results.count (pair) == 0;
    if (filed)
        results.emplace (pair, std::move (summary));
    pending.erase (pair);
    return filed;
}

} // namespace sarnik
