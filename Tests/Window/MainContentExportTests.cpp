// The export panel inside the main content, the way a new user goes: stored
// projects, "Export" from the project menu, a workstation target and a chosen
// folder, the run with its stations up to the report and its web page, and the
// written set read back. Then a run that ends while the busy timer looks at
// it, a batch of two projects with its question, a MIDI and audio export of a
// folder, a stop during a batch, and a project whose tempo changes are not
// known. Pictures go to build/screenshots.

#include "Support/Pixels.h"
#include "Support/TestSupport.h"
#include "Support/WindowPump.h"

#include "App/Content/Library/ProjectMenus.h"
#include "App/Export/ShownReport.h"
#include "App/Shell/UiLanguage.h"
#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Export/Runs/ExportReport.h"
#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Common/ScanResult.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Views/Library/LibraryView.h"
#include "Window/ExportHost.h"
#include "Window/LibraryMenus.h"
#include "Window/MainContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>

namespace sarnik
{
namespace
{
// Looks only at the direct children of the content, so a dialog nested deeper is not found. A
// dialog that is still a child but hidden counts as none, which lets the tests read null as "no
// question is open".
SarnikDialog* openDialog (juce::Component& content)
{
    for (auto* child : content.getChildren())
        if (auto* dialog = dynamic_cast<SarnikDialog*> (child); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Searches depth first: a child is tested before its own children, and its whole subtree before
// the next sibling. The parent itself is not tested. Returns the first match, or null when the
// tree holds none.
template <typename Kind>
Kind* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Kind*> (child))
            return found;
        if (auto* deeper = findChild<Kind> (*child))
            return deeper;
    }
    return nullptr;
}

// Hands the snapshot back through image before it touches the disk, so the pixel checks work even
// where the folder or the file cannot be written. At scale 1.0 one pixel is one component unit, so
// component bounds serve directly as areas of the picture.
void saveShot (juce::Component& view, const juce::String& name, juce::Image& image)
{
    image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    const juce::File folder (SARNIK_SCREENSHOT_DIR);
    if (!folder.createDirectory())
        return;
    const auto file = folder.getChildFile ("export-" + name + ".png");
    // A juce::FileOutputStream opens an existing file at its end, so without the delete a second
    // run would append its picture to the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

/** A library of stored fixtures under a temporary HOME with its own Downloads folder. */
class ExportLibrary
{
public:
    // Sets up the environment, copies the fixtures, opens the store and reads the fixtures through
    // the real window. When a fixture is missing it returns early with content null and ready
    // false, so a test must check ready before it uses content.
    explicit ExportLibrary (const juce::StringArray& fixtures)
    {
        setenv ("SARNIK_AUDIO_OFFLINE", "1", 1);
        // The value is copied into a juce::String before setenv changes HOME, because the pointer
        // from getenv may not stay valid after that.
        const char* home = std::getenv ("HOME");
        oldHome = home != nullptr ? home : "";
        setenv ("HOME", homeFolder.folder.getFullPathName().toRawUTF8(), 1);
        EXPECT_TRUE (homeFolder.file ("Downloads").createDirectory());
        // Installed before the content is made, so the content lives with this dispatcher from its
        // start. The former one is kept, because the destructor puts it back for the next test.
        previous = platform::setMessageDispatcher (dispatcher);
        for (const auto& name : fixtures)
        {
            const auto source = juce::File (SARNIK_FIXTURES_DIR).getChildFile (name);
            if (!source.existsAsFile())
                return;
            // Fixture names carry a subfolder, as in "reaper/test1.rpp", and the music folder gets
            // the same subfolders. The tests that export a folder rely on this when they ask for
            // "dawproject".
            EXPECT_TRUE (music.file (name).getParentDirectory().createDirectory());
            EXPECT_TRUE (source.copyFileTo (music.file (name)));
        }
        EXPECT_EQ (store.open(), "");
        content = std::make_unique<MainContent> (store, shell, false);
        content->setSize (1400, 1000);
        content->addImportFolders ({ music.folder });
        // Both parts are needed: reading has ended, and the table shows one row for each fixture.
        // A fixture that was not read therefore makes the test skip instead of failing later on a
        // missing row.
        ready = until ([&] { return !content->logic().readingActive(); })
                && (int) content->libraryView().projectTable().rows().size() == fixtures.size();
    }

    // The order matters. The content refers to the store and the shell, so it goes before the
    // store closes. Messages still queued are drained while this dispatcher is installed, and only
    // then do the former dispatcher and the environment come back.
    ~ExportLibrary()
    {
        content.reset();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
        setenv ("HOME", oldHome.toRawUTF8(), 1);
        unsetenv ("SARNIK_AUDIO_OFFLINE");
    }

    // Pumps the dispatcher until done holds or the time is up, and tells which by its result. Many
    // tests pass a condition that is true at once, where they want only a turn of the pump and no
    // particular outcome.
    bool until (const std::function<bool()>& done, int timeoutMs = 60000)
    {
        const auto poll = [this]
        {
            // The content is null after a constructor that returned early.
            if (content == nullptr)
                return;
            // These two calls do the work of a tick: one follows the folder scan, the other brings
            // the progress of a run to the panel. A test that must prove the window's own timer
            // does this cannot use until.
            content->libraryTab().pollFolderScan();
            if (auto* host = content->exportHost())
                host->showBulkExportProgress();
        };
        return test::pumpUntil (*dispatcher, poll, done, timeoutMs);
    }

    // Compares the end of the path and takes the first row that fits. Only rows the table shows
    // are searched, so a project hidden by a filter chip gives an empty key, as does an unknown
    // name.
    juce::String keyOf (const juce::String& fileName)
    {
        for (const auto& row : content->libraryView().projectTable().rows())
            if (row.path.endsWith (fileName))
                return row.key;
        return {};
    }

    // The host is used without a null check, so the tests call this only after prepareExportScope,
    // exportLibrary or the project menu has opened the export.
    ExportWindow& panel() { return content->exportHost()->panel(); }

    /** Exports the project of the file to the tile's target, into the target folder, as the
        panel does; false when the panel does not show or the run does not end. */
    bool exportToTile (const juce::String& fileName, int tile)
    {
        // Written before the scope is prepared, so that the panel opens with this folder as its
        // destination and no chooser is needed.
        AppConfig (store).write ("bulk_export_target", target.folder.getFullPathName());
        until ([] { return true; }, 50);
        content->prepareExportScope (keyOf (fileName), {}, {});
        if (! panel().isVisible())
            return false;
        panel().tiles().selectTile (tile);
        click (panel().exportButton());
        return until ([&] { return panel().isFinished(); });
    }

    // triggerClick only posts the click as a message. Without the short pump after it, the next
    // line of a test would look at the state before the click.
    void click (juce::Button& button)
    {
        button.triggerClick();
        until ([] { return true; }, 20);
    }

    // Members are destroyed in reverse order, so the temporary folders stand first and outlive
    // everything that has files in them. The store and the shell are built from data.folder, which
    // therefore has to be declared before them.
    test::TempFolder homeFolder, data, music, target;
    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    LibraryStore store { data.folder };
    RecordingPlatformShell shell { data.folder };
    test::LogCapture log;
    std::unique_ptr<MainContent> content;
    juce::String oldHome;
    bool ready = false;
};

// One REAPER and two DAWproject files: the counts of 3 for all projects and 2 for the "dawproject"
// folder or chip in the tests below come from this list.
const juce::StringArray walkFixtures { "reaper/test1.rpp", "dawproject/note-regions.dawproject",
                                       "dawproject/audio-regions.dawproject" };
} // namespace

TEST (MainContentExport, ANewUserExportsAProjectToAbletonLive)
{
    ExportLibrary library (walkFixtures);
    if (!library.ready)
        GTEST_SKIP() << "fixtures not found or not read";
    const auto key = library.keyOf ("test1.rpp");
    ASSERT_TRUE (key.isNotEmpty());

    // The project menu's "Export", as a click on it answers.
    const auto items = projectMenuItems ({});
    // The item is found by its text and its own id is passed on to onMenuResult, so the test does
    // not depend on the numbers or the order of the menu.
    const auto exportItem = std::find_if (items.begin(), items.end(), [] (const MenuItem& item) { return item.text == "Export"; });
    ASSERT_NE (exportItem, items.end());
    ASSERT_TRUE (exportItem->enabled);
    ProjectMenuSelection selection;
    selection.uids.add (key);
    library.content->menus().onMenuResult (exportItem->id, selection);
    auto& panel = library.panel();
    ASSERT_TRUE (panel.isVisible());
    // The state before any choice: the first target, and the Downloads folder of the temporary
    // HOME, because this test has stored no export folder.
    EXPECT_EQ (panel.targetId, 0);
    EXPECT_EQ (panel.tiles().selectedTile(), 0);
    EXPECT_EQ (panel.destinationText(), library.homeFolder.file ("Downloads").getFullPathName());

    panel.tiles().selectTile (1);
    // Selecting the tile stores the target at once, before any run has started.
    EXPECT_EQ (AppConfig (library.store).read ("export_format"), "Ableton Live");
    EXPECT_EQ (panel.routeText, "REAPER to Ableton Live");
    // The scripted answer has to be in place before the click, because the choose button asks the
    // shell for a folder.
    library.shell.scriptChooser ({ library.target.folder });
    library.click (panel.chooseButton());
    EXPECT_EQ (panel.destinationText(), library.target.folder.getFullPathName());
    // With a single project the run is prepared as soon as target and folder are known, before
    // "Export" is clicked.
    ASSERT_TRUE (library.content->exportHost()->hasPreparedRun());
    library.until ([] { return true; }, 30);
    juce::Image chosen;
    saveShot (panel, "1-chosen", chosen);
    // Tile bounds are relative to the tiles component. Adding its position turns them into panel
    // coordinates, which are those of the picture.
    const auto tile = panel.tiles().tileBounds (1) + panel.tiles().getPosition();
    // Only the top two pixel rows of the tile are searched: the chosen tile must show more than
    // ten orange pixels there.
    EXPECT_GT (pixels::countNear (chosen, 0xffff8c00, tile.withHeight (2)), 10);

    // The run waits before it writes the set until a tick has shown its stations, however fast it is.
    const auto shown = std::make_shared<std::atomic<bool>> (false);
    // The flag is shared and captured by value, so the watcher stays valid even if a failed ASSERT
    // leaves the test while the run still goes on. It is atomic because the run reads it on its
    // own thread while the test sets it on this one.
    library.content->exportHost()->runWatcher = [shown] (const sarnikExportRun::ExportProgress& progress)
    {
        // Holds the run only while it reports step 3; other steps pass straight through. The limit
        // of 20000 ms in sleeps of 5 ms keeps a tick that never comes from blocking the run for
        // good.
        for (int waited = 0; progress.step == 3 && ! shown->load() && waited < 20000; waited += 5)
            juce::Thread::sleep (5);
    };
    library.click (panel.exportButton());
    bool sawStations = false;
    juce::Image runningShot;
    juce::Rectangle<int> bar;
    ASSERT_TRUE (library.until ([&]
                                {
                                    // The condition also does work. The first time it sees the
                                    // stations with progress above zero, it releases the held run
                                    // and takes the picture; sawStations keeps later passes from
                                    // doing it again.
                                    if (panel.isRunning() && panel.stations().isVisible() && !sawStations
                                        && panel.progressValue() > 0.0)
                                    {
                                        sawStations = true;
                                        shown->store (true);
                                        saveShot (panel, "2-running", runningShot);
                                        // The bar is the strip 5 pixels high that starts 59 pixels
                                        // below the top of the progress area.
                                        bar = panel.progressArea().withTrimmedTop (59).withHeight (5);
                                    }
                                    return panel.isFinished();
                                }));
    EXPECT_TRUE (sawStations) << "no tick showed the stations with some progress";
    EXPECT_EQ (panel.reportView().titleText(), "Export finished") << panel.reportView().report().errorText;
    EXPECT_FALSE (library.content->exportHost()->exportRunning());
    juce::Image finished;
    saveShot (panel, "3-finished", finished);
    // The sign stands in the top left 34 by 34 pixels of the report view; it has to show green.
    const auto sign = panel.reportView().getBounds().withSize (34, 34);
    EXPECT_GT (pixels::countNear (finished, 0xff4caf50, sign), 20);
    // No picture exists when no tick met the condition. That case is already reported by the check
    // of sawStations, so the bar is not judged on an empty image.
    if (runningShot.isValid())
    {
        // One orange pixel is enough, because the picture may be taken when progress is only just
        // above zero.
        EXPECT_GT (pixels::countNear (runningShot, 0xffff8c00, bar, 12), 0);
    }

    library.click (panel.reportView().openPageButton());
    ASSERT_FALSE (library.shell.calls.empty());
    const auto& call = library.shell.calls.back();
    EXPECT_EQ (call.what, juce::String ("open"));
    EXPECT_TRUE (call.argument.endsWith (".html")) << call.argument;
    EXPECT_TRUE (juce::File (call.argument).existsAsFile());

    // Where no program opens the file, the click says so and where the file is.
    library.shell.failWith ("no program for it");
    for (auto* button : { &panel.reportView().openTextButton(), &panel.reportView().openPageButton() })
    {
        // No dialog may be open before the click, so that the one found afterwards is surely the
        // answer to this button.
        ASSERT_EQ (openDialog (*library.content), nullptr);
        library.click (*button);
        // Inside this loop shown is the dialog and hides the run's flag of the same name. The
        // condition below assigns it as it tests it, so it points to the open dialog once the wait
        // succeeds.
        SarnikDialog* shown = nullptr;
        ASSERT_TRUE (library.until ([&] { return (shown = openDialog (*library.content)) != nullptr; }, 5000))
            << button->getButtonText() << ": nothing said";
        EXPECT_EQ (shown->setup().title, button->getButtonText());
        // The message must name the same path that was just handed to the shell, whichever of the
        // two files the button opens.
        EXPECT_TRUE (shown->setup().message.contains (library.shell.calls.back().argument)) << shown->setup().message;
        shown->finish (0);
        // Waits until the dialog is gone, or the check at the start of the next pass would still
        // find it.
        library.until ([&] { return openDialog (*library.content) == nullptr; }, 5000);
    }
    library.shell.failWith ({});

    // The search goes into subfolders, so the test does not fix where below the target the set
    // lies, only that there is exactly one.
    const auto sets = library.target.folder.findChildFiles (juce::File::findFiles, true, "*.als");
    ASSERT_EQ (sets.size(), 1);
    // The set is read with the program's own importer. An empty error and at least one track show
    // that it can be read back; its contents are not compared.
    ScanResult read;
    importAbletonSet (read, sets[0], nullptr, nullptr, {});
    EXPECT_TRUE (read.error.isEmpty()) << read.error;
    EXPECT_FALSE (read.project.tracks.empty());
}

/** Whether a thread of this name runs in this process. */
bool threadNamed (const juce::String& name)
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            return true;
    return false;
}

