// The plugin table: its order for every column both ways with the name and key
// tie-breaks, the silent re-selection, cell texts, the one-time Status move on
// restoring a stored layout, and the empty table.

#include "UI/Views/PluginOverview/PluginOverviewTable.h"

#include "Support/Pixels.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "Tests/UI/ViewShots.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// All other fields keep their defaults, so a test sets just the ones it is about.
PluginOverviewRow row (const char* key, const char* name)
{
    PluginOverviewRow r;
    r.key = key;
    r.name = name;
    return r;
}

// Reads the rows in the order the table now holds them, which is the sorted order and not the
// order they were passed in.
std::vector<std::string> keysOf (PluginOverviewTable& table)
{
    std::vector<std::string> keys;
    for (const auto& r : table.getRows())
        keys.push_back (r.key);
    return keys;
}

void sortBy (PluginOverviewTable& table, int column, bool ascending)
{
    // The list box hears of the header's sort later, on a posted message; the
    // table is told the way its model passes it on.
    table.getHeader().setSortColumnId (column, ascending);
    table.getHeader().sortOrderChanged (column, ascending);
}

// The argument true counts and indexes visible columns only, so a hidden column is missing from
// the result.
juce::Array<int> columnOrder (SarnikTableHeader& header)
{
    juce::Array<int> ids;
    for (int i = 0; i < header.getNumColumns (true); ++i)
        ids.add (header.getColumnIdOfIndex (i, true));
    return ids;
}

// juce::Time counts months from 0, hence month - 1. Noon local time keeps the value well inside
// the day that the cell is to show.
std::int64_t dayOf (int year, int month, int day)
{
    return juce::Time (year, month - 1, day, 12, 0).toMilliseconds();
}

// Rows where every column has ties that the names and keys must break.
std::vector<PluginOverviewRow> tieRows()
{
    // a and b differ only in letter case and key. In every column they tie down to the key, which
    // puts k1 before k2 when ascending.
    auto a = row ("k1", "alpha");
    a.vendor = "maker b";
    a.formats = {"VST3"};
    a.projects = 2;
    a.installState = 1;
    a.newestYear = 2020;
    a.newestYearKnown = true;
    a.installedTime = dayOf (2021, 2, 3);
    a.installedTimeKnown = true;

    auto b = row ("k2", "Alpha"); // ties with a by name, so the key decides
    b.vendor = "Maker B";
    b.formats = {"vst3"};
    b.projects = 2;
    b.installState = 1;
    b.newestYear = 2020;
    b.newestYearKnown = true;
    b.installedTime = dayOf (2021, 2, 3);
    b.installedTimeKnown = true;

    // The lowest key but a middle name, so an order that compared keys before names would move
    // this row and be noticed.
    auto c = row ("k0", "beta");
    c.vendor = "Maker A";
    c.formats = {"AU", "VST3"};
    c.projects = 7;
    c.installState = 0;
    c.newestYear = 2010;
    c.newestYearKnown = true;
    c.installedTime = dayOf (2019, 1, 1);
    c.installedTimeKnown = true;

    // With d and e both at one project and without a year or date, the name has to decide between
    // them: delta before Gamma, against the order of their keys.
    auto d = row ("k3", "Gamma"); // no year, no date
    d.vendor = "";
    d.formats = {"CLAP"};
    d.projects = 1;
    d.installState = 3;

    auto e = row ("k4", "delta"); // no year, no date either
    e.vendor = "zeta";
    e.formats = {"AU"};
    e.projects = 1;
    e.installState = 2;
    // Needed for state 2, whose status text names the formats that are installed in place of those
    // the projects use.
    e.installedFormats = {"VST3"};
    return {a, b, c, d, e};
}
} // namespace

// Column ids are not positions: 7, Status, stands between 4 and 5. The starting sort on 4 has to
// apply to rows set later without a header click.
TEST (PluginOverviewTable, startsSortedByProjectsDescending)
{
    PluginOverviewTable table;
    EXPECT_EQ (table.getHeader().getSortColumnId(), 4);
    EXPECT_FALSE (table.getHeader().isSortedForwards());
    EXPECT_EQ (table.getTitle(), "Plugins");
    EXPECT_EQ (columnOrder (table.getHeader()), (juce::Array<int> {1, 2, 3, 4, 7, 5, 6}));
    table.setRows (tieRows());
    // Projects are 7, 2, 2, 1, 1. Descending turns the tie-breaks round too, so k2 comes before k1
    // and Gamma (k3) before delta (k4).
    EXPECT_EQ (keysOf (table), (std::vector<std::string> {"k0", "k2", "k1", "k3", "k4"}));
}

