/*
 * Holds the main window's content: a header band above four views that share one area, with the
 * chosen tab's view visible. The constructor sets up the controls, restores the saved state,
 * connects the events and then decides the first screen, an order the later steps depend on. A
 * chosen folder goes to the controller as a scan; a timer polls it, and the project count is read
 * again from the store when the poll asks for it. resized() computes the header's rectangles,
 * which paint() and the mouse methods then use.
 */
#include "App/Window/MainContent.h"

#include "App/Shell/UiScale.h"
#include "App/Window/Artwork.h"
#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Update/Scan/FolderScan.h"
#include "UI/Look/SarnikLookAndFeel.h"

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
    bool finished() override { return scan->progress().finished; }
    bool stopForQuit (int timeoutMs) override { return scan->stopForQuit (timeoutMs); }

private:
    std::unique_ptr<FolderScan> scan;
};

// The factory keeps a reference to the store, so the store must outlive whoever holds the factory.
ScanFactory folderScansOf (::LibraryStore& store)
{
    return [&store] (const juce::File& folder) -> std::unique_ptr<ScanThreadHandle>
    {
        auto scan =
            std::make_unique<FolderScan> (folder, store.databaseFile(), store.writeQueue(), false, true,
                                          juce::StringArray(), juce::StringArray(), std::vector<SampleChoice>());
        // A scan that does not start is destroyed here and reported as null, so a handle exists
        // only for a scan that was started.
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
    // Two sine curves half a turn apart make the strands, each in 48 steps from top to bottom.
    for (float phase : {0.0f, juce::MathConstants<float>::pi})
    {
        bool drawing = false;
        for (int j = 0; j <= 48; ++j)
        {
            const float angle = (float)j * twoPi / 48.0f;
            // A strand is at the back where the cosine is negative. Near a crossing that part is
            // left out, so the other strand seems to pass in front: for phase 0 the points 22 to
            // 26 are dropped around the middle crossing at j = 24.
            const bool hidden = std::cos (angle + phase) < 0.0f && 4.5f * std::abs (std::sin (angle)) < 1.45f;
            const juce::Point<float> point (7.0f + 4.5f * std::sin (angle + phase), 1.0f + 12.0f * (float)j / 48.0f);
            if (hidden)
            {
                // The next visible point then starts a new sub-path, so no line bridges the gap.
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
    // The rungs sit where they meet both strands exactly: y = 3 is a sixth of a turn, 4.5 * sin
    // (60 degrees) is about 3.9, and 7 - 3.9 = 3.1 and 7 + 3.9 = 10.9 are their ends.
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

int MainContent::titleAreaWidth (bool shown)
{
    const int name = (int)std::ceil (uiFont (15.0f, true).getStringWidthFloat ("Sarnik"));
    // Must match paint(), which puts the name at x 42 with the logo and at 12 without. Counted
    // from the title's left edge at 12, that is 30 or 0, plus 2 px to spare.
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
    // Holds because paint() fills the whole area; JUCE then draws nothing behind this component.
    setOpaque (true);

    // 1. Header: options, tab bar, picker, scale choice, volume, settings.
    interfaceOptions();

    // 2. The main views, hidden until the tab bar shows one.
    for (auto* view : std::initializer_list<juce::Component*>{&library, &studio, &dna, &plugins})
        addChildComponent (view);

    // 6. The interface state, then 7. the tab bar's events and the tab it holds.
    applyRestoredState (controller.restoreUiState());
    // Connected only after the restored tab is set, so restoring cannot run it; the restored tab
    // is shown by the direct call below.
    tabBar.onTabChanged = [this] (int index) { showMainTab (index); };
    for (int i = 0; i < 4; ++i)
        if (auto* tab = tabBar.tabAt (i))
            tab->setVisible (true);
    showMainTab (tabBar.getCurrentTab());

    // 8. The library view's events.
    library.libraryBar().onAddProjects = [this]
    {
        // openImportDialogIfEmpty() runs this same handler while the first screen is decided, so
        // it has to be assigned before that step.
        library.importDialog().setPhase (0);
        library.showImportDialog (true);
    };
    library.startView().onChooseFolder = [this]
    {
        // Looked up at the click, so the owner may set onChooseFolders after construction; until
        // then the button does nothing.
        if (onChooseFolders)
            onChooseFolders();
    };
    library.importDialog().onChooseFolders = [this]
    {
        if (onChooseFolders)
            onChooseFolders();
    };
    library.importDialog().onClose = [this] { library.showImportDialog (false); };

    // 9. The first screen.
    decideFirstScreen (lastRunUnclean);
}

void MainContent::interfaceOptions()
{
    const auto options = controller.interfaceOptions();
    setTooltipsEnabled (options.tooltips);
    setSearchWhileTyping (options.searchWhileTyping);
    setMotion (options.motionWaves, options.motionNotes);

    addAndMakeVisible (tabBar);
    // The icons follow the order of the labels in the constructor and of the views in
    // showMainTab(), where index 3 is the plugins view. All three lists must stay in step.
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
        // Ignores an index without a step, such as the -1 that showUiScale() sets.
        if (onUiScaleChosen && index >= 0 && index < (int)uiScaleSteps().size())
            onUiScaleChosen (uiScaleSteps()[(size_t)index]);
    };
    addAndMakeVisible (uiScaleChoice);

    volume.setSliderStyle (juce::Slider::LinearHorizontal);
    volume.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    volume.setRange (0.0, 1.0, 0.01);
    // Set without notification, so the starting value does not reach listeners as a change.
    volume.setValue (0.8, juce::dontSendNotification);
    volume.setTitle (TRANS ("Volume"));
    volume.setTooltip (TRANS ("Volume"));
    addAndMakeVisible (volume);

    gear.setImage (gearImage());
    addAndMakeVisible (gear);
    logo = logoImage();
}

void MainContent::applyRestoredState (const RestoredUiState& state)
{
    library.libraryBar().searchField().setRecentSearches (state.recentSearches);
    tabBar.setCurrentTab (state.mainTab);
}

void MainContent::decideFirstScreen (bool lastRunUnclean)
{
    // When the controller has start texts, they take the place of the project list: the start view
    // shows them without its button and the store is not asked for a count.
    if (const auto texts = controller.startTexts())
    {
        library.setHasProjects (false);
        library.startView().setTexts (texts->headline, texts->second);
        library.startView().setButtonShown (false);
        return;
    }

    const double started = nowMs();
    const bool loaded = loadProjectList();
    // A failed read must not pass for an empty library, so the dialog is considered only after a
    // count was read.
    if (loaded)
        openImportDialogIfEmpty();
    log ("Start | project list | ms " + juce::String (juce::roundToInt (nowMs() - started)) + " | " +
         juce::String (projectCount) + " projects");
    const double lastStarted = nowMs();
    log ("Start | last project | ms " + juce::String (juce::roundToInt (nowMs() - lastStarted)));
    juce::ignoreUnused (lastRunUnclean);
}

bool MainContent::loadProjectList()
{
    const int count = port.projectCount();
    // A negative count means the library could not be read. The last good count and the view then
    // stay as they are.
    if (count < 0)
    {
        log ("Project list | not readable | " + store.reader().lastError());
        return false;
    }
    projectCount = count;
    library.setProjectCount (count);
    library.setHasProjects (count > 0);
    return true;
}

void MainContent::openImportDialogIfEmpty()
{
    if (!controller.shouldOpenImportDialog (projectCount))
        return;
    // The dialog belongs to the library view, so that view has to be in front before it opens.
    tabBar.setCurrentTab (0);
    showMainTab (0);
    if (library.libraryBar().onAddProjects)
        library.libraryBar().onAddProjects();
}

void MainContent::addImportFolders (const juce::Array<juce::File>& folders)
{
    // An empty choice leaves the dialog open and starts nothing.
    if (folders.isEmpty())
        return;
    for (const auto& folder : folders)
        log ("Folder | added | " + folder.getFullPathName());
    library.showImportDialog (false);
    openImportFolder (folders.getFirst());
}

void MainContent::openImportFolder (const juce::File& folder)
{
    library.libraryBar().setSearchText ({});
    AppConfig (store).setLastFolder (folder);
    loadProjectList();
    repaint();
    // The timer is reconsidered only after the controller has accepted the scan, because
    // updateBusyTimer() decides by the controller's readingActive.
    if (controller.startFolderScan (folder))
        updateBusyTimer();
}

void MainContent::stopScanAtQuit()
{
    controller.stopScanAtQuit();
}

MainContent::~MainContent()
{
    // 1. The timer; 5. the library read, which may be left running.
    stopTimer();
    stopScanAtQuit();
    // The tooltip window was created with this component as its parent, so it goes while the
    // component is still whole.
    tooltipWindow.reset();
}

void MainContent::showMainTab (int index)
{
    juce::Component* views[] = {&library, &studio, &dna, &plugins};
    for (int i = 0; i < 4; ++i)
        views[i]->setVisible (i == index);
    // The views above are switched in any case; during a tour or a restore the controller is not
    // told of it.
    if (controller.tourActive)
        return;
    if (!controller.isRestoring())
        controller.showMainTab (index);
}

void MainContent::setTooltipsEnabled (bool on)
{
    if (!on)
    {
        // The tooltip window's existence is the switch itself: without it no tips appear. Turning
        // tips on twice keeps the window that is there.
        tooltipWindow.reset();
        return;
    }
    if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 700);
    library.importDialog().setShowDaws (on);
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
    // A scale between the steps selects no entry; its own percentage stands as the caption
    // instead.
    uiScaleChoice.setItems (uiScaleChoice.getItems(), -1);
    uiScaleChoice.setCaption (uiScalePercentText (scale));
}

void MainContent::updateBusyTimer()
{
    BusyWork work;
    work.readingActive = controller.readingActive;
    // Called once a scan has started and again at the end of each tick, which is where the timer
    // can stop itself.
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
    // The count is loaded again before the timer is reconsidered, so a tick that ends the polling
    // still brings the list up to date.
    if (controller.pollFolderScan())
        loadProjectList();
    updateBusyTimer();
}

void MainContent::paint (juce::Graphics& g)
{
    g.fillAll (colour (background));
    // A window lower than the header gets a band of its own height, the same limit resized() uses.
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
    // An empty area means the header layout had no place for the control, so its label and icon
    // are left out too.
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
    // The extra 19 px hold the 13 px headphones icon that paint() draws at the left of the label,
    // and a 6 px gap.
    const int label = (int)std::ceil (uiFont (11.0f, false).getStringWidthFloat (TRANS ("Sound"))) + 19;
    const int title = titleAreaWidth (true) + 24;
    // The tab bar is switched to both forms only to measure them; the form that stays is set once
    // the layout is known.
    tabBar.setCollapsed (true);
    const int compactWidth = tabBar.getIdealWidth();
    tabBar.setCollapsed (false);
    const int labelledWidth = tabBar.getIdealWidth();
    const auto labelled = computeHeaderLayout (area, labelledWidth, label, title, false);
    // Labelled tabs are kept only while the scale icon and the title mark still fit beside them;
    // otherwise the header is computed again with the compact width.
    const bool useLabelled = labelled.showScaleIcon && labelled.showTitleMark;
    header = useLabelled ? labelled : computeHeaderLayout (area, compactWidth, label, title, false);
    tabBar.setCollapsed (!useLabelled);

    logoShown = header.showTitleMark;
    // Also the area that mouseUp() and getMouseCursor() test, so it shrinks when the logo is
    // dropped.
    titleRect = {12, 0, titleAreaWidth (logoShown), headerHeight};
    gear.setBounds (header.gearArea.withSizeKeepingCentre (32, 32));
    uiScaleChoice.setIcon (header.showScaleIcon ? 4 : 0);
    uiScaleChoice.setBounds (header.scaleArea.withSizeKeepingCentre (header.scaleArea.getWidth(), 32));
    instrumentPicker.setBounds (header.pickerArea.withSizeKeepingCentre (150, 32));
    instrumentPicker.setVisible (!header.pickerArea.isEmpty());
    tabBar.setBounds (header.tabArea.withY (area.getY()).withHeight (area.getHeight()));
    volume.setVisible (!header.volumeArea.isEmpty());
    // The 20 px cut off at the left hold the 14 px speaker icon from paint() and a 6 px gap.
    volume.setBounds (header.volumeArea.withTrimmedLeft (20));
}

void MainContent::resized()
{
    auto bounds = getLocalBounds();
    const auto band = bounds.removeFromTop (juce::jmin (headerHeight, bounds.getHeight()));
    layoutHeader (band);
    // Hidden views get their bounds too, so changing the tab needs no new layout.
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
    // JUCE asks for the cursor without passing an event, so the mouse position is fetched here.
    return titleRect.contains (getMouseXYRelative()) ? juce::MouseCursor::PointingHandCursor
                                                     : juce::MouseCursor::NormalCursor;
}

bool MainContent::keyPressed (const juce::KeyPress&)
{
    // False marks the key as not used, and JUCE offers it to the parent components.
    return false;
}
} // namespace sarnik
