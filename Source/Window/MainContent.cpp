#include "Window/MainContent.h"

#include "App/Shell/UiScale.h"
#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Model/GeneralMidi.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Update/Samples/UserSampleChoices.h"
#include "Core/Update/Scan/FolderScan.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "Window/Artwork.h"

#include <cmath>

namespace sarnik
{
using namespace palette;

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

ScanFactory folderScansOf (::LibraryStore& store)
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

juce::Path libraryIcon()
{
    juce::Path p;
    for (float y : {2.0f, 6.0f, 10.0f})
        p.addRectangle (1.0f, y, 12.0f, 2.0f);
    return p;
}

juce::Path studioIcon()
{
    juce::Path p;
    p.startNewSubPath (1.0f, 2.0f);
    p.lineTo (13.0f, 2.0f);
    p.lineTo (8.3f, 7.6f);
    p.lineTo (8.3f, 12.4f);
    p.lineTo (5.7f, 11.0f);
    p.lineTo (5.7f, 7.6f);
    p.closeSubPath();
    return p;
}

juce::Path dnaIcon()
{
    juce::Path p;
    const float twoPi = juce::MathConstants<float>::twoPi;
    for (float phase : {0.0f, juce::MathConstants<float>::pi})
    {
        bool drawing = false;
        for (int j = 0; j <= 48; ++j)
        {
            const float angle = (float)j * twoPi / 48.0f;
            const bool hidden = std::cos (angle + phase) < 0.0f && 4.5f * std::abs (std::sin (angle)) < 1.45f;
            const juce::Point<float> point (7.0f + 4.5f * std::sin (angle + phase), 1.0f + 12.0f * (float)j / 48.0f);
            if (hidden)
            {
                drawing = false;
                continue;
            }
            if (!drawing)
                p.startNewSubPath (point);
            else
                p.lineTo (point);
            drawing = true;
        }
    }
    for (float y : {3.0f, 5.0f, 9.0f, 11.0f})
    {
        p.startNewSubPath (3.1f, y);
        p.lineTo (10.9f, y);
    }
    return p;
}

juce::Path pluginIcon()
{
    // A plug: body, two prongs and the cable.
    juce::Path p;
    p.addRoundedRectangle (3.0f, 5.0f, 8.0f, 5.0f, 1.0f);
    p.startNewSubPath (5.0f, 5.0f);
    p.lineTo (5.0f, 2.0f);
    p.startNewSubPath (9.0f, 5.0f);
    p.lineTo (9.0f, 2.0f);
    p.startNewSubPath (7.0f, 10.0f);
    p.lineTo (7.0f, 13.0f);
    return p;
}
} // namespace

/** The library controller's views: the library tab's children and the header's chip. */
class MainContent::Views : public LibraryViews
{
public:
    explicit Views (MainContent& c) : content (c), view (c.library) {}

