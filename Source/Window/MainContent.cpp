#include "Window/MainContent.h"

#include "App/FilterStudio/FilterStudioController.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Database/UserSampleChoices.h"
#include "Core/Update/Scan/FolderScan.h"
#include "UI/Views/Settings/UpdateNotice.h"
#include "Window/ExportHost.h"
#include "Window/FileExport.h"
#include "Window/FolderRetrying.h"
#include "Window/LibraryCounts.h"
#include "Window/LibraryMenus.h"
#include "Window/LibraryWiring.h"
#include "Window/MainContentCommands.h"
#include "Window/PluginListDialogs.h"
#include "Window/PluginOverview.h"
#include "Window/PluginSheetSounds.h"
#include "Window/ProjectHost.h"
#include "Window/SampleLocating.h"
#include "Window/SampleWaveProbe.h"
#include "Window/SettingsHost.h"
#include "Window/MusicDnaWiring.h"
#include "Window/StudioWiring.h"
#include "Window/UsageReporting.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

/** The program's library read behind the controller's handle. */
class FolderScanHandle : public ScanThreadHandle
{
public:
    explicit FolderScanHandle (std::unique_ptr<FolderScan> s) : scan (std::move (s)) {}
    FolderScan::Progress progress() override { return scan->progress(); }
    void cancel() override { scan->cancel(); }
    bool stopForQuit (int timeoutMs) override { return scan->stopForQuit (timeoutMs); }

private:
    std::unique_ptr<FolderScan> scan;
};

ScanFactory folderScansOf (LibraryStore& store)
{
    return [&store] (const ScanRequest& request, const juce::StringArray& sampleFolders)
               -> std::unique_ptr<ScanThreadHandle>
    {
        // Every read applies the user's sample choices.
        std::vector<SampleChoice> choices;
        if (store.isOpen())
            if (const auto error = queryAllSampleChoices (store.reader(), choices); error.isNotEmpty())
            {
                log ("Sample choice | choices not readable | " + error);
                choices.clear();
            }
        auto scan = std::make_unique<FolderScan> (request.folder, store.databaseFile(), store.writeQueue(),
                                                  request.readUnchanged, request.readRemoved, sampleFolders,
                                                  request.paths, std::move (choices));
        if (!scan->start())
            return nullptr;
        return std::make_unique<FolderScanHandle> (std::move (scan));
    };
}

} // namespace