TEST (MainContentExport, AProjectWhoseTempoChangesNamesItsTempoWithItsUnitBeforeTheWord)
{
    // Read and exported in German: the project line was "135 schwankt BPM".
    struct German
    {
        // The destructor sets English again even when a skip or a failed ASSERT leaves the test
        // early. It stands before the library, so the window is gone before the language changes
        // back.
        German() { applyUiLanguage ("de", "en"); }
        ~German() { applyUiLanguage ("en", "en"); }
    } german;
    ExportLibrary library ({ "ableton/automation.als" });
    if (!library.ready)
        GTEST_SKIP() << "fixtures not found or not read";
    const auto key = library.keyOf ("automation.als");
    const auto row = library.content->libraryTab().projectRows().findByKey (key);
    ASSERT_TRUE (row);
    ASSERT_TRUE (row->tempoValue.isNotEmpty()) << "the set's tempo changes: " << row->tempoText;
    library.content->prepareExportScope (key, {}, {});
    auto& panel = library.panel();
    ASSERT_TRUE (panel.isVisible());
    // Two templates are filled from the inside out. With a value of 135 the inner one gives "135
    // BPM" and the outer one puts that whole text in place of VALUE, so the unit stays beside its
    // number.
    const auto tempo = TRANS ("VALUE varies").replace ("VALUE", TRANS ("VALUE BPM").replace ("VALUE", row->tempoValue));
    // The German text is written out here because TRANS returns the English key when a translation
    // is missing, and the comparison with the panel alone would not notice that.
    EXPECT_EQ (tempo, row->tempoValue + " BPM schwankt");
    EXPECT_TRUE (panel.projectLine.startsWith (row->name + ", " + tempo)) << panel.projectLine;
    EXPECT_FALSE (panel.projectLine.contains ("schwankt BPM")) << panel.projectLine;
    juce::Image shot;
    saveShot (panel, "varying-tempo-de", shot);
}

