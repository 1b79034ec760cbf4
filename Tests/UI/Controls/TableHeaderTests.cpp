// The table header: restoring a saved state, sorting from the keyboard, the filter
// buttons and the wider resize grip.

#include "UI/Controls/SarnikTableHeader.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Checks the table header through its saved state, the keyboard and its geometry. The fixture sets
// up three columns 200, 100 and 100 pixels wide, with edges at 200, 300 and 400, and a predicate
// that refuses to sort by column 3. It records a requested sort as the column id with + for
// forwards or - for backwards, and counts the column changes beside it.
struct Header
{
    Header()
        : header ([] (int id) { return id != 3; }, "Projects",
                  [this] (int id, bool up) { sorts.add (juce::String (id) + (up ? "+" : "-")); },
                  [this] { ++columnChanges; }, nullptr, 1)
    {
        using F = juce::TableHeaderComponent::ColumnPropertyFlags;
        header.addColumn ("Name", 1, 200, 50, 800, F::visible | F::resizable | F::sortable);
        header.addColumn ("Tempo", 2, 100, 50, 300, F::visible | F::sortable);
        header.addColumn ("Notes", 3, 100, 50, 300, F::visible | F::resizable);
        header.setBounds (0, 0, 400, 30);
    }

    // Declared before the header, so that these are built before it and destroyed after it: the
    // callbacks handed to the header write to them.
    juce::StringArray sorts;
    int columnChanges = 0;
    SarnikTableHeader header;
};
} // namespace

TEST (SarnikTableHeader, ARestoredSortOnAHiddenOrRefusedColumnFallsBackQuietly)
{
    // The first state sorts by column 3, which the predicate refuses; the second by column 2,
    // which it hides, and it also asks for a width of 9999 where column 3 allows 300. Both ask for
    // a backwards sort, yet end at column 1 forwards.
    for (const auto* state :
         {"<TABLELAYOUT sortedCol=\"3\" sortForwards=\"0\"><COLUMN id=\"1\" visible=\"1\" width=\"200\"/>"
          "<COLUMN id=\"2\" visible=\"1\" width=\"100\"/><COLUMN id=\"3\" visible=\"1\" width=\"100\"/>"
          "</TABLELAYOUT>",
          "<TABLELAYOUT sortedCol=\"2\" sortForwards=\"0\"><COLUMN id=\"1\" visible=\"1\" width=\"200\"/>"
          "<COLUMN id=\"2\" visible=\"0\" width=\"100\"/><COLUMN id=\"3\" visible=\"1\" width=\"9999\"/>"
          "</TABLELAYOUT>"})
    {
        Header h;
        h.header.restoreState (state, 1);
        EXPECT_EQ (h.header.getSortColumnId(), 1);
        EXPECT_TRUE (h.header.isSortedForwards());
        EXPECT_TRUE (h.sorts.isEmpty()) << "a restore reports no sort";
        EXPECT_LE (h.header.getColumnWidth (3), 300) << "widths are held to their limits";
        EXPECT_EQ (h.header.getTitle(), "Sort by Name ascending");
    }
}

TEST (SarnikTableHeader, ReturnSortsTheFocusColumnAndFlipsItsDirection)
{
    Header h;
    h.header.setFocusColumn (2);
    // The first Return on a column not yet sorted by sorts it forwards; the second turns it round.
    EXPECT_TRUE (h.header.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (h.header.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (h.sorts.joinIntoString (","), "2+,2-");
    EXPECT_EQ (h.columnChanges, 2);
    EXPECT_TRUE (h.header.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (h.header.focusColumn(), 3);
    // The key still counts as handled when the sort is refused, so it does not travel on to the
    // parent.
    EXPECT_TRUE (h.header.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (h.sorts.size(), 2) << "a column the predicate refuses does not sort";
    EXPECT_TRUE (h.header.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (h.header.focusColumn(), 1) << "the focus wraps around";
    EXPECT_FALSE (h.header.keyPressed (juce::KeyPress ('a')));
}

TEST (SarnikTableHeader, TheGripCatchesWithinSixPixelsOfAResizableEdge)
{
    Header h;
    const struct
    {
        // Zero means no grip. The edge at 200 catches from 194 to 206 and misses at 193; the one
        // at 300 never catches because column 2 is not resizable, and 396 is 4 pixels from the
        // edge of column 3.
        int x, expected;
    } cases[] = {{200, 1}, {194, 1}, {206, 1}, {193, 0}, {300, 0}, {396, 3}, {250, 0}};
    for (const auto& c : cases)
        EXPECT_EQ (h.header.gripColumnAt (c.x), c.expected) << c.x;
}

TEST (SarnikTableHeader, FilterButtonsSitAtTheRightOfTheirColumn)
{
    Header h;
    h.header.setFilterColumns ({2});
    EXPECT_TRUE (h.header.isFilterColumn (2));
    // Column 2 ends at 300, so a 24-pixel button starting 30 before that leaves 6 pixels at its
    // right; in a header 30 high, 4 pixels stay free above and below.
    EXPECT_EQ (h.header.filterButtonBounds (2), juce::Rectangle<int> (300 - 30, 4, 24, 22));
    h.header.setColumnVisible (2, false);
    EXPECT_TRUE (h.header.filterButtonBounds (2).isEmpty());
}
} // namespace sarnik