MainContent::MainContent (LibraryStore& libraryStore, PlatformShell& shell, bool lastRunUnclean)
    : store (libraryStore), port (libraryStore), controller (
                                                     port, shell, [] { return nowMs(); }, folderScansOf (libraryStore)),
      tabBar ({TRANS ("Project library"), TRANS ("Filter studio"), TRANS ("Music DNA"), TRANS ("Plugins")},
              TRANS ("Main views")),
      instrumentPicker (TRANS ("Sound")), uiScaleChoice (TRANS ("UI Scale"))
{
    setOpaque (true);

    // 1. Header: options, tab bar, picker, scale choice, volume, settings.
    interfaceOptions();

    // 2. The main views, hidden until the tab bar shows one.
    for (auto* view : std::initializer_list<juce::Component*>{&library, &studio, &dna, &plugins})
        addChildComponent (view);
    // The studio's empty tab offers the same import as the library bar.
    studio.onAddProjects = [this]
    {
        if (library.libraryBar().onAddProjects)
            library.libraryBar().onAddProjects();
    };

    // 6. The interface state, then 7. the tab bar's events and the tab it holds.
    const auto restored = controller.restoreUiState();
    applyRestoredState (restored);
    restorePluginsTab (restored);
    tabBar.onTabChanged = [this] (int index) { showMainTab (index); };
    for (int i = 0; i < 4; ++i)
        if (auto* tab = tabBar.tabAt (i))
            tab->setVisible (true);
    showMainTab (tabBar.getCurrentTab());

    // 8. The parts, in the order their connections need: the library tab's views and events, the
    // project in the detail area, the menus, the missing samples, the players, the file exports.
    settingsHost = std::make_unique<SettingsHost> (static_cast<SettingsOwner&> (*this));
    waves = std::make_unique<SampleWaveProbe> (static_cast<SampleWaveProbeHost&> (*this));
    pluginChecks = std::make_unique<PluginOverview> (static_cast<PluginOverviewHost&> (*this), controller.shell);
    libraryWiring = std::make_unique<LibraryWiring> (static_cast<LibraryWiringHost&> (*this));
    studioWiring = std::make_unique<StudioWiring> (static_cast<StudioWiringHost&> (*this));
    dnaWiring = std::make_unique<MusicDnaWiring> (static_cast<MusicDnaWiringHost&> (*this), dna);
    if (tabBar.getCurrentTab() == 2)
        dnaWiring->tabShown();
    counts = std::make_unique<LibraryCounts> (static_cast<LibraryCountsHost&> (*this));
    counts->onPluginModelChanged = [this] { pluginModelChanged(); };
    wirePluginFilter();
    wirePluginsTab();
    makePluginListDialogs();
    studioController()->onDataTaken = [this] { applyPendingStudioPlugin(); };
    host = std::make_unique<ProjectHost> (ProjectHost::Parts{
        store, port, controller, library, instrumentPicker, tabBar, *this, *waves, *pluginChecks,
        [this] { return loadProjectList(); },
        [this] (const juce::String& key)
        {
            if (locating != nullptr)
                locating->highlightPlaying (key);
        },
        [this] { locating->closeSampleLocateBox (true); }, [this] { locating->projectShown(); },
        [this] { files->cancelAudioDrags(); }, [this]() -> ProjectActions& { return libraryMenus->actions(); }});
    // A studio restored as the open tab asks for the installed plugins, whose check also
    // fills the project view's plugin page: it loads once that page is there.
    if (tabBar.getCurrentTab() == 1)
        studioWiring->tabShown();
    // So does a plugins tab restored as the open tab.
    if (tabBar.getCurrentTab() == 3)
        pluginsTabShown();
    libraryMenus = std::make_unique<LibraryMenus> (static_cast<LibraryMenusHost&> (*this));
    locating = std::make_unique<SampleLocating> (static_cast<SampleLocatingHost&> (*this));
    host->startPlayback();
    connectVolume();
    files = std::make_unique<FileExport> (
        FileExport::Parts{*this, store, controller, *host, *this, ownDragActive, [this] { return studioController(); }});
    sheetSounds = std::make_unique<PluginSheetSounds> (static_cast<PluginSheetSoundsHost&> (*this),
                                                       plugins.getSheet().soundList);
    plugins.onSelectedPluginChanged = [this] (const juce::String& key) { sheetSounds->showPluginSounds (key); };
    setMotion (controller.interfaceOptions().motionWaves, controller.interfaceOptions().motionNotes);

    // 9. The first screen; 10. the usage report, with its recorder when the library is open.
    decideFirstScreen (lastRunUnclean);
    usage = std::make_unique<UsageReporting> (static_cast<UsageReportingHost&> (*this));
    // 11. The folder retry follows the end of every read, after the parts above.
    retrying = std::make_unique<FolderRetrying> (static_cast<FolderRetryingHost&> (*this));
    // 12. The keyboard commands, over every view above.
    keyCommands = std::make_unique<MainContentCommands> (static_cast<CommandsHost&> (*this));
    // 13. The export panel, over the views and under the tour.
    exports = std::make_unique<ExportHost> (ExportHost::Parts{
        *this, store, controller, library, *host, *pluginChecks, *usage, [this] { updateBusyTimer(); }});

    // The tour's overlay covers everything; a list reload or a read ends a running tour first.
    addChildComponent (tour);
    libraryTab().beforeListChange = [this]
    {
        if (controller.tourActive)
            tour.skip();
    };
}

