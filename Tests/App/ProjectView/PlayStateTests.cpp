// The import notes' rows with their kept selection, the tile that started a
// sample, and the wrap-safe hold of the preview's follow.

#include "App/ProjectView/FindingsRows.h"
#include "App/ProjectView/PlayHeads.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// The loss flag marks a note that leftOutCount counts.
ImportNoteRow note (const char* text, const char* detail, bool loss = false)
{
    ImportNoteRow row;
    row.text = text;
    row.detail = detail;
    row.loss = loss;
    return row;
}

// Joins both columns, so rows with equal text can still be told apart by their detail.
std::vector<juce::String> notesOf (const FindingsRows& rows)
{
    std::vector<juce::String> texts;
    for (const auto& row : rows.shownRows())
        texts.push_back (row.text + "/" + row.detail);
    return texts;
}
} // namespace

TEST (FindingsRows, sortsStablyInNaturalOrderWithoutCase)
{
    FindingsRows rows;
    rows.setNotes ({note ("Track 10", "b"), note ("track 2", "a"), note ("Track 2", "c"), note ("Alpha", "z", true)});
    EXPECT_EQ (rows.leftOutCount(), 1);
    using Texts = std::vector<juce::String>;
    EXPECT_EQ (notesOf (rows), (Texts {"Track 10/b", "track 2/a", "Track 2/c", "Alpha/z"})); // received order

    // Column 1 is the text. Numbers compare by value, so 2 comes before 10, and "track 2" equals
    // "Track 2" because case is ignored. Those two keep the order in which they were received, in
    // both directions.
    rows.sortBy (1, true);
    EXPECT_EQ (notesOf (rows), (Texts {"Alpha/z", "track 2/a", "Track 2/c", "Track 10/b"}));
    rows.sortBy (1, false);
    EXPECT_EQ (notesOf (rows), (Texts {"Track 10/b", "track 2/a", "Track 2/c", "Alpha/z"})); // equal notes keep their order
    // Column 2 is the detail, and the order is now a, b, c, z whatever the sort before it was.
    rows.sortBy (2, true);
    EXPECT_EQ (notesOf (rows), (Texts {"track 2/a", "Track 10/b", "Track 2/c", "Alpha/z"}));
}

TEST (FindingsRows, theSelectedRowIsFoundAgainByKeyAndOnlyOnce)
{
    FindingsRows rows;
    rows.setNotes ({note ("Same", "x"), note ("Other", "y"), note ("Same", "x")});
    // The selection is kept as the key of the row, not as its index, so it can be found again
    // after sorting or new notes.
    rows.rowSelected (2);
    // Two rows share the key: the first is the one selected, never both.
    EXPECT_EQ (rows.selectedRow(), 0);
    // The order is now Other, Same, Same, and the first row with the key is row 1.
    rows.sortBy (1, true);
    EXPECT_EQ (rows.selectedRow(), 1);
    EXPECT_EQ (rows.shownRows()[(size_t) rows.selectedRow()].text, "Same");

    // Outside the rows nothing changes.
    rows.rowSelected (-1);
    rows.rowSelected (7);
    EXPECT_EQ (rows.shownRows()[(size_t) rows.selectedRow()].text, "Same");

    // A new project with the same row keeps it; without it the key is dropped.
    rows.setNotes ({note ("New", "1"), note ("Same", "x")});
    EXPECT_EQ (rows.selectedRow(), 1);
    rows.setNotes ({note ("New", "1")});
    EXPECT_EQ (rows.selectedRow(), -1);
    EXPECT_EQ (rows.selectionKey(), juce::String());
    // The key was dropped when its row went away, so the row's return does not select it again.
    rows.setNotes ({note ("Same", "x")});
    EXPECT_EQ (rows.selectedRow(), -1);
}

TEST (StartedTile, aTileStartsThePlayHeadOfItsSampleEvenWhenTheSampleStartsLater)
{
    struct Step
    {
        const char* what;
        char kind; // 'm' markStarted (clip, sample), 'p' setPlayingSample (sample)
        std::int64_t clip, sample;
        // The clip key expected after the step, with 0 for none.
        std::int64_t startedAfter;
    };
    // A press waits until its sample plays, and a report of 0 while it loads does not end the
    // wait. Another sample starting does end it, so the awaited sample shows no tile when it plays
    // later. Once a tile has started, a stop clears it. A press without a sample leaves nothing to
    // wait for, and of two presses on the same sample the later one wins.
    const std::vector<std::vector<Step>> runs = {
        {{"synchronous start", 'p', 0, 5, 0}, {"press while it plays", 'm', 11, 5, 11}},
        {{"press while loading", 'm', 11, 5, 0}, {"loading", 'p', 0, 0, 0}, {"it plays", 'p', 0, 5, 11}},
        {{"press", 'm', 11, 5, 0}, {"another sample from the table", 'p', 0, 7, 0}, {"ours later", 'p', 0, 5, 0}},
        {{"plays", 'p', 0, 5, 0}, {"press", 'm', 12, 5, 12}, {"stops", 'p', 0, 0, 0}, {"from the table", 'p', 0, 5, 0}},
        {{"press without sample", 'm', 11, 0, 0}, {"plays", 'p', 0, 5, 0}},
        {{"press A", 'm', 11, 5, 0}, {"press B", 'm', 12, 5, 0}, {"plays", 'p', 0, 5, 12}},
    };
    for (const auto& run : runs)
    {
        // Each run needs a fresh tile, because the steps within a run build on each other.
        StartedTile tile;
        for (const auto& step : run)
        {
            if (step.kind == 'm')
                tile.markStarted (step.clip, step.sample);
            else
                tile.setPlayingSample (step.sample);
            EXPECT_EQ (tile.startedClipKey(), step.startedAfter) << step.what;
        }
    }
    StartedTile tile;
    tile.markStarted (11, 5);
    tile.setPlayingSample (5);
    // Clip and sample must both match.
    EXPECT_TRUE (tile.plays (11, 5));
    EXPECT_FALSE (tile.plays (12, 5));
    EXPECT_FALSE (tile.plays (11, 6));
}

TEST (FollowHold, holdsForFourSecondsAcrossTheCounterWrap)
{
    const struct
    {
        std::uint32_t heldAt, now;
        bool holds;
    } cases[] = {
        {1000, 1000, true},
        {1000, 4999, true},
        {1000, 5000, false},
        {1000, 900000, false},
        {0xFFFFFF00u, 0xFFFFFFFFu, true}, // just before the wrap
        {0xFFFFFF00u, 0x00000010u, true}, // just after it
        {0xFFFFFF00u, 0x00000E9Fu, true},
        {0xFFFFFF00u, 0x00000EA0u, false},
        {2147483000u, 2147484000u, true}, // past the signed 32-bit limit
    };
    for (const auto& c : cases)
    {
        FollowHold hold;
        // Before the first hold there is no start time to measure from, so the answer must be
        // false whatever the counter says.
        EXPECT_FALSE (hold.holds (c.now));
        hold.hold (c.heldAt);
        EXPECT_EQ (hold.holds (c.now), c.holds) << c.heldAt << " " << c.now;
        // Releasing ends the hold at once, even within the four seconds.
        hold.release();
        EXPECT_FALSE (hold.holds (c.now));
    }
}
