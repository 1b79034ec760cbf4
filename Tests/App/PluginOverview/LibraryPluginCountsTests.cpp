// The library plugin count in the background: of two quick starts only the
// newest answers, a library that cannot be opened gives the failure, and the
// answers become the project list's plugin column.

#include "App/PluginOverview/LibraryPluginCounts.h"

#include "Core/Database/LibraryStore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** Keeps the posted deliveries until the test runs them. */
struct PostQueue
{
    // Guards `calls`, since the count jobs may post from their own threads while the test's thread
    // takes the deliveries out.
    std::mutex lock;
    std::deque<std::function<void()>> calls;

    void post (std::function<void()> call)
    {
        const std::lock_guard<std::mutex> guard (lock);
        calls.push_back (std::move (call));
    }

    // Takes the whole queue under the lock but runs the calls without it. A call that posts again
    // would otherwise lock the same mutex twice; as it is, its delivery waits for the next runAll.
    void runAll()
    {
        std::deque<std::function<void()>> taken;
        {
            const std::lock_guard<std::mutex> guard (lock);
            taken.swap (calls);
        }
        for (auto& call : taken)
            call();
    }
};
} // namespace

TEST (LibraryPluginCounts, onlyTheNewestStartAnswers)
{
    TempFolder temp;
    const auto folder = temp.file ("data");
    LibraryStore store (folder);
    ASSERT_EQ (store.open(), "");
    PostQueue queue;
    // Declared before the block, like `queue`, because the callbacks hold references to both and
    // must not outlive them.
    std::vector<LibraryPluginCountAnswer> answers;
    {
        LibraryPluginCounts counts ([&] (LibraryPluginCountAnswer answer) { answers.push_back (std::move (answer)); },
                                    [&] (std::function<void()> call) { queue.post (std::move (call)); });
        InstalledPluginList installed;
        installed.scanned = true;
        counts.start (store, std::nullopt);
        counts.start (store, installed);
        EXPECT_EQ (counts.generation(), 2);
        // Both jobs must have ended before the queue is run, or a late delivery would stay in it
        // and the count of answers would prove nothing about the first start.
        ASSERT_TRUE (sarnik::test::eventually ([&] { return counts.pendingJobs() == 0; })) << "the count jobs did not end";
        queue.runAll();
    }
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0].result.error, "");
    // Only the second start passed a list, so its presence tells which of the two answered.
    EXPECT_TRUE (answers[0].installed.has_value()) << "the second start's list";
    EXPECT_TRUE (answers[0].result.model.rows.empty());
    EXPECT_TRUE (projectPluginCountEntries (answers[0]).empty());
    store.close();
}

TEST (LibraryPluginCounts, aLibraryThatCannotBeOpenedFails)
{
    TempFolder temp;
    // This overload takes a database file instead of an open database, and no such file was
    // created.
    const auto result = countLibraryPlugins (temp.file ("missing.db"), nullptr);
    EXPECT_NE (result.error, "");
    EXPECT_TRUE (result.model.rows.empty());
}

TEST (LibraryPluginCounts, answersBecomeThePluginColumn)
{
    LibraryPluginCountAnswer answer;
    answer.result.projects = {{1, "ableton"}, {2, "midi"}};
    auto& first = answer.result.summary.perProject[1];
    first.hasData = first.complete = true;
    first.count = 2;
    first.missingCount = 1;
    first.missingNames = {"Verb"};
    // The bare index creates a default entry for project 2, so it is in the summary but has no
    // data.
    answer.result.summary.perProject[2];
    const auto entries = projectPluginCountEntries (answer);
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_TRUE (entries.at (1).known);
    EXPECT_TRUE (entries.at (1).missingKnown);
    EXPECT_EQ (entries.at (1).count, 2u);
    EXPECT_EQ (entries.at (1).missing, 1);
    EXPECT_EQ (entries.at (1).note, "2 plugins, 1 missing\nVerb");
    EXPECT_FALSE (entries.at (2).known);
    EXPECT_EQ (entries.at (2).note, "No plugin data for this format");
}
