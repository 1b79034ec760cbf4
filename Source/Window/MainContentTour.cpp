// The main content's side of the product tour: when it starts, what it shows on
// each step, where each step points, and putting the user's content back.

#include "App/FilterStudio/FilterStudioController.h"
#include "App/FilterStudio/StudioTypes.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/KeyDisplay.h"
#include "App/Tour/TourExamples.h"
#include "Core/Database/LibraryStore.h"
#include "Window/MainContent.h"
#include "Window/MusicDnaWiring.h"
#include "Window/ProjectHost.h"
#include "Window/ProjectPlayback.h"
#include "Window/StudioWiring.h"
#include "Window/UsageReporting.h"

namespace sarnik
{
namespace
{
StudioFilterChoice choice (const juce::String& label, const juce::String& count)
{
    StudioFilterChoice c;
    c.label = label;
    c.countText = count;
    return c;
}

/** A key as the studio's Key section lists it: shown translated, chosen by its stored name. */
StudioFilterChoice keyChoice (const juce::String& stored, const juce::String& count)
{
    auto c = choice (keyDisplayText (stored), count);
    c.value = stored;
    return c;
}

StudioTypeChoice typeChoice (const juce::String& title, const juce::String& count)
{
    StudioTypeChoice c;
    c.title = title;
    c.countText = count;
    return c;
}
} // namespace

// The automatic start. It looks at "tour_seen", which endTour() sets to "1", so a finished tour
// does not come back by itself. startTour() does not read that value and can therefore be called
// again at any time.
void MainContent::maybeStartTour()
{
    if (!store.isOpen() || controller.readingActive() || controller.library.read ("tour_seen") == "1")
        return;
    startTour();
}

// Saves the state that the example scenes overwrite, switches the program into tour mode and hands
// the steps to the tour as closures. A second call during a running tour must return early, or the
// saved state would be replaced by the example content.
void MainContent::startTour()
{
    // Before the check below, so previews fall silent even when the tour is refused.
    if (auto* players = playbackIfMade())
        players->stopPreviews();
    if (controller.tourActive || controller.readingActive() || !store.isOpen())
        return;

    // Read back in endTour(). The detail tab is kept twice: its id is tried first, its index is
    // the fallback when showTab() does not accept the id.
    tourSavedMainTab = tabBar.getCurrentTab();
    tourSavedDetailOpen = library.isDetailVisible();
    tourSavedDetailTab = projectDetailView().tabs().getCurrentTab();
    tourSavedDetailTabId = projectDetailView().currentTabId();
    tourSavedFiltersShown = studio.filtersShown();
    tourSavedRemovedShown = libraryTab().isShowingRemoved();

    if (auto* players = playbackIfMade())
    {
        players->stopAll();
        players->masters().setTourShown (true);
    }

    // From here isWindowBusy() answers true, which askUsageConsent() takes into account before it
    // opens its question.
    controller.tourActive = true;
    if (studioWiring != nullptr)
        studioWiring->controller().setTour (true);
    markLibraryChanged();
    library.showImportDialog (false);

    std::vector<TourStep> steps;
    for (auto& script : productTourSteps())
    {
        TourStep step;
        step.title = script.title;
        step.body = script.body;
        step.note = script.note;
        step.bullets = std::move (script.bullets);
        step.showDawList = script.showDawList;
        // The scenes are only stored here; none of the example content is put in place by this
        // loop.
        switch (script.scene)
        {
        case TourScene::libraryExample: step.prepare = [this] { showTourLibraryExample(); }; break;
        case TourScene::exampleProject: step.prepare = [this] { showTourExampleProject(); }; break;
        case TourScene::studioExample: step.prepare = [this] { showTourStudioExample (false); }; break;
        case TourScene::studioExampleSelected: step.prepare = [this] { showTourStudioExample (true); }; break;
        }
        // A function instead of a fixed rectangle, so the area is measured when it is asked for
        // and follows the layout of that moment. A step without a target keeps an empty function.
        if (script.target != TourTarget::none)
            step.target = [this, target = script.target] { return tourTargetBounds (target); };
        steps.push_back (std::move (step));
    }
    // The argument is ignored: however the tour ends, the same restoring runs.
    tour.onFinished = [this] (bool) { endTour(); };
    tour.setBounds (getLocalBounds());
    tour.setSteps (std::move (steps));
    repaint();
}

// Takes back what startTour() and the scenes changed: first the tour flags, then the real project
// list over the example rows, then the detail view and at last the main tab.
void MainContent::endTour()
{
    controller.tourActive = false;
    if (store.isOpen())
        controller.library.write ("tour_seen", "1");

    if (auto* players = playbackIfMade())
        players->masters().setTourShown (false);
    // The example project in the detail view is no loaded project.
    host->forgetShownProject();
    if (studioWiring != nullptr)
        studioWiring->controller().setTour (false);
    markLibraryChanged();

    // The studio scene puts the view in mode 0, so the mode is taken from the controller again.
    if (studioWiring != nullptr)
        studio.setMode (studioWiring->controller().mode());
    studio.setFiltersShown (tourSavedFiltersShown);

    const bool reloaded = loadProjectList();
    if (tourSavedRemovedShown)
        libraryTab().showRemovedProjects();

    // startTour() saved no project, only whether the detail view was open and on which tab; the
    // uid comes from the host. Without one the detail view closes, even if it was open before the
    // tour.
    const auto projectKey = host->openProjectUid();
    if (tourSavedDetailOpen && projectKey.isNotEmpty())
    {
        host->loadProjectView (projectKey);
        // The view keeps the chosen tab when the project's data arrives.
        if (!projectDetailView().showTab (tourSavedDetailTabId))
            projectDetailView().tabs().setCurrentTab (tourSavedDetailTab);
    }
    else
        library.setDetailOpen (false);

    tabBar.setCurrentTab (tourSavedMainTab);
    if (tourSavedMainTab != 0)
        showMainTab (tourSavedMainTab);

    // Dialogs wait until the user's own views are back. The import dialog goes first: if it opens,
    // isWindowBusy() sees it, and a postponed consent question is asked again when that dialog
    // closes.
    if (reloaded)
        openImportDialogIfEmpty();
    if (usage != nullptr && usage->isConsentPromptPending())
        askUsageConsent();
    repaint();
}

// Fills the views directly and writes nothing to the store. It closes the detail view and selects
// tab 0 itself, so it does not depend on the scene shown before.
void MainContent::showTourLibraryExample()
{
    library.projectTable().setProjects (tourExampleProject());
    library.libraryBar().setExportEnabled (true);
    library.setHasProjects (true);
    library.setDetailOpen (false);
    tabBar.setCurrentTab (0);
    showMainTab (0);
}

// Hands made-up details straight to the view, past host->loadProjectView(). That is why endTour()
// tells the host to forget the shown project.
void MainContent::showTourExampleProject()
{
    auto details = std::make_shared<ProjectDetails>();
    details->header = tourExampleName();
    details->tabs = tourExampleCounts();
    details->arrangement = tourExampleTracks();
    auto& view = projectDetailView();
    view.showProject (std::move (details));
    view.showTab (0);
    library.setDetailOpen (true);
    tabBar.setCurrentTab (0);
    showMainTab (0);
}

// With selected, the dock is filled and tile 1 is marked; without it the dock is emptied, so
// nothing stays from a selected scene. Panels and filters are forced visible because
// tourTargetBounds() gives no area for a hidden part.
void MainContent::showTourStudioExample (bool selected)
{
    library.setDetailOpen (false);
    studio.setMode (0);
    studio.setPanelsHidden (false);
    studio.setFiltersShown (true);

    studio.setFilterChoices ({choice (interfaceCountedText (TRANS ("COUNT bars"), 4), "8")}, {choice ("F min", "8")});
    StudioFacetTexts facets;
    facets.keys = {keyChoice ("F minor", "3"), keyChoice ("D minor", "2"), keyChoice ("G minor", "1")};
    facets.several = choice (TRANS ("Only in 2+ projects"), "2");
    facets.hideUnnamed = choice (TRANS ("Hide unnamed clips"), "0");
    studio.setFilters (std::move (facets));
    StudioTypeSection types;
    types.roles = {typeChoice (studioTypeTitle ("keys"), "5"), typeChoice (studioTypeTitle ("bass"), "2")};
    studio.setTypeChoices (std::move (types));
    // The capital placeholders are filled in after translation, so a translation may order them
    // freely. replace() minds the case, so the English text becomes "8 patterns from 8 clips" and
    // its lower-case words stay.
    studio.setResults (tourExampleClips(),
                       TRANS ("PATTERNS patterns from CLIPS clips").replace ("PATTERNS", "8").replace ("CLIPS", "8"),
                       {});
    if (selected)
    {
        studio.setDockContent (tourExampleSamples());
        studio.tiles().setSelectedId (1);
    }
    else
        studio.setDockContent ({});

    tabBar.setCurrentTab (1);
    showMainTab (1);
}

// Called on entering and on leaving the tour. Either wiring can be null, and then there is nothing
// to notify.
void MainContent::markLibraryChanged()
{
    if (studioWiring != nullptr)
        studioWiring->controller().markLibraryChanged();
    if (dnaWiring != nullptr)
        dnaWiring->libraryChanged();
}

// Gives the part's area in the coordinates of this component, or an empty rectangle when there is
// no target, the part is hidden or it lies outside the content.
juce::Rectangle<int> MainContent::tourTargetBounds (TourTarget target)
{
    juce::Component* part = nullptr;
    switch (target)
    {
    case TourTarget::none: return {};
    case TourTarget::addProjectsButton: part = &library.libraryBar().addButton(); break;
    case TourTarget::projectTableTop: part = &library.projectTable(); break;
    case TourTarget::librarySearchField: part = &library.libraryBar().searchField(); break;
    case TourTarget::projectDetailTabs: part = &projectDetailView().tabs(); break;
    case TourTarget::exportButton: part = &library.libraryBar().exportButtonComponent(); break;
    case TourTarget::studioFilterPanel: part = &studio.panelViewport(); break;
    case TourTarget::studioDock: part = &studio.dock(); break;
    case TourTarget::musicDnaTab: part = tabBar.tabAt (2); break;
    case TourTarget::pluginsTab: part = tabBar.tabAt (3); break;
    case TourTarget::settingsButton: part = &gear; break;
    }
    // A part that is hidden, itself or through a parent, is nothing to point at.
    for (auto* c = part; c != nullptr && c != this; c = c->getParentComponent())
        if (!c->isVisible())
            return {};
    // isParentOf() looks through the whole chain of parents. A part outside this tree has no
    // position that could be converted below.
    if (part == nullptr || !isParentOf (part))
        return {};
    auto area = getLocalArea (part, part->getLocalBounds());
    if (target == TourTarget::projectTableTop)
        area = area.withHeight (tourTableTopHeight (area.getHeight()));
    return area;
}
} // namespace sarnik