// The rows are set once and then sorted again for each case, starting from the order the last case
// left. The results match only if the tie-breaks settle each pair, with nothing left to the
// starting order.
TEST (PluginOverviewTable, sortsEveryColumnBothWays)
{
    struct Case
    {
        int column;
        bool ascending;
        std::vector<std::string> keys;
    };
    // Each descending list is the exact reverse of the ascending one, except for column 6. There
    // the undated rows stay at the end both ways and only swap between themselves: k4, k3
    // ascending and k3, k4 descending.
    const Case cases[] = {
        // Plugin: names ignoring case, then keys.
        {1, true, {"k1", "k2", "k0", "k4", "k3"}},
        {1, false, {"k3", "k4", "k0", "k2", "k1"}},
        // Maker: the empty maker first ascending; "maker b" and "Maker B" tie.
        {2, true, {"k3", "k0", "k1", "k2", "k4"}},
        {2, false, {"k4", "k2", "k1", "k0", "k3"}},
        // Format: "AU" < "AU, VST3" < "CLAP" < "VST3" ties.
        {3, true, {"k4", "k0", "k3", "k1", "k2"}},
        {3, false, {"k2", "k1", "k3", "k0", "k4"}},
        {4, true, {"k4", "k3", "k1", "k2", "k0"}},
        {4, false, {"k0", "k2", "k1", "k3", "k4"}},
        // Newest project: rows without a year first ascending, last descending.
        {5, true, {"k4", "k3", "k0", "k1", "k2"}},
        {5, false, {"k2", "k1", "k0", "k3", "k4"}},
        // Installed on: undated rows last both ways, ordered by name among themselves.
        {6, true, {"k0", "k1", "k2", "k4", "k3"}},
        {6, false, {"k2", "k1", "k0", "k3", "k4"}},
        // Status: 0 to 4.
        {7, true, {"k0", "k1", "k2", "k4", "k3"}},
        {7, false, {"k3", "k4", "k2", "k1", "k0"}},
    };
    PluginOverviewTable table;
    table.setRows (tieRows());
    for (const auto& c : cases)
    {
        sortBy (table, c.column, c.ascending);
        EXPECT_EQ (keysOf (table), c.keys) << c.column << (c.ascending ? " up" : " down");
        // sortRows applies the header's current sort to rows from outside. It has to agree with
        // the table's own order, or the same plugins would be listed differently in two places.
        auto copy = tieRows();
        table.sortRows (copy);
        std::vector<std::string> sorted;
        for (const auto& r : copy)
            sorted.push_back (r.key);
        EXPECT_EQ (sorted, c.keys) << "sortRows " << c.column;
    }
    // Ascending by status gives 0, 1, 1, 2, 3, so the joined texts also show which number stands
    // for which word. State 2 takes its text from installedFormats.
    sortBy (table, 7, true);
    juce::StringArray statuses;
    for (int i = 0; i < 5; ++i)
        statuses.add (table.cellText (i, 7));
    EXPECT_EQ (statuses.joinIntoString ("|"), "Unknown|Installed|Installed|Installed as VST3|Missing");
}