    void setHasProjects (bool has) override { view.setHasProjects (has); }
    void setDetailOpen (bool open) override { view.setDetailOpen (open); }
    bool isDetailVisible() override { return view.isDetailVisible(); }
    void setTableRows (std::vector<ProjectRow> rows) override
    {
        // New rows, new lookups: masters and previews are looked for again as the cells ask.
        if (content.players != nullptr)
        {
            const auto& chosen = content.libraryTab().uidToMaster();
            content.players->setChosenMasters ({chosen.begin(), chosen.end()});
            content.players->resetPreviewLookups();
        }
        view.projectTable().setProjects (std::move (rows));
    }
    void setTableEmptyText (const juce::String& text) override { view.projectTable().setEmptyText (text); }
    void selectTableProject (const juce::String& key) override { view.projectTable().selectProject (key); }
    void selectAndShowTableProject (const juce::String& key) override { view.projectTable().selectAndShowProject (key); }
    void setTreeContent (ProjectTreeContent c) override
    {
        view.projectTree().setItems (c.all, c.recent, c.favorites, c.folders, c.earlier, c.removed, c.activeKey, c.total,
                                     c.openSections, c.shownCount);
    }
    void setTreeGroupOrder (const juce::StringArray& order) override { view.projectTree().setGroupOrder (order); }
    void setTreeCurrentKey (const juce::String& key) override { view.projectTree().setCurrentKey (key); }
    void setDawFilterEntries (std::vector<DawFilterEntry> entries, int total) override
    {
        view.setDawFilterEntries (std::move (entries), total);
    }
    void setExportEnabled (bool enabled) override { view.libraryBar().setExportEnabled (enabled); }
    void setSearchText (const juce::String& text) override { view.libraryBar().setSearchText (text); }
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
    void setImportProgress (ImportProgress progress) override { view.importDialog().setProgress (std::move (progress)); }
    void setImportDawCounts (std::optional<std::map<juce::String, int>> counts) override
    {
        view.importDialog().setDawCounts (std::move (counts));
    }
    void setImportUpdateText (const juce::String& text) override { view.importDialog().setUpdateText (text); }
    bool takeImportCloseRequest() override { return view.importDialog().takeCloseRequest(); }
    void setImportDropHover (bool hover, bool refused) override { view.importDialog().setDragState (hover, refused); }
    void setChipState (int mode) override { content.chip.setState (mode); }
    void setChipReading (bool reading) override { content.chip.setReading (reading); }
    void setChipCounts (int done, int total) override { content.chip.setReadingCounts (done, total); }
    void setChipProgress (int status, int done, int total) override { content.chip.setProgress (status, done, total); }
    int chipStatus() override { return content.chip.status(); }
    juce::String chipText() override { return content.chip.text(); }
    void showMessage (const juce::String& text) override
    {
        DialogSpec description;
        description.message = text;
        description.confirmText = TRANS ("OK");
        SarnikDialog::show (&content, std::move (description), [] (int) {});
    }

private:
    MainContent& content;
    LibraryView& view;
};

int MainContent::titleAreaWidth (bool shown)
{
    const int name = (int)std::ceil (uiFont (15.0f, true).getStringWidthFloat ("Sarnik"));
    return (shown ? 32 : 2) + name;
}

MainContent::MainContent (::LibraryStore& libraryStore, PlatformShell& shell, bool lastRunUnclean)
    : store (libraryStore), port (libraryStore), controller (
                                                     port, shell, [] { return nowMs(); }, folderScansOf (libraryStore)),
      tabBar ({TRANS ("Project library"), TRANS ("Filter studio"), TRANS ("Music DNA"), TRANS ("Plugins")},
              TRANS ("Main views")),
      instrumentPicker (TRANS ("Sound")), uiScaleChoice (TRANS ("UI Scale")),
      studio (TRANS ("Filter studio"), TRANS ("Finds clips and samples across the library.")),
      dna (TRANS ("Music DNA"), TRANS ("Statistics of your music over the years.")),
      plugins (TRANS ("Plugins"), TRANS ("The plugins your projects use."))
{
    setOpaque (true);

    // 1. Header: options, tab bar, picker, scale choice, volume, settings.
    interfaceOptions();

    // 2. The main views, hidden until the tab bar shows one.
    for (auto* view : std::initializer_list<juce::Component*>{&library, &studio, &dna, &plugins})
        addChildComponent (view);

    // 6. The interface state, then 7. the tab bar's events and the tab it holds.
    applyRestoredState (controller.restoreUiState());
    tabBar.onTabChanged = [this] (int index) { showMainTab (index); };
    for (int i = 0; i < 4; ++i)
        if (auto* tab = tabBar.tabAt (i))
            tab->setVisible (true);
    showMainTab (tabBar.getCurrentTab());

    // 8. The library view's events.
    views = std::make_unique<Views> (*this);
    libraryTab().setViews (views.get());
    libraryTab().onBusyChanged = [this]
    {
        updateBusyTimer();
        // A library read that has just ended may have changed the open project.
        const bool nowReading = libraryTab().readingActive();
        if (wasReading && !nowReading)
            reloadProjectView();
        wasReading = nowReading;
        refreshProjectsToReadAgain();
    };
    wireLibrary();

    // 9. The first screen; 10. the usage recorder when the library is open.
    decideFirstScreen (lastRunUnclean);
    wireUsage();
    createUsageRecorder();
}