TEST (MainContentExport, ARunThatEndsBetweenATicksTwoLooksStillReachesItsReport)
{
    ExportLibrary library ({ "reaper/test1.rpp" });
    if (!library.ready)
        GTEST_SKIP() << "fixtures not found or not read";
    ASSERT_TRUE (library.exportToTile ("test1.rpp", 2));
    auto& panel = library.panel();

    // "Another export", and this run is held while it writes its file until a tick has shown that.
    library.click (panel.reportView().anotherButton());
    ASSERT_TRUE (library.content->exportHost()->hasPreparedRun());
    // The watcher moves from notYet to holding when the run arrives at step 3, and the test moves
    // it on to released. Unlike a plain flag this also tells the test that the run has really
    // arrived.
    enum { notYet, holding, released };
    const auto held = std::make_shared<std::atomic<int>> (notYet);
    library.content->exportHost()->runWatcher = [held] (const sarnikExportRun::ExportProgress& progress)
    {
        // Any state but notYet passes, so the run is held once and a further report of step 3
        // after the release does not stop it again.
        if (progress.step != 3 || held->load() != notYet)
            return;
        held->store (holding);
        for (int waited = 0; held->load() == holding && waited < 20000; waited += 5)
            juce::Thread::sleep (5);
    };
    library.click (panel.exportButton());
    // Both parts are needed: the run stands still in the watcher, and a tick has already shown it
    // as running. The last thing the panel knows is then a run under way.
    ASSERT_TRUE (library.until ([&] { return held->load() == holding && panel.statusText() == "Exporting"; }));

    // The run ends after the tick looked at it and before the tick asks whether the timer is still needed.
    held->store (released);
    // Sleeps without pumping, so no tick and no queued message is handled here. The thread ends
    // while the panel still shows the run.
    for (int waited = 0; threadNamed ("DAW export") && waited < 20000; waited += 5)
        juce::Thread::sleep (5);
    ASSERT_FALSE (threadNamed ("DAW export"));
    // The moment under test: the thread is gone but the panel has not heard of it. If the timer
    // were stopped here, nothing would bring the report. The wait below has an empty poll for that
    // reason, since the poll of until would fetch the end itself.
    library.content->updateBusyTimer();

    // From here only the busy timer brings the end to the panel, as in the program.
    EXPECT_TRUE (test::pumpUntil (*library.dispatcher, {}, [&] { return panel.isFinished(); }, 5000))
        << "the panel stayed on " << panel.statusText();
    EXPECT_EQ (panel.reportView().titleText(), "Export finished") << panel.reportView().report().errorText;
    EXPECT_FALSE (library.content->exportHost()->exportRunning());
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());
}

