// The product tour in the main content without a window: when it starts, what
// each step shows and points at, that a list reload ends it, that the update
// check shows no notice over it, and that its end stores "tour_seen" and gives
// back the tab, the detail and the studio's filters.

#include "App/Update/UpdateAddresses.h"
#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/LoopbackHttpServer.h"
#include "Support/StoredProjects.h"
#include "Support/TestSupport.h"
#include "UI/Controls/SarnikDialog.h"
#include "Support/WindowPump.h"
#include "Window/MainContent.h"
#include "Window/ProjectHost.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
/** An open library, empty or with a few stored projects, and the main content over it. */
class TourRig
{
public:
    // The store and the shell are already built as members when this body runs. The dispatcher is
    // replaced before the store opens and the content is made, so messages posted from then on
    // wait in the rig's queue. With no stored projects the store opens over an empty folder.
    explicit TourRig (int storedProjects = 0)
    {
        previous = platform::setMessageDispatcher (dispatcher);
        if (storedProjects > 0)
        {
            test::StoredLibrary stored;
            for (int i = 1; i <= storedProjects; ++i)
                stored.add (i, "/music/song " + juce::String (i) + ".als");
            // The database is closed before the copy so that the file on disk is complete, and
            // copied before store.open() so that the rig opens this library and not a new one.
            stored.db.close();
            EXPECT_TRUE (stored.folder.file ("sarnik.db").copyFileTo (folder.file ("sarnik.db")));
        }
        EXPECT_EQ (store.open(), "");
        content = std::make_unique<MainContent> (store, shell, false);
        content->setSize (1100, 700);
    }

    ~TourRig()
    {
        // The content uses the store, so it goes first. The drain then runs what is still queued,
        // and after that the former dispatcher comes back. The members follow in reverse order,
        // the store before its folder.
        content.reset();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    /** Waits until the writer has stored the setting. */
    bool settingBecomes (const juce::String& key, const juce::String& value)
    {
        // Reads the value back through the content's port while queued messages run, for up to 10
        // seconds. The result is false if the value has not arrived by then. The content must
        // still exist.
        return test::pumpUntil (*dispatcher, {}, [&] { return content->libraryPort().read (key) == value; }, 10000);
    }

    TourOverlay& tour() { return content->tourOverlay(); }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    // Declared above the store and the shell because both take its path in their initialisers.
    test::TempFolder folder;
    LibraryStore store {folder.folder};
    RecordingPlatformShell shell {folder.folder};
    // A pointer, so that the content can be built after the store has opened and destroyed before
    // the store closes.
    std::unique_ptr<MainContent> content;
};
} // namespace

