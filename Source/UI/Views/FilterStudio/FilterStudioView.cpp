/*
 * Lays out and paints a browser of tiles with a toolbar, a filter panel on the left and a details
 * dock on the right. Input from the child controls goes out through optional callbacks, and the
 * owner answers through setters that store the new state and refresh the view. Results, a message
 * and loading share the middle area; a loadingStart below zero means that nothing is loading. The
 * dock's visibility follows from these, so updateDockVisibility() has to run before resized(),
 * which gives room only to a visible dock. One timer drives the loading animation and the
 * playheads.
 */
#include "UI/Views/FilterStudio/FilterStudioView.h"

#include "UI/Controls/LoadingCard.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
constexpr int toolbarHeight = 46;
// Limits for the widths set by dragging or by the owner. In a small window resized() can still
// make the panel or the dock narrower, without changing the stored width.
constexpr int minPanel = 190, maxPanel = 500, minDock = 260, maxDock = 520;

// The whole text is the key for its translation. If a single character changes, existing
// translations no longer match and the English text appears.
const char* const searchHelp
    = "Search names, artist, genre and comment\nbass sub  -  either word\n+bass +sunset  -  both words must "
      "appear\nbass AND sunset  -  the same\n\"kick loop\"  -  these words in this order\nkick -808  -  kick, but "
      "not 808\nAll words must fit the same clip in the same project.\nWords may be incomplete: ware finds "
      "\"Warehouse\".\nKeys are not searched here: use the Key filter on the left.";

const char* const trailingText = "in names, artist, genre and comment";

// Measures in the 11 px font that paint() uses for the toolbar labels and the search terms. The
// two must stay alike, or the boxes no longer fit their text.
int textWidth (const juce::String& text, bool bold = false)
{
    return (int) std::ceil (uiFont (11.0f, bold).getStringWidthFloat (text));
}
} // namespace

// JUCE calls this when the visible part of the grid moves or changes size. The callback may be
// unset.
void FilterStudioView::TileViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    if (onVisibleAreaChanged)
        onVisibleAreaChanged();
}

