#include "App/Content/Library/VersionGrouping.h"

#include "Core/Database/SarnikDatabase.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Update/Store/ProjectVersionGrouping.h"
#include "Core/Update/Store/VersionGroupData.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

/** A project row as the shared arrangement of version groups reads and writes it;
    its texts are the row's own, not copies. */
struct FoldedRow
{
    const juce::String& uid;
    const juce::String& path;
    juce::int64 sourceModified = 0;
    juce::int64 versionGroupId = 0;
    int otherVersions = 0;
    bool isVersionMember = false;
    bool versionGroupOpen = false;
    std::size_t index = 0;
};
} // namespace

std::vector<ProjectRow> buildVersionRows (std::vector<ProjectRow> rows, const VersionGroupMap& groupOf,
                                          const std::set<juce::int64>& openGroups, const juce::String& keptKey)
{
    if (groupOf.empty())
        return rows;
    std::vector<FoldedRow> folded;
    folded.reserve (rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        folded.push_back ({rows[i].key, rows[i].path, rows[i].sourceModified, 0, 0, false, false, i});
    folded = arrangeVersionGroups (std::move (folded), groupOf, openGroups, keptKey);

    const auto mark = [] (ProjectRow& row, const FoldedRow& f)
    {
        row.versionGroup = f.versionGroupId;
        row.olderVersions = f.otherVersions;
        row.isOlderVersion = f.isVersionMember;
        row.versionsShown = f.versionGroupOpen;
    };

    // With every group closed, or its others already after its head, the shown rows keep
    // their order: they close up in place, the rows before the first hidden one untouched.
    bool inOrder = true;
    for (std::size_t k = 1; k < folded.size() && inOrder; ++k)
        inOrder = folded[k - 1].index < folded[k].index;
    if (inOrder)
    {
        for (std::size_t k = 0; k < folded.size(); ++k)
        {
            if (folded[k].index != k)
                rows[k] = std::move (rows[folded[k].index]);
            mark (rows[k], folded[k]);
        }
        rows.erase (rows.begin() + (std::ptrdiff_t)folded.size(), rows.end());
        return rows;
    }

    // Each row moves once, straight to its place.
    std::vector<ProjectRow> shown;
    shown.reserve (folded.size());
    for (const auto& f : folded)
        mark (shown.emplace_back (std::move (rows[f.index])), f);
    return shown;
}

void RunningConnection::set (SarnikDatabase* connection)
{
    std::lock_guard<std::mutex> guard (lock);
    current = connection;
}

void RunningConnection::interrupt()
{
    std::lock_guard<std::mutex> guard (lock);
    if (current != nullptr)
        current->interrupt();
}

std::optional<VersionGroupResult> groupProjectVersionsJob (const juce::File& databaseFile,
                                                           const std::function<bool()>& stopped,
                                                           RunningConnection* running)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    VersionGroupData data;
    {
        SarnikDatabase db;
        if (!db.open (databaseFile, SarnikDatabase::readerConnection))
        {
            log ("Versions | could not open database | " + db.lastError());
            return std::nullopt;
        }
        if (stopped())
            return std::nullopt;
        if (running != nullptr)
            running->set (&db);
        const auto error = loadVersionGroupData (db, data);
        if (running != nullptr)
            running->set (nullptr);
        if (stopped())
            return std::nullopt;
        if (error.isNotEmpty())
        {
            log ("Versions | read failed | " + error);
            return std::nullopt;
        }
    }
    const auto read = juce::Time::getMillisecondCounterHiRes();

    auto grouped = groupProjectVersions (data.files, VersionGroupLimits{});
    if (stopped())
        return std::nullopt;
    for (const auto& folder : grouped.tooLargeFolders)
        log ("Versions | folder too large, not grouped | " + juce::String::fromUTF8 (folder.c_str()));

    VersionGroupResult result;
    result.groupOf.reserve (grouped.groupOf.size());
    // The files are done with: their uids move into the keys.
    for (auto& file : data.files)
        if (const auto group = grouped.groupOf.find (file.projectId); group != grouped.groupOf.end())
        {
            result.groupOf[std::move (file.uid)] = group->second;
            // A group's id is the smallest project id in it.
            result.groups += file.projectId == group->second ? 1 : 0;
        }
    result.projects = (int)result.groupOf.size();
    // The read's records and the grouping are spent: freed on a helper, the result goes sooner.
    WorkerPool::discard (std::move (data));
    WorkerPool::discard (std::move (grouped));
    const auto end = juce::Time::getMillisecondCounterHiRes();
    log ("Versions | groups " + juce::String (result.groups) + " | projects " + juce::String (result.projects) +
         " | ms " + juce::String (juce::roundToInt (end - started)) + " | read ms " +
         juce::String (juce::roundToInt (read - started)));
    return result;
}

VersionGrouping::VersionGrouping (std::function<void()> onResult,
                                  LatestRequestWorker<juce::File, VersionGroupResult>::Post post)
    : resultArrived (std::move (onResult)),
      worker (
          "Version groups",
          [connection = running] (juce::File& file, const std::function<bool()>& stop)
          { return groupProjectVersionsJob (file, stop, connection.get()); },
          [this] (VersionGroupResult&& result)
          {
              current = std::move (result.groupOf);
              if (resultArrived)
                  resultArrived();
          },
          std::move (post))
{
}

VersionGrouping::~VersionGrouping()
{
    // The worker waits for a running job as it goes; it ends sooner when its statement is stopped.
    worker.cancel();
    running->interrupt();
}

void VersionGrouping::forget()
{
    worker.cancel();
    running->interrupt();
    current.clear();
}

void VersionGrouping::start (const juce::File& databaseFile)
{
    if (databaseFile == juce::File())
        return;
    // The new round first, so that the stopped job sees it is over and logs no failure.
    worker.submit (databaseFile);
    running->interrupt();
}

void VersionGrouping::setOpen (juce::int64 group, bool isOpen)
{
    if (isOpen)
        open.insert (group);
    else
        open.erase (group);
}
} // namespace sarnik
