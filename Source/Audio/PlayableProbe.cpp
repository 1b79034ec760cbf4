#include "Audio/PlayableProbe.h"

namespace sarnikAudio
{

class PlayableProbe::Worker final : public juce::Thread
{
public:
    explicit Worker (PlayableProbe& p) : juce::Thread ("PlayableProbe"), probe (p) {}
    void run() override { probe.run (*this); }

private:
    PlayableProbe& probe;
};

PlayableProbe::PlayableProbe (sarnik::FolderLister l) : lister (std::move (l))
{
    if (! lister)
        lister = sarnik::listFolderEntries;
    worker = std::make_unique<Worker> (*this);
    worker->startThread();
}

PlayableProbe::~PlayableProbe()
{
    worker->signalThreadShouldExit();
    wakeUp.signal();
    // The worker looks at its exit flag before every listing; it is never killed.
    worker->waitForThreadToExit (-1);
}

void PlayableProbe::reset (std::int32_t g)
{
    const juce::ScopedLock guard (lock);
    generation = g;
    queue.clear();
    results.clear();
    listings.clear();
    pending.clear();
    if (current)
        pending.insert (*current);
}

bool PlayableProbe::request (std::int32_t g, const juce::String& key, const juce::String& projectFile,
                             const juce::String& storedMaster)
{
    const juce::ScopedLock guard (lock);
    const Key k { g, key };
    if (g != generation || pending.count (k) > 0 || results.count (k) > 0)
        return false;
    queue.push_back ({ g, key, projectFile, storedMaster });
    pending.insert (k);
    wakeUp.signal();
    return true;
}

std::optional<sarnik::MasterSearchResult> PlayableProbe::result (std::int32_t g, const juce::String& key) const
{
    const juce::ScopedLock guard (lock);
    const auto found = results.find ({ g, key });
    if (found == results.end())
        return std::nullopt;
    return found->second;
}

bool PlayableProbe::isPending (std::int32_t g) const
{
    const juce::ScopedLock guard (lock);
    for (const auto& k : pending)
        if (k.first == g)
            return true;
    return false;
}

sarnik::FolderListing PlayableProbe::cachedListing (const juce::File& folder, juce::Thread& thread)
{
    std::int32_t noted;
    {
        const juce::ScopedLock guard (lock);
        const auto found = listings.find (folder.getFullPathName());
        if (found != listings.end())
            return found->second;
        noted = generation;
    }
    if (thread.threadShouldExit())
        return {};
    auto listing = lister (folder);
    const juce::ScopedLock guard (lock);
    if (generation == noted)
        listings[folder.getFullPathName()] = listing;
    return listing;
}

void PlayableProbe::run (juce::Thread& thread)
{
    while (! thread.threadShouldExit())
    {
        std::optional<Request> next;
        {
            const juce::ScopedLock guard (lock);
            if (! queue.empty())
            {
                next = queue.front();
                queue.pop_front();
                current = Key { next->generation, next->key };
            }
        }
        if (! next)
        {
            wakeUp.wait (1000);
            continue;
        }
        const auto found = sarnik::findMasterForProject (juce::File (next->projectFile), next->storedMaster,
                                                         [&] (const juce::File& f) { return cachedListing (f, thread); });
        const juce::ScopedLock guard (lock);
        const Key k { next->generation, next->key };
        if (generation == next->generation)
            results[k] = found;
        pending.erase (k);
        current.reset();
    }
}

} // namespace sarnikAudio
