#pragma once

// The one component inside the main window: the header with its controls, the
// four main views behind the tab bar, and folders dropped onto the window. It
// owns the parts that wire the headless controllers to the views, one job each,
// builds them in the order their connections need and takes them down in a
// fixed order. Each part reaches it only through the host the part is given.
// Its logic sits in the headless MainContentController.

#include "App/Content/Library/LibraryPluginFilter.h"
#include "App/Content/MainContentController.h"
#include "App/PluginOverview/PluginTabSettings.h"
#include "App/Tour/ProductTour.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SarnikTabBar.h"
#include "UI/Controls/TourOverlay.h"
#include "UI/MusicDna/MusicDnaTab.h"
#include "UI/Views/FilterStudio/FilterStudioView.h"
#include "UI/Views/Library/LibraryView.h"
#include "UI/Views/Library/ReadingProgress.h"
#include "UI/Views/PluginOverview/PluginOverviewView.h"
#include "Window/CommandsHost.h"
#include "Window/FolderRetryingHost.h"
#include "Window/HeaderLayout.h"
#include "Window/LibraryCountsHost.h"
#include "Window/LibraryMenusHost.h"
#include "Window/LibraryWiringHost.h"
#include "Window/MusicDnaWiringHost.h"
#include "Window/PluginOverviewHost.h"
#include "Window/PluginSheetSoundsHost.h"
#include "Window/SampleLocatingHost.h"
#include "Window/SampleWaveProbeHost.h"
#include "Window/SettingsOwner.h"
#include "Window/StudioWiringHost.h"
#include "Window/UsageReportingHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sarnik
{
class LibraryStore;

class ExportHost;
class FileExport;
class FilterStudioController;
class FolderRetrying;
class LibraryCounts;
class LibraryMenus;
class LibraryWiring;
class MainContentCommands;
class MusicDnaWiring;
class PluginListDialogs;
class PluginSheetSounds;
class PluginOverview;
class SystemOpener;
class ProjectDetailView;
class ProjectHost;
class ProjectPlayback;
class SampleLocating;
class SampleWaveProbe;
class SettingsHost;
class StudioWiring;
class UpdateNotice;
class UsageReporting;

class MainContent : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    public juce::DragAndDropContainer,
                    private juce::Timer,
                    private PluginOverviewHost,
                    private SettingsOwner,
                    private SampleWaveProbeHost,
                    private LibraryWiringHost,
                    private StudioWiringHost,
                    private MusicDnaWiringHost,
                    private LibraryCountsHost,
                    private LibraryMenusHost,
                    private SampleLocatingHost,
                    private PluginSheetSoundsHost,
                    private UsageReportingHost,
                    private FolderRetryingHost,
                    private CommandsHost
{
public:
    MainContent (LibraryStore& store, PlatformShell& shell, bool lastRunUnclean);
    ~MainContent() override;

    std::function<void()> onChooseFolders;
    std::function<void (double)> onUiScaleChosen;

    void showUiScale (double scale);
    void openImportFolder (const juce::File& folder);
    void openImportDialogIfEmpty();
    void addImportFolders (const juce::Array<juce::File>& folders);
    /** Reads the project list again and shows the table. */
    bool loadProjectList() override;
    static int titleAreaWidth (bool logoShown);
    void updateBusyTimer() override;
    bool isIdle() const override { return controller.isIdle(); }

    void showMainTab (int index);
    /** After a window of its own (settings, shortcuts) closed: the main window takes the input
        focus at once, so that the first click into it keeps the focus it gives. */
    void takeBackFocus() override;
    void layoutHeader (juce::Rectangle<int> area);
    void setTooltipsEnabled (bool on) override;
    void setSearchWhileTyping (bool on) override;
    void setMotion (bool waves, bool notes) override;
    /** The header's volume shows the sound generator's volume, without telling anyone. */
    void showSynthVolume() override;
    juce::Slider& volumeSlider() { return volume; }

    /** After the window has appeared: the tour, when the library is open, no read runs and
        "tour_seen" is not "1". */
    void maybeStartTour();
    /** The tour whatever "tour_seen" holds; only the previews stop while a tour runs already,
        a read runs or the library is closed. */
    void startTour() override;
    /** The overlay's end of a tour, completed or not: the user's content comes back. */
    void endTour();
    /** The tour's scenes: the example projects, the opened example project and the example
        studio (with its first tile chosen when asked). */
    void showTourLibraryExample();
    void showTourExampleProject();
    void showTourStudioExample (bool selected);
    /** Where a step of the tour points, in this component's coordinates; empty for none. */
    juce::Rectangle<int> tourTargetBounds (TourTarget target);
    TourOverlay& tourOverlay() { return tour; }
    /** The studio's data no longer matches the library: its next showing loads again. */
    void markLibraryChanged() override;
    /** Of a later build; does nothing yet. */
    void connectLibraryUpdateControls() {}
    /** Reads the import folders once per program version; called once the window has appeared. */
    void retryUnreadFolders();
    /** The result box of a library read, anchored at the reading chip; nothing while a modal
        component, the tour or the import dialog shows, or the library bar is hidden. */
    bool showReadResult (LibraryUpdateBoxState state, const LibraryUpdateBoxContent& content) override;
    bool canShowReadResult() override;
    /** Asks for the usage consent once the library holds a project. */
    void askUsageConsent();
    /** The update check once the window has appeared; it may show the notice. */
    void startAutomaticUpdateCheck();
    /** The about card, with a manual update check of its own. */
    void showAbout();
    /** The update checks, made on first use. */
    UpdateNotice& updateChecks();
    /** Stops a running library read for the quit (waits up to 5 s). */
    void stopScanAtQuit();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;
    bool keyPressed (const juce::KeyPress& key) override;

    bool isInterestedInFileDrag (const juce::StringArray& paths) override;
    void fileDragEnter (const juce::StringArray& paths, int x, int y) override;
    void fileDragExit (const juce::StringArray& paths) override;
    void filesDropped (const juce::StringArray& paths, int x, int y) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool isDragHovering() const { return dragHover; }
    bool isDragRefused() const { return dragRefused; }
    /** Set around the drags of files the program starts itself. */
    bool ownDragActive = false;

    // What the parts share: the library, its controller and the header.
    LibraryStore& libraryStore() override { return store; }
    StoreLibraryPort& libraryPort() override { return port; }
    MainContentController& logic() override { return controller; }
    LibraryTabController& libraryTab() override { return controller.libraryTab(); }
    SarnikTabBar& mainTabs() override { return tabBar; }
    SarnikChoice& scaleChoice() { return uiScaleChoice; }
    SarnikChoice& soundPicker() { return instrumentPicker; }
    LibraryView& libraryView() override { return library; }
    ReadingProgressChip& readingChip() override { return chip; }
    const HeaderLayout& headerLayout() const { return header; }
    juce::Rectangle<int> titleArea() const { return titleRect; }
    bool hasTooltipWindow() const override { return tooltipWindow != nullptr; }

    static constexpr int headerHeight = 44;

    // The parts.
    ProjectHost& project() override { return *host; }
    ProjectDetailView& projectDetailView() override;
    ProjectPlayback& playback() override;
    /** The players; none before they are made and after they are stopped. */
    ProjectPlayback* playbackIfMade() override;
    SampleWaveProbe& sampleWaves() { return *waves; }
    SampleLocating& sampleLocating() { return *locating; }
    /** The sample locating; none before it is made and once it has ended. */
    SampleLocating* sampleLocatingIfMade() { return locating.get(); }
    FileExport& fileExport() override { return *files; }
    LibraryMenus& menus() override { return *libraryMenus; }
    PluginOverview& pluginOverview() override { return *pluginChecks; }
    LibraryCounts& libraryCounts() override { return *counts; }
    /** The plugin column again, once the installed plugins are known; nothing while the content goes. */
    void recountLibraryPlugins() override;
    FolderRetrying& folderRetry() { return *retrying; }
    UsageReporting& usageReport() override { return *usage; }
    SettingsHost& settings() override { return *settingsHost; }
    /** The plugins tab and its list dialogs (none before the parts are made and once the content goes). */
    PluginOverviewView& pluginsView() override { return plugins; }
    PluginListDialogs* pluginListDialogs() { return pluginLists.get(); }
    PluginSheetSounds* pluginSheetSounds() { return sheetSounds.get(); }
    /** The saved interface state is being put back: the change handlers store nothing. */
    bool isRestoringUiState() const override { return restoringUiState(); }
    const juce::StringArray& pluginRecentSearchList() const { return pluginRecentSearches; }
    const juce::StringArray& pluginSheetRecentSearchList() const { return pluginSheetRecentSearches; }
    /** The filter studio tab. */
    FilterStudioView& filterStudio() override { return studio; }
    /** The Music DNA tab and its wiring; none before the parts are made and once the content goes. */
    MusicDnaTab& musicDna() { return dna; }
    MusicDnaWiring* musicDnaWiring() { return dnaWiring.get(); }
    /** The filter studio's controller; none before the parts are made and once the content goes. */
    FilterStudioController* studioController() override;
    /** The keyboard commands; none before the parts are made and once the content goes. */
    MainContentCommands* commands() { return keyCommands.get(); }
    /** The export panel and the logic behind it; none before the parts are made and once the content goes. */
    ExportHost* exportHost() override { return exports.get(); }
    // The library's plugin filter over the latest plugin count.
    const LibraryPluginFilterState& libraryPluginFilter() const { return pluginFilter; }
    /** The rows of the current section and search that pass the filter; the popup's choices and
        the filter button follow them. */
    std::vector<ProjectRow> filterProjectsByPlugin (std::vector<ProjectRow> rows);
    void updatePluginFilterChoices (const std::vector<ProjectRow>& rows);
    void onPluginFilterButton();
    void onPluginFilterChosen (const juce::String& choice, const juce::String& key, const juce::String& label);
    void clearPluginFilter();
    /** Whether the latest count knows the open project's plugins; true before any count. */
    bool openProjectPluginDataKnown() override;
    /** The plugins tab's plugin to the filter studio: its filter picks the plugin's one entry once
        the studio holds current data. Ignored while a count runs. */
    void handPluginToStudio (const juce::String& key);
    void applyPendingStudioPlugin();
    const juce::String& pendingStudioPlugin() const { return pendingStudioPluginKey; }

    /** Fills and shows the export panel: a project key, a folder path or a list of keys, or none. */
    void prepareExportScope (const juce::String& projectKey, const juce::String& folderPath,
                             const juce::StringArray& projectKeys) override;

protected:
    // The window's own file drags with a card: the file leaves the window as a copy.
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details,
                                               juce::StringArray& files, bool& canMoveFiles) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;

private:
    void timerCallback() override;
    // The rest of what the plugin overview reaches.
    bool isProjectLoaded() override;
    bool isDetailVisible() override;
    juce::File dataFolder() override;
    juce::Component& noticeAnchor() override { return *this; }
    // What only some parts reach.
    juce::Component& contentComponent() override { return *this; }
    SettingsWindow* settingsWindow() override;
    void connectSettingsCommands (SettingsWindow& window) override;
    void chooseImportFolders() override;
    void exportVisibleProjects() override;
    void interfaceOptions();
    void connectVolume();
    void applyRestoredState (const RestoredUiState& state);
    void decideFirstScreen (bool lastRunUnclean);
    void dropHintChanged();
    void wirePluginFilter();
    /** The plugins tab shows: the installed plugins are read once, and counted with. */
    void pluginsTabShown();
    int pluginFilterScanNoteNow() const;
    void refreshLibraryForPluginFilter();
    /** A count started, failed or was applied. */
    void pluginModelChanged();
    /** The plugin model as the plugins tab shows it. */
    void showPluginModel();
    void wirePluginsTab();
    void restorePluginsTab (const RestoredUiState& state);
    void makePluginListDialogs();
    void showPluginRecentSearches();
    void showPluginSheetRecentSearches();
    /** The saved interface state is being put back: the change handlers store nothing. */
    bool restoringUiState() const;
    void writePluginsTabSetting (const juce::String& key, const juce::String& value);

    LibraryStore& store;
    StoreLibraryPort port;
    MainContentController controller;

    SarnikTabBar tabBar;
    SarnikChoice instrumentPicker;
    SarnikChoice uiScaleChoice;
    juce::Slider volume;
    GearButton gear;
    juce::Image logo;
    bool logoShown = true;
    HeaderLayout header;
    juce::Rectangle<int> titleRect;

    LibraryView library;
    ReadingProgressChip chip;
    FilterStudioView studio;
    MusicDnaTab dna;
    PluginOverviewView plugins;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    TourOverlay tour;
    // What the tour puts back when it ends.
    int tourSavedMainTab = 0;
    bool tourSavedDetailOpen = false;
    int tourSavedDetailTab = 0;
    int tourSavedDetailTabId = 0;
    bool tourSavedFiltersShown = true;
    bool tourSavedRemovedShown = false;
    bool dragHover = false;
    bool dragRefused = false;
    LibraryPluginFilterState pluginFilter;
    juce::String pendingStudioPluginKey;
    int appliedPluginCount = -1;
    juce::StringArray pluginRecentSearches;
    juce::StringArray pluginSheetRecentSearches;
    bool restoringPluginsTab = false;

    // In the order they are made; the destructor takes them down in its own.
    std::unique_ptr<SettingsHost> settingsHost;
    std::unique_ptr<SampleWaveProbe> waves;
    std::unique_ptr<PluginOverview> pluginChecks;
    std::unique_ptr<LibraryWiring> libraryWiring;
    std::unique_ptr<StudioWiring> studioWiring;
    std::unique_ptr<MusicDnaWiring> dnaWiring;
    /** The library was being read at the last busy tick: its end changes the studio's data. */
    bool studioSawReading = false;
    std::unique_ptr<LibraryCounts> counts;
    std::unique_ptr<ProjectHost> host;
    std::unique_ptr<LibraryMenus> libraryMenus;
    std::unique_ptr<SampleLocating> locating;
    std::unique_ptr<FileExport> files;
    std::unique_ptr<UsageReporting> usage;
    std::unique_ptr<FolderRetrying> retrying;
    std::unique_ptr<UpdateNotice> updates;
    std::unique_ptr<MainContentCommands> keyCommands;
    std::unique_ptr<ExportHost> exports;
    std::unique_ptr<SystemOpener> pluginListOpener;
    std::unique_ptr<PluginListDialogs> pluginLists;
    std::unique_ptr<PluginSheetSounds> sheetSounds;
};

/** The library menu's and bar's export: the one visible project, or every visible one. */
void exportLibrary (MainContent& content);
} // namespace sarnik
