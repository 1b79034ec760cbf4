// The main content without a window: its first screen when the library did not
// open (also over an empty library file), the scale choice, the title area and
// the tooltip switch.

#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Database/WriteQueue.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"
#include "Window/MainContent.h"
#include "Window/ProjectHost.h"
#include "Window/SampleLocating.h"
#include "Window/ProjectPlayback.h"
#include "Window/SettingsHost.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Members are built top to bottom: the folder, the path inside it, then the store and the shell on
// that path. Nothing here calls open(), so a test has a closed store unless it opens it itself.
// Destruction runs the other way, so the folder goes last.
struct Closed
{
    test::TempFolder folder;
    juce::File data = folder.file ("data");
    LibraryStore store{data};
    RecordingPlatformShell shell{data};
};
} // namespace

TEST (MainContent, ALibraryThatDidNotOpenShowsItsReasonAndLoadsNothing)
{
    Closed c;
    test::LogCapture log;
    MainContent content (c.store, c.shell, false);
    content.setSize (1100, 700);
    EXPECT_FALSE (content.libraryView().hasProjects());
    EXPECT_EQ (content.libraryView().startView().headline(),
               "The database could not be opened. Details are in the log.");
    EXPECT_FALSE (content.libraryView().importDialog().isVisible());
    EXPECT_EQ (log.countStartingWith ("Start | project list"), 0);
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 0);
    EXPECT_TRUE (content.libraryView().isVisible());
    // Asked for directly, the dialog still stays hidden: a library that is not open does not count
    // as an empty one that needs folders.
    content.openImportDialogIfEmpty();
    EXPECT_FALSE (content.libraryView().importDialog().isVisible());
}

TEST (MainContent, AnEmptyLibraryFileIsNamedWhereItWasKeptInsteadOfAFreshLibrary)
{
    Closed c;
    // create() makes a file of zero bytes, and the data folder too if that is missing. It has to
    // happen before open(), which is what finds the empty file.
    ASSERT_TRUE (c.data.getChildFile ("sarnik.db").create().wasOk());
    EXPECT_TRUE (c.store.open().startsWith ("Bibliotheksdatei war leer: "));
    const auto aside = c.store.emptyLibraryKeptAs();
    ASSERT_TRUE (aside.existsAsFile());
    MainContent content (c.store, c.shell, false);
    content.setSize (1100, 700);
    EXPECT_FALSE (content.libraryView().hasProjects());
    // Again there are no projects, yet the headline differs from the test above: a library file
    // that was kept aside gives a text with its full path in place of the one that points to the
    // log.
    EXPECT_EQ (content.libraryView().startView().headline(),
               "The library file was empty, so there was no library to open. Sarnik has kept it as "
                   + aside.getFullPathName() + ".");
    EXPECT_TRUE (content.libraryView().startView().secondText().startsWith ("Start Sarnik again"));
    EXPECT_FALSE (content.libraryView().importDialog().isVisible());
}

TEST (MainContent, TheScaleChoiceShowsStepsOrTheirPercentage)
{
    Closed c;
    MainContent content (c.store, c.shell, false);
    std::vector<double> chosen;
    content.onUiScaleChosen = [&] (double s) { chosen.push_back (s); };
    content.showUiScale (1.5);
    EXPECT_EQ (content.scaleChoice().getSelectedText(), "150%");
    // 1.1 is not one of the listed steps, so the 150% entry may not stay selected: the index goes
    // to -1 and the button text shows 110%.
    content.showUiScale (1.1);
    EXPECT_EQ (content.scaleChoice().getSelectedIndex(), -1);
    EXPECT_EQ (content.scaleChoice().getButtonText(), "110%");
    EXPECT_TRUE (chosen.empty()) << "showing a scale chooses nothing";
    // Selecting an entry does report its scale: index 7 gives 3.0. Comparing the whole vector also
    // proves that the callback ran exactly once.
    content.scaleChoice().setSelectedIndex (7);
    EXPECT_EQ (chosen, std::vector<double>{3.0});
}