void MainContent::applyRestoredState (const RestoredUiState& state)
{
    library.libraryBar().searchField().setRecentSearches (state.recentSearches);
    if (!state.sectionOrder.isEmpty())
        library.projectTree().setGroupOrder (state.sectionOrder);
    library.setTreeWidth (state.libraryTreeWidth);
    if (state.projectTableHeader.isNotEmpty())
        library.projectTable().restoreColumnState (state.projectTableHeader);
    libraryTab().sortProjects (library.projectTable().getSortColumnId(), library.projectTable().isSortForwards());
    tabBar.setCurrentTab (state.mainTab);
}

void MainContent::decideFirstScreen (bool lastRunUnclean)
{
    if (const auto texts = controller.startTexts())
    {
        library.setHasProjects (false);
        library.startView().setTexts (texts->headline, texts->second);
        library.startView().setButtonShown (false);
        return;
    }

    const double started = nowMs();
    if (loadProjectList())
        openImportDialogIfEmpty();
    log ("Start | project list | ms " + juce::String (juce::roundToInt (nowMs() - started)) + " | " +
         juce::String (libraryTab().projectRows().visibleCount()) + " projects");
    const double lastStarted = nowMs();
    libraryTab().restoreLastProject();
    log ("Start | last project | ms " + juce::String (juce::roundToInt (nowMs() - lastStarted)));
    libraryTab().scheduleIntegrityCheck (lastRunUnclean);
}

bool MainContent::loadProjectList()
{
    const bool loaded = libraryTab().loadProjectList();
    host->cancelPreviewWork();
    return loaded;
}

void MainContent::openImportDialogIfEmpty()
{
    if (!controller.shouldOpenImportDialog (libraryTab().projectRows().size()))
        return;
    tabBar.setCurrentTab (0);
    showMainTab (0);
    if (library.libraryBar().onAddProjects)
        library.libraryBar().onAddProjects();
}

void MainContent::addImportFolders (const juce::Array<juce::File>& folders)
{
    libraryTab().addImportFolders (folders);
    repaint();
}

void MainContent::openImportFolder (const juce::File& folder)
{
    libraryTab().openImportFolder (folder);
    repaint();
}

void MainContent::stopScanAtQuit()
{
    controller.stopScanAtQuit();
}

MainContent::~MainContent()
{
    // Nothing the library tab reports reaches a part being taken down.
    libraryTab().onBusyChanged = nullptr;
    libraryTab().beforeListChange = nullptr;
    tour.onFinished = nullptr;
    // A project list still being read ends before the model it reads from goes.
    pluginLists.reset();
    // The sheet's renders and reads stop before the players and the views go.
    plugins.onSelectedPluginChanged = nullptr;
    sheetSounds.reset();
    // A running export is stopped and waited for before anything it reports to goes.
    exports.reset();
    // The commands listen to the views: they go while the views still exist.
    keyCommands.reset();
    // The studio's controller drives the studio view: it goes before the view.
    studioWiring.reset();
    // So does the Music DNA controller, with its loads and requests.
    dnaWiring.reset();
    // The renders of audio tracks set states on the arrangement view: they go first.
    files.reset();
    settingsHost.reset();
    // Takes back the ends of library reads; the call-out box may outlive this content.
    locating.reset();
    retrying.reset();
    host->stopLoading();
    waves.reset();
    host->stopPlayback();
    // 1. The timer; 5. the library read, which may be left running.
    stopTimer();
    // Counts still on their way are dropped.
    counts.reset();
    libraryTab().setViews (nullptr);
    stopScanAtQuit();
    // The recorder saves its counters as it goes.
    usage.reset();
    tooltipWindow.reset();
    // A plugin check still running ends before the views go.
    pluginChecks.reset();
    libraryMenus.reset();
    host.reset();
    libraryWiring.reset();
}

