/*
 * Fills a queue with pairs of project and track, then lets a timer drain it one render at a time
 * through the shared playback. A tick checks the condition first, then a running render, then the
 * idle time, before it starts the next entry. The `warming` flag tells this class's own render
 * from other use of the playback, so stop() and noteActivity() leave the latter alone.
 */
#include "App/Previews/PreviewWarmup.h"

#include "App/Previews/PreviewCache.h"

#include <algorithm>

namespace sarnik
{

PreviewWarmup::PreviewWarmup (PreviewPlayback& p, const juce::File& folder, std::function<bool()> condition, Clock c)
    : playback (p), cacheFolder (folder), mayWarm (std::move (condition)), clock (std::move (c))
{
    if (! clock)
        clock = [] { return juce::Time::getMillisecondCounter(); };
}

PreviewWarmup::~PreviewWarmup()
{
    stop();
}

int PreviewWarmup::freePlaces() const
{
    juce::int64 bytes = 0;
    juce::int64 count = 0;
    // File names are case-sensitive here: list them all and compare the extension.
    for (const auto& entry : juce::RangedDirectoryIterator (cacheFolder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (! file.getFileExtension().equalsIgnoreCase (".wav"))
            continue;
        ++count;
        bytes += file.getSize();
    }
    // With 10 MiB left this gives 2 places, as the division rounds down; a cache past its limit is
    // clamped to 0 below.
    const juce::int64 bySize = (maxCacheBytes - bytes) / 4194304;
    const juce::int64 byCount = maxCacheFiles - count;
    return (int) std::max<juce::int64> (0, std::min (bySize, byCount));
}

void PreviewWarmup::start (const std::vector<WarmupProject>& projects, PreviewCallbacks given)
{
    stop();
    callbacks = std::move (given);
    maximum = std::min (maxRendersPerStart, freePlaces());
    for (const auto& project : projects)
        for (const auto& track : project.tracks)
            if (track.canPlay && track.notesSource == 1)
                queue.emplace_back (project.projectId, track.trackId);
    lastActivity = clock();
    if (maximum > 0 && ! queue.empty())
        startTimer (stepMs);
}

void PreviewWarmup::noteActivity()
{
    if (warming)
    {
        playback.stop();
        warming = false;
    }
    lastActivity = clock();
}

void PreviewWarmup::stop()
{
    stopTimer();
    if (warming)
    {
        playback.stop();
        warming = false;
    }
    queue.clear();
    callbacks = {};
    started = 0;
    maximum = 0;
}

void PreviewWarmup::timerCallback()
{
    if (mayWarm && ! mayWarm())
    {
        if (warming)
        {
            playback.stop();
            warming = false;
        }
        lastActivity = clock();
        return;
    }
    if (warming)
    {
        if (playback.isBusy())
            return;
        // Done or failed: a failure is neither shown nor tried again.
        warming = false;
        // The entry stays in front while it renders, so one aborted by noteActivity() is tried
        // again.
        if (! queue.empty())
            queue.pop_front();
    }
    // Unsigned subtraction survives the counter's wrap: from 4294967000 to 1704 it gives 2000, and
    // the wait is over.
    if ((std::uint32_t) (clock() - lastActivity) < idleMs)
        return;
    if (playback.isBusy())
        return;
    while (! queue.empty() && playback.cachedPreviewFile (queue.front().second) != juce::File())
        queue.pop_front();
    if (queue.empty() || started >= maximum || freePlaces() < 1)
    {
        stopTimer();
        return;
    }
    const auto [projectId, trackId] = queue.front();
    playback.setWarmup (true);
    if (callbacks.prepare)
        callbacks.prepare (projectId, trackId);
    playback.setWarmup (false);
    ++started;
    warming = playback.isBusy();
    // Nothing started, so there is nothing to wait for; the attempt still counts towards
    // `maximum`.
    if (! warming)
        queue.pop_front();
}

} // namespace sarnik