TEST (MainContentExport, ABatchAsksOnceAndEndsWithTheCountsAndTheSortedList)
{
    ExportLibrary library ({ "dawproject/note-regions.dawproject", "dawproject/audio-regions.dawproject" });
    if (!library.ready)
        GTEST_SKIP() << "fixtures not found or not read";
    AppConfig (library.store).write ("bulk_export_target", library.target.folder.getFullPathName());
    library.until ([] { return true; }, 50);
    exportLibrary (*library.content);
    auto& panel = library.panel();
    ASSERT_TRUE (panel.isVisible());
    EXPECT_EQ (library.content->exportHost()->chosenProjects().size(), 2u);
    EXPECT_EQ (panel.destinationText(), library.target.folder.getFullPathName());
    panel.tiles().selectTile (2);
    // Several projects have no prepared run, even with a target and a folder chosen.
    EXPECT_FALSE (library.content->exportHost()->hasPreparedRun());
    library.click (panel.exportButton());
    auto* dialog = openDialog (*library.content);
    ASSERT_NE (dialog, nullptr);
    // The dialog's toggle switches the question off for later batches. It is clicked before
    // finish, while the dialog is still open.
    auto* toggle = findChild<SarnikToggle> (*dialog);
    ASSERT_NE (toggle, nullptr);
    library.click (*toggle);
    dialog->finish (1);
    ASSERT_TRUE (library.until ([&] { return panel.isFinished(); }));
    EXPECT_EQ (AppConfig (library.store).read ("ask_before_batch_export"), "0");
    const auto& report = panel.reportView().report();
    EXPECT_EQ (report.projects.size(), 2u);
    // Each of the two projects has to fall into exactly one of the three counts.
    EXPECT_EQ (report.completeCount + report.withGapsCount + report.failedCount, 2);
    EXPECT_TRUE (panel.reportView().projectList().isVisible());
    // Ranks state 4 as 0, state 3 as 1 and any other as 2, and the ranks must not fall from row to
    // row. States 4, 3, 2 rank 0, 1, 2 and pass; 2 followed by 4 ranks 2, 0 and fails.
    for (size_t i = 1; i < report.projects.size(); ++i)
        EXPECT_LE (report.projects[i - 1].state == 4 ? 0 : report.projects[i - 1].state == 3 ? 1 : 2,
                   report.projects[i].state == 4 ? 0 : report.projects[i].state == 3 ? 1 : 2);
    juce::Image shot;
    saveShot (panel, "4-batch", shot);

    // The next batch starts without the question.
    panel.reset();
    library.click (panel.exportButton());
    EXPECT_EQ (openDialog (*library.content), nullptr);
    EXPECT_TRUE (library.until ([&] { return panel.isFinished(); }));
}