// Connects the child controls to the callbacks of this view. Each lambda tests its callback at the
// time of the event, so the owner may set callbacks after construction.
FilterStudioView::FilterStudioView()
    : search (TRANS ("Search clips and samples in all projects")), sort (TRANS ("Sort")),
      sidebar (TRANS ("Hide filters"), 1)
{
    search.setHelpText (TRANS (searchHelp));
    sidebar.setCompact (true);
    sidebar.setSidebarGlyph (1);
    sidebar.setTitle (TRANS ("Hide filters"));
    // With false the viewport does not delete what it shows, because the panel is a member of this
    // view. The same holds for the tile grid below.
    panelView.setViewedComponent (&panel, false);
    panelView.setScrollBarsShown (true, false);
    tileView.setViewedComponent (&tileGrid, false);
    tileView.setScrollBarsShown (true, false);
    groupToggle.setOn (true, false);

    for (juce::Component* child : std::initializer_list<juce::Component*> { &search, &sort, &show, &addProjects,
                                                                             &sidebar, &panelView, &panelResizer,
                                                                             &groupToggle, &tileView, &dockResizer,
                                                                             &dockView })
        addAndMakeVisible (child);
    // Both stay hidden until resized() finds a line about hidden results or an empty library.
    show.setVisible (false);
    addProjects.setVisible (false);

    search.onTextChanged = [this] (const juce::String& text)
    {
        if (onSearchChanged)
            onSearchChanged (text);
    };
    search.onSearchCommitted = [this] (const juce::String& text)
    {
        if (onSearchCommitted)
            onSearchCommitted (text);
    };
    search.onClearRecent = [this]
    {
        if (onClearRecentSearches)
            onClearRecentSearches();
    };
    search.onLeaveSimilar = [this]
    {
        if (onLeaveSimilar)
            onLeaveSimilar();
    };
    // The index is kept here as well, so that rebuildSortEntries() can select it again when the
    // list of entries changes.
    sort.onChange = [this] (int index)
    {
        sortAt = index;
        if (onSortChanged)
            onSortChanged (index);
    };
    show.onClick = [this]
    {
        if (onShowHidden)
            onShowHidden();
    };
    addProjects.onClick = [this]
    {
        if (onAddProjects)
            onAddProjects();
    };
    // The state changes before the owner hears of it. setFiltersShown() does not call
    // onFiltersShownChanged itself, so the owner can use it without an echo.
    sidebar.onClick = [this]
    {
        setFiltersShown (! filtersOn);
        if (onFiltersShownChanged)
            onFiltersShownChanged (filtersOn);
    };
    groupToggle.onToggle = [this] (bool on)
    {
        grouped = on;
        groupToggle.setOn (on, false);
        if (onGroupSameNotesChanged)
            onGroupSameNotesChanged (on);
    };
    // Each step of the drag changes the stored width at once, while the owner is told the width
    // only at the end of the drag.
    panelResizer.onDrag = [this] (int dx)
    {
        panelWide = juce::jlimit (minPanel, maxPanel, panelWide + dx);
        resized();
    };
    panelResizer.onDragEnd = [this]
    {
        if (onPanelWidthChanged)
            onPanelWidthChanged (panelWide);
    };
    // The dock is on the right, so moving left widens it: from 300 px, a dx of -20 gives 320.
    dockResizer.onDrag = [this] (int dx)
    {
        dockWide = juce::jlimit (minDock, maxDock, dockWide - dx);
        resized();
    };
    dockResizer.onDragEnd = [this]
    {
        if (onDockWidthChanged)
            onDockWidthChanged (dockWide);
    };

    panel.onChoice = [this] (int list, int index)
    {
        if (onFilterChoice)
            onFilterChoice (list, index);
    };
    panel.onFacetChoice = [this] (int facet, int index)
    {
        if (onFacetChoice)
            onFacetChoice (facet, index);
    };
    panel.onTypeChip = [this] (int family, int index)
    {
        if (onTypeChip)
            onTypeChip (family, index);
    };
    // Clearing the filters empties the search field too, and does so before the owner is told.
    panel.onClear = [this]
    {
        search.setText ({});
        if (onClearFilters)
            onClearFilters();
    };
    panel.onUiStateChanged = [this]
    {
        if (onSectionsChanged)
            onSectionsChanged();
    };
    panel.pluginSection().onPluginFilter = [this] (const juce::String& key, int role, bool missing)
    {
        if (onPluginFilter)
            onPluginFilter (key, role, missing);
    };

    // A click on the tile and one on its play button do the same: they select the tile and report
    // it with activate set.
    tileGrid.onTileClick = [this] (std::int64_t id) { chooseTile (id, true); };
    tileGrid.onPlayButton = [this] (std::int64_t id) { chooseTile (id, true); };
    // Selects the tile without calling onTileSelected; the owner learns of it through
    // onTilePlayFrom, together with the position.
    tileGrid.onPictureClick = [this] (std::int64_t id, double position)
    {
        tileGrid.setSelectedId (id);
        if (onTilePlayFrom)
            onTilePlayFrom (id, position);
    };
    tileGrid.onDragOut = [this] (std::int64_t id, juce::Component& source)
    {
        if (onTileDragStart)
            onTileDragStart (id, source);
    };
    tileGrid.onSaveRequested = [this] (std::vector<std::int64_t> ids)
    {
        if (onSaveTiles)
            onSaveTiles (std::move (ids));
    };
    // The event made up here carries the present mouse position, no modifier keys and no clicks,
    // so the grid sees a plain move. An empty grid has neither a hover to correct nor tiles to
    // report.
    tileView.onVisibleAreaChanged = [this]
    {
        if (tileGrid.items().empty())
            return;
        // The hover follows the content under a still mouse.
        if (tileGrid.isMouseOver (true))
            tileGrid.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                  tileGrid.getMouseXYRelative().toFloat(), juce::ModifierKeys(),
                                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &tileGrid, &tileGrid,
                                                  juce::Time::getCurrentTime(),
                                                  tileGrid.getMouseXYRelative().toFloat(),
                                                  juce::Time::getCurrentTime(), 0, false));
        if (onVisibleTilesChanged)
            onVisibleTilesChanged();
    };

    // dockClosed keeps the dock shut through new results, until setDockContent() brings an item
    // with an id other than 0.
    dockView.onClose = [this]
    {
        tileGrid.setSelectedId (0);
        dockClosed = true;
        updateDockVisibility();
        resized();
        if (onDockClosed)
            onDockClosed();
    };
    dockView.onPlay = [this]
    {
        if (onPlaySelection)
            onPlaySelection();
    };
    // The position refers to the item in the dock, so that item's id goes along and not the id
    // selected in the grid.
    dockView.onSeek = [this] (double position)
    {
        if (onTilePlayFrom)
            onTilePlayFrom (dockView.content().id, position);
    };

    rebuildSortEntries();
    updateDockVisibility();
}

// The timer callback uses tileGrid and dockView, so it has to stop before these members are
// destroyed. The Timer base class is destroyed only after them.
FilterStudioView::~FilterStudioView()
{
    stopTimer();
}

// Times are in seconds. A clock that is set replaces the system counter and has to return seconds
// too, since loadingStart and the playheads are compared with this value.
double FilterStudioView::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

// The surface ------------------------------------------------------------------

