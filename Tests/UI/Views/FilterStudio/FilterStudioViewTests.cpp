// The filter studio tab view: widths, sort entries, loading, the dock's
// visibility rule, keyboard moves and the play command, the header band's
// terms, the empty texts and the pixels of a filled tab.

#include "UI/Views/FilterStudio/FilterStudioView.h"

#include "Tests/UI/ViewShots.h"
#include "Tests/UI/Views/FilterStudio/StudioMouse.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// A negative id marks a file and a positive one a pattern. Id 0 is left free, because the view
// uses it for "nothing selected".
StudioItem tile (std::int64_t id)
{
    StudioItem item;
    item.id = id;
    item.title = "Clip " + juce::String (id);
    item.isFile = id < 0;
    item.countText = "2x";
    item.secondLine = "Drums";
    item.thirdLineStart = "1 bar";
    return item;
}

// The ids count from 1, so the tile at index i has the id i + 1. Several checks below rely on
// this, such as tileRect (6) for id 7.
std::vector<StudioItem> tiles (int count)
{
    std::vector<StudioItem> items;
    for (int i = 1; i <= count; ++i)
        items.push_back (tile (i));
    return items;
}

// Takes the same id and title as the tile, so the dock shows the item that the tile stands for.
StudioDetails details (std::int64_t id)
{
    StudioDetails d;
    d.id = id;
    d.title = "Clip " + juce::String (id);
    d.playable = true;
    return d;
}

// Writes the view's callbacks as words into one list, so a test can compare what was told, in
// which order, and that nothing else was. The callbacks hold this object's address, so it must not
// be moved.
struct Events
{
    juce::StringArray log;
    explicit Events (FilterStudioView& view)
    {
        view.onTileSelected = [this] (std::int64_t id, bool a)
        { log.add ("select " + juce::String (id) + (a ? " activate" : "")); };
        view.onPlaySelection = [this] { log.add ("play"); };
        view.onDockClosed = [this] { log.add ("dock closed"); };
        view.onClearFilters = [this] { log.add ("clear"); };
        view.onSortChanged = [this] (int i) { log.add ("sort " + juce::String (i)); };
        view.onPanelWidthChanged = [this] (int w) { log.add ("panel " + juce::String (w)); };
        view.onDockWidthChanged = [this] (int w) { log.add ("dock " + juce::String (w)); };
        view.onFiltersShownChanged = [this] (bool s) { log.add (s ? "filters shown" : "filters hidden"); };
        view.onTilePlayFrom = [this] (std::int64_t id, double p)
        { log.add ("play from " + juce::String (id) + " " + juce::String (p, 1)); };
    }
    // Empties the list as it reads it, so a later check sees just what happened since the last
    // one.
    juce::String take()
    {
        auto text = log.joinIntoString (", ");
        log.clear();
        return text;
    }
};
} // namespace