TEST (MainContentExport, ABatchRowSaysHowLongItsExportTookAndOpensItsOwnReport)
{
    ExportLibrary library (walkFixtures);
    if (!library.ready)
        GTEST_SKIP() << "fixtures not found or not read";
    AppConfig (library.store).write ("bulk_export_target", library.target.folder.getFullPathName());
    // Switches the question off beforehand, so the click on "Export" starts the batch without a
    // dialog to answer.
    AppConfig (library.store).write ("ask_before_batch_export", "0");
    library.until ([] { return true; }, 50);
    exportLibrary (*library.content);
    auto& panel = library.panel();
    ASSERT_TRUE (panel.isVisible());
    panel.tiles().selectTile (2);
    library.click (panel.exportButton());
    ASSERT_TRUE (library.until ([&] { return panel.isFinished(); }));

    auto& view = panel.reportView();
    // A copy, so the rows can still be compared after the view has changed to the report of one of
    // them.
    const auto rows = view.report().projects;
    ASSERT_EQ (rows.size(), (size_t) walkFixtures.size());
    int opened = -1;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.name.toStdString());
        ASSERT_TRUE (row.state == 2 || row.state == 3) << row.result;
        // Each export takes some time; in minutes and seconds every row read "00:00".
        const auto shownTime = row.time.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
        // The text before the first space is read as the number: "12 ms" gives 12 and passes. "0
        // ms" fails on the number and "00:00" on the missing unit.
        EXPECT_TRUE ((row.time.endsWith (" ms") || row.time.endsWith (" s")) && shownTime > 0.0) << row.time;
        // The row's report is the project's own, inside the batch's folder.
        ASSERT_TRUE (juce::File (row.reportFile).existsAsFile()) << row.reportFile;
        EXPECT_TRUE (juce::File (row.reportFile).isAChildOf (juce::File (view.report().outputFolder)));
        // Remembers the first row with state 3 as the one to open. When there is none, the first
        // row is taken below.
        if (row.state == 3 && opened < 0)
            opened = (int) i;
    }
    if (opened < 0)
        opened = 0;

    // A click on the row shows its report in the report view, with "Back" to the list.
    auto& list = view.projectList();
    ASSERT_TRUE (list.isVisible());
    auto& body = list.rowsBody();
    // A point 10 pixels below the top of the row, in the coordinates of the list's body, which is
    // also the component the event names.
    const juce::Point<float> at (40.0f, (float) (list.rowTop (opened) + 10));
    // A left click built by hand: one click, no drag, with the body as both the receiver and the
    // origin. mouseUp is then called directly, so the row has to open on the release alone,
    // without a press before it.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), at,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                  juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &body, &body, {}, at, {}, 1, false);
    body.mouseUp (click);
    EXPECT_EQ (view.shownProjectIndex(), opened);
    EXPECT_TRUE (view.reportBox().isVisible());
    EXPECT_FALSE (list.isVisible());
    EXPECT_TRUE (view.backButton().isVisible());
    // The box shows the report's lines as the single report's box shows them, whatever their line ends.
    EXPECT_EQ (view.reportBox().getText().replace ("\r\n", "\n"),
               sarnik::shownExportReportText (juce::File (rows[(size_t) opened].reportFile).loadFileAsString())
                   .replace ("\r\n", "\n"));
    EXPECT_EQ (view.shownReportFile(), rows[(size_t) opened].reportFile) << "Copy and the open buttons take it too";
    juce::Image shot;
    saveShot (panel, "5-batch-row-report", shot);

    view.backButton().triggerClick();
    library.until ([] { return true; }, 20);
    // An index of -1 means that no single project is shown and the list is back.
    EXPECT_EQ (view.shownProjectIndex(), -1);
    EXPECT_TRUE (list.isVisible());
    EXPECT_FALSE (view.reportBox().isVisible());
    // After "Back" the copy and open buttons must take the batch's own report again, not that of
    // the row.
    EXPECT_EQ (view.shownReportFile(), view.report().reportFile);
}