void FilterStudioView::setResults (std::vector<StudioItem> tileList, const juce::String& headingLine,
                                   const juce::String& hiddenLine)
{
    // takeResults() calls the lambda before it returns, so the captured references stay valid and
    // the list can be moved.
    takeResults ([&] { tileGrid.setItems (std::move (tileList)); }, headingLine, hiddenLine);
}

// Takes the same path as setResults(), but hands the grid ids in place of whole items.
void FilterStudioView::setResultIds (const std::vector<std::int64_t>& ids, const juce::String& headingLine,
                                     const juce::String& hiddenLine)
{
    takeResults ([&] { tileGrid.setItemIds (ids); }, headingLine, hiddenLine);
}

// Ends loading and any message, then swaps the tiles. The selected id is read before the swap and
// kept if the new results hold that tile; otherwise the selection is cleared. The view goes back
// to the top in either case.
void FilterStudioView::takeResults (const std::function<void()>& setTiles, const juce::String& headingLine,
                                    const juce::String& hiddenLine)
{
    headingText = headingLine;
    hiddenText = hiddenLine;
    shownMessage.clear();
    loadingStart = -1.0;
    const auto selected = tileGrid.selectedId();
    setTiles();
    if (selected != 0 && tileGrid.selectedIndex() < 0)
        tileGrid.setSelectedId (0);
    updateDockVisibility();
    tileView.setViewPosition (0, 0);
    resized();
    repaint();
}

// The tiles have to go as well, because emptyText() gives the message only while the grid is
// empty. The message stays until results come, loading starts or another message replaces it.
void FilterStudioView::showMessage (const juce::String& text)
{
    shownMessage = text;
    loadingStart = -1.0;
    headingText.clear();
    hiddenText.clear();
    terms.clear();
    tileGrid.setItems ({});
    setDockContent ({});
    updateDockVisibility();
    resized();
    repaint();
}

// An id of 0 stands for no item: it clears the selection but does not close the dock. Any other id
// undoes an earlier closing by the user.
void FilterStudioView::setDockContent (StudioDetails details)
{
    if (details.id != 0)
        dockClosed = false;
    else
        tileGrid.setSelectedId (0);
    dockView.showItem (std::move (details));
    updateDockVisibility();
    resized();
}

// Selects a tile, tells the owner and scrolls just far enough to show it. The index is read after
// the callback, since the owner may have changed the results in it; if the tile is gone, there is
// nothing to scroll to.
void FilterStudioView::chooseTile (std::int64_t id, bool activate)
{
    tileGrid.setSelectedId (id);
    if (onTileSelected)
        onTileSelected (id, activate);
    const int index = tileGrid.selectedIndex();
    if (index < 0)
        return;
    const auto rect = tileGrid.tileRect (index);
    const auto visible = tileView.getViewArea();
    // A tile above the view is brought to its top edge, one below to its bottom edge. With 400 to
    // 1000 in view, a tile from 950 to 1100 scrolls the view to 1100 - 600 = 500.
    if (rect.getY() < visible.getY())
        tileView.setViewPosition (0, rect.getY());
    else if (rect.getBottom() > visible.getBottom())
        tileView.setViewPosition (0, rect.getBottom() - visible.getHeight());
}

// The dock is served first, because the peaks are then moved into the grid and can't be used here
// after that. An id of 0 does not count as a match with a dock that holds no item.
void FilterStudioView::setTileWaveform (std::int64_t id, std::vector<PeakRecord> peaks, const juce::String& text)
{
    if (dockView.content().id == id && id != 0)
        dockView.setPreviewPeaks (peaks, text);
    tileGrid.setTileWaveform (id, std::move (peaks), text);
}

void FilterStudioView::setTileNotes (std::int64_t id, std::shared_ptr<const NotePicture> notes,
                                     const juce::String& text)
{
    tileGrid.setTileNotes (id, std::move (notes), text);
}

// An id of 0 means that nothing plays, and both places then get no position. The dock shows the
// play state only if its own item is the one that plays.
void FilterStudioView::tilePlayhead (std::int64_t id, std::optional<double> lengthSeconds, double position)
{
    const auto at = id != 0 ? std::optional<double> (position) : std::nullopt;
    tileGrid.setPlayhead (id, at, lengthSeconds);
    dockView.setPlayState (id != 0 && id == dockView.content().id, at, lengthSeconds);
    // When play ends, a playhead may not be gone yet. The timer goes on repainting until it is,
    // and timerCallback() then stops it.
    if (id == 0 && ! isAnimationIdle())
        startTimerHz (60);
}

void FilterStudioView::setSearchTerms (std::vector<std::pair<juce::String, juce::String>> pairs)
{
    std::vector<StudioSearchTerm> list;
    for (auto& [label, text] : pairs)
        list.push_back ({ label, text });
    setSearchTerms (std::move (list));
}

