#include "Window/StudioWiring.h"

#include "App/FilterStudio/FilterStudioController.h"
#include "App/Shell/UiStateSettings.h"
#include "Window/MainContent.h"
#include "Window/ProjectPlayback.h"

namespace sarnik
{
class StudioWiring::Shell : public StudioShell
{
public:
    explicit Shell (MainContent& c) : content (c) {}

    void stopPlayers() override
    {
        if (auto* players = content.playbackIfMade())
            players->stopPreviews();
    }

    void showLibraryToAddProjects() override
    {
        content.mainTabs().setCurrentTab (0);
        if (content.libraryView().libraryBar().onAddProjects)
            content.libraryView().libraryBar().onAddProjects();
    }

private:
    MainContent& content;
};

StudioWiring::StudioWiring (MainContent& c)
    : content (c), shell (std::make_unique<Shell> (c)),
      studio (std::make_unique<FilterStudioController> (c.libraryPort(), *shell))
{
    studio->setViews (&content.filterStudio());
    const auto state = restoreUiState (content.libraryPort());
    studio->restoreState (state);
    content.filterStudio().searchField().setRecentSearches (state.studioRecentSearches);
    connectSearch();
    connectPanel();
    connectToolbar();
    connectTiles();
    connectDock();
}

StudioWiring::~StudioWiring()
{
    studio->setViews (nullptr);
    auto& view = content.filterStudio();
    for (auto* event : {&view.onClearRecentSearches, &view.onClearFilters, &view.onShowHidden, &view.onAddProjects,
                        &view.onLeaveSimilar, &view.onVisibleTilesChanged, &view.onSectionsChanged,
                        &view.onDockClosed})
        *event = nullptr;
    view.onSearchChanged = view.onSearchCommitted = nullptr;
    view.onFilterChoice = view.onFacetChoice = view.onTypeChip = nullptr;
    view.onPluginFilter = nullptr;
    view.onSortChanged = view.onDockWidthChanged = view.onPanelWidthChanged = nullptr;
    view.onGroupSameNotesChanged = view.onFiltersShownChanged = nullptr;
    view.onTileSelected = nullptr;
    view.onTilePlayFrom = nullptr;
    view.onPlaySelection = nullptr;
    view.onSaveTiles = nullptr;
    view.dock().onShowInGrid = nullptr;
}

void StudioWiring::tabShown()
{
    if (! studio->isReady() && ! studio->isLoading())
        studio->reloadStudio();
}

void StudioWiring::collect()
{
    if (! studio->awaitingResults())
        return;
    studio->showSimilarClips();
    studio->collectStudioWaveforms();
}

bool StudioWiring::awaitingResults() const
{
    return studio->awaitingResults();
}

void StudioWiring::libraryChanged()
{
    studio->markLibraryChanged();
    if (content.filterStudio().isShowing())
        tabShown();
}

void StudioWiring::connectSearch()
{
    auto& view = content.filterStudio();
    auto* c = studio.get();
    view.onSearchChanged = [c] (const juce::String& text) { c->onSearchChanged (text); };
    view.onSearchCommitted = [c] (const juce::String& text) { c->onSearchCommitted (text); };
    view.onClearRecentSearches = [c] { c->onRecentSearchesCleared(); };
    view.onLeaveSimilar = [c] { c->onLeaveSimilar(); };
}

void StudioWiring::connectPanel()
{
    auto& view = content.filterStudio();
    auto* c = studio.get();
    view.onFilterChoice = [c] (int list, int index) { c->onFilterChanged (list, index); };
    view.onFacetChoice = [c] (int facet, int index) { c->onFacetChanged (facet, index); };
    view.onPluginFilter = [c] (const juce::String& key, int role, bool missing)
    { c->onPluginFilterChanged (key, role, missing); };
    view.onTypeChip = [c] (int family, int index) { c->onTypeToggled (family, index); };
    view.onClearFilters = [c] { c->onFiltersReset(); };
    view.onSectionsChanged = [c] { c->onSectionsChanged(); };
    view.onPanelWidthChanged = [c] (int width) { c->onPanelWidthChanged (width); };
    view.onFiltersShownChanged = [c] (bool shown) { c->onFiltersShownChanged (shown); };
}

void StudioWiring::connectToolbar()
{
    auto& view = content.filterStudio();
    auto* c = studio.get();
    view.onSortChanged = [c] (int index) { c->onSortChanged (index); };
    view.onGroupSameNotesChanged = [c] (bool on) { c->onGroupSameNotesChanged (on); };
    view.onShowHidden = [c] { c->onShowHidden(); };
    view.onAddProjects = [c] { c->onAddProjects(); };
}

void StudioWiring::connectTiles()
{
    auto& view = content.filterStudio();
    auto* c = studio.get();
    view.onVisibleTilesChanged = [c] { c->onVisibleTilesChanged(); };
    view.onTileSelected = [c] (std::int64_t id, bool activate) { c->onTileSelected (id, activate); };
    view.onTilePlayFrom = [c] (std::int64_t id, double position) { c->onTileSeek (id, position); };
    view.onPlaySelection = [c] { c->onPlaySelection(); };
    view.onSaveTiles = [c] (std::vector<std::int64_t> ids) { c->onSaveAsFiles (std::move (ids)); };
}

void StudioWiring::connectDock()
{
    auto& view = content.filterStudio();
    auto* c = studio.get();
    view.onDockWidthChanged = [c] (int width) { c->onDockWidthChanged (width); };
    view.onDockClosed = [c] { c->onDockClosed(); };
    view.dock().onShowInGrid = [c] { c->onGridToggled(); };
}
} // namespace sarnik