TEST (MainContentExport, MidiAndAudioOfAFolderAndAStoppedBatch)
{
    ExportLibrary library (walkFixtures);
    if (!library.ready)
        GTEST_SKIP() << "fixtures not found or not read";
    AppConfig (library.store).write ("bulk_export_target", library.target.folder.getFullPathName());
    AppConfig (library.store).write ("ask_before_batch_export", "0");
    library.until ([] { return true; }, 50);

    // An empty key with a folder path chooses the projects below that folder, here two of the
    // three in the library.
    library.content->prepareExportScope ({}, library.music.file ("dawproject").getFullPathName(), {});
    auto& panel = library.panel();
    ASSERT_TRUE (panel.isVisible());
    EXPECT_EQ (library.content->exportHost()->chosenProjects().size(), 2u);
    EXPECT_TRUE (panel.scopeLabelText().startsWith ("Folder: dawproject"));
    panel.tiles().selectTile (0);
    library.click (panel.exportButton());
    ASSERT_TRUE (library.until ([&] { return panel.isFinished(); }));
    EXPECT_EQ (panel.reportView().titleText(), "Export finished") << panel.reportView().report().errorText;
    EXPECT_TRUE (library.target.folder.getChildFile ("Sarnik Export").isDirectory());
    juce::Image shot;
    saveShot (panel, "5-files", shot);

    // A stop right after the start: the rows not started read "not reached".
    exportLibrary (*library.content);
    ASSERT_EQ (library.content->exportHost()->chosenProjects().size(), 3u);
    panel.tiles().selectTile (2);
    library.click (panel.exportButton());
    // The export click has pumped for a short while only, so the batch is stopped soon after its
    // start.
    library.click (panel.stopButton());
    ASSERT_TRUE (library.until ([&] { return panel.isFinished(); }));
    const auto& report = panel.reportView().report();
    EXPECT_EQ (panel.reportView().titleText(), "Export stopped");
    // How far the batch gets before the stop depends on timing, so the test asks for at least one
    // project not reached and not for an exact number.
    EXPECT_GE (report.notReachedCount, 1);
    bool notReached = false;
    for (const auto& row : report.projects)
        notReached = notReached || row.result == "Not reached";
    EXPECT_TRUE (notReached);
}

TEST (MainContentExport, TracksWithAudioTracksRenderTheAudioOfTheFolder)
{
    ExportLibrary library (walkFixtures);
    if (!library.ready)
        GTEST_SKIP() << "fixtures not found or not read";
    AppConfig (library.store).write ("bulk_export_target", library.target.folder.getFullPathName());
    library.until ([] { return true; }, 50);

    library.content->prepareExportScope ({}, library.music.file ("dawproject").getFullPathName(), {});
    auto& panel = library.panel();
    ASSERT_TRUE (panel.isVisible());
    panel.tiles().selectTile (0);
    // The card's callback is called directly, not by a posted click, so its effect needs no pump
    // before the audio switch is set.
    panel.tracksCard().onClick();
    panel.audioSwitch().setOn (true, false);
    // The question was not switched off in this test and no dialog is answered, so the test
    // expects this export of two projects to start from the click alone.
    library.click (panel.exportButton());
    ASSERT_TRUE (library.until ([&] { return panel.isFinished(); }));
    EXPECT_EQ (panel.reportView().titleText(), "Export finished") << panel.reportView().report().errorText;
    // The embedded chirp of the audio regions is rendered; nothing unpacked lies beside it.
    const auto published = library.target.folder.getChildFile ("Sarnik Export");
    EXPECT_FALSE (published.findChildFiles (juce::File::findFiles, true, "*.wav").isEmpty());
    EXPECT_TRUE (published.findChildFiles (juce::File::findFiles, true, "*.quelle").isEmpty());
}