// The table can show part of a shared, constant row store, chosen by index. The indices say which
// rows to show, and the header's sort alone decides their order.
TEST (PluginOverviewTable, listsTheChosenRowsOfASharedStoreInEveryOrder)
{
    // Store indices 0 to 4 hold k1, k2, k0, k3, k4.
    const auto store = std::make_shared<const std::vector<PluginOverviewRow>> (tieRows());
    const struct
    {
        std::vector<std::int32_t> listed;
        int column;
        bool ascending;
        std::vector<std::string> keys;
    } cases[] = {
        {{1, 3, 4}, 4, false, {"k2", "k3", "k4"}},
        {{1, 3, 4}, 1, true, {"k2", "k4", "k3"}},
        {{1, 3, 4}, 6, false, {"k2", "k3", "k4"}},
        // A new choice over the same store and sort.
        {{0, 2}, 6, false, {"k1", "k0"}},
        {{0, 1, 2, 3, 4}, 2, false, {"k4", "k2", "k1", "k0", "k3"}},
        {{}, 2, false, {}},
    };
    PluginOverviewTable table;
    // The sort changes first, while the previous choice is still listed, and the new choice
    // follows. A table that keeps a sorted order must therefore renew it for each new sort and
    // filter it for each new choice.
    for (const auto& c : cases)
    {
        sortBy (table, c.column, c.ascending);
        table.setRows (store, c.listed);
        EXPECT_EQ (keysOf (table), c.keys) << c.column << (c.ascending ? " up" : " down");
    }
    // The sort changes under the listed rows.
    table.setRows (store, {1, 3, 4});
    // By name descending among the three listed rows: Gamma, delta, Alpha. The rows that were not
    // chosen must not come back through the sort.
    sortBy (table, 1, false);
    EXPECT_EQ (keysOf (table), (std::vector<std::string> {"k3", "k4", "k2"}));

    // Another store with a row changed is sorted anew, not in the old store's order.
    auto changed = tieRows();
    // Index 4 is k4. As "Aardvark" it sorts below "Alpha", so descending it moves from the middle
    // to the end. The indices and the sort are the same as before, and only the new store shows
    // that a kept order is out of date.
    changed[4].name = "Aardvark";
    table.setRows (std::make_shared<const std::vector<PluginOverviewRow>> (std::move (changed)),
                   std::vector<std::int32_t> {1, 3, 4});
    EXPECT_EQ (keysOf (table), (std::vector<std::string> {"k3", "k2", "k4"}));
}

// Text and tooltip are asked for by row in sorted order and by column id. Rows outside the list
// give empty strings, because a caller can ask about a row that has just gone.
TEST (PluginOverviewTable, cellTextsAndTooltips)
{
    PluginOverviewTable table;
    auto r = row ("k", "Name");
    r.vendor = "Maker";
    r.formats = {"VST3", "AU"};
    r.projects = 12;
    r.installState = 2;
    r.installedFormats = {"CLAP"};
    r.installedTime = dayOf (2024, 3, 7);
    r.installedTimeKnown = true;
    auto bare = row ("l", "Bare");
    table.setSize (1200, 400);
    table.setRows ({r, bare});
    // In order of column id. The fifth is empty because no newest year is known, and the date
    // shows its day without a leading zero.
    const juce::StringArray expected {"Name", "Maker", "VST3, AU", "12", "", "7 Mar 2024", "Installed as CLAP"};
    for (int column = 1; column <= 7; ++column)
        EXPECT_EQ (table.cellText (0, column), expected[column - 1]) << column;
    // A missing date shows as a dash, while an unknown year above and an empty maker below stay
    // blank.
    EXPECT_EQ (table.cellText (1, 6), "-");
    EXPECT_EQ (table.cellText (1, 2), "");
    EXPECT_EQ (table.cellText (2, 1), "");
    EXPECT_EQ (table.cellText (-1, 1), "");
    EXPECT_EQ (table.cellTooltip (0, 1), "Name");
    // The status text fits its column here, so the tooltip is the explanation alone.
    EXPECT_EQ (table.cellTooltip (0, 7), "Your projects use VST3, AU. On this computer only CLAP is installed.");
    // State 2 is what brings the explanation. The bare row has none.
    EXPECT_EQ (table.cellTooltip (1, 7), "");
    EXPECT_EQ (table.cellTooltip (0, 4), "");
    EXPECT_EQ (table.cellTooltip (5, 1), "");
    EXPECT_EQ (table.keyAt (0), "k");
    EXPECT_EQ (table.keyAt (2), "");
    EXPECT_EQ (table.keyAt (-1), "");

    // A cut cell is whole in its tooltip.
    auto wide = row ("m", "Wide");
    wide.vendor = "A maker whose name runs on past the width of its column";
    wide.installState = 2;
    wide.formats = {"VST3"};
    wide.installedFormats = {"AAX", "AU", "CLAP", "VST2", "LV2"};
    table.setRows ({wide});
    EXPECT_EQ (table.cellTooltip (0, 2), "A maker whose name runs on past the width of its column");
    // Now the status text is cut as well, so the tooltip has two lines: the whole cell text, then
    // the explanation.
    EXPECT_EQ (table.cellTooltip (0, 7), "Installed as AAX, AU, CLAP, VST2, LV2\nYour projects use VST3. On this computer only AAX, "
                                         "AU, CLAP, VST2, LV2 is installed.");
}