// resized() must run before the next paint, since paint() reads a label box and a chip box for
// each term by index. It also makes the band taller when there are terms.
void FilterStudioView::setSearchTerms (std::vector<StudioSearchTerm> list)
{
    terms = std::move (list);
    resized();
    repaint();
}

// An empty name ends the similar search. NAME is replaced after the translation, so each
// translation has to keep that word. The sort index comes along because the list of entries
// changes at the same time.
void FilterStudioView::setSimilarSource (const juce::String& name, int index)
{
    similarActive = name.isNotEmpty();
    search.setSimilarTag (name.isEmpty() ? juce::String() : TRANS ("Similar to: NAME").replace ("NAME", name));
    sortAt = index;
    rebuildSortEntries();
}

// Modes outside 0 to 2 are pulled to the nearest one, so 5 becomes 2. Mode 1 does not offer the
// grouping of same notes, so its toggle is hidden.
void FilterStudioView::setMode (int mode)
{
    currentMode = juce::jlimit (0, 2, mode);
    panel.setMode (currentMode);
    rebuildSortEntries();
    groupToggle.setVisible (currentMode != 1);
    resized();
}

void FilterStudioView::setSortIndex (int index)
{
    sortAt = index;
    rebuildSortEntries();
}

void FilterStudioView::resetSort()
{
    setSortIndex (0);
}

void FilterStudioView::setGroupSameNotes (bool group)
{
    grouped = group;
    groupToggle.setOn (group, false);
}

// A second call with true keeps the first start time, so the animation does not begin again. A
// call with false does nothing if loading has already ended, for example through takeResults() or
// showMessage().
void FilterStudioView::setLoading (bool loading)
{
    if (loading)
    {
        if (loadingStart < 0.0)
            loadingStart = now();
        // Old texts, terms, tiles and the dock's item are cleared, so that nothing out of date
        // shows beside the loading card.
        shownMessage.clear();
        headingText.clear();
        hiddenText.clear();
        terms.clear();
        tileGrid.setItems ({});
        dockView.showItem ({});
        tileGrid.setSelectedId (0);
        updateDockVisibility();
        resized();
        startTimerHz (30);
        repaint();
        return;
    }
    if (loadingStart < 0.0)
        return;
    loadingStart = -1.0;
    updateDockVisibility();
    resized();
    repaint();
}

// A width of 100 becomes 190, and one of 600 becomes 500.
void FilterStudioView::setPanelWidth (int width)
{
    panelWide = juce::jlimit (minPanel, maxPanel, width);
    resized();
}

// The button's text names what the next click will do, not what is shown now.
void FilterStudioView::setFiltersShown (bool shown)
{
    filtersOn = shown;
    const auto text = shown ? TRANS ("Hide filters") : TRANS ("Show filters");
    sidebar.setButtonText (text);
    sidebar.setTitle (text);
    sidebar.setSidebarGlyph (shown ? 1 : 2);
    resized();
}

void FilterStudioView::setDockWidth (int width)
{
    dockWide = juce::jlimit (minDock, maxDock, width);
    resized();
}

// An empty library hides the filter panel and the dock, and lets resized() show the button for
// adding projects unless a message or loading takes its place.
void FilterStudioView::setLibraryEmpty (bool empty)
{
    emptyLibrary = empty;
    updateDockVisibility();
    resized();
    repaint();
}

void FilterStudioView::setFilterChoices (std::vector<StudioFilterChoice> lengths,
                                         std::vector<StudioFilterChoice> pitches)
{
    panel.setChoices (std::move (lengths), std::move (pitches));
}

void FilterStudioView::setFilters (StudioFacetTexts facets)
{
    panel.setValues (std::move (facets));
}

void FilterStudioView::setTypeChoices (StudioTypeSection section)
{
    panel.setTypeChoices (std::move (section));
}

// Copies the rows into the plugin section and reads the chosen plugin from them. If several rows
// are marked, the last one counts; if none is, the chosen name is empty.
void FilterStudioView::setPlugins (std::vector<StudioPluginFacetRow> rows)
{
    std::vector<PluginChoice> choices;
    juce::String chosen;
    for (const auto& row : rows)
    {
        choices.push_back ({ row.pluginName, row.displayName, row.secondText, row.countText, row.selected, row.empty,
                             row.tooltip });
        if (row.selected)
            chosen = row.pluginName;
    }
    auto& section = panel.pluginSection();
    // The choices go in before the selection, and the panel is rebuilt last, so that it shows
    // both.
    section.setPlugins (std::move (choices));
    // The rows carry the chosen plugin; role and the missing switch stay as the section shows them.
    section.setSelection (chosen, section.role(), section.missing());
    panel.rebuild();
}

