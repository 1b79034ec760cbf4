/*
 * Runs the library plugin count on a worker and turns its answer into entries for the project
 * list. A start packs the database path and a copy of the installed list into a request, so the
 * count shares neither with the caller. The answer carries that list back, because the texts of
 * the entries are made with it.
 */
#include "App/PluginOverview/LibraryPluginCounts.h"

#include "App/PluginOverview/PluginCountTexts.h"

namespace sarnik
{

LibraryPluginCounts::LibraryPluginCounts (Receiver receiver,
                                          LatestRequestWorker<LibraryPluginCountRequest, LibraryPluginCountAnswer>::Post post)
    : worker (
          "Sarnik-PluginCounts",
          [] (LibraryPluginCountRequest& request, const std::function<bool()>&)
          {
              LibraryPluginCountAnswer answer;
              const auto* installed = request.installed ? &*request.installed : nullptr;
              answer.result = countLibraryPlugins (request.databaseFile, installed);
              // Moved only after the count, since the pointer above refers to the list inside the
              // request.
              answer.installed = std::move (request.installed);
              return std::optional<LibraryPluginCountAnswer> (std::move (answer));
          },
          [deliver = std::move (receiver)] (LibraryPluginCountAnswer&& answer)
          {
              if (deliver != nullptr)
                  deliver (std::move (answer));
          },
          std::move (post))
{
}

void LibraryPluginCounts::start (const LibraryStore& store, const std::optional<InstalledPluginList>& installed)
{
    // A closed library submits nothing and leaves the generation as it was.
    if (!store.isOpen())
        return;
    ++generations;
    worker.submit ({store.databaseFile(), installed});
}

std::map<std::int64_t, ProjectPluginCount> projectPluginCountEntries (const LibraryPluginCountAnswer& answer)
{
    const auto* installed = answer.installed ? &*answer.installed : nullptr;
    std::map<std::int64_t, ProjectPluginCount> entries;
    for (const auto& project : answer.result.projects)
    {
        const auto info = answer.result.summary.perProject.find (project.id);
        if (info == answer.result.summary.perProject.end())
            continue;
        ProjectPluginCount entry;
        entry.known = info->second.hasData;
        entry.missingKnown = info->second.complete;
        entry.count = (std::uint32_t) info->second.count;
        // When missingKnown is false this holds just the plugins already known to be missing, and
        // 0 when there was no scan.
        entry.missing = info->second.missingCount;
        entry.note = projectPluginCountText (info->second, juce::String::fromUTF8 (project.sourceFormat.c_str()), installed);
        entries.emplace (project.id, std::move (entry));
    }
    return entries;
}

} // namespace sarnik