void MainContent::interfaceOptions()
{
    const auto options = controller.interfaceOptions();
    setTooltipsEnabled (options.tooltips);
    setSearchWhileTyping (options.searchWhileTyping);
    setMotion (options.motionWaves, options.motionNotes);

    addAndMakeVisible (tabBar);
    tabBar.setTabIcons ({libraryIcon(), studioIcon(), dnaIcon(), pluginIcon()}, {false, false, true, true});
    tabBar.setTabOrder ({0, 3, 1, 2});

    addAndMakeVisible (instrumentPicker);
    instrumentPicker.setItems ({TRANS ("Auto")}, 0);

    juce::StringArray steps;
    for (auto step : uiScaleSteps())
        steps.add (uiScalePercentText (step));
    uiScaleChoice.setItems (steps, 2);
    uiScaleChoice.onChange = [this] (int index)
    {
        if (onUiScaleChosen && index >= 0 && index < (int)uiScaleSteps().size())
            onUiScaleChosen (uiScaleSteps()[(size_t)index]);
    };
    addAndMakeVisible (uiScaleChoice);

    volume.setSliderStyle (juce::Slider::LinearHorizontal);
    volume.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    volume.setRange (0.0, 1.0, 0.01);
    volume.setValue (0.8, juce::dontSendNotification);
    volume.setTitle (TRANS ("Volume"));
    volume.setTooltip (TRANS ("Volume"));
    addAndMakeVisible (volume);

    gear.setImage (gearImage());
    gear.onClick = [this] { showSettingsWindow(); };
    addAndMakeVisible (gear);
    logo = logoImage();

    addChildComponent (chip);
    chip.onVisibilityChanged = [this] { resized(); };
    chip.onClick = [this]
    {
        if (library.libraryBar().onAddProjects)
            library.libraryBar().onAddProjects();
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
    cancelPreviewWork();
    return loaded;
}

void MainContent::searchLibrary (const juce::String& text)
{
    libraryTab().searchLibrary (text);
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
    audioDrags.reset();
    settings.reset();
    endSampleLocating();
    viewLoad.reset();
    sampleWaves.reset();
    players.reset();
    // 1. The timer; 5. the library read, which may be left running.
    stopTimer();
    libraryTab().setViews (nullptr);
    stopScanAtQuit();
    // The recorder saves its counters as it goes.
    usage.reset();
    tooltipWindow.reset();
}

void MainContent::showMainTab (int index)
{
    juce::Component* views[] = {&library, &studio, &dna, &plugins};
    for (int i = 0; i < 4; ++i)
        views[i]->setVisible (i == index);
    if (controller.tourActive)
        return;
    if (!controller.isRestoring())
        controller.showMainTab (index);
}

void MainContent::setTooltipsEnabled (bool on)
{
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

void MainContent::setMotion (bool, bool) {}

void MainContent::showUiScale (double scale)
{
    const int index = uiScaleStepIndex (scale);
    if (index >= 0)
    {
        uiScaleChoice.setItems (uiScaleChoice.getItems(), index);
        return;
    }
    uiScaleChoice.setItems (uiScaleChoice.getItems(), -1);
    uiScaleChoice.setCaption (uiScalePercentText (scale));
}

void MainContent::updateBusyTimer()
{
    BusyWork work;
    work.readingActive = controller.readingActive();
    work.sampleProbeBusy = sampleWaves != nullptr && sampleWaves->isWaiting();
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
    collectSampleWaveforms();
    updateBusyTimer();
}

void MainContent::paint (juce::Graphics& g)
{
    g.fillAll (colour (background));
    const int band = juce::jmin (headerHeight, getHeight());
    g.setColour (colour (panelLight));
    g.fillRect (0, 0, getWidth(), band);
    g.setColour (colour (line));
    g.fillRect (0, band - 1, getWidth(), 1);

    if (logoShown && logo.isValid())
        g.drawImageWithin (logo, 12, (band - 22) / 2, 22, 22, juce::RectanglePlacement::centred);
    drawWordmark (g, logoShown ? 42 : 12, band / 2, 15.0f);

    g.setFont (uiFont (11.0f, false));
    g.setColour (colour (textDim));
    if (!header.soundLabelArea.isEmpty())
    {
        g.drawText (TRANS ("Sound"), header.soundLabelArea, juce::Justification::centredRight, true);
        drawStrokeIcon (
            g, icons::headphones,
            {(float)header.soundLabelArea.getX(), (float)header.soundLabelArea.getCentreY() - 6.5f, 13.0f, 13.0f},
            colour (textDim));
    }
    if (!header.volumeArea.isEmpty())
        drawStrokeIcon (g, icons::speaker,
                        {(float)header.volumeArea.getX(), (float)header.volumeArea.getCentreY() - 7.0f, 14.0f, 14.0f},
                        colour (textDim));
}

void MainContent::layoutHeader (juce::Rectangle<int> area)
{
    const int label = (int)std::ceil (uiFont (11.0f, false).getStringWidthFloat (TRANS ("Sound"))) + 19;
    const int title = titleAreaWidth (true) + 24;
    tabBar.setCollapsed (true);
    const int compactWidth = tabBar.getIdealWidth();
    tabBar.setCollapsed (false);
    const int labelledWidth = tabBar.getIdealWidth();
    const bool chipActive = chip.isVisible();
    const auto labelled = computeHeaderLayout (area, labelledWidth, label, title, chipActive);
    const bool useLabelled = labelled.showScaleIcon && labelled.showTitleMark;
    header = useLabelled ? labelled : computeHeaderLayout (area, compactWidth, label, title, chipActive);
    tabBar.setCollapsed (!useLabelled);

    logoShown = header.showTitleMark;
    titleRect = {12, 0, titleAreaWidth (logoShown), headerHeight};
    gear.setBounds (header.gearArea.withSizeKeepingCentre (32, 32));
    uiScaleChoice.setIcon (header.showScaleIcon ? 4 : 0);
    uiScaleChoice.setBounds (header.scaleArea.withSizeKeepingCentre (header.scaleArea.getWidth(), 32));
    instrumentPicker.setBounds (header.pickerArea.withSizeKeepingCentre (150, 32));
    instrumentPicker.setVisible (!header.pickerArea.isEmpty());
    tabBar.setBounds (header.tabArea.withY (area.getY()).withHeight (area.getHeight()));
    volume.setVisible (!header.volumeArea.isEmpty());
    volume.setBounds (header.volumeArea.withTrimmedLeft (20));
    chip.setBounds (header.chipArea.withSizeKeepingCentre (header.chipArea.getWidth(), 30));
    chip.setVisibleState (header.chipMode);
}

void MainContent::resized()
{
    auto bounds = getLocalBounds();
    const auto band = bounds.removeFromTop (juce::jmin (headerHeight, bounds.getHeight()));
    layoutHeader (band);
    for (auto* view : std::initializer_list<juce::Component*>{&library, &studio, &dna, &plugins})
        view->setBounds (bounds);
}

void MainContent::mouseUp (const juce::MouseEvent& event)
{
    if (titleRect.contains (event.getPosition()))
        log ("Window | about requested");
}

juce::MouseCursor MainContent::getMouseCursor()
{
    return titleRect.contains (getMouseXYRelative()) ? juce::MouseCursor::PointingHandCursor
                                                     : juce::MouseCursor::NormalCursor;
}

bool MainContent::keyPressed (const juce::KeyPress&)
{
    return false;
}

void MainContent::wireLibrary()
{
    auto& tab = libraryTab();
    auto& bar = library.libraryBar();
    auto& dialog = library.importDialog();
    auto& tree = library.projectTree();
    auto& table = library.projectTable();

    tabBar.onCurrentTabClicked = [this] (int index)
    {
        if (index == 0)
        {
            libraryTab().showAllProjects();
            cancelPreviewWork();
        }
    };
    library.startView().onChooseFolder = [this] { library.libraryBar().onAddProjects(); };
    library.onTreeWidthChanged = [this] (int width) { controller.library.write ("library_tree_width", juce::String (width)); };

    bar.onSearchChanged = [this] (const juce::String& text) { searchLibrary (text); };
    bar.onSearchCommitted = [&tab] (const juce::String& text) { tab.searchCommitted (text); };
    bar.onClearRecentSearches = [&tab] { tab.clearRecentSearches ("recent_searches"); };
    bar.onAddProjects = [&tab] { tab.openImportDialog(); };
    bar.onExport = [] { log ("Export | not available in this version"); };

    dialog.onChooseFolders = [this]
    {
        if (onChooseFolders)
            onChooseFolders();
    };
    dialog.onStop = [&tab] { tab.stopFromImportDialog(); };
    dialog.onClose = [this] { library.importDialog().setVisible (false); };
    dialog.onPanelEvent = [this] (const juce::File& file)
    {
        const auto error = controller.shell.revealInFileBrowser (file);
        if (error.isNotEmpty())
            log ("Import | file could not be shown | " + error);
    };
    dialog.onOpenEmail = [&tab] { tab.openImportMail(); };
    dialog.onShowUpdate = [this]
    {
        library.importDialog().setPhase (1);
        library.importDialog().setCanPause (true);
        libraryTab().showLibraryUpdateProgress (false);
        library.importDialog().toFront (true);
    };

    tree.onProjectSelected = [this] (const juce::String& key)
    {
        if (libraryTab().isShowingRemoved())
            library.projectTable().selectProject (key);
        else
            libraryTab().refreshVersionGroups (key);
    };
    // A section or folder chosen while a project is shown brings its table into view.
    tree.onShowAll = [this, &tab]
    {
        tab.showAllProjects();
        cancelPreviewWork();
    };
    tree.onGroupSelected = [this, &tab] (const juce::String& key)
    {
        tab.selectSection (key);
        cancelPreviewWork();
    };
    tree.onGroupToggled = [&tab] (const juce::String& key) { tab.toggleSection (key); };
    tree.onGroupOrderChanged = [&tab] (const std::vector<juce::String>& order)
    {
        juce::StringArray keys;
        for (const auto& key : order)
            keys.add (key);
        tab.saveSectionOrder (keys);
    };
    tree.onRemovedSelected = [this, &tab]
    {
        tab.showRemovedProjects();
        cancelPreviewWork();
    };
    tree.onRemovedProjectSelected = [this, &tab] (const juce::String& key)
    {
        tab.showRemovedProject (key);
        cancelPreviewWork();
    };
    tree.onFolderSelected = [this, &tab] (const juce::String& path)
    {
        tab.selectFolder (path);
        cancelPreviewWork();
    };
    tree.onFolderToggled = [&tab] (const juce::String& path) { tab.toggleFolderExpanded (path); };
    tree.onFolderMenu = [this] (const juce::String& path, juce::Point<int> screen) { showFolderMenu (path, screen); };
    tree.onFavoriteChanged = [&tab] (const juce::String& key, bool favourite) { tab.setFavourite (key, favourite); };

    library.dawFilterBar().onDawClicked = [&tab] (const juce::String& key) { tab.toggleDawFilter (key); };
    library.dawFilterBar().onAllClicked = [&tab] { tab.clearDawFilter(); };

    table.onSortChanged = [&tab] (int column, bool forwards) { tab.sortProjects (column, forwards); };
    table.onColumnStateChanged = [this] (const juce::String& state)
    {
        if (!controller.isRestoring())
            controller.library.write ("project_table_header", state);
    };
    table.onSelectionChanged = [this] (const juce::String& key) { library.projectTree().setCurrentKey (key); };
    table.onOpenProject = [this] (const ProjectRow& row) { showProject (row.key); };

    detailView = std::make_unique<ProjectDetailView>();
    detailHost = std::make_unique<DetailHost> (library.projectDetail(), *detailView);
    detailView->setBackTitle (TRANS ("Project library"));
    detailView->onBack = [this] { returnToTable(); };
    wireProjectMenus();
    wireLibraryRelocation();
    auto& arrangement = detailView->arrangementView();
    arrangement.setDetailsOpen (controller.library.read ("arrangement_detail_open") != "0");
    arrangement.onDetailsOpenChanged = [this] (bool open) { controller.library.write ("arrangement_detail_open", open ? "1" : "0"); };
    arrangement.onClipSelected = [this] (std::int64_t clipKey)
    {
        const auto* details = detailView->details();
        if (const auto texts = details != nullptr ? details->clipTexts (clipKey) : std::nullopt)
            detailView->arrangementView().setClipDetails (*texts);
        else
            detailView->arrangementView().clearClipDetails();
    };
    arrangement.onSelectionCleared = [this] { detailView->arrangementView().clearClipDetails(); };

    // The MIDI and import notes tables keep their columns and sort across runs.
    const auto keepColumns = [this] (auto& table, const juce::String& key)
    {
        if (const auto state = controller.library.read (key); state.isNotEmpty())
            table.restoreColumns (state);
        table.onColumnStateChanged = [this, key] (const juce::String& state)
        {
            if (!controller.isRestoring())
                controller.library.write (key, state);
        };
    };
    keepColumns (detailView->clipsPage(), "clips_table_header");
    keepColumns (detailView->notesPage(), "findings_table_header");
    wireSampleLocating();

    players = std::make_unique<ProjectPlayback> (port, controller.shell, *detailView, *this,
                                                 Players::deviceTypeFromEnvironment());
    onListenToFile = [this] (const juce::String& key) { players->toggleFilePlayback (key, key.fromFirstOccurrenceOf (":", false, false)); };
    players->showPlayingKey = [this] (const juce::String& key) { highlightPlayingLocateCandidate (key); };
    // A list read before the players existed still gives them its chosen masters.
    players->setChosenMasters ({libraryTab().uidToMaster().begin(), libraryTab().uidToMaster().end()});
    players->onMasterChoiceSaved = [this] { loadProjectList(); };
    wireDrags();
    detailView->onTabChanged = [this, earlier = std::move (detailView->onTabChanged)] (int tab)
    {
        players->tabChanged();
        if (earlier)
            earlier (tab);
    };
    auto& projects = library.projectTable();
    projects.onMasterNeeded = [this] (ProjectRow& row)
    {
        const auto id = libraryTab().uidToId().find (row.key);
        return players->findMaster (row, id != libraryTab().uidToId().end() ? id->second : 0);
    };
    projects.isMasterWorkPending = [this] { return players->isLookupPending(); };
    projects.onPlayMaster = [this] (const ProjectRow& row) { players->playTableMaster (row.key); };
    projects.onSeekMaster = [this] (const ProjectRow& row, double at) { players->seekTableMaster (row.key, at); };
    players->showTableState = [this] (const juce::String& uid, std::optional<double> fraction, const juce::String& label)
    {
        library.projectTable().setPlayingState (uid, {fraction.value_or (0.0), fraction.has_value()}, label);
    };
    // The sound of played clips: Auto, Drums, or one General MIDI program.
    juce::StringArray sounds{TRANS ("Auto"), TRANS ("Drums")};
    for (int program = 0; program < 128; ++program)
        sounds.add (juce::String (std::string (generalMidiProgramName (program))));
    instrumentPicker.setItems (sounds, 0);
    instrumentPicker.onChange = [this] (int index)
    {
        players->setClipVoicing (index <= 0 ? 0 : index == 1 ? 1 : 2, std::max (0, index - 2));
    };
}

/** Keeps the detail view over the whole of the library view's detail area. */
class MainContent::DetailHost : private juce::ComponentListener
{
public:
    DetailHost (juce::Component& area, juce::Component& view) : host (area), shown (view)
    {
        host.addAndMakeVisible (shown);
        host.addComponentListener (this);
        shown.setBounds (host.getLocalBounds());
    }
    ~DetailHost() override
    {
        host.removeComponentListener (this);
        host.removeChildComponent (&shown);
    }

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override { shown.setBounds (host.getLocalBounds()); }

    juce::Component& host;
    juce::Component& shown;
};

void MainContent::showProject (const juce::String& uid)
{
    auto& tab = libraryTab();
    if (!library.isDetailVisible())
    {
        tab.returnPoint.projectKey = uid;
        tab.returnPoint.search = library.libraryBar().searchEditor().getText();
        tab.returnPoint.sectionKey = tab.sectionKey();
        tab.returnPoint.removed = tab.isShowingRemoved();
        tab.returnPoint.folder = tab.section() == LibrarySection::folder ? tab.sectionKey() : juce::String();
        tab.returnPoint.fromFilterStudio = false;
    }
    if (uid == openUid && projectLoaded)
    {
        // Already shown: nothing is read again, the tab, zoom and scroll stay.
        detailView->setNotice ({});
        library.setDetailOpen (true);
        detailView->setBackTitle (returnPointLabel (tab.returnPoint));
        players->takeOverTablePreview (uid);
        if (probeStopped && sampleWaves != nullptr)
        {
            // Closed before its waveforms were all in: ask again, most come from the cache.
            probeStopped = false;
            sampleWaves->requestSampleWaveforms (probedRequest);
        }
        return;
    }
    loadProjectView (uid);
    detailView->setBackTitle (returnPointLabel (tab.returnPoint));
    detailView->grabKeyboardFocus();
}

void MainContent::loadProjectView (const juce::String& uid)
{
    auto& tab = libraryTab();
    if (uid != openUid)
        closeSampleLocateBox (true);
    juce::String name = uid;
    if (const auto row = tab.projectRows().findByKey (uid); row && row->name.isNotEmpty())
        name = row->name;
    openUid = uid;
    projectLoaded = false;
    if (audioDrags != nullptr)
        audioDrags->cancelAll();
    library.setDetailOpen (true);

    const auto id = tab.uidToId().find (uid);
    if (id == tab.uidToId().end())
    {
        const auto error = "Projekt nicht gefunden: " + uid;
        log ("Project view | could not be loaded | " + error);
        detailView->showNameOnly (name, error);
        detailView->masterStrip().setWaveform (nullptr);
        stopSampleProbe();
        return;
    }
    if (viewLoad == nullptr)
        viewLoad = std::make_unique<ProjectViewLoad> (store.databaseFile(),
                                                      [this] (ProjectViewResult&& result) { projectViewLoaded (std::move (result)); });
    detailView->showLoading (name);
    viewLoad->load (uid, id->second);
}

void MainContent::reloadProjectView()
{
    if (openUid.isEmpty() || viewLoad == nullptr)
        return;
    const auto id = libraryTab().uidToId().find (openUid);
    if (id == libraryTab().uidToId().end())
    {
        // The open project was removed or deleted meanwhile: back to the table, no message.
        closeSampleLocateBox (true);
        openUid.clear();
        projectLoaded = false;
        stopSampleProbe();
        library.setDetailOpen (false);
        return;
    }
    // The shown data stays until the new arrives; the view keeps its tab, and the focus stays where it is.
    viewLoad->load (openUid, id->second);
}

void MainContent::cancelPreviewWork()
{
    if (audioDrags != nullptr)
        audioDrags->cancelAll();
    stopSampleProbe();
    library.setDetailOpen (false);
}

void MainContent::projectViewLoaded (ProjectViewResult&& result)
{
    if (result.uid != openUid)
        return;
    if (result.error.isNotEmpty())
    {
        log ("Project view | could not be loaded | " + result.error);
        juce::String name = result.uid;
        if (const auto row = libraryTab().projectRows().findByKey (result.uid); row && row->name.isNotEmpty())
            name = row->name;
        detailView->showNameOnly (name, result.error);
        detailView->masterStrip().setWaveform (nullptr);
        projectLoaded = false;
        stopSampleProbe();
        return;
    }
    const bool another = result.uid != shownUid;
    // The lanes are built afresh, perhaps from changed data: renders of the old ones no longer hold.
    if (audioDrags != nullptr)
        audioDrags->cancelAll();
    detailView->showProject (result.details);
    detailView->setHeadOption (!port.sampleFolders().isEmpty());
    auto& arrangement = detailView->arrangementView();
    if (another)
        arrangement.setZoom (1.0);
    arrangement.scrollTo (0, 0);
    arrangement.setHighlightedClip (0);
    arrangement.clearClipDetails();
    probeProjectSamples (result);
    if (result.tempoError.isNotEmpty())
        log ("Arrangement | tempo map not read | " + result.tempoError);
    log ("Project view | loaded | ms " + juce::String (juce::roundToInt (result.elapsedMs)) + " | "
         + juce::String ((int) result.data->clipFacts.size()) + " clips");
    shownUid = result.uid;
    projectLoaded = true;
    if (pluginDetails != nullptr)
        WorkerPool::discard (std::move (pluginDetails));
    pluginDetails = result.details;
    wirePluginsTab();
    const auto row = libraryTab().projectRows().findByKey (result.uid);
    players->projectOpened (result, row ? row->path : juce::String());
    WorkerPool::discard (std::move (result.data));
    actions->recordOpening (result.uid);
    controller.library.write ("last_project_uid", result.uid);
    sampleProjectShown();
}

void MainContent::returnToTable()
{
    library.setDetailOpen (false);
    const auto& key = libraryTab().returnPoint.projectKey;
    if (key.isNotEmpty())
        library.projectTable().selectProject (key);
    library.projectTable().grabKeyboardFocus();
}

bool MainContent::isInterestedInFileDrag (const juce::StringArray& paths)
{
    return !paths.isEmpty() && !ownDragActive;
}

void MainContent::dropHintChanged()
{
    const bool idleDialog = library.importDialog().isVisible() && library.importDialog().phase() == 0;
    library.importDialog().setDragState (dragHover && idleDialog, dragRefused && idleDialog);
    repaint();
}

void MainContent::fileDragEnter (const juce::StringArray& paths, int, int)
{
    dragHover = true;
    dragRefused = dropHoldsNonFolder (paths);
    dropHintChanged();
}

void MainContent::fileDragExit (const juce::StringArray&)
{
    dragHover = false;
    dragRefused = false;
    dropHintChanged();
}

void MainContent::filesDropped (const juce::StringArray& paths, int, int)
{
    const bool refused = dropHoldsNonFolder (paths);
    dragHover = false;
    dragRefused = false;
    dropHintChanged();
    if (refused)
    {
        log ("Drop | refused | " + juce::String (paths.size()) + " items, not all folders");
        return;
    }
    libraryTab().dropPaths (paths);
}

void MainContent::paintOverChildren (juce::Graphics& g)
{
    if (!dragHover || (library.importDialog().isVisible() && library.importDialog().phase() == 0))
        return;
    const auto area = getLocalBounds().reduced (8);
    g.setColour (juce::Colour (0xff17191c).withAlpha (0.82f));
    g.fillRoundedRectangle (area.toFloat(), 10.0f);
    const auto hint = juce::Colour (dragRefused ? 0xff8b9099 : 0xffff8c00);
    g.setColour (hint);
    g.drawRoundedRectangle (getLocalBounds().reduced (9).toFloat(), 10.0f, 2.0f);
    g.setFont (uiFont (15.0f, true));
    g.drawFittedText (dragRefused ? TRANS ("Drop folders, not files") : TRANS ("Drop folders to add projects"),
                      getLocalBounds().reduced (32), juce::Justification::centred, 2);
}
} // namespace sarnik