TEST (MainContentTour, TheElevenStepsShowTheExamplesAndPointAtTheirParts)
{
    TourRig rig;
    auto& content = *rig.content;
    auto& tour = rig.tour();
    EXPECT_TRUE (content.libraryView().importDialog().isVisible()) << "a new library asks for folders first";
    // The user's tab has to be stored before the tour starts, so that the later read of "main_tab"
    // can show whether the tour wrote over it.
    ASSERT_TRUE (rig.settingBecomes ("main_tab", "0"));

    content.maybeStartTour();
    ASSERT_TRUE (tour.isActive());
    EXPECT_TRUE (content.logic().tourActive);
    EXPECT_EQ (tour.stepCount(), 11);
    EXPECT_EQ (tour.getBounds(), content.getLocalBounds());
    EXPECT_FALSE (content.libraryView().importDialog().isVisible()) << "the tour hides the import dialog";

    enum Shown
    {
        table,
        detail,
        studio
    };
    // One row for each step in order: what is shown, the main tab's index and whether the step
    // points at a part. The first step points at nothing, step 5 is the detail and still on tab 0,
    // and steps 7 to 11 are the studio on tab 1.
    const struct
    {
        Shown shown;
        int mainTab;
        bool pointed;
    } steps[] = {
        {table, 0, false}, {table, 0, true},  {table, 0, true},   {table, 0, true},
        {detail, 0, true}, {table, 0, true},  {studio, 1, true},  {studio, 1, true},
        {studio, 1, true}, {studio, 1, true}, {studio, 1, true},
    };
    for (int i = 0; i < 11; ++i)
    {
        tour.showStep (i);
        const auto& s = steps[i];
        const auto where = "step " + std::to_string (i + 1);
        EXPECT_EQ (content.mainTabs().getCurrentTab(), s.mainTab) << where;
        EXPECT_EQ (content.libraryView().isVisible(), s.mainTab == 0) << where;
        EXPECT_EQ (content.filterStudio().isVisible(), s.shown == studio) << where;
        EXPECT_EQ (content.libraryView().isDetailVisible(), s.shown == detail) << where;
        if (s.shown == table)
        {
            // The user's library is empty, so these nine rows are the tour's examples, and with
            // them the export button is enabled.
            EXPECT_EQ (content.libraryView().projectTable().rows().size(), 9u) << where;
            EXPECT_TRUE (content.libraryView().hasProjects()) << where;
            EXPECT_TRUE (content.libraryView().libraryBar().exportButtonComponent().isEnabled()) << where;
        }
        const auto target = tour.getTargetBounds();
        EXPECT_EQ (!target.isEmpty(), s.pointed) << where;
        EXPECT_TRUE (content.getLocalBounds().contains (target)) << where;
        EXPECT_FALSE (tour.getCardBounds().isEmpty()) << where;
    }

    // What the steps point at, in the content's coordinates, grown by the overlay's 6 px.
    const auto grown = [&] (juce::Component& part)
    { return content.getLocalArea (&part, part.getLocalBounds()).expanded (6).getIntersection (content.getLocalBounds()); };
    tour.showStep (1);
    EXPECT_EQ (tour.getTargetBounds(), grown (content.libraryView().libraryBar().addButton()));
    tour.showStep (2);
    // The target covers the top 126 px of the table, not all of it. With 6 px added on each side
    // it is 138 px high before it is clipped to the content.
    auto& projectTable = content.libraryView().projectTable();
    const auto tableArea = content.getLocalArea (&projectTable, projectTable.getLocalBounds());
    EXPECT_EQ (tour.getTargetBounds(),
               tableArea.withHeight (126).expanded (6).getIntersection (content.getLocalBounds()));

    // Step 5: the example project on its arrangement.
    tour.showStep (4);
    auto& view = content.projectDetailView();
    EXPECT_EQ (view.headTexts()[0], "Warehouse Dub");
    EXPECT_EQ (view.currentTabId(), 0);
    EXPECT_EQ (view.tabs().getNumTabs(), 7);
    // A tab's id is not its position: position 4 holds the tab with id 6.
    EXPECT_EQ (view.tabIdAt (4), 6);
    EXPECT_EQ (view.arrangementView().data().placements.size(), 10u);

    // Steps 7 and 8: the example studio, first without and then with its first tile chosen.
    auto& studioView = content.filterStudio();
    tour.showStep (6);
    EXPECT_EQ (studioView.mode(), 0);
    EXPECT_TRUE (studioView.filtersShown());
    EXPECT_EQ (studioView.heading(), "8 patterns from 8 clips");
    EXPECT_EQ (studioView.firstTileId(), 1);
    // Key 0 means that no tile is chosen. The next step chooses key 1, the first tile's id, and
    // shows the dock that it points at.
    EXPECT_EQ (studioView.selectedKey(), 0);
    EXPECT_EQ (tour.getTargetBounds(), grown (studioView.panelViewport()));
    tour.showStep (7);
    EXPECT_EQ (studioView.selectedKey(), 1);
    EXPECT_EQ (studioView.dockItemId(), 1);
    EXPECT_TRUE (studioView.dock().isVisible());
    EXPECT_EQ (tour.getTargetBounds(), grown (studioView.dock()));
    // Steps 9 and 10 point at their tabs over the studio's examples, never at an empty page.
    for (const int step : {8, 9})
    {
        tour.showStep (step);
        EXPECT_EQ (studioView.heading(), "8 patterns from 8 clips") << step + 1;
        // Index 8 points at main tab 2 and index 9 at main tab 3, while the current tab stays 1
        // for both, as the step table above requires.
        EXPECT_EQ (tour.getTargetBounds(), grown (*content.mainTabs().tabAt (step == 8 ? 2 : 3))) << step + 1;
    }
    tour.showStep (10);
    EXPECT_EQ (studioView.selectedKey(), 0) << "the last step chooses nothing";

    // Messages the steps may have queued run first, otherwise an unchanged "0" would prove little.
    // The current tab is 1 at this moment.
    rig.dispatcher->drain();
    EXPECT_EQ (content.libraryPort().read ("main_tab"), "0") << "the tour's tabs are not stored";

    // Done: "tour_seen", the user's empty library and its import dialog come back.
    tour.next();
    // No step follows the eleventh, so next() on it ends the tour.
    EXPECT_FALSE (tour.isActive());
    EXPECT_FALSE (content.logic().tourActive);
    EXPECT_TRUE (rig.settingBecomes ("tour_seen", "1"));
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 0);
    EXPECT_TRUE (content.libraryView().isVisible());
    EXPECT_TRUE (content.libraryView().projectTable().rows().empty());
    EXPECT_FALSE (content.libraryView().isDetailVisible());
    EXPECT_TRUE (content.libraryView().importDialog().isVisible());

    // Seen: it does not start by itself again, but the settings' way starts it anyway.
    content.maybeStartTour();
    EXPECT_FALSE (tour.isActive());
    content.startTour();
    EXPECT_TRUE (tour.isActive());
    tour.skip();
    EXPECT_FALSE (content.logic().tourActive);
}

