// The project table: the current row kept by its key across reloads, the quiet
// selections, the column state restored with the newer columns placed, the
// empty text, and the row background.

#include "UI/Views/ProjectTable.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
std::vector<ProjectRow> rowsOf (std::initializer_list<const char*> keys)
{
    std::vector<ProjectRow> rows;
    for (const auto* key : keys)
    {
        ProjectRow r;
        r.key = key;
        r.name = juce::String ("Song ") + key;
        rows.push_back (r);
    }
    return rows;
}
} // namespace

TEST (ProjectTable, TheCurrentRowIsKeptByItsKeyAndReloadsFireNothing)
{
    ProjectTable table;
    table.setSize (800, 400);
    juce::StringArray events;
    table.onSelectionChanged = [&] (const juce::String& key) { events.add (key.isEmpty() ? "-" : key); };
    table.setProjects (rowsOf ({"a", "b", "c"}));
    table.selectRow (1);
    EXPECT_EQ (events, (juce::StringArray{"b"}));
    table.setProjects (rowsOf ({"c", "b"}));
    EXPECT_EQ (table.getSelectedRowIndex(), 1);
    EXPECT_EQ (events.size(), 1) << "a reload with the row still there fires nothing";
    table.setProjects (rowsOf ({"x"}));
    EXPECT_EQ (table.getCurrentKey(), "b") << "the key survives a reload without it";
    EXPECT_EQ (events.size(), 1);

    table.setProjects (rowsOf ({"a", "b"}));
    events.clear();
    table.selectAndShowProject ("nope");
    EXPECT_TRUE (events.isEmpty()) << "a key no row has clears the selection quietly";
    EXPECT_EQ (table.getCurrentKey(), "");
    table.selectProject ("a");
    EXPECT_EQ (events, (juce::StringArray{"a"}));
    table.selectAll();
    EXPECT_EQ (table.getSelectedKeys(), (std::vector<juce::String>{"a", "b"}));
    EXPECT_EQ (table.rowsArea (5), juce::Rectangle<int> (0, 0, 800, 30 + 5 * 32));
    EXPECT_EQ (table.rowsArea (50).getHeight(), 400);
}

TEST (ProjectTable, AStoredColumnStateGetsTheNewerColumnsPlaced)
{
    ProjectTable table;
    table.setSize (1400, 400);
    auto& header = table.header();
    // A state of an older version without the plugins, samples and MIDI columns.
    const juce::String old = "<TABLELAYOUT sortedCol=\"4\" sortForwards=\"0\"><COLUMN id=\"1\" visible=\"1\" width=\"150\"/>"
                             "<COLUMN id=\"2\" visible=\"1\" width=\"300\"/><COLUMN id=\"3\" visible=\"1\" width=\"80\"/>"
                             "<COLUMN id=\"4\" visible=\"1\" width=\"60\"/><COLUMN id=\"5\" visible=\"1\" width=\"50\"/>"
                             "<COLUMN id=\"6\" visible=\"1\" width=\"110\"/><COLUMN id=\"7\" visible=\"1\" width=\"110\"/>"
                             "<COLUMN id=\"8\" visible=\"1\" width=\"70\"/><COLUMN id=\"9\" visible=\"1\" width=\"160\"/>"
                             "</TABLELAYOUT>";
    table.restoreColumnState (old);
    EXPECT_EQ (header.getIndexOfColumnId (10, true), header.getIndexOfColumnId (7, true) + 1);
    EXPECT_EQ (header.getIndexOfColumnId (11, true), header.getIndexOfColumnId (2, true) + 1);
    EXPECT_EQ (header.getIndexOfColumnId (12, true), header.getIndexOfColumnId (11, true) + 1);
    EXPECT_EQ (table.getSortColumnId(), 4);
    EXPECT_FALSE (table.isSortForwards());
    EXPECT_EQ (header.getColumnWidth (2), 300);

    const juce::String master = old.replace ("sortedCol=\"4\"", "sortedCol=\"1\"");
    table.restoreColumnState (master);
    EXPECT_EQ (table.getSortColumnId(), 2) << "the master column does not sort";
}

TEST (ProjectTable, WithoutRowsOnlyTheHeaderAndTheTextShow)
{
    ProjectTable table;
    table.setSize (600, 300);
    EXPECT_EQ (table.emptyText(), "No projects in this folder yet.");
    EXPECT_EQ (table.listBox().getHeight(), 30);
    table.setProjects (rowsOf ({"a"}));
    EXPECT_EQ (table.listBox().getHeight(), 300);
    EXPECT_FALSE (table.listBox().keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
}

TEST (ProjectCells, RowsAndCellsPaintTheirColours)
{
    juce::Image image (juce::Image::ARGB, 200, 32, true);
    {
        juce::Graphics g (image);
        drawRowBackground (g, 200, 32, true);
    }
    EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), 0xff2a1f10u);
    EXPECT_EQ (image.getPixelAt (10, 31).getARGB(), 0xff212429u) << "the line at the bottom";
    juce::Image none (juce::Image::ARGB, 10, 1, true);
    {
        juce::Graphics g (none);
        drawRowBackground (g, 10, 0, true);
    }
    EXPECT_EQ (none.getPixelAt (5, 0).getAlpha(), 0) << "a row of height 0 draws nothing";

    EXPECT_EQ (masterWaveArea ({0, 0, 42, 32}).getWidth(), 0) << "narrow master cells have no wave area";
    EXPECT_EQ (masterButtonArea ({0, 0, 20, 32}).getWidth(), 20);
    EXPECT_DOUBLE_EQ (fractionAcross ({10, 0, 101, 10}, 60), 0.5);
    EXPECT_DOUBLE_EQ (fractionAcross ({10, 0, 1, 10}, 60), 0.0);
}
} // namespace sarnik
