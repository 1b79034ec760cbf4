// The Plugins tab drawn without a window: the sheet width and the divider,
// the footer's summary and missing count, loading, the search, the selection
// it reports, the type and column filters with their chips, and the rows it
// hands to the plugin list.

#include "UI/Views/PluginOverview/PluginOverviewView.h"

#include "Support/Pixels.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/ViewShots.h"

#include <gtest/gtest.h>

#include <cmath>

namespace juce
{
// The public JUCE headers do not declare this function, so the tests declare it themselves. Name,
// parameter and return type have to match JUCE's own definition, or the link fails.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace sarnik
{
namespace
{
// Sets only the fields that the filters, the table order and the counts below depend on. Category
// and the used-as flags keep their defaults, and a test that needs them sets them on the row
// afterwards.
PluginOverviewRow makeRow (const std::string& key, const juce::String& name, const juce::String& vendor,
                           int projects, int status)
{
    PluginOverviewRow row;
    row.key = key;
    row.name = name;
    row.vendor = vendor;
    row.projects = projects;
    row.installState = status;
    row.formats = {"VST3"};
    return row;
}

// The default of 7 projects shows up again in expected texts such as "40 plugins in 7 projects",
// so changing it breaks those tests. The rows are taken by value and moved, so a caller can pass
// the same list again.
PluginOverviewModel model (std::vector<PluginOverviewRow> rows, int projects = 7, bool loading = false)
{
    PluginOverviewModel data;
    data.busy = loading;
    data.projectCount = projects;
    data.rows = std::move (rows);
    return data;
}

/** Forty plugins: three missing (status 3), two partly installed, four in another format. */
std::vector<PluginOverviewRow> forty()
{
    std::vector<PluginOverviewRow> rows;
    for (int i = 0; i < 40; ++i)
    {
        // Index 0 to 2 gets status 3, 3 and 4 get status 4, 5 to 8 get status 2, and the rest get
        // status 1. A filter on 2 and 3 therefore has to give k0, k1, k2 and k5 to k8.
        const int status = i < 3 ? 3 : i < 5 ? 4 : i < 9 ? 2 : 1;
        // Project counts fall from 100 to 61 without a tie, so the order by most projects is the
        // index order and k0 comes first. The makers repeat every four rows, which gives each of
        // Maker 0 to Maker 3 ten plugins.
        rows.push_back (makeRow ("k" + std::to_string (i), "Plugin " + juce::String (i), "Maker " + juce::String (i % 4),
                                 100 - i, status));
    }
    return rows;
}

// Keeps the order of the rows, so comparing the joined keys checks the sorting as well as the
// filtering.
juce::StringArray keysOf (const std::vector<PluginOverviewRow>& rows)
{
    juce::StringArray keys;
    for (const auto& row : rows)
        keys.add (row.key);
    return keys;
}

// Runs the messages already waiting and stops as soon as the queue is empty, because true asks for
// a return instead of a wait. The limit of 50 ends the loop even if handlers keep posting new
// messages. Tests call it after closing a call-out box, which is deleted through the queue.
void pump()
{
    for (int i = 0; i < 50 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Records what the view reports, in order, so a test can check both the last value and how many
// reports came. The callbacks hold a pointer to this object, so it must stay where it was built;
// the test that has to end it early keeps it in a unique_ptr.
struct Tab
{
    PluginOverviewView view;
    juce::StringArray selections;
    juce::StringArray filterTexts;

    explicit Tab (int width = 1200, int height = 760)
    {
        // The size is set before the callbacks, so nothing the first layout might report gets into
        // the lists.
        view.setSize (width, height);
        view.onSelectedPluginChanged = [this] (const juce::String& key) { selections.add (key); };
        view.onFiltersChanged = [this] (const juce::String& text) { filterTexts.add (text); };
    }

    // The text is set without a change notification, so the filters are applied by hand. The
    // result is there when the call returns, with no message loop needed in between.
    void search (const juce::String& text)
    {
        view.getSearchField().textEditor().setText (text, false);
        view.applyFilters();
    }
};
} // namespace

// Each case builds a new view, so no width carries over from the case before. The edges are
// checked as a chain: table, divider and sheet touch each other, and the sheet ends at the view's
// right edge.
TEST (PluginOverviewView, TheSheetWidthFollowsTheViewAndTheStoredWidth)
{
    struct Case
    {
        int viewWidth, stored, sheet;
    };
    // A stored width of 0 or below means automatic. Widths under 280 are raised to 280, as with
    // 150 stored, unless the whole view is narrower, as at 250. With 900 stored in a view of 1000
    // the sheet gets 574, because 420 stay for the table and 6 for the divider. At 700 the same
    // sum leaves only 274, so the minimum of 280 wins.
    const Case cases[] = {{1000, 0, 420}, {600, 0, 280}, {1000, 900, 574}, {2000, 0, 470}, {1400, 150, 280},
                          {1400, 500, 500}, {250, 0, 250}, {700, -5, 280}};
    for (const auto& c : cases)
    {
        PluginOverviewView view;
        view.setSideWidth (c.stored);
        view.setSize (c.viewWidth, 700);
        EXPECT_EQ (view.getSheet().getWidth(), c.sheet) << c.viewWidth << " " << c.stored;
        EXPECT_EQ (view.getSheet().getRight(), c.viewWidth);
        EXPECT_EQ (view.getResizer().getRight(), view.getSheet().getX());
        // At a view width of 250 the sheet takes everything, so the divider shrinks to 0 instead
        // of lying outside the view.
        EXPECT_EQ (view.getResizer().getWidth(), std::min (6, c.viewWidth - c.sheet));
        EXPECT_EQ (view.getTable().getRight(), view.getResizer().getX());
    }
}

// A drag takes effect at once, but the width is reported only on release, so a listener that
// stores it gets one value per drag. The 480 in the middle of the first drag never reaches the
// list.
TEST (PluginOverviewView, TheDividerSetsTheWidthAndReportsItOnRelease)
{
    Tab tab (1000);
    juce::Array<int> reported;
    tab.view.onSideWidthChanged = [&reported] (int width) { reported.add (width); };
    ASSERT_EQ (tab.view.getSheet().getWidth(), 420);

    // The divider is at the sheet's left edge, so a move to the left is negative and makes the
    // sheet wider: 420 + 60 = 480.
    tab.view.getResizer().onDrag (-60);
    EXPECT_EQ (tab.view.getSideWidth(), 480);
    EXPECT_EQ (tab.view.getSheet().getWidth(), 480);
    tab.view.getResizer().onDrag (480 - 150);
    EXPECT_EQ (tab.view.getSideWidth(), 280) << "a sheet dragged to 150 becomes 280";
    EXPECT_TRUE (reported.isEmpty());
    tab.view.getResizer().onDragEnd();
    // Starting from 280, a move of 900 to the right asks for -620. That is stored as 0, and the
    // sheet goes back to the automatic 420.
    tab.view.getResizer().onDrag (900);
    EXPECT_EQ (tab.view.getSideWidth(), 0) << "0 or narrower is the automatic width";
    EXPECT_EQ (tab.view.getSheet().getWidth(), 420);
    tab.view.getResizer().onDragEnd();
    EXPECT_EQ (reported, (juce::Array<int> {280, 0}));
}

// Goes from no rows to all rows, then to a search and a status filter, because the summary has two
// forms: the totals, and "x of y plugins shown" once a filter is active. Export needs at least one
// row to be enabled.
TEST (PluginOverviewView, TheSummaryCountsRowsProjectsAndMissingPlugins)
{
    Tab tab;
    tab.view.setOverview (model ({}, 5));
    EXPECT_EQ (tab.view.summaryText(), "0 plugins in 5 projects");
    EXPECT_EQ (tab.view.missingCount(), 0);
    EXPECT_FALSE (tab.view.getExportButton().isEnabled());
    EXPECT_TRUE (tab.view.getTable().getRows().empty());
    EXPECT_TRUE (tab.selections.isEmpty()) << "nothing to report: the key stays empty";

    tab.view.setOverview (model (forty(), 12));
    EXPECT_EQ (tab.view.summaryText(), "40 plugins in 12 projects");
    // Three rows with status 3 and two with status 4 make 5. The four rows with status 2 are left
    // out.
    EXPECT_EQ (tab.view.missingCount(), 5) << "missing and partly installed, not another format";
    EXPECT_TRUE (tab.view.getExportButton().isEnabled());

    // A search alone does not count as a filter.
    tab.search ("plugin 3");
    EXPECT_EQ (tab.view.getTable().getRows().size(), 11u);
    EXPECT_EQ (tab.view.summaryText(), "40 plugins in 12 projects");
    tab.search ("");

    // These two lines stand for a click on a chip: the choice is set, then the handler is run that
    // makes the view filter again. The three rows left are k0, k1 and k2.
    tab.view.getChips().setSelected ({3});
    tab.view.getChips().onChange();
    EXPECT_EQ (tab.view.getTable().getRows().size(), 3u);
    EXPECT_EQ (tab.view.summaryText(), "3 of 40 plugins shown");
    EXPECT_TRUE (tab.view.getExportButton().isEnabled());

    const auto image = snapshotSaved (tab.view, "plugin-overview-missing");
    const auto area = tab.view.summaryArea();
    // Splits the summary area where the grey text ends, so that red can be required to the right
    // of it and ruled out to the left. Rounding up and adding 2 keeps the soft edge of the last
    // letter in the left part. The font has to be the one the footer draws with, or the split is
    // in the wrong place.
    const int summaryW = (int) std::ceil (uiFont (11.0f, false).getStringWidthFloat (tab.view.summaryText())) + 2;
    const auto missing = juce::Rectangle<int> (area.getX() + summaryW, area.getY(), area.getWidth() - summaryW,
                                               area.getHeight());
    // Counts pixels close to the red instead of comparing exact ones, since the smoothed edges of
    // the letters mix with the ground.
    EXPECT_GT (pixels::countNear (image, 0xffe04040, missing, 30), 10) << "\"5 missing\" in red";
    EXPECT_EQ (pixels::countNear (image, 0xffe04040, area.withWidth (summaryW), 30), 0);
    EXPECT_TRUE (pixels::near (image.getPixelAt (tab.view.footerArea().getX() + 3, tab.view.footerArea().getY() + 3),
                               0xff1a1d21));
}

// Follows the selection through load, loading, recount and failure. The view reports a key only
// when it differs from the last one reported, so repeating the same state must leave the list as
// it is.
TEST (PluginOverviewView, LoadingEmptiesTheTableAndReportsAnEmptyKeyOnce)
{
    Tab tab;
    tab.view.setOverview (model (forty()));
    ASSERT_EQ (tab.selections, (juce::StringArray {"k0"}));
    EXPECT_EQ (tab.view.getSheet().shownPlugin()->key, "k0");

    // The model still carries forty rows here. The table is empty all the same, so the busy flag
    // outweighs the rows.
    tab.view.setOverview (model (forty(), 7, true));
    EXPECT_TRUE (tab.view.getTable().getRows().empty());
    EXPECT_EQ (tab.view.summaryText(), "");
    EXPECT_FALSE (tab.view.getExportButton().isEnabled());
    EXPECT_FALSE (tab.view.getSheet().shownPlugin().has_value());
    EXPECT_EQ (tab.selections, (juce::StringArray {"k0", ""}));
    // Loading again while the key is already empty adds no second empty report.
    tab.view.setOverview (model (forty(), 7, true));
    EXPECT_EQ (tab.selections.size(), 2);
    const auto image = snapshotSaved (tab.view, "plugin-overview-loading");
    const auto area = tab.view.summaryArea();
    EXPECT_EQ (pixels::countNear (image, 0xffe04040, area, 30), 0) << "no missing count while loading";

    // The recount forgets the selection: the first row in table order (most projects).
    auto rows = forty();
    // With 500 projects k20 moves ahead of k0, which has 100. Getting k20 shows that the selection
    // is chosen anew and that k0 is not restored from before the loading.
    rows[20].projects = 500;
    tab.view.setOverview (model (rows));
    EXPECT_EQ (tab.selections, (juce::StringArray {"k0", "", "k20"}));
    tab.view.setOverview (model (rows));
    tab.view.setOverview (model (rows));
    EXPECT_EQ (tab.selections.size(), 3) << "the same rows and selection report nothing";

    // A failed count is a model with a message, no rows and no busy flag. It has to drop k20 from
    // the selection just as loading does.
    PluginOverviewModel failed;
    failed.message = "Could not count plugins. Details are in the log.";
    tab.view.setOverview (std::move (failed));
    EXPECT_EQ (tab.selections.strings.getLast(), "");
    EXPECT_FALSE (tab.view.getExportButton().isEnabled());
}

// The third row has "abc" in its category and its key but not in its name or vendor, so it turns
// up for "abc" only if the search looks at the wrong fields.
TEST (PluginOverviewView, TheSearchLooksAtNameAndMakerOnly)
{
    Tab tab;
    auto rows = std::vector<PluginOverviewRow> {makeRow ("a", "Glow", "ABC Audio", 3, 1),
                                                makeRow ("b", "Tabcast", "Other", 2, 1),
                                                makeRow ("c", "Plain", "Nobody", 1, 1)};
    rows[2].category = "abc-kind";
    rows[2].key = "abc";
    tab.view.setOverview (model (rows));
    // Spaces around the text are ignored and so is case: " ABC " finds the vendor "ABC Audio" and
    // the name "Tabcast". Text made only of spaces lists everything. "zzz" has to stay last,
    // because the checks after the loop need an empty list.
    const struct
    {
        const char* text;
        const char* keys;
    } cases[] = {{"   ", "a,b,abc"}, {"abc", "a,b"}, {" ABC ", "a,b"}, {"glow", "a"}, {"zzz", ""}};
    for (const auto& c : cases)
    {
        tab.search (c.text);
        EXPECT_EQ (keysOf (tab.view.shownPluginRows()).joinIntoString (","), c.keys) << c.text;
        // This list ignores the search and keeps its three rows even when nothing is shown.
        EXPECT_EQ (tab.view.visiblePluginRows().size(), 3u);
    }
    // A selection that the search hides goes to the first listed row, or to none.
    EXPECT_EQ (tab.view.getSelectedKey(), "");
    EXPECT_EQ (tab.selections.strings.getLast(), "");
    tab.search ("plain");
    EXPECT_EQ (tab.view.getSelectedKey(), "abc");
    EXPECT_EQ (tab.selections.strings.getLast(), "abc");
}

// The rows go in backwards, so the expected order can only come from the table's sorting and not
// from the input. The second list ignores the chips but is sorted the same way, from k0 to k39.
TEST (PluginOverviewView, ShownRowsFollowTheFiltersInTableOrder)
{
    Tab tab;
    auto rows = forty();
    std::reverse (rows.begin(), rows.end());
    tab.view.setOverview (model (rows));
    tab.view.getChips().setSelected ({2, 3});
    tab.view.getChips().onChange();
    EXPECT_EQ (keysOf (tab.view.shownPluginRows()).joinIntoString (","), "k0,k1,k2,k5,k6,k7,k8");
    const auto all = tab.view.visiblePluginRows();
    ASSERT_EQ (all.size(), 40u);
    EXPECT_EQ (all.front().key, "k0");
    EXPECT_EQ (all.back().key, "k39");
}

// A type key is either a role, such as "role:effect", or a category, such as "reverb". The role
// matches by the used-as flag, so k7 is found although it has no category.
TEST (PluginOverviewView, TheTypeFilterLabelsTheButtonAndDropsAStaleType)
{
    Tab tab;
    auto rows = forty();
    rows[4].category = "reverb";
    rows[4].usedAsEffect = true;
    rows[7].usedAsEffect = true;
    tab.view.setOverview (model (rows));

    tab.view.setTypeFilter ("role:effect");
    EXPECT_EQ (tab.view.getTypeButton().getLabel(), "Effects");
    EXPECT_EQ (keysOf (tab.view.shownPluginRows()).joinIntoString (","), "k4,k7");
    EXPECT_EQ (tab.view.getActiveFilters().getFilters().front().second, "Type: Effects");
    ASSERT_FALSE (tab.filterTexts.isEmpty());
    // Reads the reported text back into filters and compares the type, so the test does not depend
    // on how the text is written.
    PluginOverviewFilters reported;
    ASSERT_TRUE (reported.fromText (tab.filterTexts.strings.getLast()));
    EXPECT_EQ (reported.type, "role:effect");
    // The button has to be laid out again when its label changes, or the new label would not fit
    // the old width.
    EXPECT_EQ (tab.view.getTypeButton().getWidth(), tab.view.getTypeButton().getIdealWidth());

    const auto image = snapshotSaved (tab.view, "plugin-overview-type");
    const auto button = tab.view.getTypeButton().getBounds();
    // Six pixels in from the left edge at mid height, the sample is meant to hit the button's
    // ground and not its label.
    EXPECT_TRUE (pixels::near (image.getPixelAt (button.getX() + 6, button.getCentreY()), 0xff2a1f10)) << "drawn active";

    tab.view.setTypeFilter ("reverb");
    EXPECT_EQ (tab.view.getTypeButton().getLabel(), "Reverb");
    // k4 was the only reverb plugin, so the next overview has no row of that type. The view then
    // has to clear the type and report it, or the table would stay empty under a filter that
    // matches nothing.
    rows[4].category.clear();
    const int before = tab.filterTexts.size();
    tab.view.setOverview (model (rows));
    EXPECT_EQ (tab.view.getTypeKey(), "") << "no plugin has the type any more";
    EXPECT_EQ (tab.view.getTypeButton().getLabel(), "");
    EXPECT_GT (tab.filterTexts.size(), before);
    EXPECT_EQ (tab.view.getTable().getRows().size(), 40u);

    // An empty overview keeps a type until rows arrive.
    tab.view.setTypeFilter ("reverb");
    tab.view.setOverview (model ({}));
    EXPECT_EQ (tab.view.getTypeKey(), "reverb");
}

// The tab is on the heap so that the test can destroy the view while its menu is still open and
// the window around it still exists.
TEST (PluginOverviewView, TheTypeMenuCountsAllRowsAndItsChoiceFilters)
{
    juce::Component window;
    window.setSize (1300, 800);
    auto tab = std::make_unique<Tab>();
    window.addAndMakeVisible (tab->view);
    auto rows = forty();
    for (int i = 0; i < 6; ++i)
    {
        rows[(size_t) i].category = i < 4 ? "synthesizer" : "delay";
        rows[(size_t) i].usedAsInstrument = i < 4;
        rows[(size_t) i].usedAsEffect = i >= 4;
    }
    tab->view.setOverview (model (rows));
    // Only status 1 stays listed, which hides k0 to k8 and with them all four instruments. A menu
    // that counted listed rows would show none, so the 4 below proves that the filter has no
    // effect on the counts.
    tab->view.getChips().setSelected ({1});
    tab->view.getChips().onChange();

    tab->view.showTypeMenu();
    auto* menu = tab->view.openTypeMenu();
    ASSERT_NE (menu, nullptr);
    // The leading comma comes from an empty first key, the same value the view uses for no type
    // filter.
    EXPECT_EQ (menu->keys().joinIntoString (","), ",role:instrument,role:effect,synthesizer,delay,unknown");
    ASSERT_EQ (menu->column (0).size(), 1u);
    EXPECT_EQ (menu->column (0)[0].count, 4) << "counted over every row, not only the listed ones";
    EXPECT_NE (menu->findParentComponentOfClass<juce::CallOutBox>(), nullptr);

    menu->choose ("role:instrument");
    EXPECT_EQ (tab->view.getTypeButton().getLabel(), "Instruments");
    EXPECT_EQ (tab->view.getFilters().type, "role:instrument");
    // The box goes away through the message queue, so the menu pointer can be checked only after
    // the queue has run.
    pump();
    EXPECT_EQ (tab->view.openTypeMenu(), nullptr) << "the choice closed the box";

    // A choice that arrives after the view is gone does nothing.
    tab->view.showTypeMenu();
    // Safe pointers turn null when their component is deleted. That lets the test tell an open
    // menu from a deleted one without touching freed memory.
    juce::Component::SafePointer<PluginTypeMenu> open (tab->view.openTypeMenu());
    ASSERT_NE (open.getComponent(), nullptr);
    juce::Component::SafePointer<juce::CallOutBox> box (open->findParentComponentOfClass<juce::CallOutBox>());
    tab.reset();
    ASSERT_NE (open.getComponent(), nullptr) << "the box owns the menu";
    // The view is destroyed by now, so the menu's callback must notice that and not reach into it.
    // The box still has to close, which the next check confirms after the queue has run.
    open->choose ("role:effect");
    pump();
    EXPECT_EQ (box.getComponent(), nullptr);
}

// Goes through one maker popup from opening to closing while other filters change around it. The
// box pointer is valid only until the popup is dismissed near the end, so it must not be used
// after that.
TEST (PluginOverviewView, ColumnFiltersPickRecountAndClear)
{
    juce::Component window;
    window.setSize (1300, 800);
    Tab tab;
    window.addAndMakeVisible (tab.view);
    tab.view.setOverview (model (forty()));

    tab.view.showColumnFilter (2, {100, 100, 24, 22});
    auto* box = tab.view.openColumnFilter();
    ASSERT_NE (box, nullptr);
    // Four makers and one entry for an unknown maker, which is listed even though each of these
    // rows has a maker.
    ASSERT_EQ (box->getEntries().size(), 5u);
    EXPECT_EQ (box->getEntries()[0].count, 10);
    EXPECT_EQ (box->getEntries().back().key, "maker-unknown");

    // Picks within one column add up: a row passes with either maker, so 10 + 10 = 20 rows stay.
    // The open popup has to show both ticks without being opened again.
    box->onToggle ("maker:Maker 1");
    box->onToggle ("maker:Maker 3");
    EXPECT_EQ (tab.view.getTable().getRows().size(), 20u);
    EXPECT_EQ (tab.view.getActiveFilters().getFilters().back().second, "Maker: Maker 1, Maker 3");
    int ticked = 0;
    for (const auto& entry : box->getEntries())
        ticked += entry.checked ? 1 : 0;
    EXPECT_EQ (ticked, 2);
    EXPECT_EQ (tab.view.summaryText(), "20 of 40 plugins shown");

    // The status chips lower the maker counts in the open popup.
    tab.view.getChips().setSelected ({3});
    tab.view.getChips().onChange();
    // Status 3 leaves k0, k1 and k2, by Maker 0, 1 and 2. The total is 3 although only Makers 1
    // and 3 are ticked, so a column's own picks do not lower its counts. Otherwise makers not yet
    // picked would all drop to 0.
    tab.view.refreshColumnFilterCounts (2, *box);
    int total = 0;
    for (const auto& entry : box->getEntries())
        total += entry.count;
    EXPECT_EQ (total, 3);

    // A filter's name clears that filter alone, so the status chip is still set here. "__all__"
    // then clears the rest, chips included, and the reported text equals that of untouched
    // filters.
    tab.view.clearFilter ("maker");
    EXPECT_TRUE (tab.view.getFilters().makers.empty());
    tab.view.clearFilter ("__all__");
    EXPECT_TRUE (tab.view.getChips().getSelected().empty());
    EXPECT_TRUE (tab.view.getActiveFilters().getFilters().empty());
    EXPECT_EQ (tab.filterTexts.strings.getLast(), PluginOverviewFilters().toText());
    EXPECT_EQ (tab.view.summaryText(), "40 plugins in 7 projects");

    // The counts follow the search: "Plugin 3" finds 3 and 30 to 39, four of them by Maker 3.
    tab.search ("plugin 3");
    EXPECT_EQ (tab.view.countColumnFilterEntry (1, "maker:Maker 3", 2026), 4);
    tab.view.refreshColumnFilterCounts (2, *box);
    // Maker 3 made numbers 3, 31, 35 and 39, while Maker 0 has only 32 and 36. A count of 4 in
    // first place means that the popup now lists the maker with the most matches first.
    EXPECT_EQ (box->getEntries()[0].count, 4);
    tab.search ("");

    if (auto* callOut = box->findParentComponentOfClass<juce::CallOutBox>())
        callOut->dismiss();
    pump();
    EXPECT_EQ (tab.view.openColumnFilter(), nullptr);
    // Picks without an open popup still apply.
    tab.view.pickColumnFilter (4, "projects:90");
    EXPECT_EQ (tab.view.getTable().getRows().size(), 11u);
}

// Restoring a state has to update the parts that show it, the chips and the type button, and not
// only the filters. The new state is also reported, with the same text that was passed in.
TEST (PluginOverviewView, TheStoredStateComesBackWithChipsAndLabel)
{
    Tab tab;
    tab.view.setOverview (model (forty()));
    PluginOverviewFilters stored;
    stored.statuses = {3, 4};
    stored.type = "role:instrument";
    stored.minimumProjects = 97;
    tab.view.setFilterState (stored.toText());
    EXPECT_TRUE (tab.view.getFilters() == stored);
    EXPECT_EQ (tab.view.getChips().getSelected(), (std::set<int> {3, 4}));
    EXPECT_EQ (tab.view.getTypeButton().getLabel(), "Instruments");
    EXPECT_EQ (tab.filterTexts.strings.getLast(), stored.toText());
    EXPECT_TRUE (tab.view.getTable().getRows().empty()) << "no row is used as an instrument";
    EXPECT_TRUE (tab.view.getTable().getHeader().getNumColumns (true) > 0);

    // Text that cannot be read gives default filters, so the earlier state does not linger and all
    // forty rows return.
    tab.view.setFilterState ("not json");
    EXPECT_TRUE (tab.view.getFilters() == PluginOverviewFilters());
    EXPECT_EQ (tab.view.getTable().getRows().size(), 40u);
}

// Tries three widths, because space is given up in a fixed order: first the search field shrinks,
// then Export leaves the search row.
TEST (PluginOverviewView, ANarrowViewMovesExportIntoTheFooter)
{
    Tab wide (1400);
    wide.view.setOverview (model (forty()));
    EXPECT_TRUE (wide.view.searchRowArea().contains (wide.view.getExportButton().getBounds()));

    // The search field gives way first; the export button moves once the field has no width left.
    Tab fits (600);
    fits.view.setOverview (model (forty()));
    EXPECT_TRUE (fits.view.searchRowArea().contains (fits.view.getExportButton().getBounds()));
    EXPECT_GT (fits.view.getSearchField().getWidth(), 0);

    Tab narrow (480);
    narrow.view.setOverview (model (forty()));
    EXPECT_EQ (narrow.view.getSearchField().getWidth(), 0);
    const auto exportBounds = narrow.view.getExportButton().getBounds();
    EXPECT_TRUE (narrow.view.footerArea().contains (exportBounds)) << exportBounds.toString();
    EXPECT_EQ (exportBounds.getRight(), narrow.view.getRescanButton().getX() - 10);
    // The maximum covers a summary squeezed to no width. Its right edge then equals its left edge,
    // which may already lie past the point 10 pixels before the button.
    EXPECT_LE (narrow.view.summaryArea().getRight(), std::max (narrow.view.summaryArea().getX(), exportBounds.getX() - 10));
    EXPECT_TRUE (narrow.view.getExportButton().isVisible());
    snapshotSaved (narrow.view, "plugin-overview-narrow");
}

// The banner takes 36 pixels from the top and moves everything below it down, then gives the space
// back when the scan ends. The second half calls the children's callbacks directly and checks that
// each reaches the view's own callback with its argument unchanged.
TEST (PluginOverviewView, TheBannerShowsWhileScanningAndEventsAreRelayed)
{
    Tab tab;
    tab.view.setOverview (model (forty()));
    EXPECT_EQ (tab.view.bannerArea().getHeight(), 0);
    EXPECT_FALSE (tab.view.getDetailsButton().isVisible());
    tab.view.setScanning (true);
    EXPECT_EQ (tab.view.bannerArea().getHeight(), 36);
    EXPECT_TRUE (tab.view.getDetailsButton().isVisible());
    EXPECT_EQ (tab.view.getDetailsButton().getRight(), tab.view.getWidth() - 12);
    EXPECT_EQ (tab.view.getSheet().getY(), 36);
    const auto image = snapshotSaved (tab.view, "plugin-overview-scanning");
    EXPECT_TRUE (pixels::near (image.getPixelAt (4, 18), 0xff121417));
    EXPECT_GT (pixels::countNear (image, 0xffffa12e, {12, 0, 160, 36}, 40), 10);
    tab.view.setScanning (false);
    // With the banner gone the table starts right below the header again, so its top equals the
    // header's height.
    EXPECT_EQ (tab.view.getTable().getY() - tab.view.headerArea().getHeight(), 0);

    juce::StringArray events;
    tab.view.onRescan = [&] { events.add ("rescan"); };
    tab.view.onExportList = [&] { events.add ("export"); };
    tab.view.onShowDetails = [&] { events.add ("details"); };
    tab.view.onFindClips = [&] (const juce::String& key) { events.add ("find " + key); };
    tab.view.onExportProjectList = [&] (const juce::String& key) { events.add ("projects " + key); };
    tab.view.onShowPluginFile = [&] (const juce::StringArray& files) { events.add ("files " + files.joinIntoString (";")); };
    tab.view.onSheetSearchCommitted = [&] (const juce::String& text) { events.add ("sheet search " + text); };
    tab.view.onSheetClearRecentSearches = [&] { events.add ("sheet clear"); };
    tab.view.onSearchCommitted = [&] (const juce::String& text) { events.add ("search " + text); };
    tab.view.onClearRecentSearches = [&] { events.add ("clear"); };
    tab.view.onColumnsChanged = [&] (const juce::String&) { events.add ("columns"); };
    tab.view.getRescanButton().onClick();
    tab.view.getExportButton().onClick();
    tab.view.getDetailsButton().onClick();
    tab.view.getSheet().onFindClips ("k1");
    tab.view.getSheet().onExportProjectList ("k2");
    tab.view.getSheet().onShowPluginFile ({"/a", "/b"});
    tab.view.getSheet().onSearchCommitted ("pad");
    tab.view.getSheet().onClearRecentSearches();
    tab.view.getSearchField().onSearchCommitted ("Plugin 1");
    tab.view.getSearchField().onClearRecent();
    tab.view.getTable().onColumnsChanged ("state");
    EXPECT_EQ (events.joinIntoString ("|"), "rescan|export|details|find k1|projects k2|files /a;/b|sheet search pad|"
                                            "sheet clear|search Plugin 1|clear|columns");

    // A selection made in the table has to reach two places: the listener and the sheet beside it.
    tab.view.getTable().onSelectionChanged ("k5");
    EXPECT_EQ (tab.selections.strings.getLast(), "k5");
    EXPECT_EQ (tab.view.getSheet().shownPlugin()->key, "k5");
    tab.view.setRecentSearches ({"one", "two"});
    EXPECT_EQ (tab.view.getSearchField().recentSearches(), (juce::StringArray {"one", "two"}));
    EXPECT_EQ (tab.view.getTitle(), "Plugins");
}

} // namespace sarnik