TEST (MainContentExport, ScopeChangesRebuildOrDropThePreparedRun)
{
    ExportLibrary library (walkFixtures);
    if (!library.ready)
        GTEST_SKIP() << "fixtures not found or not read";
    const auto key = library.keyOf ("test1.rpp");
    library.content->prepareExportScope (key, {}, {});
    auto& panel = library.panel();
    ASSERT_TRUE (panel.isVisible());
    panel.tiles().selectTile (1);
    ASSERT_TRUE (library.content->exportHost()->hasPreparedRun());
    // This project, then all projects: several projects keep no one-project run.
    panel.chooseScope (1);
    EXPECT_EQ (library.content->exportHost()->chosenProjects().size(), 3u);
    EXPECT_FALSE (library.content->exportHost()->hasPreparedRun());
    panel.chooseScope (0);
    // Going back to the one project prepares the run again for the target already chosen; no tile
    // is selected a second time.
    EXPECT_TRUE (library.content->exportHost()->hasPreparedRun());
}

TEST (MainContentExport, AllProjectsCountsWhatTheTableShowsUnderAWorkstationChip)
{
    ExportLibrary library (walkFixtures);
    if (!library.ready)
        GTEST_SKIP() << "fixtures not found or not read";
    // The DAWproject chip, as a click on it answers: the table shows two of the three projects.
    library.content->libraryView().dawFilterBar().onDawClicked ("dawproject");
    library.until ([] { return true; }, 30);
    ASSERT_EQ (library.content->libraryView().projectTable().rows().size(), 2u);

    // The key can be looked up because this project is one of the two rows the chip leaves in the
    // table.
    library.content->prepareExportScope (library.keyOf ("note-regions.dawproject"), {}, {});
    auto& panel = library.panel();
    ASSERT_TRUE (panel.isVisible());
    ASSERT_EQ (panel.scopeCard (1).title, "All projects");
    EXPECT_EQ (panel.scopeCard (1).description, "2 projects: DAWproject 2");
    panel.chooseScope (1);
    EXPECT_EQ (library.content->exportHost()->chosenProjects().size(), 2u);

    // The library menu's "Export" takes the rows shown too: the whole shown list, not a choice of it.
    exportLibrary (*library.content);
    EXPECT_EQ (library.content->exportHost()->chosenProjects().size(), 2u);
}

TEST (MainContentExport, TheExportButtonStaysInOnePlaceAcrossScopesAndTargets)
{
    ExportLibrary library (walkFixtures);
    if (!library.ready)
        GTEST_SKIP() << "fixtures not found or not read";
    for (const auto& size : { std::pair { 1600, 1000 }, std::pair { 1100, 700 } })
    {
        const auto name = juce::String (size.first) + "x" + juce::String (size.second);
        SCOPED_TRACE (name);
        library.content->setSize (size.first, size.second);
        library.content->prepareExportScope (library.keyOf ("test1.rpp"), {}, {});
        auto& panel = library.panel();
        ASSERT_TRUE (panel.isVisible());
        // Measured in the content's coordinates, so a move of the whole panel would show as well
        // as a move of the button inside it.
        const auto place = [&]
        {
            auto& button = panel.exportButton();
            return library.content->getLocalArea (&button, button.getLocalBounds());
        };
        // Empty again for each window size: places are compared within one size, not between the
        // two.
        std::optional<juce::Rectangle<int>> first;
        // One project (no tempo section), all projects (the start tempo for several), every target.
        for (const int scope : { 0, 1 })
            for (const int tile : { 0, 1, 2, 3, 5, 0 })
            {
                // Two scopes with six targets each give twelve places per size. The list of
                // targets ends with 0 again, so the way back to the first target is checked too.
                panel.chooseScope (scope);
                panel.tiles().selectTile (tile);
                library.until ([] { return true; }, 10);
                if (!first)
                    first = place();
                EXPECT_EQ (place(), *first) << "scope " << scope << " tile " << tile;
            }

        // The picture of the last one: the button is drawn where it is.
        juce::Image shot;
        saveShot (*library.content, "panel-" + name, shot);
        // Cuts a quarter of the width off each side and a third of the height off top and bottom,
        // to leave the edge out. A button of 200 by 36 leaves 100 by 12, so more than 400 of those
        // 1200 pixels must be near orange.
        const auto inside = first->reduced (first->getWidth() / 4, first->getHeight() / 3);
        EXPECT_GT (pixels::countNear (shot, 0xffff8c00, inside, 24), inside.getWidth() * inside.getHeight() / 3);
        // Closes the panel so that the next size opens it anew, and the wait after it lets that
        // happen first.
        panel.cancelButton().triggerClick();
        library.until ([&] { return !panel.isVisible(); }, 2000);
    }
}
} // namespace sarnik