TEST (MainContent, TheTitleAreaEndsWhereTheWordmarkDoes)
{
    Closed c;
    MainContent content (c.store, c.shell, false);
    content.setSize (1100, 700);
    const auto area = content.titleArea();
    EXPECT_EQ (area.getX(), 12);
    EXPECT_EQ (area.getWidth(), MainContent::titleAreaWidth (true));
    EXPECT_EQ (MainContent::titleAreaWidth (true) - MainContent::titleAreaWidth (false), 30);
    EXPECT_EQ (area.getHeight(), 44);
    EXPECT_TRUE (content.hasTooltipWindow());
    content.setTooltipsEnabled (false);
    EXPECT_FALSE (content.hasTooltipWindow());
    content.setTooltipsEnabled (true);
    // Switching on twice must leave the tooltip window in place, so a repeated call may not act as
    // a toggle.
    content.setTooltipsEnabled (true);
    EXPECT_TRUE (content.hasTooltipWindow());
}
TEST (MainContent, AnAddedFolderBecomesTheLibraryFolderAndIsRead)
{
    const auto fixture = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("dawproject/note-regions.dawproject");
    if (!fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    // Messages posted through this dispatcher wait until drain() is called, so the test decides
    // when they run. The former dispatcher is kept to be put back at the end.
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    {
        test::TempFolder data, music;
        music.file ("songs").createDirectory();
        ASSERT_TRUE (fixture.copyFileTo (music.file ("songs/note-regions.dawproject")));
        LibraryStore store (data.folder);
        ASSERT_EQ (store.open(), "");
        RecordingPlatformShell shell (data.folder);
        test::LogCapture log;
        {
            MainContent content (store, shell, false);
            content.setSize (1100, 700);
            EXPECT_TRUE (content.libraryView().importDialog().isVisible())
                << "a new library asks for folders: " << log.all().joinIntoString ("\n");

            content.addImportFolders ({music.folder});
            EXPECT_TRUE (content.libraryView().importDialog().isVisible()) << "the dialog follows the read";
            EXPECT_EQ (content.libraryView().importDialog().phase(), 1);
            EXPECT_TRUE (content.logic().readingActive());
            bool finished = false;
            // At most 3000 rounds with a pause of 10 ms, so about 30 seconds plus the work done.
            // Each round runs the waiting messages, polls the scan and then asks whether the read
            // is over.
            for (int waited = 0; waited < 30000 && !finished; waited += 10)
            {
                dispatcher->drain();
                content.libraryTab().pollFolderScan();
                finished = !content.logic().readingActive();
                juce::Thread::sleep (10);
            }
            ASSERT_TRUE (finished);
            EXPECT_EQ (content.libraryView().importDialog().phase(), 2);
            // The project file lies in "songs" below the added folder, so one row shows that the
            // scan went into the subfolder.
            EXPECT_EQ (content.libraryView().projectTable().rows().size(), 1u);
            dispatcher->drain();
            EXPECT_EQ (StoreLibraryPort (store).projectCount(), 1);
            EXPECT_EQ (AppConfig (store).lastFolder(), music.folder);
        }
        // The content that uses the store is already destroyed when the store closes. The drain
        // after it runs what is still queued before the former dispatcher returns.
        store.close();
        dispatcher->drain();
    }
    platform::setMessageDispatcher (previous);
}

TEST (MainContent, ALocateBoxThatOutlivesTheContentHoldsNoneOfItsEvents)
{
    Closed c;
    // The call-out box owns the locate box and may delete it after the content has gone.
    auto box = std::make_unique<SampleLocateBox> (LocateRequest{});
    {
        MainContent content (c.store, c.shell, false);
        // Connecting fills all four events and makes the content remember the box, while the test
        // keeps the ownership.
        content.sampleLocating().connectBox ("missing:/a/kick.wav", *box);
        EXPECT_EQ (content.sampleLocating().box(), box.get());
        EXPECT_TRUE (box->onClosed && box->onUseFile && box->onChooseFile && box->onListen);
    }
    // The events are joined with ||, so a single one left behind fails the check. It could
    // otherwise reach into the destroyed content.
    EXPECT_FALSE (box->onClosed || box->onUseFile || box->onChooseFile || box->onListen)
        << "the content cleared the box's events as it went";
    box.reset();

    // A box that goes first is no longer the content's.
    MainContent content (c.store, c.shell, false);
    auto early = std::make_unique<SampleLocateBox> (LocateRequest{});
    content.sampleLocating().connectBox ("missing:/a/kick.wav", *early);
    // The content does not own the box, so it has to notice the deletion; otherwise box() would
    // hand out a dangling pointer.
    early.reset();
    EXPECT_EQ (content.sampleLocating().box(), nullptr);
}

TEST (MainContent, TheMidiAndImportNotesTablesKeepTheirColumnsAcrossRuns)
{
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    {
        test::TempFolder data;
        LibraryStore store (data.folder);
        ASSERT_EQ (store.open(), "");
        RecordingPlatformShell shell (data.folder);
        {
            MainContent content (store, shell, false);
            auto& clips = content.projectDetailView().clipsPage();
            clips.header().setSortColumnId (8, false);
            clips.header().setColumnWidth (4, 300);
            // The callback is called by hand with the header's layout as text. That text carries
            // the sort column, its direction and the widths: here column 8 backwards and column 4
            // at 300 px.
            clips.onColumnStateChanged (clips.header().toString());
            auto& notes = content.projectDetailView().notesPage();
            notes.header().setSortColumnId (2, false);
            notes.onColumnStateChanged (notes.header().toString());
            dispatcher->drain();
        }
        // The settings are written by the writer thread: the next run reads them once written.
        for (int waited = 0; waited < 10000 && store.writeQueue() != nullptr && store.writeQueue()->isBusy(); waited += 5)
            juce::Thread::sleep (5);
        EXPECT_FALSE (store.writeQueue() != nullptr && store.writeQueue()->isBusy()) << "the writer did not store the column settings";
        dispatcher->drain();
        {
            // A second content over the same store plays the next run. Its tables are new objects,
            // so the values set on the first ones have to come back through the settings.
            MainContent content (store, shell, false);
            auto& clips = content.projectDetailView().clipsPage();
            EXPECT_EQ (clips.header().getSortColumnId(), 8);
            EXPECT_FALSE (clips.header().isSortedForwards());
            EXPECT_EQ (clips.header().getColumnWidth (4), 300);
            EXPECT_EQ (content.projectDetailView().notesPage().header().getSortColumnId(), 2);
        }
        store.close();
        dispatcher->drain();
    }
    platform::setMessageDispatcher (previous);
}

TEST (MainContent, ASampleFolderSearchWithoutALibraryReadsNothingAndSaysWhy)
{
    Closed c;
    MainContent content (c.store, c.shell, false);
    test::LogCapture log;
    content.settings().searchSampleFoldersAgain();
    content.settings().refreshProjectsToReadAgain();
    EXPECT_EQ (log.countStartingWith ("Sample folders | projects to search again not readable | database not open"), 1);
    EXPECT_FALSE (content.logic().readingActive());
    EXPECT_EQ (content.settings().settingsWindow(), nullptr) << "no window is opened by a count";
}
} // namespace sarnik

namespace sarnik
{
TEST (MainContent, TheHeaderAndTheAudioPageMoveOneVolume)
{
    Closed c;
    MainContent content (c.store, c.shell, false);
    auto& setup = content.playback().players().setup;
    EXPECT_FLOAT_EQ ((float) content.volumeSlider().getValue(), setup.synthVolume()) << "the header starts at the setting";

    // With a synchronous notification the listeners run before setValue returns, so the next line
    // can check the setup without pumping messages.
    content.volumeSlider().setValue (0.3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (setup.synthVolume(), 0.3f);

    // The Audio page writes the setup and then asks the header to show it.
    setup.setSynthVolume (0.6f);
    content.showSynthVolume();
    // 0.6f widened to double is about 0.60000002, which this comparison would refuse, so the value
    // has to be rounded on its way into the slider.
    EXPECT_DOUBLE_EQ (content.volumeSlider().getValue(), 0.6) << "the header follows the page";
    EXPECT_EQ (content.settings().settingsWindow(), nullptr) << "no window is opened by a volume change";
}
} // namespace sarnik
