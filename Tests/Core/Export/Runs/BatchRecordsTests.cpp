// The records of a batch export.

#include "Core/Export/Runs/BatchRecords.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (BatchRecords, ARowStartsWaitingWithTheEntrysTexts)
{
    const auto row = batchRowFor ({42, "/lib/a.als", "Song A", "/music/a.als"});
    EXPECT_EQ (row.keyPath, "/lib/a.als");
    EXPECT_EQ (row.name, "Song A");
    EXPECT_EQ (row.originalPath, "/music/a.als");
    EXPECT_EQ (row.status, BatchRowStatus::waiting);
    EXPECT_TRUE (row.message.isEmpty() && row.reportPath.isEmpty());
    const BatchExportState state;
    EXPECT_EQ (state.currentIndex, -1);
    EXPECT_EQ (state.stopReason, BatchStopReason::none);
    EXPECT_FALSE (state.finished);
}

TEST (BatchRecords, DurationsSurviveTheCounterWrap)
{
    // The counters are unsigned 32-bit values, so the difference is taken modulo 2^32. 0xfffffc18
    // lies 1000 below the wrap, and a now of 1000 after it gives 2000 ms. A now one below the
    // start reads as nearly a full turn, 0xffffffff, and not as a negative duration.
    const struct
    {
        std::uint32_t start, now;
        std::int64_t ms;
    } cases[] = {
        {1000, 3500, 2500},
        {0, 0, 0},
        {0xfffffc18u, 1000, 2000},
        {5, 4, 0xffffffffll},
    };
    for (const auto& c : cases)
        EXPECT_EQ (millisecondsBetween (c.start, c.now), c.ms) << c.start << " " << c.now;
}

TEST (BatchRecords, PathsAbsoluteOnAnySystem)
{
    // Drive letters with either slash and share paths count as absolute beside Unix paths,
    // whatever system runs the test. The dash that reports write for an empty field is not a path.
    const struct
    {
        const char* path;
        bool absolute;
    } cases[] = {
        {"/home/a/Song.als", true},
        {"\\\\server\\share\\Song.als", true},
        {"C:\\Music\\Song.als", true},
        {"c:/Music/Song.als", true},
        {"Song.als", false},
        {"./Song.als", false},
        {"", false},
        {"-", false},
        {"not a path", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isAbsolutePathOnAnySystem (c.path), c.absolute) << c.path;
}
} // namespace sarnik