void MainContent::prepareExportScope (const juce::String& projectKey, const juce::String& folderPath,
                                      const juce::StringArray& projectKeys)
{
    if (exports != nullptr)
        exports->prepareExportScope (projectKey, folderPath, projectKeys);
}

SettingsWindow* MainContent::settingsWindow()
{
    return settingsHost->settingsWindow();
}

void MainContent::connectSettingsCommands (SettingsWindow& window)
{
    if (keyCommands != nullptr)
        keyCommands->connectSettingsWindow (window);
}

void MainContent::chooseImportFolders()
{
    if (onChooseFolders)
        onChooseFolders();
}

void MainContent::exportVisibleProjects()
{
    exportLibrary (*this);
}

void exportLibrary (MainContent& content)
{
    const auto& rows = content.libraryTab().projectRows();
    juce::StringArray keys;
    for (const auto index : content.libraryTab().filteredRowIndex())
        keys.add (rows.loadedRows()[(size_t) index].key);
    if (keys.size() == 1)
        content.prepareExportScope (keys[0], {}, {});
    else
        content.prepareExportScope ({}, {}, keys.size() > 1 ? keys : juce::StringArray());
}

FilterStudioController* MainContent::studioController()
{
    return studioWiring != nullptr ? &studioWiring->controller() : nullptr;
}

ProjectDetailView& MainContent::projectDetailView()
{
    return host->view();
}

ProjectPlayback& MainContent::playback()
{
    return host->playback();
}

ProjectPlayback* MainContent::playbackIfMade()
{
    return host != nullptr ? host->playbackIfMade() : nullptr;
}

bool MainContent::canShowReadResult()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0 && !controller.tourActive &&
           !library.importDialog().isVisible() && library.libraryBar().isShowing();
}

bool MainContent::showReadResult (LibraryUpdateBoxState state, const LibraryUpdateBoxContent& boxContent)
{
    auto* top = library.getTopLevelComponent();
    if (!canShowReadResult() || top == nullptr)
        return false;
    library.libraryUpdateBox().setState ((int) state, boxContent);
    // The box is anchored in the window's own coordinates.
    library.showUpdateBox (top->getLocalArea (&chip, chip.getLocalBounds()));
    return true;
}

void MainContent::recountLibraryPlugins()
{
    if (counts != nullptr)
        counts->recountLibraryPlugins();
}

void MainContent::retryUnreadFolders()
{
    retrying->retryUnreadFolders();
}

void MainContent::askUsageConsent()
{
    usage->askUsageConsent();
}

void MainContent::startAutomaticUpdateCheck()
{
    updateChecks().checks().startAutomaticUpdateCheck();
}

void MainContent::showMainTab (int index)
{
    if (auto* clipPreview = host != nullptr ? host->clipPluginPreviewIfMade() : nullptr)
        clipPreview->stopClipPluginPreview();
    // The sheet's sounds stop when another tab shows; its warm-up waits for idleness again.
    if (index != 3 && sheetSounds != nullptr)
    {
        sheetSounds->state().noteActivity();
        sheetSounds->state().stopPreview();
    }
    juce::Component* views[] = {&library, &studio, &dna, &plugins};
    const auto showViews = [&]
    {
        for (int i = 0; i < 4; ++i)
            views[i]->setVisible (i == index);
    };
    // The tour shows its own examples: nothing loads, stops or is stored.
    if (controller.tourActive)
    {
        showViews();
        return;
    }
    // What the studio plays stops when it is hidden or shown.
    if (studio.isVisible() != (index == 1))
        if (auto* players = playbackIfMade())
        {
            players->players().clips.stop();
            players->players().samples.stop();
            players->stopPreviews();
        }
    if (index == 1 && studioWiring != nullptr)
        studioWiring->tabShown();
    showViews();
    if (index == 2 && dnaWiring != nullptr)
        dnaWiring->tabShown();
    if (index == 3)
        pluginsTabShown();
    if (!controller.isRestoring())
        controller.showMainTab (index);
}