void FilterStudioView::setPluginSelection (const juce::String& id, int role, bool missing)
{
    panel.pluginSection().setSelection (id, role, missing);
    panel.rebuild();
}

void FilterStudioView::setDockNotes (std::shared_ptr<const NotePicture> notes, const juce::String& caption)
{
    dockView.setItemDetails (std::move (notes), caption);
}

void FilterStudioView::setSimilarItems (std::vector<StudioSimilarClip> items, bool busy, const juce::String& text)
{
    dockView.setSimilarItems (std::move (items), busy, text);
}

void FilterStudioView::setSimilarProgress (std::size_t done, std::size_t total)
{
    dockView.setSimilarProgress (done, total);
}

void FilterStudioView::setSimilarNotes (std::int64_t id, std::shared_ptr<const NotePicture> notes)
{
    dockView.setSimilarNotes (id, std::move (notes));
}

void FilterStudioView::setSimilarPeaks (std::int64_t id, std::vector<PeakRecord> peaks)
{
    dockView.setSimilarPeaks (id, std::move (peaks));
}

// The ids keep the order in which the dock holds its items.
std::vector<std::int64_t> FilterStudioView::similarIds()
{
    std::vector<std::int64_t> ids;
    for (const auto& item : dockView.similarItems())
        ids.push_back (item.id);
    return ids;
}

// Returns 0 for an empty grid, the same value that stands for no selection.
std::int64_t FilterStudioView::firstTileId()
{
    return tileGrid.items().empty() ? 0 : tileGrid.items().front().id;
}

// Commands -----------------------------------------------------------------------

void FilterStudioView::setMotion (bool filesMove, bool patternsMove)
{
    // Changing the motion can leave nothing to animate, and the timer then has no more work.
    tileGrid.setMotion (filesMove, patternsMove);
    dockView.setPlayheadEnabled (filesMove, patternsMove);
    if (isAnimationIdle())
        stopTimer();
}

// Moves by dx in list order, or by dy rows if dx is 0. Returns false if the selection stays: no
// tiles, no step, or already at the edge. With 10 tiles and the last one selected, a dx of 1 is
// limited to index 9 again, so the result is false. Tiles are chosen with activate off, unlike
// clicks.
bool FilterStudioView::moveSelection (int dx, int dy)
{
    const int count = (int) tileGrid.items().size();
    if ((dx == 0 && dy == 0) || count == 0)
        return false;
    const int index = tileGrid.selectedIndex();
    // Without a selection, the first step goes to the first tile, whatever the direction.
    if (index < 0)
    {
        chooseTile (tileGrid.items().front().id, false);
        return true;
    }
    const int target = dx == 0 ? tileGrid.rowNeighbour (index, dy) : juce::jlimit (0, count - 1, index + dx);
    if (target < 0 || target == index)
        return false;
    chooseTile (tileGrid.items()[(size_t) target].id, false);
    return true;
}

// The result tells whether a tile is selected, even if no callback is set.
bool FilterStudioView::playSelection()
{
    if (tileGrid.selectedId() == 0)
        return false;
    if (onPlaySelection)
        onPlaySelection();
    return true;
}

// The dock shows unless the user closed it, the library is empty, a message is up or loading runs.
// This sets visibility only; sharing out the room is left to resized().
void FilterStudioView::updateDockVisibility()
{
    const bool visible = ! dockClosed && ! emptyLibrary && shownMessage.isEmpty() && loadingStart < 0.0;
    dockView.setVisible (visible);
    dockResizer.setVisible (visible);
}

juce::StringArray FilterStudioView::sortEntries() const
{
    // The stored sort is an index, so the shown names are translated freely.
    const juce::String most = TRANS ("Most used"), name = TRANS ("Name"), similarity = TRANS ("Similarity"),
                       newest = TRANS ("Newest first"), oldest = TRANS ("Oldest first"),
                       shortest = TRANS ("Shortest first"), longest = TRANS ("Longest first");
    // Since the position is what counts, moving an entry changes what a stored index means. Index
    // 2 is Newest first in this mode, but Shortest first in the others and Similarity during a
    // similar search here.
    if (currentMode == 2)
        return similarActive ? juce::StringArray { most, name, similarity }
                             : juce::StringArray { most, name, newest, oldest };
    if (similarActive)
        return { most, name, shortest, longest, similarity };
    return { most, name, shortest, longest, newest, oldest };
}

void FilterStudioView::rebuildSortEntries()
{
    sort.setItems (sortEntries(), sortAt);
}

// True when there is no loading and both playheads are gone. One time value serves both tests, so
// they judge the same moment.
bool FilterStudioView::isAnimationIdle() const
{
    const double t = now();
    return loadingStart < 0.0 && tileGrid.playhead().isGone (t) && dockView.playhead().isGone (t);
}

