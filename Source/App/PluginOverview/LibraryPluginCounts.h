#pragma once

// The library plugin count in the background: each start raises a generation
// and replaces a count that has not begun; only the newest start's result
// (or failure) reaches the message thread, never after the owner is gone.

#include "App/Content/Library/ProjectRows.h"
#include "App/PluginOverview/LibraryPluginCount.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/LatestRequestWorker.h"

#include <functional>
#include <optional>

namespace sarnik
{

struct LibraryPluginCountRequest
{
    juce::File databaseFile;
    std::optional<InstalledPluginList> installed;
};

/** A finished count with the installed list it was made with. */
struct LibraryPluginCountAnswer
{
    LibraryPluginCountResult result;
    std::optional<InstalledPluginList> installed;
};

class LibraryPluginCounts
{
public:
    using Receiver = std::function<void (LibraryPluginCountAnswer answer)>;

    explicit LibraryPluginCounts (Receiver receiver, LatestRequestWorker<LibraryPluginCountRequest, LibraryPluginCountAnswer>::Post post = {});

    /** Starts a count when the library is open, with a copy of the installed list when there is one. */
    void start (const LibraryStore& store, const std::optional<InstalledPluginList>& installed);

    int generation() const { return generations; }
    int pendingJobs() const { return worker.pendingRequests(); }

private:
    int generations = 0;
    LatestRequestWorker<LibraryPluginCountRequest, LibraryPluginCountAnswer> worker;

    JUCE_DECLARE_NON_COPYABLE (LibraryPluginCounts)
};

/** The plugin column's entry of every present project of the count. */
std::map<std::int64_t, ProjectPluginCount> projectPluginCountEntries (const LibraryPluginCountAnswer& answer);

} // namespace sarnik
