/*
 * Joins the library tab's controller to its widgets in both directions. Views turns the
 * controller's calls into calls on the library view, the header's chip and the players, while the
 * connect methods turn widget events into calls on the controller, the open project, the menus or
 * the settings store. The constructor hands over the views first and connects the events
 * afterwards. The handlers ask the host for the project and the menus when an event arrives,
 * because the window makes those parts after this one. They hold references to the tab and its
 * widgets, which therefore have to outlive the connections.
 */
#include "Window/LibraryWiring.h"

#include "App/Content/MainContentController.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Controls/SarnikTabBar.h"
#include "UI/Views/Library/LibraryView.h"
#include "UI/Views/Library/ReadingProgress.h"
#include "Window/ExportHost.h"
#include "Window/FileReveal.h"
#include "Window/LibraryMenus.h"
#include "Window/LibraryWiringHost.h"
#include "Window/ProjectHost.h"
#include "Window/ProjectPlayback.h"
#include "Window/SettingsHost.h"

namespace sarnik
{
/** The library controller's views: the library tab's children and the header's chip. */
class LibraryWiring::Views : public LibraryViews
{
public:
    // The library view is looked up once and kept by reference, so it must outlive this object.
    // The chip and the players are asked of the host at the time of use, and the players may be
    // absent then.
    explicit Views (LibraryWiringHost& c) : content (c), view (c.libraryView()) {}

