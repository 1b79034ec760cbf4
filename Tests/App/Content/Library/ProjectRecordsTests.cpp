// The whole project list read in pages inside one read transaction, and a read
// that fails half-way, which must leave no half list behind.

#include "App/Content/Library/ProjectRecords.h"

#include "Support/StoredProjects.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace sarnik
{
namespace
{
// Shared with the progress callback, which is registered with a null context. The test sets both
// before each measured read, since interruptAt counts from the start of that read.
int calls = 0;
int interruptAt = 0;

// SQLite aborts the running statement when its progress handler returns non-zero. With interruptAt
// at 0 the handler only counts.
int countAndMaybeInterrupt (void*)
{
    ++calls;
    return interruptAt > 0 && calls >= interruptAt ? 1 : 0;
}
} // namespace

TEST (ProjectRecords, PresentAndRemovedProjectsArriveInPathOrderAcrossPages)
{
    test::StoredLibrary lib;
    std::vector<ProjectRecord> records;
    ASSERT_EQ (readPresentProjects (lib.db, records), "");
    EXPECT_TRUE (records.empty());

    for (int i = 0; i < 250; ++i)
    {
        // 37 and 250 share no factor, so the ids 1 to 250 occur once each, out of order: i = 0
        // gives id 1 with path 249, i = 1 gives id 38 with path 248. Neither the insertion order
        // nor the id order can pass for the path order.
        test::StoredProject p{(i * 37) % 250 + 1, juce::String::formatted ("/music/%03d.als", 249 - i)};
        if (i % 50 == 0)
            p.removedAt = 1000 + i;
        lib.add (p);
    }
    lib.add (300, "/music/000a.als"); // no user row: present
    ASSERT_EQ (readPresentProjects (lib.db, records), "");
    // 250 projects, less the 5 removed at i = 0, 50, 100, 150 and 200, plus project 300.
    ASSERT_EQ (records.size(), 246u);
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_LT (records[i - 1].path, records[i].path);
    // The dot sorts before the letter a, so 000a.als comes right after 000.als.
    EXPECT_EQ (records[1].path, "/music/000a.als");
    EXPECT_EQ (records[1].removedAt, 0);

    ASSERT_EQ (readRemovedProjects (lib.db, records), "");
    ASSERT_EQ (records.size(), 5u);
    for (const auto& r : records)
        EXPECT_GT (r.removedAt, 0);
}

TEST (ProjectRecords, AFailureOnALaterPageLeavesTheListEmpty)
{
    test::StoredLibrary lib;
    for (int i = 1; i <= 250; ++i)
        lib.add (i, juce::String::formatted ("/music/%03d.als", i));
    std::vector<ProjectRecord> records;

    // The first read runs uninterrupted and only measures how many handler calls a whole read
    // takes.
    calls = 0;
    interruptAt = 0;
    sqlite3_progress_handler (lib.db.connection, 50, countAndMaybeInterrupt, nullptr);
    ASSERT_EQ (readPresentProjects (lib.db, records), "");
    ASSERT_EQ (records.size(), 250u);
    const int whole = calls;
    ASSERT_GT (whole, 10);

    calls = 0;
    interruptAt = whole * 2 / 3; // past the first page
    const auto error = readPresentProjects (lib.db, records);
    // The handler has to go before the next read: calls is already past interruptAt, so it would
    // abort that read as well.
    sqlite3_progress_handler (lib.db.connection, 0, nullptr, nullptr);
    EXPECT_FALSE (error.isEmpty());
    EXPECT_TRUE (records.empty()) << "a part of the list must not pass for the library";

    ASSERT_EQ (readPresentProjects (lib.db, records), "") << "the connection is usable again";
    EXPECT_EQ (records.size(), 250u);
}
} // namespace sarnik