// Setting a width from outside is silent, while a drag by the user is told. Otherwise restoring
// saved widths would be reported as a change.
TEST (FilterStudioView, clampsWidthsWithoutEventsAndFollowsHandleDrags)
{
    FilterStudioView view;
    view.setSize (1200, 800);
    Events events (view);
    // The panel keeps to 190 to 500 px and the dock to 260 to 520 px. The value 510 tells them
    // apart: it is cut for the panel but fits the dock.
    const struct
    {
        int asked, panel, dock;
    } cases[] = {{100, 190, 260}, {600, 500, 520}, {300, 300, 300}, {510, 500, 510}};
    for (const auto& c : cases)
    {
        view.setPanelWidth (c.asked);
        view.setDockWidth (c.asked);
        EXPECT_EQ (view.panelWidth(), c.panel);
        EXPECT_EQ (view.dockWidth(), c.dock);
    }
    EXPECT_EQ (events.take(), "");

    // The dock has a place in the layout only once the library is known to hold something.
    view.setLibraryEmpty (false);
    view.setPanelWidth (250);
    view.setDockWidth (300);
    // Everything starts below the 46 px at the top. The handle follows the panel at 250, and the
    // dock's handle stands 6 px before the dock, which begins at 1200 - 300 = 900.
    EXPECT_EQ (view.panelViewport().getBounds(), juce::Rectangle<int> (0, 46, 250, 754));
    EXPECT_EQ (view.panelHandle().getBounds(), juce::Rectangle<int> (250, 46, 6, 754));
    EXPECT_EQ (view.dock().getBounds(), juce::Rectangle<int> (900, 46, 300, 754));
    EXPECT_EQ (view.dockHandle().getBounds(), juce::Rectangle<int> (894, 46, 6, 754));
    // 250 + 400 would be 650, so the panel stops at its limit of 500. The width is told when the
    // drag ends and not during it.
    view.panelHandle().onDrag (400);
    view.panelHandle().onDragEnd();
    // The steps add up, and moving right makes the dock narrower: 300 - 30 = 270, then 270 + 10 =
    // 280. The two steps give one event.
    view.dockHandle().onDrag (30);
    view.dockHandle().onDrag (-10);
    view.dockHandle().onDragEnd();
    EXPECT_EQ (events.take(), "panel 500, dock 280");

    // Narrower than 240 px: the panel and the dock get no width, the handles 6 px each.
    view.setSize (200, 400);
    EXPECT_EQ (view.panelViewport().getWidth(), 0);
    EXPECT_EQ (view.dock().getWidth(), 0);
    EXPECT_EQ (view.panelHandle().getWidth(), 6);
    EXPECT_EQ (view.dockHandle().getWidth(), 6);

    view.sidebarButton().onClick();
    EXPECT_FALSE (view.filtersShown());
    EXPECT_EQ (view.sidebarButton().getButtonText(), "Show filters");
    EXPECT_FALSE (view.panelViewport().isVisible());
    EXPECT_EQ (events.take(), "filters hidden");
}

// The number of sort entries depends on the mode and on whether similar items are shown. With a
// similar source the list is shorter and ends in "Similarity".
TEST (FilterStudioView, buildsSortEntriesPerModeAndSimilarSource)
{
    const struct
    {
        int mode;
        bool similar;
        int count;
        juce::String last;
    } cases[] = {{0, false, 6, "Oldest first"}, {1, false, 6, "Oldest first"}, {0, true, 5, "Similarity"},
                 {1, true, 5, "Similarity"},    {2, false, 4, "Oldest first"}, {2, true, 3, "Similarity"}};
    for (const auto& c : cases)
    {
        FilterStudioView view;
        view.setSize (1000, 600);
        view.setMode (c.mode);
        // The number passed, 4 or in mode 2 just 2, is one less than the number of entries, so it
        // is the place of "Similarity" in the list.
        view.setSimilarSource (c.similar ? "Clip 1" : "", c.similar ? (c.mode == 2 ? 2 : 4) : 0);
        EXPECT_EQ (view.sortChoice().getItems().size(), c.count) << c.mode << c.similar;
        EXPECT_EQ (view.sortChoice().getItems()[c.count - 1], c.last);
        // The selection shown has to match the stored index, however the list was rebuilt.
        EXPECT_EQ (view.sortChoice().getSelectedIndex(), view.sortIndex());
        EXPECT_EQ (view.groupSwitch().isVisible(), c.mode != 1);
    }

    // "Newest first" kept through a switch to mode 2 shows no selection there.
    FilterStudioView view;
    Events events (view);
    // Mode 2 has four entries with indexes 0 to 3, so the stored 4 has no entry there. It is kept
    // all the same, so switching the mode back would find it again.
    view.setSortIndex (4);
    view.setMode (2);
    EXPECT_EQ (view.sortIndex(), 4);
    EXPECT_EQ (view.sortChoice().getSelectedIndex(), -1);
    // Acts as a choice in the list: the index is stored and told.
    view.sortChoice().onChange (1);
    EXPECT_EQ (view.sortIndex(), 1);
    // Setting, resetting and changing the mode are silent, so the choice made in the list is the
    // single event.
    view.resetSort();
    EXPECT_EQ (view.sortChoice().getSelectedIndex(), 0);
    EXPECT_EQ (events.take(), "sort 1");
}

