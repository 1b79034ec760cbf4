#pragma once

// The version groups of the project list: a job on a thread of its own reads
// what the grouping needs on a read-only connection of its own and groups it;
// the message thread keeps the newest result, the groups the user opened, and
// folds the table's rows with them. A new list load makes a running job's
// result stale; a new job or the end of the owner stops a running one between
// its steps and interrupts its statement, and waits for it: never killed, since
// it holds a database connection.

#include "App/Content/Library/ProjectRows.h"
#include "Core/Platform/LatestRequestWorker.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace sarnik
{
class SarnikDatabase;

/** Project key to version group id, for the projects in a group of two or more. */
using VersionGroupMap = std::unordered_map<juce::String, juce::int64>;

/** The rows to show, from the rows in display order: a group of two or more rows shows
    as its newest member at that member's place, with the count of the others, and the
    others right under it while the group is open (opened by the user, or the kept key
    is one of them); rows of no group pass unchanged. */
std::vector<ProjectRow> buildVersionRows (std::vector<ProjectRow> rows, const VersionGroupMap& groupOf,
                                          const std::set<juce::int64>& openGroups, const juce::String& keptKey);

/** What one grouping job found. */
struct VersionGroupResult
{
    VersionGroupMap groupOf;
    int groups = 0;
    /** The projects in groups. */
    int projects = 0;
};

/** The connection a running job reads on, so that a stop can interrupt its statement. */
class RunningConnection
{
public:
    void set (SarnikDatabase* connection);
    void interrupt();

private:
    std::mutex lock;
    SarnikDatabase* current = nullptr;
};

/** The grouping job: opens the database file read-only, reads, groups (limits 5000
    projects and 100,000,000 sharing pairs per folder) and logs its lines. Nothing when
    it could not read or the stop test turned true between its steps. */
std::optional<VersionGroupResult> groupProjectVersionsJob (const juce::File& databaseFile,
                                                           const std::function<bool()>& stopped,
                                                           RunningConnection* running = nullptr);

class VersionGrouping
{
public:
    /** Called on the message thread with each result that is still current. */
    explicit VersionGrouping (std::function<void()> onResult,
                              LatestRequestWorker<juce::File, VersionGroupResult>::Post post = {});
    ~VersionGrouping();

    /** A list load started: the groups are forgotten and a running job's result is stale. */
    void forget();
    /** Starts a job over the database file; an earlier running one stops at its next step. */
    void start (const juce::File& databaseFile);

    const VersionGroupMap& groups() const { return current; }
    const std::set<juce::int64>& openGroups() const { return open; }
    /** Opens or closes one group. */
    void setOpen (juce::int64 group, bool isOpen);
    bool isRunning() const { return worker.pendingRequests() > 0; }

private:
    std::shared_ptr<RunningConnection> running = std::make_shared<RunningConnection>();
    std::function<void()> resultArrived;
    VersionGroupMap current;
    std::set<juce::int64> open;
    LatestRequestWorker<juce::File, VersionGroupResult> worker;
};
} // namespace sarnik
