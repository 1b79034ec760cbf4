/*
 * Finds project master files on a worker thread and files each answer under its generation and
 * key. A request marks its key as pending and queues it, the worker runs answer, and callers poll
 * result. The lock guards the maps, the pending set and the generation, but is not held while
 * folders are listed. Work begun before a reset compares generations before it stores anything.
 */
#include "Audio/PlayableProbe.h"

namespace sarnik
{

PlayableProbe::PlayableProbe (sarnik::FolderLister l) : lister (std::move (l))
{
    if (! lister)
        lister = sarnik::listAndIndexFolder;
    worker = std::make_unique<sarnik::LatestRequestWorker<Request, std::monostate>> (
        "PlayableProbe", [this] (Request& next, const std::function<bool()>&) -> std::optional<std::monostate>
        {
            answer (next);
            return std::nullopt;
        });
}

PlayableProbe::~PlayableProbe()
{
    // The worker looks at this flag before every listing; it is never killed.
    quitting = true;
    worker.reset();
}

void PlayableProbe::reset (std::int32_t g)
{
    const juce::ScopedLock guard (lock);
    generation = g;
    worker->cancel();
    results.clear();
    listings.clear();
    pending.clear();
    // The search in progress survives the reset as pending, so isPending still reports its
    // generation until answer erases it.
    if (current)
        pending.insert (*current);
}

bool PlayableProbe::request (std::int32_t g, const juce::String& key, const juce::String& projectFile,
                             const juce::String& storedMaster)
{
    const juce::ScopedLock guard (lock);
    const Key k { g, key };
    // False means nothing was queued: the generation is not the current one, or the key is already
    // waiting or answered.
    if (g != generation || pending.count (k) > 0 || results.count (k) > 0)
        return false;
    pending.insert (k);
    worker->enqueue ({ g, key, projectFile, storedMaster });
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

sarnik::SharedListing PlayableProbe::cachedListing (const juce::File& folder)
{
    std::int32_t noted;
    {
        const juce::ScopedLock guard (lock);
        const auto found = listings.find (folder.getFullPathName());
        if (found != listings.end())
            return found->second;
        noted = generation;
    }
    if (quitting.load())
        return {};
    // Called without the lock, so request and result need not wait for the disk.
    auto listing = lister (folder);
    const juce::ScopedLock guard (lock);
    // A listing begun under another generation still serves its own search but is not cached.
    if (generation == noted)
        listings[folder.getFullPathName()] = listing;
    return listing;
}

void PlayableProbe::answer (const Request& next)
{
    const Key k { next.generation, next.key };
    {
        const juce::ScopedLock guard (lock);
        current = k;
    }
    const auto found = sarnik::findMasterForProject (juce::File (next.projectFile), next.storedMaster,
                                                     [&] (const juce::File& f) { return cachedListing (f); });
    const juce::ScopedLock guard (lock);
    if (generation == next.generation)
        results[k] = found;
    // Erased even when the result was dropped, or an old generation would stay pending.
    pending.erase (k);
    current.reset();
}

} // namespace sarnik