namespace sarnik
{
namespace
{
/** While it lives, the window speaks the language of that code. */
struct WindowLanguage
{
    // applyUiLanguage returns the code it has put into use. The check makes a test fail here when
    // that is not the language asked for, and not later on some text.
    explicit WindowLanguage (const juce::String& code) { EXPECT_EQ (applyUiLanguage (code, "en"), code); }
    ~WindowLanguage() { applyUiLanguage ("en", "en"); }
};
} // namespace

TEST (MainContentExport, AGermanReportShowsEveryReasonAndCountInGerman)
{
    // The language is chosen before the window is made, as the program does at its start.
    const WindowLanguage german ("de");
    ExportLibrary library ({ "reaper/test1.rpp" });
    if (!library.ready)
        GTEST_SKIP() << "fixtures not found or not read";
    // FL Studio leaves the most out of this project: its track, its master effect and the effect on the track.
    ASSERT_TRUE (library.exportToTile ("test1.rpp", 4));
    auto& panel = library.panel();
    EXPECT_EQ (panel.reportView().titleText(), juce::translate ("Export finished"));
    // The picture shows the end of the report, where its reasons stand.
    panel.reportView().reportBox().moveCaretToEnd();
    juce::Image shot;
    saveShot (panel, "german-report", shot);
    const std::pair<juce::TextButton*, const char*> buttons[] { { &panel.reportView().copyButton(), "Copy" },
                                                                  { &panel.reportView().openPageButton(), "Open as web page" },
                                                                  { &panel.reportView().doneButton(), "Done" } };
    // Two checks for each button: juce::translate returns its input when it has no entry, so
    // equality alone would also hold for a text left in English.
    for (const auto& [button, english] : buttons)
    {
        EXPECT_EQ (button->getButtonText(), juce::translate (english));
        EXPECT_NE (button->getButtonText(), english);
    }

    const auto* mappings = juce::LocalisedStrings::getCurrentMappings();
    ASSERT_NE (mappings, nullptr);
    // All German texts of the current table. A reason in the report must be one of them word for
    // word.
    const auto germanTexts = mappings->getMappings().getAllValues();
    const auto lines = juce::StringArray::fromLines (panel.reportView().reportBox().getText());
    // The pattern is translated while COUNT is still in it, because that is the form the table
    // knows, and the number is put in afterwards. "Items omitted: COUNT" with 3 becomes
    // "Ausgelassene Elemente: 3".
    const auto count = [] (const char* pattern, int n) { return juce::translate (pattern).replace ("COUNT", juce::String (n)); };
    EXPECT_TRUE (lines.contains (count ("Written items: COUNT", 0))) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.contains (count ("Items omitted: COUNT", 3))) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("Ausgelassene Elemente: 3")) << "the count says what the other counts say";
    const int reasons = lines.indexOf (juce::translate ("Left out by reason"));
    ASSERT_GE (reasons, 0) << lines.joinIntoString ("\n");
    juce::StringArray shown;
    // Reads from the line after the heading to the next empty line. Each line is trimmed and only
    // what follows its first double space is kept, which drops the part in front of the reason.
    for (int i = reasons + 1; i < lines.size() && lines[i].isNotEmpty(); ++i)
        shown.add (lines[i].trim().fromFirstOccurrenceOf ("  ", false, false));
    EXPECT_EQ (shown.size(), 3) << lines.joinIntoString ("\n");
    for (const auto& reason : shown)
        EXPECT_TRUE (germanTexts.contains (reason)) << reason;
    EXPECT_TRUE (shown.contains (juce::translate ("FL Studio export: the effect's track has no channel")));
    // Needed beside the check above it, which would also pass with the English text if the
    // translation were missing.
    EXPECT_FALSE (shown.contains ("FL Studio export: the effect's track has no channel"));
    // Every line left out gives its reason in German too.
    for (int i = lines.indexOf (juce::translate ("Left out, one line each")) + 1; i > 0 && i < lines.size(); ++i)
    {
        // Lines that do not split as an omission are passed over. If the heading is missing,
        // indexOf gives -1, i starts at 0 and the loop does not run.
        if (const auto line = splitReportOmissionLine (lines[i]))
        {
            // Ties the two parts of the report together: a reason given on a single line must also
            // stand in the list by reason.
            EXPECT_TRUE (shown.contains (line->reason)) << lines[i];
        }
    }
}
} // namespace sarnik
