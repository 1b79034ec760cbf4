/*
 * Declares a JUCE component that puts the search, sort, filter, tile and dock controls behind one
 * interface. Several interface calls go straight to the tile grid, the filter panel or the dock,
 * so those children hold the data and answer questions about it, such as which tile is selected.
 * The view itself holds what spans the children: widths, shown and closed flags, the mode, the
 * sort index, the heading texts and the rectangles of the layout. A private timer and a
 * replaceable clock supply the time side of its animation.
 */
#pragma once

// The whole "Filter studio" tab: the toolbar (sidebar button, search, sort and
// the grouping switch), the filter panel with its handle, the result tiles
// under a header band of counts and search terms, and the dock with its
// handle. It runs no queries and keeps no filter values: the controller pushes
// everything in through the studio's view surface and gets every action back
// through the events below.

#include "App/FilterStudio/StudioViews.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SearchField.h"
#include "UI/Controls/SmallControls.h"
#include "UI/Views/FilterStudio/StudioDock.h"
#include "UI/Views/FilterStudio/StudioLabels.h"
#include "UI/Views/FilterStudio/StudioFilterPanel.h"
#include "UI/Views/FilterStudio/StudioTiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sarnik
{
/** One parsed search term of the header band: "MUST", "NOT", "OR", "ONE OF" or no label. */
struct StudioSearchTerm
{
    juce::String label;
    juce::String text;
};

// Inheriting StudioViews publicly lets the controller hold this component through that interface
// alone. The timer base is private, so code outside the class cannot start or stop it.
class FilterStudioView : public juce::Component, public StudioViews, private juce::Timer
{
public:
    // Adds nothing to juce::Viewport except a distinct type, which tells the panel's scroller
    // apart from the tiles' scroller.
    class PanelViewport : public juce::Viewport
    {
    };

    class TileViewport : public juce::Viewport
    {
    public:
        // Calling an empty std::function throws std::bad_function_call, so this has to be tested
        // before each call.
        std::function<void()> onVisibleAreaChanged;
        // JUCE calls this hook when the visible part of the content moves or changes size, so both
        // scrolling and resizing arrive here.
        void visibleAreaChanged (const juce::Rectangle<int>& area) override;
    };

    FilterStudioView();
    ~FilterStudioView() override;

    // Events, each fired only when set.
    std::function<void (const juce::String&)> onSearchChanged;
    std::function<void (const juce::String&)> onSearchCommitted;
    std::function<void()> onClearRecentSearches;
    std::function<void (int list, int index)> onFilterChoice;
    std::function<void (int facet, int index)> onFacetChoice;
    std::function<void (const juce::String& pluginKey, int role, bool missing)> onPluginFilter;
    std::function<void (int family, int index)> onTypeChip;
    std::function<void()> onClearFilters;
    std::function<void()> onShowHidden;
    std::function<void()> onAddProjects;
    std::function<void (int index)> onSortChanged;
    std::function<void()> onLeaveSimilar;
    std::function<void (bool)> onGroupSameNotesChanged;
    std::function<void()> onVisibleTilesChanged;
    // Tiles are named by id and not by position, so an event still points at the right tile after
    // a sort or new results have moved it.
    std::function<void (std::int64_t id, bool activate)> onTileSelected;
    std::function<void (std::int64_t id, double position)> onTilePlayFrom;
    // The source is a plain reference to a live component. A handler that works on after returning
    // needs a juce::Component::SafePointer, as the component may be gone by then.
    std::function<void (std::int64_t id, juce::Component& source)> onTileDragStart;
    // The ids come by value, so the handler owns its list and can keep it while the grid changes.
    std::function<void (std::vector<std::int64_t> ids)> onSaveTiles;
    std::function<void()> onPlaySelection;
    std::function<void (int width)> onDockWidthChanged;
    std::function<void (int width)> onPanelWidthChanged;
    std::function<void (bool shown)> onFiltersShownChanged;
    std::function<void()> onSectionsChanged;
    std::function<void()> onDockClosed;

    // The view surface.
    void setResults (std::vector<StudioItem> tiles, const juce::String& heading,
                     const juce::String& hiddenNote) override;
    void setResultIds (const std::vector<std::int64_t>& ids, const juce::String& heading,
                       const juce::String& hiddenHint) override;
    // Goes directly to the grid and leaves the heading, the hidden note and the message as they
    // are, unlike setResults, which takes a new heading and note along with the tiles.
    void setTileTexts (std::vector<StudioItem> tiles) override { tileGrid.setTileTexts (std::move (tiles)); }
    void showMessage (const juce::String& text) override;
    void chooseTile (std::int64_t id, bool activate) override;
    void setTileWaveform (std::int64_t id, std::vector<PeakRecord> peaks, const juce::String& message) override;
    // The picture is shared and const: several holders can keep it without a copy, and it lives
    // until the last of them lets go.
    void setTileNotes (std::int64_t id, std::shared_ptr<const NotePicture> notes,
                       const juce::String& message) override;
    bool hasPeaks (std::int64_t id) override { return tileGrid.hasPeaks (id); }
    std::vector<std::int64_t> visibleTileIds() override { return tileGrid.visibleTileIds(); }
    // An empty length means that none was given, which differs from a length of 0.0 seconds.
    void tilePlayhead (std::int64_t id, std::optional<double> lengthSeconds, double position) override;
    // One of two overloads; this one takes plain pairs, so the interface needs no view type. A
    // call with bare empty braces fits both overloads and does not compile, so clear the terms
    // with a vector of a named type.
    void setSearchTerms (std::vector<std::pair<juce::String, juce::String>> terms) override;
    void setSimilarSource (const juce::String& name, int sortIndex) override;
    void setMode (int mode) override;
    void setSortIndex (int index) override;
    void resetSort() override;
    void setGroupSameNotes (bool group) override;
    void setLoading (bool loading) override;
    void setPanelWidth (int width) override;
    void setFiltersShown (bool shown) override;
    void setDockWidth (int width) override;
    // Hidden panels and an empty library are one state here: passing true has the same effect as
    // setLibraryEmpty (true), and libraryEmpty() reports it.
    void setPanelsHidden (bool hidden) override { setLibraryEmpty (hidden); }
    void setFilterChoices (std::vector<StudioFilterChoice> lengths, std::vector<StudioFilterChoice> pitches) override;
    void setFilters (StudioFacetTexts facets) override;
    void setTypeChoices (StudioTypeSection section) override;
    void setPlugins (std::vector<StudioPluginFacetRow> rows) override;
    void setPluginSelection (const juce::String& id, int role, bool missing) override;
    juce::String choiceText (int kind, int index) override { return panel.choiceText (kind, index); }
    juce::String panelState() override { return panel.uiStateText(); }
    // Takes the text that panelState() returned. The format belongs to the panel, and the view
    // passes it through unread.
    void restorePanelState (const juce::String& text) override { panel.restoreState (text); }
    void setDockContent (StudioDetails details) override;
    void setDockHeading (const juce::String& text) override { dockView.setHeading (text); }
    void setDockNotes (std::shared_ptr<const NotePicture> notes, const juce::String& caption) override;
    void setSimilarItems (std::vector<StudioSimilarClip> items, bool busy, const juce::String& message) override;
    void setSimilarProgress (std::size_t done, std::size_t total) override;
    void setSimilarNotes (std::int64_t id, std::shared_ptr<const NotePicture> notes) override;
    void setSimilarPeaks (std::int64_t id, std::vector<PeakRecord> peaks) override;
    void setSimilarPlayingSample (const juce::String& key, std::optional<double> position) override
    {
        // The key goes first, so the position that follows applies to the new sample. With an
        // empty key the position is dropped: ("", 0.5) sets the key and stops there, while a
        // filled key passes on even an empty position.
        dockView.setSimilarPlayingKey (key);
        if (key.isNotEmpty())
            dockView.setSimilarPlayPosition (position);
    }
    std::vector<std::int64_t> similarIds() override;
    void setGridSource (std::int64_t id) override { dockView.setGridSource (id); }
    std::int64_t selectedKey() override { return tileGrid.selectedId(); }
    // Read from the dock's content and not from the grid's selection, so it can differ from
    // selectedKey().
    std::int64_t dockItemId() override { return dockView.content().id; }
    // Same flag as isDockClosed(), offered under the interface's name.
    bool dockDismissed() override { return dockClosed; }
    std::int64_t firstTileId() override;

    // The tab's own setters and commands.
    void setSearchTerms (std::vector<StudioSearchTerm> terms);
    void setLibraryEmpty (bool empty);
    void setMotion (bool filesMove, bool patternsMove);
    bool moveSelection (int dx, int dy);
    bool playSelection();
    bool isDockClosed() const noexcept { return dockClosed; }
    void updateDockVisibility();
    juce::StringArray sortEntries() const;

    // These accessors return references to members, valid as long as the view lives. The view also
    // keeps its own values beside some controls, such as sortAt and grouped, so a change made
    // directly on a control must be kept in step with them.
    StudioTiles& tiles() noexcept { return tileGrid; }
    StudioDock& dock() noexcept { return dockView; }
    StudioFilterPanel& filterPanel() noexcept { return panel; }
    SearchField& searchField() noexcept { return search; }
    SarnikChoice& sortChoice() noexcept { return sort; }
    SarnikToggle& groupSwitch() noexcept { return groupToggle; }
    SarnikButton& sidebarButton() noexcept { return sidebar; }
    juce::TextButton& showButton() noexcept { return show; }
    juce::TextButton& addProjectsButton() noexcept { return addProjects; }
    VerticalResizer& panelHandle() noexcept { return panelResizer; }
    VerticalResizer& dockHandle() noexcept { return dockResizer; }
    PanelViewport& panelViewport() noexcept { return panelView; }
    TileViewport& tileViewport() noexcept { return tileView; }

    int panelWidth() const noexcept { return panelWide; }
    int dockWidth() const noexcept { return dockWide; }
    bool filtersShown() const noexcept { return filtersOn; }
    bool libraryEmpty() const noexcept { return emptyLibrary; }
    bool groupSameNotes() const noexcept { return grouped; }
    int mode() const noexcept { return currentMode; }
    int sortIndex() const noexcept { return sortAt; }
    double loadingSince() const noexcept { return loadingStart; }
    // Returns a reference to the member, whose text changes with later pushes; copy it to keep the
    // old value.
    const juce::String& message() const noexcept { return shownMessage; }
    const juce::String& heading() const noexcept { return headingText; }
    const juce::String& hiddenNote() const noexcept { return hiddenText; }
    const std::vector<StudioSearchTerm>& searchTerms() const noexcept { return terms; }
    juce::Rectangle<int> headerBand() const noexcept { return band; }
    juce::Rectangle<int> tileArea() const noexcept { return tilesRect; }
    juce::Rectangle<int> overflowDots() const noexcept { return dotsRect; }
    const std::vector<juce::Rectangle<int>>& termChips() const noexcept { return chipRects; }
    /** The text the empty tile area shows; empty while tiles or the loading card show. */
    juce::String emptyText() const;
    /** The toolbar's labels and, with search terms, the band's "Search:" and trailing text. */
    std::vector<StudioLabel> fixedLabels() const;
    bool isAnimationIdle() const;
    /** The seconds the loading card and play heads run on; tests set a fixed clock. */
    std::function<double()> clock;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** The heading, the hint and the selection around the tiles' change. */
    void takeResults (const std::function<void()>& setTiles, const juce::String& heading, const juce::String& hiddenHint);
    // Runs on JUCE's message thread, so it may touch components without a lock, but slow work here
    // would stall the interface.
    void timerCallback() override;
    void layoutToolbar (juce::Rectangle<int> bar);
    void layoutTerms (juce::Rectangle<int> row);
    void rebuildSortEntries();
    void paintLoading (juce::Graphics& g);
    double now() const;

    SearchField search;
    SarnikChoice sort;
    // TRANS looks the text up once, when the view is built. A later change of language does not
    // reach this label by itself.
    juce::TextButton show { TRANS ("Show") };
    juce::TextButton addProjects { TRANS ("Add projects") };
    SarnikButton sidebar;
    PanelViewport panelView;
    StudioFilterPanel panel;
    VerticalResizer panelResizer;
    SarnikToggle groupToggle;
    TileViewport tileView;
    // The grid and the panel are members by value, so a viewport that shows them must not own
    // them: setViewedComponent deletes its content by default and needs false as its second
    // argument.
    StudioTiles tileGrid;
    VerticalResizer dockResizer;
    StudioDock dockView;

    int panelWide = 250;
    // Kept apart from panelWide, so hiding the filters need not lose the width to come back to.
    bool filtersOn = true;
    int dockWide = 300;
    // Starts true, so until told otherwise the view counts the library as empty.
    bool emptyLibrary = true;
    bool grouped = true;
    bool similarActive = false;
    bool dockClosed = false;
    int currentMode = 0;
    int sortAt = 0;
    // Starts negative because 0.0 can be a real time: a test clock that begins at 0 could start a
    // load at exactly 0.0.
    double loadingStart = -1.0;
    juce::String shownMessage, headingText, hiddenText;
    std::vector<StudioSearchTerm> terms;

    // Default rectangles have zero size, so before the first layout they contain no point and a
    // hit test on them fails.
    juce::Rectangle<int> toolbar, toolbarLine, sortLabel, groupLabel, band, headingRect, termsRow, searchLabel,
        trailingRect, dotsRect, hiddenRect, tilesRect;
    std::vector<juce::Rectangle<int>> labelRects, chipRects;
};
} // namespace sarnik
