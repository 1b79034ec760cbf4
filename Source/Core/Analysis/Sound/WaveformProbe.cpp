#include "Core/Analysis/Sound/WaveformProbe.h"

#include "Core/Media/ProjectMedia.h"
#include "Core/Media/SampleFormats.h"
#include "Core/Platform/MessageDispatch.h"

namespace sarnik
{

void WaveformProbe::Worker::run()
{
    while (! threadShouldExit())
    {
        const bool worked = probe.processBatch();
        if (! worked && ! threadShouldExit())
            probe.wakeUp.wait (1000);
    }
}

WaveformProbe::WaveformProbe (const juce::File& waveCacheFolder)
    : cacheFolder (waveCacheFolder), formats (makeSampleFormatManager()), notifier (std::make_shared<Notifier>())
{
    worker = std::make_unique<Worker> (*this);
    worker->startThread();
}

WaveformProbe::~WaveformProbe()
{
    shuttingDown = true;
    {
        std::lock_guard<std::mutex> guard (notifier->lock);
        notifier->callback = nullptr;
    }
    worker->signalThreadShouldExit();
    wakeUp.signal();
    worker->stopThread (-1);
}

void WaveformProbe::reset (std::int32_t newGeneration)
{
    const juce::ScopedLock guard (lock);
    generation = newGeneration;
    queue.clear();
    results.clear();
    pending.clear();
}

bool WaveformProbe::request (std::int32_t requestGeneration, const WaveSource& source)
{
    {
        const juce::ScopedLock guard (lock);
        const Pair pair{requestGeneration, source.id};
        if (requestGeneration != generation || pending.count (pair) > 0 || results.count (pair) > 0)
            return false;
        queue.push_back ({requestGeneration, source.id, source});
        pending.insert (pair);
    }
    wakeUp.signal();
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
    const auto first = pending.lower_bound ({pendingFor, juce::String()});
    return first != pending.end() && first->first == pendingFor;
}

void WaveformProbe::setResultCallback (std::function<void()> callback)
{
    std::lock_guard<std::mutex> guard (notifier->lock);
    notifier->callback = std::move (callback);
}

std::vector<WaveRequest> WaveformProbe::takeBatch()
{
    const juce::ScopedLock guard (lock);
    std::vector<WaveRequest> batch;
    if (queue.empty())
        return batch;

    std::size_t taken = 1;
    const auto& first = queue.front();
    if (! first.source.plainFile)
        while (taken < queue.size() && ! queue[taken].source.plainFile &&
               queue[taken].source.projectFile == first.source.projectFile)
            ++taken;

    batch.assign (std::make_move_iterator (queue.begin()),
                  std::make_move_iterator (queue.begin() + (std::ptrdiff_t) taken));
    queue.erase (queue.begin(), queue.begin() + (std::ptrdiff_t) taken);
    return batch;
}

bool WaveformProbe::processBatch()
{
    auto batch = takeBatch();
    if (batch.empty())
        return false;

    std::shared_ptr<ProjectArchive> archive;
    const auto& first = batch.front().source;
    if (! first.plainFile && ! isReasonProjectFile (first.projectFile) && ! isTrackerModuleFile (first.projectFile))
    {
        archive = ProjectArchive::open (first.projectFile);
        ++archiveCount;
    }

    const auto stop = [this] { return shuttingDown.load(); };
    for (const auto& request : batch)
    {
        {
            const juce::ScopedLock guard (lock);
            if (request.generation != generation || shuttingDown)
                break;
        }

        auto summary = readWaveSummary (request.source, archive, cacheFolder, *formats, stop, {}, nullptr, nullptr);

        bool filed = false;
        {
            const juce::ScopedLock guard (lock);
            const Pair pair{request.generation, request.id};
            if (request.generation == generation && results.count (pair) == 0)
            {
                results.emplace (pair, std::move (summary));
                filed = true;
            }
            pending.erase (pair);
        }
        if (filed)
            notify();
    }

    archive.reset();
    {
        const juce::ScopedLock guard (lock);
        for (const auto& request : batch)
            pending.erase ({request.generation, request.id});
    }
    return true;
}

void WaveformProbe::notify()
{
    {
        std::lock_guard<std::mutex> guard (notifier->lock);
        if (notifier->callback == nullptr)
            return;
    }
    platform::postToMessageThread (
        [state = notifier]
        {
            std::function<void()> callback;
            {
                std::lock_guard<std::mutex> guard (state->lock);
                callback = state->callback;
            }
            if (callback != nullptr)
                callback();
        });
}

} // namespace sarnik
