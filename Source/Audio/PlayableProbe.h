#pragma once

// The master file search for many projects without blocking the message
// thread: requests of the current generation are queued, one worker answers
// them with the listing of each folder cached for the generation, and the
// caller asks for the answers (from a timer). A new generation forgets
// everything older. The worker looks at its exit flag before every folder it
// lists, so the owner's destruction waits for one listing at most.

#include "Core/Platform/LatestRequestWorker.h"
#include "Core/Update/Store/MasterFileSearch.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <variant>

namespace sarnik
{

class PlayableProbe
{
public:
    /** The lister is listAndIndexFolder unless a test hands another. */
    explicit PlayableProbe (sarnik::FolderLister lister = {});
    ~PlayableProbe();

    void reset (std::int32_t generation);
    bool request (std::int32_t generation, const juce::String& key, const juce::String& projectFile,
                  const juce::String& storedMaster);
    std::optional<sarnik::MasterSearchResult> result (std::int32_t generation, const juce::String& key) const;
    bool isPending (std::int32_t generation) const;

private:
    struct Request
    {
        std::int32_t generation;
        juce::String key, projectFile, storedMaster;
    };
    using Key = std::pair<std::int32_t, juce::String>;

    /** On the worker: searches the project's master and files it while its generation is current. */
    void answer (const Request& next);
    sarnik::SharedListing cachedListing (const juce::File& folder);

    sarnik::FolderLister lister;
    juce::CriticalSection lock;
    std::atomic<bool> quitting { false };
    std::set<Key> pending;
    std::map<Key, sarnik::MasterSearchResult> results;
    std::map<juce::String, sarnik::SharedListing> listings;
    std::optional<Key> current;
    std::int32_t generation = 0;
    std::unique_ptr<sarnik::LatestRequestWorker<Request, std::monostate>> worker;
};

} // namespace sarnik