    void setHasProjects (bool has) override { view.setHasProjects (has); }
    void setDetailOpen (bool open) override { view.setDetailOpen (open); }
    bool isDetailVisible() override { return view.isDetailVisible(); }
    void setTableRows (std::vector<ProjectRow> rows) override
    {
        // New rows, new lookups: masters and previews are looked for again as the cells ask.
        if (auto* players = content.playbackIfMade())
        {
            // The choices are copied into the container the players take, and they are set before
            // the lookups are reset, so that a lookup made afterwards already finds the current
            // choice of masters.
            const auto& chosen = content.libraryTab().uidToMaster();
            players->masters().setChosenMasters ({chosen.begin(), chosen.end()});
            players->masters().resetPreviewLookups();
        }
        view.projectTable().setProjects (std::move (rows));
    }
    // Replaces the rows as setTableRows does but leaves the players' lookups alone: new counts do
    // not change which master or preview belongs to a project, so what was found stays usable.
    void setTableCounts (std::vector<ProjectRow> rows) override { view.projectTable().setProjects (std::move (rows)); }
    void setTableEmptyText (const juce::String& text) override { view.projectTable().setEmptyText (text); }
    void selectTableProject (const juce::String& key) override { view.projectTable().selectProject (key); }
    juce::String tableCurrentKey() override { return view.projectTable().getCurrentKey(); }
    void selectAndShowTableProject (const juce::String& key) override
    {
        view.projectTable().selectAndShowProject (key);
    }
    void setTreeContent (ProjectTreeContent c) override
    {
        // The members are passed by position, so their order here has to follow the parameters of
        // setItems.
        view.projectTree().setItems (c.all, c.recent, c.favorites, c.folders, c.earlier, c.removed, c.activeKey,
                                     c.total, c.openSections, c.shownCount);
    }
    void setTreeGroupOrder (const juce::StringArray& order) override { view.projectTree().setGroupOrder (order); }
    void setTreeCurrentKey (const juce::String& key) override { view.projectTree().setCurrentKey (key); }
    void setDawFilterEntries (std::vector<DawFilterEntry> entries, int total) override
    {
        view.setDawFilterEntries (std::move (entries), total);
    }
    void setExportEnabled (bool enabled) override { view.libraryBar().setExportEnabled (enabled); }
    void setSearchText (const juce::String& text) override { view.libraryBar().setSearchText (text); }
    // Reads the field itself, so text that was typed but not yet committed as a search is
    // included.
    juce::String searchText() override { return view.libraryBar().searchField().getText(); }
    void setRecentSearches (const juce::StringArray& list) override { view.libraryBar().setRecentSearches (list); }
    bool isImportDialogVisible() override { return view.importDialog().isVisible(); }
    void showImportDialog (bool visible) override { view.showImportDialog (visible); }
    void setImportPhase (int phase) override { view.importDialog().setPhase (phase); }
    int importPhase() override { return view.importDialog().phase(); }
    void setImportCanPause (bool canPause) override { view.importDialog().setCanPause (canPause); }
    void setImportFolders (std::vector<ImportFolderResult> folders, bool stopping) override
    {
        view.importDialog().setFolders (std::move (folders), stopping);
    }
    void setImportProgress (ImportProgress progress) override
    {
        view.importDialog().setProgress (std::move (progress));
    }
    // No value and an empty map are different states, and both reach the dialog as they are.
    void setImportDawCounts (std::optional<std::map<juce::String, int>> counts) override
    {
        view.importDialog().setDawCounts (std::move (counts));
    }
    void setImportUpdateText (const juce::String& text) override { view.importDialog().setUpdateText (text); }
    void setImportSupportAddress (const juce::String& address) override
    {
        view.importDialog().setSupportAddress (address);
    }
    bool takeImportCloseRequest() override { return view.importDialog().takeCloseRequest(); }
    void setImportDropHover (bool hover, bool refused) override { view.importDialog().setDragState (hover, refused); }
    void setChipState (int mode) override { content.readingChip().setState (mode); }
    void setChipReading (bool reading) override { content.readingChip().setReading (reading); }
    void setChipCounts (int done, int total) override { content.readingChip().setReadingCounts (done, total); }
    void setChipProgress (int status, int done, int total) override
    {
        content.readingChip().setProgress (status, done, total);
    }
    int chipStatus() override { return content.readingChip().status(); }
    juce::String chipText() override { return content.readingChip().text(); }
    void showMessage (const juce::String& text) override
    {
        DialogSetup description;
        description.message = text;
        description.confirmText = TRANS ("OK");
        // The message has one answer, so the result is ignored and the caller does not wait for it
        // here.
        SarnikDialog::show (&content.contentComponent(), std::move (description), [] (int) {});
    }

private:
    LibraryWiringHost& content;
    LibraryView& view;
};

LibraryWiring::LibraryWiring (LibraryWiringHost& owner) : content (owner), views (std::make_unique<Views> (owner))
{
    // The controller keeps a plain pointer to an object this class owns. It has to be taken back
    // with setViews (nullptr) before this object goes.
    content.libraryTab().setViews (views.get());
    connectBusyState();
    connectMainTab();
    connectStartView();
    connectLibraryBar();
    connectImportDialog();
    connectTreeSections();
    connectTreeFolders();
    connectDawFilter();
    connectTable();
}

// The views die here. The window's destructor clears onBusyChanged, whose handler uses this
// object, and takes the views from the controller before it resets the wiring.
LibraryWiring::~LibraryWiring() = default;

void LibraryWiring::connectBusyState()
{
    // This slot holds one handler, so assigning it elsewhere would drop the timer update, the
    // project reload and the settings refresh together.
    content.libraryTab().onBusyChanged = [this]
    {
        content.updateBusyTimer();
        // A library read that has just ended may have changed the open project.
        const bool nowReading = content.libraryTab().readingActive();
        // Acts on the change from reading to idle: with wasReading true and nowReading false the
        // project is reloaded, while false and false, or true and true, leave it alone. wasReading
        // is updated after the test, since doing it earlier would hide the change.
        if (wasReading && !nowReading)
            content.project().reloadProjectView();
        wasReading = nowReading;
        content.settings().refreshProjectsToReadAgain();
    };
}

void LibraryWiring::connectMainTab()
{
    content.mainTabs().onCurrentTabClicked = [this] (int index)
    {
        // Index 0 is the library tab; clicks on the other tabs need nothing from the library here.
        if (index == 0)
        {
            content.libraryTab().showAllProjects();
            content.project().cancelPreviewWork();
        }
    };
}

void LibraryWiring::connectStartView()
{
    auto& library = content.libraryView();
    // The bar's handler is looked up at the click, not copied now: connectLibraryBar assigns it
    // after this method has run, and a copy taken here would be empty.
    library.startView().onChooseFolder = [&library] { library.libraryBar().onAddProjects(); };
    // The window sets the restored width before this connection exists, so restoring it does not
    // write it back.
    library.onTreeWidthChanged = [this] (int width)
    { content.logic().library.write ("library_tree_width", juce::String (width)); };
}

void LibraryWiring::connectLibraryBar()
{
    auto& tab = content.libraryTab();
    auto& bar = content.libraryView().libraryBar();
    // Text changes and committed searches take separate paths to the controller.
    bar.onSearchChanged = [&tab] (const juce::String& text) { tab.searchLibrary (text); };
    bar.onSearchCommitted = [&tab] (const juce::String& text) { tab.searchCommitted (text); };
    bar.onClearRecentSearches = [&tab] { tab.clearRecentSearches ("recent_searches"); };
    bar.onAddProjects = [&tab] { tab.openImportDialog(); };
    content.libraryView().onUpdateBoxDetails = [this, &tab]
    {
        content.mainTabs().setCurrentTab (0);
        tab.openReadDetails();
    };
    bar.onExport = [this] { content.exportVisibleProjects(); };
}

void LibraryWiring::connectImportDialog()
{
    auto& tab = content.libraryTab();
    auto& dialog = content.libraryView().importDialog();
    dialog.onChooseFolders = [this] { content.chooseImportFolders(); };
    dialog.onStop = [&tab] { tab.stopFromImportDialog(); };
    // Closing hides the dialog and asks nothing of a running read; stopping goes through onStop.
    dialog.onClose = [&dialog] { dialog.setVisible (false); };
    dialog.onPanelEvent = [this] (const juce::File& file) { revealOrSayWhere (content.logic().shell, &content.contentComponent(), file); };
    dialog.onOpenEmail = [&tab] { tab.openImportMail(); };
    dialog.onShowUpdate = [&tab, &dialog]
    {
        // The phase and the pause button are set before the controller is asked for the progress,
        // so the dialog is already in that state when the figures are filled in.
        dialog.setPhase (1);
        dialog.setCanPause (true);
        tab.showLibraryUpdateProgress (false);
        dialog.toFront (true);
    };
}

void LibraryWiring::connectTreeSections()
{
    auto& tab = content.libraryTab();
    auto& tree = content.libraryView().projectTree();
    tree.onProjectSelected = [this, &tab] (const juce::String& key)
    {
        // In the removed list the choice just marks the table's row. Otherwise the controller gets
        // the key and refreshes the version groups for it.
        if (tab.isShowingRemoved())
            content.libraryView().projectTable().selectProject (key);
        else
            tab.refreshVersionGroups (key);
    };
    // A section or folder chosen while a project is shown brings its table into view.
    tree.onShowAll = [this, &tab]
    {
        tab.showAllProjects();
        content.project().cancelPreviewWork();
    };
    tree.onGroupSelected = [this, &tab] (const juce::String& key)
    {
        tab.selectSection (key);
        content.project().cancelPreviewWork();
    };
    // Opening or closing a section leaves the table's content as it is, so no preview work is
    // cancelled, unlike in the handlers that select something.
    tree.onGroupToggled = [&tab] (const juce::String& key) { tab.toggleSection (key); };
    tree.onGroupOrderChanged = [&tab] (const std::vector<juce::String>& order)
    {
        // The controller stores a StringArray; the keys are added one by one in the tree's order,
        // which is the order to be saved.
        juce::StringArray keys;
        for (const auto& key : order)
            keys.add (key);
        tab.saveSectionOrder (keys);
    };
    tree.onRemovedSelected = [this, &tab]
    {
        tab.showRemovedProjects();
        content.project().cancelPreviewWork();
    };
    tree.onRemovedProjectSelected = [this, &tab] (const juce::String& key)
    {
        tab.showRemovedProject (key);
        content.project().cancelPreviewWork();
    };
    tree.onFavoriteChanged = [&tab] (const juce::String& key, bool favourite) { tab.setFavourite (key, favourite); };
}

void LibraryWiring::connectTreeFolders()
{
    auto& tab = content.libraryTab();
    auto& tree = content.libraryView().projectTree();
    tree.onFolderSelected = [this, &tab] (const juce::String& path)
    {
        tab.selectFolder (path);
        content.project().cancelPreviewWork();
    };
    tree.onFolderToggled = [&tab] (const juce::String& path) { tab.toggleFolderExpanded (path); };
    // The menus are made after this wiring, so they are fetched when the menu is asked for. The
    // point is passed on in screen coordinates.
    tree.onFolderMenu = [this] (const juce::String& path, juce::Point<int> screen)
    { content.menus().showFolderMenu (path, screen); };
}

void LibraryWiring::connectDawFilter()
{
    auto& tab = content.libraryTab();
    auto& filter = content.libraryView().dawFilterBar();
    // Clicks go to the controller alone; the bar's entries come back through setDawFilterEntries.
    filter.onDawClicked = [&tab] (const juce::String& key) { tab.toggleDawFilter (key); };
    filter.onAllClicked = [&tab] { tab.clearDawFilter(); };
}

void LibraryWiring::connectTable()
{
    auto& tab = content.libraryTab();
    auto& library = content.libraryView();
    auto& table = library.projectTable();
    table.onSortChanged = [&tab] (int column, bool forwards) { tab.sortProjects (column, forwards); };
    table.onToggleVersions = [&tab] (std::int64_t group, bool show) { tab.toggleVersionGroup (group, show); };
    table.onColumnStateChanged = [this] (const juce::String& state)
    {
        // Changes raised while the stored interface state is being applied are not written, so a
        // half-restored column layout cannot replace the saved one.
        if (!content.logic().isRestoring())
            content.logic().library.write ("project_table_header", state);
    };
    // Goes from table to tree without the controller, so moving through the rows marks the same
    // project in the tree and loads nothing here. Opening a project is the separate event below.
    table.onSelectionChanged = [&library] (const juce::String& key) { library.projectTree().setCurrentKey (key); };
    table.onOpenProject = [this] (const ProjectRow& row) { content.project().showProject (row.key); };
}
} // namespace sarnik