// Repaints just the parts that move, not the whole view, and lets the timer end itself once all is
// at rest.
void FilterStudioView::timerCallback()
{
    tileGrid.repaintPlayingTile();
    dockView.repaint (dockView.previewArea());
    if (loadingStart >= 0.0)
        repaint (tilesRect);
    if (isAnimationIdle())
        stopTimer();
}

// Layout -------------------------------------------------------------------------

void FilterStudioView::layoutToolbar (juce::Rectangle<int> bar)
{
    // W is the free width and cursor its left end. The sidebar button takes from the left, the
    // toggle, the sort list and their labels take from the right, where cursor + W is the free
    // edge, and the search field gets the rest. On a bar 1000 px wide, the button and its gap
    // leave W = 930 at 54, so the 34 px toggle starts at 950 and ends 16 px before the edge.
    const int x = bar.getX(), y = bar.getY(), H = bar.getHeight();
    int W = juce::jmax (0, bar.getWidth() - 32);
    int cursor = x + 16;
    const int bw = juce::jmin (26, W);
    W -= bw;
    // In a narrow bar the slot shrinks, but the button keeps its 26 px and is centred on the slot.
    // The toggle and the sort list follow the same pattern.
    sidebar.setBounds (cursor + (bw - 26) / 2, y + (H - 24) / 2, 26, 24);
    const int g = juce::jmin (12, W);
    W -= g;
    cursor += bw + g;

    const int tw = juce::jmin (W, currentMode == 1 ? 0 : 34);
    W -= tw;
    groupToggle.setBounds (cursor + W + (tw - 34) / 2, y + 1 + (H - 20) / 2, 34, 20);
    groupLabel = {};
    if (currentMode != 1)
    {
        // A gap, so that the label's last letter does not run into its toggle.
        W -= juce::jmin (6, W);
        const int lw = juce::jmin (W, textWidth (TRANS ("Group same notes")) + 2);
        groupLabel = { cursor + W - lw, y, lw, H };
        W -= lw;
    }
    W -= juce::jmin (12, W);
    const int cw = juce::jmin (128, W);
    sort.setBounds (cursor + W - cw + (cw - 128) / 2, y + (H - 26) / 2, 128, 26);
    W -= cw;
    W -= juce::jmin (12, W);
    const int sw = juce::jmin (W, textWidth (TRANS ("Sort")) + 2);
    sortLabel = { cursor + W - sw, y, sw, H };
    W -= sw;
    W -= juce::jmin (12, W);
    // The field is 180 to 320 px wide. With 250 px left it takes them all; with 500 it takes 320
    // and starts at the cursor.
    const int fw = juce::jlimit (180, 320, W);
    search.setBounds (cursor + (juce::jmin (W, fw) - fw) / 2, y + (H - SarnikTextField::preferredHeight()) / 2, fw,
                      SarnikTextField::preferredHeight());
}

// Adds one label box and one chip box per term, with an empty box for a missing label, so that
// paint() can use the term's index for both.
void FilterStudioView::layoutTerms (juce::Rectangle<int> row)
{
    labelRects.clear();
    chipRects.clear();
    dotsRect = {};
    termsRow = row;
    searchLabel = { row.getX(), row.getY(), textWidth (TRANS ("Search:")), 20 };
    int cursor = searchLabel.getRight() + 9;
    for (const auto& term : terms)
    {
        juce::Rectangle<int> label;
        if (term.label.isNotEmpty())
        {
            label = { cursor, row.getY(), textWidth (term.label, true), 20 };
            cursor += label.getWidth() + 5;
        }
        labelRects.push_back (label);
        // The 14 px are 7 px of padding on each side, which paint() takes off again around the
        // text.
        const int w = textWidth (term.text) + 14;
        chipRects.push_back ({ cursor, row.getY() + 1, w, 18 });
        cursor += w + 7;
    }
    trailingRect = { cursor + 3, row.getY(), textWidth (TRANS (trailingText)), 20 };
    // The trailing text comes last in the row, so its right edge tells whether anything runs over.
    // The boxes are not shortened then: termsRow loses up to 15 px and clips them in paint(), and
    // the dots go into the strip this frees.
    if (trailingRect.getRight() > row.getRight())
    {
        const int e = juce::jmin (15, row.getWidth());
        dotsRect = { row.getRight() - e, row.getY(), e, 20 };
        termsRow = row.withTrimmedRight (e);
    }
}