void MainContent::takeBackFocus()
{
    // Not focused, the window's peer would take a click's focus only to hand it back to the
    // component that had it before, when the focus event of the click arrives.
    auto* top = getTopLevelComponent();
    if (top == nullptr || !top->isOnDesktop() || !top->isShowing())
        return;
    if (auto* peer = top->getPeer(); peer != nullptr && !peer->isFocused())
        top->toFront (true);
}

void MainContent::pluginsTabShown()
{
    if (!store.isOpen() || counts == nullptr || pluginChecks == nullptr)
        return;
    // The list load counts already; without the installed plugins the tab could tell no
    // install state, so their first reading starts here, and its end counts again.
    if (!pluginChecks->installedPluginList().has_value() && !pluginChecks->isPluginScanRunning())
        pluginChecks->refreshPluginOverview (false);
    if (counts->countedGeneration() < 0 && !counts->pluginModel().busy)
        counts->recountLibraryPlugins();
}

void MainContent::setTooltipsEnabled (bool on)
{
    // The main window's tooltip window shows tips of its own window only: the others switch theirs.
    if (auto* window = settingsHost != nullptr ? settingsHost->settingsWindow() : nullptr)
        window->setTooltipsShown (on);
    if (keyCommands != nullptr)
        if (auto* window = keyCommands->shortcutsWindow())
            window->setTooltipsShown (on);
    if (!on)
    {
        tooltipWindow.reset();
        library.importDialog().setShowTooltips (false);
        return;
    }
    if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);
    library.importDialog().setShowTooltips (on);
}

void MainContent::setSearchWhileTyping (bool on)
{
    library.libraryBar().searchField().setSearchWhileTyping (on);
}

void MainContent::setMotion (bool waves, bool notes)
{
    // At the start the project views come later; the constructor applies the switches then.
    if (host == nullptr)
        return;
    projectDetailView().samplesView().setMotionWaves (waves);
    projectDetailView().clipsPage().setMotionNotes (notes);
}

void MainContent::updateBusyTimer()
{
    BusyWork work;
    work.readingActive = controller.readingActive();
    work.sampleProbeBusy = waves != nullptr && waves->isWaiting();
    work.exportRunExists = exports != nullptr && exports->exportRunning();
    switch (MainContentController::busyTimerChange (work, isTimerRunning()))
    {
    case MainContentController::TimerChange::start:
        startTimer (10);
        break;
    case MainContentController::TimerChange::stop:
        stopTimer();
        break;
    case MainContentController::TimerChange::none:
        break;
    }
}

void MainContent::timerCallback()
{
    libraryTab().pollFolderScan();
    waves->collect();
    if (exports != nullptr)
        exports->showBulkExportProgress();
    if (studioWiring != nullptr)
    {
        const bool reading = controller.readingActive();
        if (studioSawReading && !reading)
        {
            studioWiring->libraryChanged();
            if (dnaWiring != nullptr)
                dnaWiring->libraryChanged();
        }
        studioSawReading = reading;
    }
    updateBusyTimer();
}

void MainContent::resized()
{
    auto bounds = getLocalBounds();
    const auto band = bounds.removeFromTop (juce::jmin (headerHeight, bounds.getHeight()));
    layoutHeader (band);
    for (auto* view : std::initializer_list<juce::Component*>{&library, &studio, &dna, &plugins})
        view->setBounds (bounds);
    if (exports != nullptr)
        exports->fit (getLocalBounds());
    tour.setBounds (getLocalBounds());
}

bool MainContent::keyPressed (const juce::KeyPress& key)
{
    // While the tour shows, a key that reaches the content with the focus elsewhere is the tour's.
    if (tour.isActive() && tour.keyPressed (key))
        return true;
    return keyCommands != nullptr && keyCommands->keyPressed (key);
}

} // namespace sarnik