// The dock needs a library that is not empty, no loading, no message and no closing by the user.
// The test breaks these conditions one after another.
TEST (FilterStudioView, loadingKeepsItsStartAndTheDockFollowsItsRule)
{
    FilterStudioView view;
    double now = 100.0;
    // The clock is replaced by a variable, so the start times can be compared exactly and the test
    // does not wait.
    view.clock = [&] { return now; };
    view.setSize (1200, 800);
    EXPECT_FALSE (view.dock().isVisible()) << "the library starts empty";
    view.setLibraryEmpty (false);
    EXPECT_TRUE (view.dock().isVisible());

    view.setLoading (true);
    now = 101.0;
    // A repeated call must not move the start from 100 to 101, or a loading display based on it
    // would begin again each time.
    view.setLoading (true);
    EXPECT_EQ (view.loadingSince(), 100.0);
    EXPECT_FALSE (view.dock().isVisible());
    EXPECT_EQ (view.emptyText(), "");
    view.setLoading (false);
    // -1 means that nothing is loading, and ending a loading that has already ended leaves it so.
    EXPECT_EQ (view.loadingSince(), -1.0);
    EXPECT_TRUE (view.dock().isVisible());
    view.setLoading (false);
    EXPECT_EQ (view.loadingSince(), -1.0);

    view.setLoading (true);
    view.setResults (tiles (3), "3 patterns from 4 clips", {});
    EXPECT_EQ (view.loadingSince(), -1.0) << "results end loading";
    EXPECT_TRUE (view.dock().isVisible());

    // A message replaces the whole content: it clears the heading and hides the dock with its
    // handle as well as the button for adding projects.
    view.showMessage ("The filter studio could not be read. Details are in the log.");
    EXPECT_FALSE (view.dock().isVisible());
    EXPECT_FALSE (view.dockHandle().isVisible());
    EXPECT_EQ (view.emptyText(), "The filter studio could not be read. Details are in the log.");
    EXPECT_EQ (view.heading(), "");
    EXPECT_FALSE (view.addProjectsButton().isVisible());

    // The close button hides the dock until content names an item again.
    view.setResults (tiles (3), "3 patterns", {});
    Events events (view);
    view.chooseTile (2, true);
    // Closing also clears the selection, but tells only "dock closed" and no selection of id 0.
    view.dock().onClose();
    EXPECT_TRUE (view.isDockClosed());
    EXPECT_EQ (view.tiles().selectedId(), 0);
    EXPECT_FALSE (view.dock().isVisible());
    // Empty content has the id 0 and names no item, so it must not open the dock that the user has
    // just closed.
    view.setDockContent ({});
    EXPECT_FALSE (view.dock().isVisible());
    view.setDockContent (details (2));
    EXPECT_TRUE (view.dock().isVisible());
    EXPECT_EQ (view.dockItemId(), 2);
    EXPECT_EQ (events.take(), "select 2 activate, dock closed");
}