// Cuts the view from the outside in: toolbar, filter panel, dock, band, the line about hidden
// results, and the tiles get what is left. The order decides which part gets its room first in a
// small window.
void FilterStudioView::resized()
{
    auto area = getLocalBounds();
    toolbar = area.removeFromTop (toolbarHeight);
    toolbarLine = toolbar.withTop (toolbar.getBottom() - 1);
    layoutToolbar (toolbar);

    const int width = area.getWidth();
    if (filtersOn && ! emptyLibrary)
    {
        // The panel leaves 240 px free: with 300 px wanted and a width of 500 it gets 260.
        // panelWide keeps its value, so the panel grows back with the window.
        const int pw = juce::jmin (panelWide, juce::jmax (0, width - 240));
        panelView.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), pw)));
        panel.setSize (juce::jmax (0, pw - panelView.getScrollBarThickness()), panel.getHeight());
        panel.rebuild();
        panelResizer.setBounds (area.removeFromLeft (juce::jmin (6, area.getWidth())));
        panelView.setVisible (true);
        panelResizer.setVisible (true);
    }
    else
    {
        panelView.setBounds ({});
        panelResizer.setBounds ({});
        panelView.setVisible (false);
        panelResizer.setVisible (false);
    }
    if (dockView.isVisible())
    {
        // The dock is capped in the same way, and the next line also limits it to what the panel
        // has left.
        const int dw = juce::jmin (width, juce::jmin (dockWide, juce::jmax (0, width - 240)));
        dockView.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), dw)));
        dockResizer.setBounds (area.removeFromRight (juce::jmin (6, area.getWidth())));
    }

    // Search terms need a second row, which runs from 42 to 62 px, so the band is then 64 px high
    // instead of 40.
    band = area.removeFromTop (juce::jmin (area.getHeight(), terms.empty() ? 40 : 64));
    headingRect = { band.getX() + 14, band.getY() + 6, juce::jmax (0, band.getWidth() - 28), 28 };
    // Cleared even if there are no terms, so that no boxes of an earlier search stay behind.
    labelRects.clear();
    chipRects.clear();
    dotsRect = trailingRect = searchLabel = termsRow = {};
    if (! terms.empty())
        layoutTerms ({ band.getX() + 14, band.getY() + 42, juce::jmax (0, band.getWidth() - 28), 20 });

    hiddenRect = {};
    if (hiddenText.isNotEmpty())
    {
        const int lh = juce::jmin (28, area.getHeight());
        const auto line = area.removeFromTop (lh);
        const int W2 = juce::jmax (0, line.getWidth() - 28);
        // The button takes up to 65 px at the right end and the text gets the rest. A line of 628
        // px has 600 inside its margins, which leaves 535 for the text.
        const int sb = juce::jmin (65, W2);
        hiddenRect = { line.getX() + 14, line.getY() + 1, W2 - sb, juce::jmax (0, lh - 2) };
        show.setBounds (line.getX() + 14 + W2 - sb, line.getY() + 1, sb, juce::jmax (0, lh - 2));
    }
    show.setVisible (hiddenText.isNotEmpty());
    tilesRect = area;

    const bool hasTiles = ! tileGrid.items().empty();
    addProjects.setVisible (! hasTiles && emptyLibrary && shownMessage.isEmpty() && loadingStart < 0.0);
    addProjects.setBounds (tilesRect.getCentreX() - 100, tilesRect.getCentreY() + 22, 200, 29);
    tileView.setBounds (tilesRect);
    tileView.setVisible (hasTiles);
    // The scroll bar's width is taken off whether or not the bar shows, so the tiles do not change
    // size when the results grow long enough to scroll. The view's bounds must be set before this.
    const int tileWidth = juce::jmax (0, tileView.getWidth() - tileView.getScrollBarThickness());
    tileGrid.setSize (tileWidth, juce::jmax (tileView.getHeight(), tileGrid.contentHeight (tileWidth)));
    // Each layout with tiles is reported, so a handler that itself always calls a method ending in
    // resized() would call itself without end.
    if (hasTiles && onVisibleTilesChanged)
        onVisibleTilesChanged();
}

// Painting -----------------------------------------------------------------------

juce::String FilterStudioView::emptyText() const
{
    // The order of the tests sets the priority: tiles or loading need no text, a message comes
    // before the empty library, and that comes before the text for the mode.
    if (! tileGrid.items().empty() || loadingStart >= 0.0)
        return {};
    if (shownMessage.isNotEmpty())
        return shownMessage;
    if (emptyLibrary)
        return TRANS ("No projects have been read yet.");
    if (currentMode == 1)
        return TRANS ("No files match your filters.");
    if (currentMode == 2)
        return TRANS ("No patterns or files match your filters.");
    return TRANS ("No patterns match your filters.");
}