TEST (MainContentTour, ItsEndGivesBackTheTabAndTheStudiosFilters)
{
    TourRig rig (2);
    auto& content = *rig.content;
    auto& tour = rig.tour();
    content.mainTabs().setCurrentTab (1);
    // The filters are hidden here and shown by step 7, so the checks after the end can tell the
    // restored state from one the tour left behind.
    content.filterStudio().setFiltersShown (false);
    content.startTour();
    ASSERT_TRUE (tour.isActive());

    // A second start changes nothing.
    tour.showStep (3);
    content.startTour();
    EXPECT_EQ (tour.currentStep(), 3);

    tour.showStep (6);
    EXPECT_TRUE (content.filterStudio().filtersShown());
    tour.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (tour.isActive());
    // Asked before anything is pumped: a load of two projects may end while the setting is written.
    EXPECT_GE (content.filterStudio().loadingSince(), 0.0) << "the studio loads the user's data again";
    EXPECT_TRUE (rig.settingBecomes ("tour_seen", "1")) << "a skipped tour is seen as well";
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 1);
    EXPECT_TRUE (content.filterStudio().isVisible());
    EXPECT_FALSE (content.filterStudio().filtersShown());
    EXPECT_EQ (content.libraryView().projectTable().rows().size(), 2u) << "the user's own projects";
    EXPECT_FALSE (content.libraryView().importDialog().isVisible());

    // An empty library is left on the library tab with its import dialog, whichever tab it had.
    TourRig empty;
    // This rig lives inside the first one. Its constructor replaced the first rig's dispatcher,
    // and as it is destroyed first, it puts that one back before the outer rig cleans up.
    empty.content->mainTabs().setCurrentTab (1);
    empty.content->startTour();
    empty.tour().skip();
    EXPECT_EQ (empty.content->mainTabs().getCurrentTab(), 0);
    EXPECT_TRUE (empty.content->libraryView().importDialog().isVisible());
}