// The table remembers a key, not a row number, and finds its row again after each change of rows
// or sort. onSelectionChanged is kept for selections made in the list itself.
TEST (PluginOverviewTable, reselectsSilentlyAndReportsUserSelection)
{
    PluginOverviewTable table;
    table.setBounds (0, 0, 800, 300);
    std::vector<std::string> fired;
    table.onSelectionChanged = [&] (const std::string& key) { fired.push_back (key); };
    table.setRows (tieRows());

    // In the default order k0, k2, k1, k3, k4 this key is at row 3.
    table.setSelectedKey ("k3");
    EXPECT_EQ (table.getListBox().getSelectedRow(), 3);
    // A key without a row clears the visible selection but is still remembered, which lets the row
    // be selected once it arrives.
    table.setSelectedKey ("gone");
    EXPECT_EQ (table.getListBox().getNumSelectedRows(), 0);
    EXPECT_EQ (table.getSelectedKey(), "gone");

    auto later = tieRows();
    // The row returns under the remembered key, and setRows selects it without another call to
    // setSelectedKey.
    later.push_back (row ("gone", "Back"));
    table.setRows (std::move (later));
    EXPECT_EQ (table.keyAt (table.getListBox().getSelectedRow()), "gone");
    // Sorting by name moves the row, and the selection has to move with it. One kept by row number
    // would now mark another plugin.
    sortBy (table, 1, true);
    EXPECT_EQ (table.keyAt (table.getListBox().getSelectedRow()), "gone");
    table.setRows (tieRows());
    EXPECT_EQ (table.getListBox().getNumSelectedRows(), 0);
    // None of the steps so far came from the user. An owner that reacts to a selection would
    // otherwise act on each refresh or sort.
    EXPECT_TRUE (fired.empty());

    // Selecting through the list box takes the same path as a user's click, so it is reported once
    // with the key at that row.
    table.getListBox().selectRow (2);
    ASSERT_EQ (fired.size(), 1u);
    EXPECT_EQ (fired[0], table.keyAt (2));
    EXPECT_EQ (table.getSelectedKey(), table.keyAt (2));
    table.getListBox().deselectAllRows();
    // Losing the selection is not reported, so the owner never gets an empty key from here.
    EXPECT_EQ (fired.size(), 1u);
}