// Pairs the fixed texts with their boxes under the same conditions as paint(). The two have to
// change together, or the list no longer matches what is on screen.
std::vector<StudioLabel> FilterStudioView::fixedLabels() const
{
    std::vector<StudioLabel> labels { { TRANS ("Sort"), sortLabel } };
    if (currentMode != 1)
        labels.push_back ({ TRANS ("Group same notes"), groupLabel });
    if (! terms.empty())
    {
        labels.push_back ({ TRANS ("Search:"), searchLabel });
        labels.push_back ({ TRANS (trailingText), trailingRect });
    }
    return labels;
}

// The clip keeps the card inside the tile area, and the saved state puts the old clip back at the
// end. The text is drawn only when drawLoadingCard() returns true, and its fade uses the same time
// as the card.
void FilterStudioView::paintLoading (juce::Graphics& g)
{
    const double t = now() - loadingStart;
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (tilesRect);
    if (drawLoadingCard (g, tilesRect.translated (0, -30), t))
    {
        g.setFont (uiFont (15.0f, false));
        g.setColour (juce::Colour (palette::textSoft).withMultipliedAlpha ((float) loadingFadeIn (t)));
        g.drawText (TRANS ("Please wait a few seconds, the database is loading"),
                    juce::Rectangle<int> (tilesRect.getX(), tilesRect.getY() + tilesRect.getHeight() / 2 + 28,
                                          tilesRect.getWidth(), 24),
                    juce::Justification::centred, true);
    }
}

void FilterStudioView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::background));
    g.setColour (juce::Colour (palette::line));
    g.fillRect (toolbarLine);
    g.setColour (juce::Colour (palette::panelLight));
    g.fillRect (band);
    g.setColour (juce::Colour (palette::line));
    g.fillRect (band.getX(), band.getBottom() - 1, band.getWidth(), 1);

    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (palette::textDim));
    g.drawText (TRANS ("Sort"), sortLabel, juce::Justification::centredRight, true);
    g.drawText (headingText, headingRect, juce::Justification::centredLeft, true);

    if (! terms.empty())
    {
        juce::Graphics::ScopedSaveState state (g);
        // Terms that run over are cut off at termsRow. The clip ends with this block, since the
        // dots below lie outside it.
        g.reduceClipRegion (termsRow);
        g.setColour (juce::Colour (palette::textDim));
        g.drawText (TRANS ("Search:"), searchLabel, juce::Justification::centredLeft, false);
        for (size_t i = 0; i < terms.size(); ++i)
        {
            if (terms[i].label.isNotEmpty())
            {
                g.setFont (uiFont (11.0f, true));
                g.setColour (juce::Colour (palette::accent));
                g.drawText (terms[i].label, labelRects[i], juce::Justification::centredLeft, false);
            }
            const auto chip = chipRects[i].toFloat();
            g.setColour (juce::Colour (palette::panel));
            g.fillRoundedRectangle (chip, 3.0f);
            g.setColour (juce::Colour (palette::line));
            // Moved by half a pixel and made 1 px smaller, so the 1 px outline stays within the
            // chip and falls on whole pixels.
            g.drawRoundedRectangle (chip.translated (0.5f, 0.5f).withSize (chip.getWidth() - 1.0f,
                                                                           chip.getHeight() - 1.0f),
                                    3.0f, 1.0f);
            g.setFont (uiFont (11.0f, false));
            g.setColour (juce::Colour (palette::text));
            g.drawText (terms[i].text, chipRects[i].reduced (7, 0), juce::Justification::centredLeft, true);
        }
        g.setColour (juce::Colour (palette::textFaint));
        g.drawText (TRANS (trailingText), trailingRect, juce::Justification::centredLeft, false);
    }
    if (! dotsRect.isEmpty())
    {
        g.setColour (juce::Colour (palette::textDim));
        // Three dots of 2 px at steps of 5 px make 12 px, which fits the 15 px that layoutTerms()
        // keeps free.
        for (const int dx : { 0, 5, 10 })
            g.fillEllipse ((float) (dotsRect.getX() + dx), (float) dotsRect.getCentreY() - 1.0f, 2.0f, 2.0f);
    }
    g.setFont (uiFont (11.0f, false));
    g.setColour (juce::Colour (palette::textDim));
    if (currentMode != 1)
        g.drawText (TRANS ("Group same notes"), groupLabel, juce::Justification::centredRight, true);
    g.drawText (hiddenText, hiddenRect, juce::Justification::centredLeft, true);

    // With tiles present, the grid is a child component that paints this area itself.
    if (! tileGrid.items().empty())
        return;
    if (loadingStart >= 0.0)
    {
        paintLoading (g);
        return;
    }
    g.setFont (uiFont (15.0f, false));
    g.setColour (juce::Colour (palette::textDim));
    // Raised by 22 px to keep clear of the button for adding projects, which starts 22 px below
    // the centre.
    g.drawFittedText (emptyText(), tilesRect.translated (0, -22), juce::Justification::centred, 1);
}
} // namespace sarnik