// A move returns true when the selection has changed and false when it could not, so the caller
// can tell whether the key was used.
TEST (FilterStudioView, movesPlaysAndChoosesTiles)
{
    FilterStudioView view;
    view.setSize (1200, 500);
    view.setLibraryEmpty (false);
    Events events (view);
    EXPECT_FALSE (view.moveSelection (1, 0)) << "no tiles";
    view.setResults (tiles (7), "7 patterns", {});
    // New results select nothing by themselves, so there is nothing to play yet, and a move by (0,
    // 0) has no direction.
    EXPECT_FALSE (view.playSelection());
    EXPECT_FALSE (view.moveSelection (0, 0));
    EXPECT_TRUE (view.moveSelection (0, 1)) << "no selection: the first tile";
    EXPECT_EQ (view.tiles().selectedId(), 1);

    // Two tiles with the same top edge share a row. The steps below need at least two columns to
    // tell a move sideways from a move down.
    const int columns = view.tiles().tileRect (1).getY() == view.tiles().tileRect (0).getY() ? 2 : 1;
    ASSERT_GT (columns, 1);
    // With both directions given, the vertical 5 is dropped and the selection goes one tile to the
    // right.
    EXPECT_TRUE (view.moveSelection (1, 5)) << "dx wins over dy";
    EXPECT_EQ (view.tiles().selectedId(), 2);
    EXPECT_TRUE (view.moveSelection (0, 1));
    EXPECT_GT (view.tiles().selectedIndex(), 1);
    view.chooseTile (7, false);
    EXPECT_FALSE (view.moveSelection (1, 0)) << "the last tile";
    EXPECT_FALSE (view.moveSelection (0, 1)) << "the last row";
    // A step past the start stops at the first tile instead of failing; it still counts as a move,
    // since the selection changed.
    EXPECT_TRUE (view.moveSelection (-50, 0));
    EXPECT_EQ (view.tiles().selectedId(), 1);

    // The chosen tile is scrolled into view.
    view.chooseTile (7, false);
    // Id 7 is at index 6. Both rectangles are in the coordinates of the scrolled content, so they
    // can be compared directly.
    const auto rect = view.tiles().tileRect (6);
    EXPECT_TRUE (view.tileViewport().getViewArea().contains (rect));

    // Drops the events of the moves above, so the next check begins with an empty list.
    events.take();
    // The id can belong to an item that has no tile among the results. It stays selected with
    // index -1 and can still be played.
    view.chooseTile (99, true);
    EXPECT_EQ (view.tiles().selectedId(), 99);
    EXPECT_EQ (view.tiles().selectedIndex(), -1);
    EXPECT_TRUE (view.playSelection());
    EXPECT_EQ (events.take(), "select 99 activate, play");
    view.onPlaySelection = nullptr;
    EXPECT_TRUE (view.playSelection()) << "true even when not wired";

    // New results keep a selection that is still among them.
    view.chooseTile (3, false);
    // Four results still contain id 3 and keep it selected; two results do not, so the key goes
    // back to 0.
    view.setResults (tiles (4), "4 patterns", {});
    EXPECT_EQ (view.selectedKey(), 3);
    view.setResults (tiles (2), "2 patterns", {});
    EXPECT_EQ (view.selectedKey(), 0);
    EXPECT_EQ (view.firstTileId(), 1);

    // A click in a tile's picture selects it and asks to play from there.
    view.tiles().onPictureClick (2, 0.5);
    EXPECT_EQ (view.tiles().selectedId(), 2);
    view.setDockContent (details (2));
    // Seeking in the dock goes the same way as a click in a tile's picture and uses the id of the
    // dock's item.
    view.dock().onSeek (0.3);
    // Cuts off the selection events before the first "play from". The rest must match to the end,
    // so nothing may follow the second one.
    EXPECT_EQ (events.take().fromFirstOccurrenceOf ("play from", true, false), "play from 2 0.5, play from 2 0.3");
}