// The second argument of restoreColumns asks for the move. The caller has to pass true just once
// for a stored layout: with true each time, a Status column the user moved elsewhere would jump
// back at every start.
TEST (PluginOverviewTable, statusMovesNextToProjectsOnce)
{
    // Builds a stored layout from a real header: a throwaway table is rearranged and its header
    // written out as text, so the cases do not depend on a handwritten format.
    const auto storedWith = [] (const std::function<void (SarnikTableHeader&)>& arrange)
    {
        PluginOverviewTable table;
        arrange (table.getHeader());
        return table.getHeader().toString();
    };
    // moveColumn takes the column id and the new position: 1 2 3 4 7 5 6 becomes 1 2 3 4 5 6 7.
    const auto statusLast = storedWith ([] (auto& h) { h.moveColumn (7, 6); });
    const auto statusFirstShuffled = storedWith (
        [] (auto& h)
        {
            h.moveColumn (7, 0);
            h.moveColumn (2, 1); // 7 2 1 3 4 5 6
        });
    const auto statusHidden = storedWith (
        [] (auto& h)
        {
            h.moveColumn (7, 6);
            h.setColumnVisible (7, false);
        });

    struct Case
    {
        // Points at the strings above, which outlive the cases.
        const juce::String* state;
        bool move;
        juce::Array<int> order;
    };
    // The move takes 7 to the place right after 4 and leaves the others in the user's order: 7 2 1
    // 3 4 5 6 becomes 2 1 3 4 7 5 6. A hidden Status column stays hidden, so just six ids are
    // listed.
    const Case cases[] = {
        {&statusLast, true, {1, 2, 3, 4, 7, 5, 6}},
        {&statusLast, false, {1, 2, 3, 4, 5, 6, 7}},
        {&statusFirstShuffled, true, {2, 1, 3, 4, 7, 5, 6}},
        {&statusFirstShuffled, false, {7, 2, 1, 3, 4, 5, 6}},
        {&statusHidden, true, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases)
    {
        PluginOverviewTable table;
        int changes = 0;
        table.onColumnsChanged = [&] (const juce::String&) { ++changes; };
        table.restoreColumns (*c.state, c.move);
        EXPECT_EQ (columnOrder (table.getHeader()), c.order) << c.move;
        // Restoring must not report a change, or the owner would store the layout again while it
        // is being read.
        EXPECT_EQ (changes, 0);
    }
}

// The stored header text holds the sort as well as the columns.
TEST (PluginOverviewTable, restoringKeepsOrFallsBackToSort)
{
    PluginOverviewTable source;
    source.getHeader().setSortColumnId (5, true);
    const auto byNewest = source.getHeader().toString();

    PluginOverviewTable table;
    // The rows are in place before the layout is restored, so restoring has to sort them again
    // itself. No header click or posted message follows in this test.
    table.setRows (tieRows());
    table.restoreColumns (byNewest, false);
    EXPECT_EQ (table.getHeader().getSortColumnId(), 5);
    EXPECT_TRUE (table.getHeader().isSortedForwards());
    EXPECT_EQ (keysOf (table), (std::vector<std::string> {"k4", "k3", "k0", "k1", "k2"}));

    PluginOverviewTable other;
    // Text that is no layout changes nothing: the default columns and the sort on column 4 remain,
    // even with the move asked for.
    other.restoreColumns ("not a layout", true);
    EXPECT_EQ (columnOrder (other.getHeader()), (juce::Array<int> {1, 2, 3, 4, 7, 5, 6}));
    EXPECT_EQ (other.getHeader().getSortColumnId(), 4);
}

// The table passes its column settings on to the header and turns the header's filter clicks into
// calls of its own onFilterButton.
TEST (PluginOverviewTable, filterButtonsReachTheHeader)
{
    PluginOverviewTable table;
    table.setFilterColumns ({2, 3, 4, 5, 6});
    EXPECT_TRUE (table.getHeader().isFilterColumn (6));
    EXPECT_FALSE (table.getHeader().isFilterColumn (1));
    EXPECT_TRUE (table.getHeader().isCentredColumn (4));
    EXPECT_TRUE (table.getHeader().isCentredColumn (5));
    EXPECT_FALSE (table.getHeader().isCentredColumn (7));
    EXPECT_EQ (table.getHeader().columnText (5), "Year of the newest project that uses this plugin.");
    EXPECT_EQ (table.getHeader().columnText (6), "Date of the plugin file on this computer.");
    EXPECT_EQ (table.getHeader().columnText (1), "");

    // The button's area reaches the owner in screen coordinates, its size kept.
    table.setBounds (100, 50, 800, 300);
    std::vector<std::pair<int, juce::Rectangle<int>>> pressed;
    table.onFilterButton = [&] (int id, juce::Rectangle<int> area) { pressed.emplace_back (id, area); };
    // The table sets this callback itself. It is checked first because calling an empty
    // std::function throws.
    ASSERT_TRUE (table.getHeader().onFilterClicked);
    table.getHeader().onFilterClicked (3, {10, 4, 24, 22});
    ASSERT_EQ (pressed.size(), 1u);
    EXPECT_EQ (pressed[0].first, 3);
    // The table has no parent, so its own position counts as its place on the screen: 100 + 10 and
    // 50 + 4. The header sits at the table's top left and adds nothing.
    EXPECT_EQ (pressed[0].second, juce::Rectangle<int> (110, 54, 24, 22));
}

TEST (PluginOverviewTable, titlesWidenTheirMinimumWidths)
{
    PluginOverviewTable table;
    auto& header = table.getHeader();
    // A width of 1 is below any minimum, so the header raises it and the width read back is the
    // minimum itself.
    const auto minimumOf = [&header] (int column)
    {
        header.setColumnWidth (column, 1);
        return header.getColumnWidth (column);
    };
    // 66 pixels are added to the title for what stands beside it. They are counted even here,
    // where no filter columns have been set.
    const auto titleWidth = [] (const char* title)
    { return (int) std::ceil (uiFont (10.0f, false).getStringWidthFloat (title)) + 66; };
    // The plugin column has a minimum of exactly 70.
    EXPECT_EQ (minimumOf (1), 70);
    // The status column holds each status word whole.
    const auto statusWidth = [] (const char* status) { return (int) std::ceil (uiFont (12.0f, false).getStringWidthFloat (status)) + 13; };
    EXPECT_EQ (minimumOf (7), std::max ({55, statusWidth ("Installed"), statusWidth ("Missing"), statusWidth ("Partly installed"),
                                         statusWidth ("Unknown")}));
    EXPECT_EQ (minimumOf (5), std::max (55, titleWidth ("Newest project")));
    EXPECT_EQ (minimumOf (6), std::max (60, titleWidth ("Installed on")));
    EXPECT_EQ (minimumOf (2), std::max (50, titleWidth ("Maker")));
    // The max above would also hold if the title were the narrower part. This makes sure that the
    // title really widens the column past its base of 55.
    EXPECT_GT (minimumOf (5), 55);
}

// The rows keep the default order k0, k2, k1, k3, k4, so the row numbers below can be matched to
// the states set in tieRows.
TEST (PluginOverviewTable, cellsAreDrawnInTheirColours)
{
    PluginOverviewTable table;
    table.setBounds (0, 0, 1000, 200);
    table.setRows (tieRows());
    table.setSelectedKey ("k0");
    const auto image = snapshotSaved (table, "plugin-table-rows");
    auto& header = table.getHeader();
    // The header is 30 high and each row 28, so row 3 starts at 30 + 3 * 28 = 114. The x range
    // comes from the header, since ids do not follow the order on screen.
    const auto cell = [&] (int column, int rowIndex)
    {
        const auto x = header.getColumnPosition (header.getIndexOfColumnId (column, true));
        return juce::Rectangle<int> (x.getX(), 30 + 28 * rowIndex, x.getWidth(), 28);
    };
    // Row 0 (k0, selected, status 0) and row 3 (k3, missing) in the default order.
    EXPECT_GT (pixels::countNear (image, 0xffffa12e, cell (1, 0), 20), 5);
    // The row below is not selected: its name has none of the orange and is drawn in the light
    // text colour instead.
    EXPECT_EQ (pixels::countNear (image, 0xffffa12e, cell (1, 1), 20), 0);
    EXPECT_GT (pixels::countNear (image, 0xffe6e8ea, cell (1, 1), 20), 5);
    // Two pixels in from the cell's corner there is only background, which shows the selected
    // row's fill against the plain one below.
    EXPECT_TRUE (pixels::near (image.getPixelAt (cell (2, 0).getX() + 2, cell (2, 0).getY() + 2), 0xff2a1f10));
    EXPECT_TRUE (pixels::near (image.getPixelAt (cell (2, 1).getX() + 2, cell (2, 1).getY() + 2), 0xff17191c));
    // Missing is red and installed green. The last check makes sure that red is not used for an
    // installed row.
    EXPECT_GT (pixels::countNear (image, 0xffe04040, cell (7, 3), 20), 5);
    EXPECT_GT (pixels::countNear (image, 0xff4caf50, cell (7, 1), 20), 5);
    EXPECT_EQ (pixels::countNear (image, 0xffe04040, cell (7, 1), 20), 0);
}

// Without rows the list box shrinks to the header so that the space below is free for the text.
// With rows it takes the whole table again.
TEST (PluginOverviewTable, emptyTableShowsHeaderAndText)
{
    PluginOverviewTable table;
    table.setBounds (0, 0, 600, 200);
    table.setEmptyText ("No plugins found.");
    EXPECT_EQ (table.getListBox().getBounds(), juce::Rectangle<int> (0, 0, 600, 30));
    const auto image = snapshotSaved (table, "plugin-table-empty");
    // The text is centred in the space under the header, which runs from y = 30 to 200, so its
    // middle is at 115.
    EXPECT_GT (pixels::countNear (image, 0xff8b9099, {200, 100, 200, 40}, 40), 5);

    table.setEmptyText ({});
    const auto blank = snapshotSaved (table, "plugin-table-blank");
    // An empty text leaves the whole area below the header without any of the text's grey.
    EXPECT_EQ (pixels::countNear (blank, 0xff8b9099, {0, 30, 600, 170}, 40), 0);

    table.setRows (tieRows());
    EXPECT_EQ (table.getListBox().getBounds(), table.getLocalBounds());
    table.setRows ({});
    // The table is now lower than its 30 pixel header, so the list box has to stop at 20 and not
    // reach past the table's bottom edge.
    table.setBounds (0, 0, 600, 20);
    EXPECT_EQ (table.getListBox().getHeight(), 20);
}
} // namespace sarnik
