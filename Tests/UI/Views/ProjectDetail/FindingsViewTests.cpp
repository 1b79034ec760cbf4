// The import notes tab: the kept row after new notes and sorts (one row only,
// the first with the key), the natural sort that keeps the received order on
// ties, the yellow bar and the counting line, and the empty state.

#include "UI/Views/ProjectDetail/FindingsView.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
ImportNoteRow note (const char* text, const char* detail, bool loss = false, bool catalogued = true)
{
    return {text, detail, catalogued, loss};
}

juce::Image drawn (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// The header reports a sort to the table asynchronously; the test hands it on at once.
void sortHeader (FindingsView& view, int column, bool forwards)
{
    view.header().setSortColumnId (column, forwards);
    view.table().getModel()->sortOrderChanged (column, forwards);
}

std::vector<juce::String> shownDetails (const FindingsView& view)
{
    std::vector<juce::String> out;
    for (const auto& row : view.rows().shownRows())
        out.push_back (row.detail);
    return out;
}
} // namespace

TEST (FindingsView, theKeptRowIsSelectedAloneAndFirstAfterNewNotesAndSorts)
{
    FindingsView view;
    view.setBounds (0, 0, 1000, 400);
    // Two rows share their text and details: only the first of them may show as selected.
    const std::vector<ImportNoteRow> rows = {note ("Track 10", "b"), note ("Same", "x"), note ("Track 2", "a"),
                                             note ("Same", "x")};
    view.setNotes (rows);
    view.table().selectRow (3);
    ASSERT_EQ (view.rows().selectionKey(), FindingsRows::keyOf (rows[1]));

    struct Step
    {
        const char* what;
        int sortColumn; // 0 new notes, else the column sorted
        bool forwards;
    } steps[] = {{"new notes", 0, true}, {"note ascending", 1, true}, {"note descending", 1, false},
                 {"details", 2, true}, {"new notes while sorted", 0, true}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        if (step.sortColumn == 0)
            view.setNotes (rows);
        else
            sortHeader (view, step.sortColumn, step.forwards);
        const auto& shown = view.rows().shownRows();
        int first = -1;
        for (int i = 0; i < (int) shown.size() && first < 0; ++i)
            if (FindingsRows::keyOf (shown[(size_t) i]) == view.rows().selectionKey())
                first = i;
        EXPECT_EQ (view.table().getNumSelectedRows(), 1);
        EXPECT_EQ (view.table().getSelectedRow(), first);
    }

    // A project without the row clears the key and the table's selection.
    view.setNotes ({note ("Other", "y")});
    EXPECT_TRUE (view.rows().selectionKey().isEmpty());
    EXPECT_EQ (view.table().getNumSelectedRows(), 0);
}

TEST (FindingsView, sortsNaturallyWithoutCaseAndKeepsTheReceivedOrderOnTies)
{
    FindingsView view;
    view.setBounds (0, 0, 1000, 400);
    view.setNotes ({note ("track 10", "1"), note ("Track 2", "2"), note ("same", "3"), note ("Same", "4")});
    const struct
    {
        int column;
        bool forwards;
        std::vector<juce::String> details;
    } cases[] = {{1, true, {"3", "4", "2", "1"}}, {1, false, {"1", "2", "3", "4"}}, {2, false, {"4", "3", "2", "1"}}};
    for (const auto& c : cases)
    {
        sortHeader (view, c.column, c.forwards);
        EXPECT_EQ (shownDetails (view), c.details) << c.column << " " << c.forwards;
    }
}

TEST (FindingsView, marksLeftOutRowsCountsThemAndSaysSoWhenEmpty)
{
    FindingsView view;
    view.setBounds (0, 0, 800, 300);
    view.setNotes ({});
    EXPECT_EQ (view.summaryText(), "") << "no notes: no sentence about them under the table";
    const auto empty = drawn (view);
    // The empty sentences stand in the table's middle: some light pixels there.
    bool textInMiddle = false;
    for (int x = 100; x < 700 && !textInMiddle; ++x)
        for (int y = 90; y < 170 && !textInMiddle; ++y)
            textInMiddle = empty.getPixelAt (x, y).getBrightness() > 0.3f;
    EXPECT_TRUE (textInMiddle);

    view.setNotes ({note ("Note", "kept", false, true)});
    EXPECT_EQ (view.summaryText(),
               "None of these is a loss. Sarnik says what it did not take over instead of quietly leaving it out.");

    std::vector<ImportNoteRow> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back (note ("Note", juce::String (i).toRawUTF8(), i % 4 == 1, i != 0));
    view.setNotes (rows);
    EXPECT_EQ (view.summaryText(), "3 of these mean something was actually left out; they are marked. The rest say what "
                                   "Sarnik did not take over.");
    const auto image = drawn (view);
    for (int i = 0; i < 4; ++i)
    {
        const int y = 30 + 34 * i + 17;
        const auto bar = image.getPixelAt (0, y);
        EXPECT_EQ (bar.getRed() > 200 && bar.getGreen() > 180 && bar.getBlue() < 100, i == 1) << i;
    }
}

} // namespace sarnik
