// The plugins tab's view wired to the main content: the two lists of recent
// searches, the settings of its layout and filters (written only outside the
// start-up restore), the list dialogs, the studio hand-off, the project link,
// the plugin files and the rescan; and the count's model handed to the view.

#include "Window/MainContent.h"

#include "Core/Database/LibraryStore.h"
#include "Window/FileReveal.h"
#include "Window/LibraryCounts.h"
#include "Window/PluginListDialogs.h"
#include "Window/PluginOverview.h"
#include "Window/ProjectHost.h"

namespace sarnik
{
namespace
{
constexpr const char* recentSearchesKey = "plugin_recent_searches";
constexpr const char* sheetRecentSearchesKey = "plugin_sheet_recent_searches";

/** The plugin check's opener at the time of each call: tests put their own in after the start. */
class CurrentOpener final : public SystemOpener
{
public:
    explicit CurrentOpener (MainContent& owner) : content (owner) {}
    bool openWithSystem (const juce::File& file) override
    {
        return content.pluginOverview().systemOpener().openWithSystem (file);
    }

private:
    MainContent& content;
};
} // namespace

bool MainContent::restoringUiState() const
{
    return controller.isRestoring() || restoringPluginsTab;
}

void MainContent::writePluginsTabSetting (const juce::String& key, const juce::String& value)
{
    if (!restoringUiState())
        port.write (key, value);
}

void MainContent::restorePluginsTab (const RestoredUiState& state)
{
    restoringPluginsTab = true;
    plugins.setSideWidth (state.pluginSheetWidth);
    if (state.pluginTableHeader.isNotEmpty())
        plugins.getTable().restoreColumns (state.pluginTableHeader, !state.pluginStatusMoved);
    plugins.setFilterState (state.pluginFilters);
    plugins.getSheet().soundList.setAllExpanded (state.pluginSheetOpen);
    restoringPluginsTab = false;
}

void MainContent::showPluginRecentSearches()
{
    plugins.setRecentSearches (pluginRecentSearches);
}

void MainContent::showPluginSheetRecentSearches()
{
    plugins.getSheet().soundList.searchField().setRecentSearches (pluginSheetRecentSearches);
}

void MainContent::wirePluginsTab()
{
    pluginRecentSearches = readPluginRecentSearches (port.read (recentSearchesKey));
    showPluginRecentSearches();
    pluginSheetRecentSearches = readPluginRecentSearches (port.read (sheetRecentSearchesKey));
    showPluginSheetRecentSearches();

    plugins.onSearchCommitted = [this] (const juce::String& text)
    {
        if (!addPluginRecentSearch (pluginRecentSearches, text))
            return;
        port.write (recentSearchesKey, pluginRecentSearches.joinIntoString ("\n"));
        showPluginRecentSearches();
    };
    plugins.onClearRecentSearches = [this]
    {
        pluginRecentSearches.clear();
        port.write (recentSearchesKey, {});
        showPluginRecentSearches();
    };
    plugins.onSheetSearchCommitted = [this] (const juce::String& text)
    {
        if (!addPluginRecentSearch (pluginSheetRecentSearches, text))
            return;
        port.write (sheetRecentSearchesKey, pluginSheetRecentSearches.joinIntoString ("\n"));
        showPluginSheetRecentSearches();
    };
    plugins.onSheetClearRecentSearches = [this]
    {
        pluginSheetRecentSearches.clear();
        port.write (sheetRecentSearchesKey, {});
        showPluginSheetRecentSearches();
    };
    plugins.onFindClips = [this] (const juce::String& key) { handPluginToStudio (key); };
    plugins.onExportProjectList = [this] (const juce::String& key)
    {
        if (pluginLists != nullptr)
            pluginLists->showPluginListBox (key);
    };
    plugins.onExportList = [this]
    {
        if (pluginLists != nullptr)
            pluginLists->openPluginListDialog();
    };
    plugins.onShowDetails = [this]
    {
        // The box is anchored at the reading chip, in the window's own coordinates.
        if (auto* top = library.getTopLevelComponent())
            library.showUpdateBox (top->getLocalArea (&chip, chip.getLocalBounds()));
    };
    plugins.onOpenProject = [this] (const juce::String& uid)
    {
        if (uid.isEmpty() || host == nullptr)
            return;
        tabBar.setCurrentTab (0);
        host->showProject (uid);
    };
    // The revealer lives as long as the handler: a menu of several files picks after the click.
    plugins.onShowPluginFile = [this, revealer = std::make_shared<SystemFileRevealer> (controller.shell)] (
                                   const juce::StringArray& files)
    { revealFilesOrSayWhere (files, *revealer, &plugins); };
    plugins.onSideWidthChanged = [this] (int width)
    { writePluginsTabSetting ("plugin_overview_sheet_width", juce::String (width)); };
    plugins.onColumnsChanged = [this] (const juce::String& state)
    {
        if (restoringUiState())
            return;
        port.write ("plugin_overview_table_header", state);
        port.write ("plugin_overview_status_moved", "1");
    };
    plugins.onFiltersChanged = [this] (const juce::String& text)
    { writePluginsTabSetting ("plugin_overview_filters", text); };
    plugins.onRescan = [this]
    {
        if (pluginChecks != nullptr)
            pluginChecks->refreshPluginOverview (true);
    };
}

void MainContent::makePluginListDialogs()
{
    PluginListDialogs::Sources sources;
    sources.model = [this]() -> const PluginOverviewModel& { return counts->pluginModel(); };
    sources.shownRows = [this] { return plugins.shownPluginRows(); };
    sources.sortedRows = [this] { return plugins.visiblePluginRows(); };
    pluginListOpener = std::make_unique<CurrentOpener> (*this);
    pluginLists = std::make_unique<PluginListDialogs> (*this, store.databaseFile(), port, *pluginListOpener,
                                                       controller.shell, std::move (sources));
}

void MainContent::showPluginModel()
{
    if (counts == nullptr)
        return;
    // A copy: the count keeps its model for the lists and the filters.
    plugins.setOverview (counts->pluginModel());
}
} // namespace sarnik