// Covers the header's search terms, the note on hidden items and the texts for an empty list,
// which depend on both the library and the mode.
TEST (FilterStudioView, showsSearchTermsHiddenNoteAndEmptyTexts)
{
    FilterStudioView view;
    view.setSize (1400, 600);
    EXPECT_TRUE (view.addProjectsButton().isVisible());
    EXPECT_EQ (view.emptyText(), "No projects have been read yet.");
    // An empty library and a search without results need different texts. From here on, the
    // filters are named as the reason.
    view.setLibraryEmpty (false);
    EXPECT_FALSE (view.addProjectsButton().isVisible());
    const struct
    {
        int mode;
        juce::String text;
    } cases[] = {{0, "No patterns match your filters."},
                 {1, "No files match your filters."},
                 {2, "No patterns or files match your filters."}};
    for (const auto& c : cases)
    {
        view.setMode (c.mode);
        EXPECT_EQ (view.emptyText(), c.text);
    }
    view.setMode (0);

    // Two short terms fit, so both get a chip and no dots are needed.
    view.setSearchTerms (std::vector<StudioSearchTerm> {{"MUST", "bass"}, {"", "sunset"}});
    EXPECT_EQ (view.headerBand().getHeight(), 64);
    EXPECT_EQ (view.termChips().size(), 2u);
    EXPECT_TRUE (view.overflowDots().isEmpty());
    EXPECT_EQ (view.termChips()[0].getHeight(), 18);

    std::vector<std::pair<juce::String, juce::String>> many;
    // Forty terms are far too many for 1400 px, so the chips that do not fit are replaced by dots
    // 15 px wide, 14 px from the right edge.
    for (int i = 0; i < 40; ++i)
        many.emplace_back ("NOT", "word" + juce::String (i));
    view.setSearchTerms (many);
    const auto dots = view.overflowDots();
    EXPECT_EQ (dots.getWidth(), 15);
    EXPECT_EQ (dots.getRight(), view.headerBand().getRight() - 14);

    view.setResults (tiles (2), "2 patterns", "3 without notes hidden");
    EXPECT_TRUE (view.showButton().isVisible());
    EXPECT_EQ (view.headerBand().getHeight(), 64) << "results leave the terms to their own setter";
    // The tiles begin below three strips: 46 px at the top, 64 px for the terms and 28 px more, at
    // y 138.
    EXPECT_EQ (view.tileArea().getY(), 46 + 64 + 28);
    EXPECT_EQ (view.showButton().getWidth(), 65);
    EXPECT_EQ (view.emptyText(), "");

    Events events (view);
    // Clearing the filters has to empty the search field as well, and it tells a single event for
    // both.
    view.searchField().setText ("kick");
    view.filterPanel().onClear();
    EXPECT_EQ (view.searchField().getText(), "");
    EXPECT_EQ (events.take(), "clear");
}

// The content is set before the picture is taken, and single pixels are read at places worked out
// from the layout, so moved parts do not need new numbers.
TEST (FilterStudioView, paintsSelectedTileActiveRowAndDock)
{
    FilterStudioView view;
    view.setSize (1200, 700);
    view.setLibraryEmpty (false);
    StudioFilterChoice shortRow, barRow;
    shortRow.label = "Short";
    shortRow.countText = "4";
    barRow.label = "1 bar";
    barRow.countText = "9";
    barRow.selected = true;
    view.setFilterChoices ({shortRow, barRow}, {});
    view.setResults (tiles (5), "5 patterns from 9 clips", {});
    view.setSearchTerms (std::vector<StudioSearchTerm> {{"MUST", "bass"}});
    view.chooseTile (2, true);
    auto d = details (2);
    d.length = "1 bar";
    view.setDockContent (d);
    const auto image = snapshotSaved (view, "filter-studio");

    using studiotest::argbAt;
    // The tile with id 2 is at index 1. Adding the viewport's position turns its content
    // coordinates into those of the picture, which holds while the list is not scrolled.
    const auto tileRect = view.tiles().tileRect (1) + view.tileViewport().getPosition();
    EXPECT_EQ (argbAt (image, {tileRect.getCentreX(), tileRect.getY()}), 0xffff8c00u) << "selected border";
    const auto dock = view.dock().getBounds();
    // A point 4 px inside the lower left corner shows the dock's plain background, away from its
    // content.
    EXPECT_EQ (argbAt (image, {dock.getX() + 4, dock.getBottom() - 4}), 0xff212429u);

    auto& panel = view.filterPanel();
    // Stays -1 if no such row is found. The assert below then stops the test before a pixel
    // outside the panel is read.
    int rowY = -1;
    for (const auto& r : panel.hitRows())
        if (r.kind == 0 && r.index == 1)
            rowY = r.bounds.getY() + 3;
    ASSERT_GE (rowY, 0);
    // The hit rows are measured inside the panel, so the viewport's position is added to read them
    // from the picture of the whole view.
    const auto origin = view.panelViewport().getPosition();
    EXPECT_EQ (argbAt (image, origin + juce::Point<int> (0, rowY)), 0xffff8c00u) << "the active row's bar";
    EXPECT_EQ (argbAt (image, origin + juce::Point<int> (150, rowY)), 0xff2a1f10u) << "the active row";
    EXPECT_EQ (argbAt (image, {view.headerBand().getCentreX(), view.headerBand().getY() + 2}), 0xff1a1d21u);
}
} // namespace sarnik