TEST (MainContentTour, AListReloadEndsItAndAClosedLibraryGetsNone)
{
    {
        TourRig rig;
        auto& content = *rig.content;
        content.startTour();
        ASSERT_TRUE (rig.tour().isActive());
        rig.tour().showStep (1);
        // The reload puts the real list back into the table. A tour that went on would explain
        // examples that are no longer there.
        content.loadProjectList();
        EXPECT_FALSE (rig.tour().isActive());
        EXPECT_FALSE (content.logic().tourActive);
        EXPECT_TRUE (content.libraryView().projectTable().rows().empty()) << "the examples are gone";
        EXPECT_TRUE (rig.settingBecomes ("tour_seen", "1"));

        // Folders added during step 2 end the tour before their read starts.
        test::TempFolder music;
        // "tour_seen" is already "1" at this point, yet startTour() starts the tour: it does not
        // depend on that setting.
        content.startTour();
        rig.tour().showStep (1);
        content.addImportFolders ({music.folder});
        EXPECT_FALSE (rig.tour().isActive());
        EXPECT_FALSE (content.logic().tourActive);
        EXPECT_TRUE (content.logic().readingActive());
        EXPECT_EQ (content.mainTabs().getCurrentTab(), 0);
        EXPECT_TRUE (content.libraryView().importDialog().isVisible());
        EXPECT_EQ (content.libraryView().importDialog().phase(), 1) << "the dialog follows the read";
        EXPECT_TRUE (test::pumpUntil (
            *rig.dispatcher, [&] { content.libraryTab().pollFolderScan(); },
            [&] { return !content.logic().readingActive(); }));
        EXPECT_FALSE (rig.tour().isActive());
    }
    {
        // The library did not open: the tour does not start, by itself or when asked.
        test::TempFolder folder;
        LibraryStore store {folder.folder};
        RecordingPlatformShell shell {folder.folder};
        MainContent content (store, shell, false);
        content.setSize (1100, 700);
        // This store was never opened. Both ways are tried because startTour() passes over
        // "tour_seen" but must still refuse a closed library.
        content.maybeStartTour();
        content.startTour();
        EXPECT_FALSE (content.tourOverlay().isActive());
        EXPECT_FALSE (content.logic().tourActive);
    }
}
TEST (MainContentTour, TheUpdateCheckShowsNoNoticeOverTheTour)
{
    test::LoopbackHttpServer server;
    server.setDefaultReply ({200, R"({"version": "1.5.0"})", {}, false, false});
    TourRig rig;
    AppConfig settings (rig.store);
    settings.write (downloadFolderAddressKey, server.address ("/downloads/sarnik/"));
    // Waits until the address can be read back, so that the check started below asks the local
    // server.
    ASSERT_TRUE (rig.settingBecomes (downloadFolderAddressKey, server.address ("/downloads/sarnik/")));
    test::LogCapture log;
    auto& content = *rig.content;
    content.startTour();
    ASSERT_TRUE (rig.tour().isActive());
    content.startAutomaticUpdateCheck();
    // This log line shows that the server's answer has arrived. Without it, a missing notice could
    // just mean that the check was still running. The drain that follows runs messages queued by
    // then, so a dialog opened by one of them would be found too.
    ASSERT_TRUE (rig.dispatcher->drainUntil ([&] { return log.contains ("Update | server has 1.5.0"); }, 10000));
    rig.dispatcher->drain();
    for (auto* child : content.getChildren())
        EXPECT_EQ (dynamic_cast<SarnikDialog*> (child), nullptr) << "a dialog over the tour";
    EXPECT_FALSE (log.contains ("Update | notice shown"));
    EXPECT_TRUE (rig.tour().isActive());
}
TEST (MainContentTour, AnOpenProjectComesBackOnItsTab)
{
    const auto fixture = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("dawproject/note-regions.dawproject");
    if (!fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    TourRig rig;
    auto& content = *rig.content;
    test::TempFolder music;
    ASSERT_TRUE (fixture.copyFileTo (music.file ("note-regions.dawproject")));
    content.addImportFolders ({music.folder});
    ASSERT_TRUE (test::pumpUntil (*rig.dispatcher, [&] { content.libraryTab().pollFolderScan(); },
                                  [&] { return !content.logic().readingActive(); }));
    ASSERT_EQ (content.libraryView().projectTable().rows().size(), 1u);
    // The row's key serves as the project's uid: it opens the project here and is compared again
    // after the tour.
    const auto uid = content.libraryView().projectTable().rows()[0].key;
    content.libraryView().showImportDialog (false);
    content.project().showProject (uid);
    ASSERT_TRUE (test::pumpUntil (*rig.dispatcher, {}, [&] { return content.project().isProjectLoaded(); }));
    // Tab 2 is the place to come back to. The tour shows its example project on tab 0, so a 2 at
    // the end has to be a restored value.
    ASSERT_TRUE (content.projectDetailView().showTab (2));

    content.startTour();
    rig.tour().showStep (4);
    EXPECT_EQ (content.projectDetailView().headTexts()[0], "Warehouse Dub");
    rig.tour().skip();

    // The detail is visible at once, but the user's project may still be loading, so its uid,
    // title and tab are compared after the wait below.
    EXPECT_TRUE (content.libraryView().isDetailVisible());
    ASSERT_TRUE (test::pumpUntil (*rig.dispatcher, {}, [&] { return content.project().isProjectLoaded(); }));
    EXPECT_EQ (content.project().openProjectUid(), uid);
    EXPECT_NE (content.projectDetailView().headTexts()[0], "Warehouse Dub");
    EXPECT_EQ (content.projectDetailView().currentTabId(), 2);
    EXPECT_EQ (content.libraryView().projectTable().rows().size(), 1u) << "the user's own list";
}
} // namespace sarnik
