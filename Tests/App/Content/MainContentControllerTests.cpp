// The main content's logic without its views: the first screen, the main tab's
// setting, the automatic import dialog, the busy timer's rule, and the stop of a
// library read at quit.

#include "App/Content/MainContentController.h"
#include "App/Shell/GermanInterface.h"
#include "App/Shell/QuitProtocol.h"
#include "App/Content/Library/LibraryFakes.h"

#include <gtest/gtest.h>

#include <map>

namespace sarnik
{
namespace
{
using test::FakeLibrary;
using test::FakeScan;

// The clock stands at 0.0. The controller is declared after the fakes it is built from, so they
// exist before it and outlive it.
struct Fixture
{
    FakeLibrary library;
    RecordingPlatformShell shell;
    test::FakeScans scans;
    MainContentController controller{library, shell, [] { return 0.0; }, scans.factory()};

    // Begins a read that stays active until the test calls finish() on the last fake scan and then
    // pollFolderScan(), which lets the controller notice the end.
    void read (const char* folder) { controller.libraryTab().startFolderScan (juce::File (folder), false, true, {}, {}); }
};
} // namespace

TEST (MainContentController, TheFirstScreenNamesWhyTheLibraryDidNotOpen)
{
    // The second case also has a problem and a folder, yet the missing space decides the text,
    // with 3 * 1024 * 1024 bytes shown as 3.0 MB. The folder called REASON must come through
    // unchanged, with the problem in the brackets after it.
    const struct
    {
        LibraryOutcome outcome;
        // A null headline stands for a library that opened, where startTexts() must give no texts.
        const char* headline;
        const char* second;
    } cases[] = {
        {{true, 0, {}, {}}, nullptr, nullptr},
        {{false, 3 * 1024 * 1024, "No write access", juce::File ("/d")},
         "Sarnik needs about 3.0 MB of free disk space to update your library safely. Please free up space and start "
         "Sarnik again.",
         ""},
        {{false, 0, "No write access", juce::File ("/home/u/REASON")},
         "Sarnik cannot use its data folder: /home/u/REASON (No write access)",
         "Please check that this folder can be created and written to, or create it yourself, then start Sarnik "
         "again. A security program may be blocking it."},
        {{false, 0, {}, juce::File ("/d"), juce::File ("/d/sarnik-leer-2025-01-02-030405.db")},
         "The library file was empty, so there was no library to open. Sarnik has kept it as "
         "/d/sarnik-leer-2025-01-02-030405.db.",
         "Start Sarnik again to begin a new library. To go on with an earlier copy of your library instead, put it "
         "in the data folder as sarnik.db first."},
        {{false, 0, {}, {}}, "The database could not be opened. Details are in the log.", ""},
    };
    for (const auto& c : cases)
    {
        Fixture f;
        f.library.state = c.outcome;
        const auto texts = f.controller.startTexts();
        ASSERT_EQ (texts.has_value(), c.headline != nullptr);
        if (!texts)
            continue;
        EXPECT_EQ (texts->headline, c.headline);
        EXPECT_EQ (texts->second, c.second);
    }
}

TEST (MainContentController, TheFirstScreenSpeaksTheInterfaceLanguage)
{
    const test::GermanInterface german;
    // The first problem has a German wording. The second has none and is shown as it came, inside
    // the German sentence.
    const struct
    {
        const char* problem;
        const char* headline;
    } cases[] = {
        {"No write access", "Sarnik kann seinen Datenordner nicht verwenden: /d (Kein Schreibzugriff)"},
        {"Permission denied", "Sarnik kann seinen Datenordner nicht verwenden: /d (Permission denied)"},
    };
    for (const auto& c : cases)
    {
        Fixture f;
        f.library.state = {false, 0, c.problem, juce::File ("/d")};
        const auto texts = f.controller.startTexts();
        ASSERT_TRUE (texts.has_value());
        EXPECT_EQ (texts->headline, juce::String::fromUTF8 (c.headline)) << c.problem;
    }
}

TEST (MainContentController, TheMainTabIsWrittenUnlessTheTourRuns)
{
    Fixture f;
    // A stored number that is out of range is not taken as it stands: 9 comes back as 3.
    f.library.values["main_tab"] = "9";
    EXPECT_EQ (f.controller.restoreUiState().mainTab, 3);
    f.controller.showMainTab (1);
    EXPECT_EQ (f.library.values["main_tab"], "1");
    f.controller.tourActive = true;
    // During the tour the tab itself changes to 2, but the setting keeps the 1 written before.
    f.controller.showMainTab (2);
    EXPECT_EQ (f.library.values["main_tab"], "1");
    EXPECT_EQ (f.controller.mainTab(), 2);
}

TEST (MainContentController, TheImportDialogOpensByItselfOnlyForAnEmptyIdleLibrary)
{
    const struct
    {
        // The first case is the one that opens the dialog. Each later case differs from it in one
        // value, so every condition is seen to block by itself.
        bool open, reading, tour;
        int projects;
        bool expected;
    } cases[] = {
        {true, false, false, 0, true}, {true, false, false, 4, false}, {false, false, false, 0, false},
        {true, true, false, 0, false}, {true, false, true, 0, false},
    };
    for (const auto& c : cases)
    {
        Fixture f;
        f.library.state.open = c.open;
        if (c.reading)
            f.read ("/music/a");
        f.controller.tourActive = c.tour;
        EXPECT_EQ (f.controller.shouldOpenImportDialog (c.projects), c.expected);
    }
}

TEST (MainContentController, TheBusyTimerRunsExactlyWhileWorkIsBusy)
{
    using Change = MainContentController::TimerChange;
    // A BusyWork as constructed counts as idle. The underscore in export_ is there because export
    // is a C++ keyword.
    BusyWork idle, reading, export_;
    reading.readingActive = true;
    export_.exportRunExists = true;
    // The answer compares what is needed with what runs: a change comes only where the two differ,
    // so a timer that already runs is not started anew.
    EXPECT_EQ (MainContentController::busyTimerChange (idle, false), Change::none);
    EXPECT_EQ (MainContentController::busyTimerChange (idle, true), Change::stop);
    EXPECT_EQ (MainContentController::busyTimerChange (reading, false), Change::start);
    EXPECT_EQ (MainContentController::busyTimerChange (reading, true), Change::none)
        << "a running timer keeps its phase";
    EXPECT_EQ (MainContentController::busyTimerChange (export_, false), Change::start);
}

TEST (MainContentController, LibraryChangesWaitForReadsAndQueuedWrites)
{
    Fixture f;
    EXPECT_TRUE (f.controller.canChangeLibrary());
    // One queued write is enough to block a change, even with no read running.
    f.library.pending = 1;
    EXPECT_FALSE (f.controller.canChangeLibrary());
    f.library.pending = 0;
    f.read ("/music/a");
    EXPECT_FALSE (f.controller.canChangeLibrary()) << "a read runs";
    // The second read waits behind the first. The finish() below ends the first scan, and the poll
    // then starts the second, which becomes scans.last and needs its own finish() and poll.
    f.read ("/music/b");
    f.scans.last->finish();
    f.controller.libraryTab().pollFolderScan();
    EXPECT_TRUE (f.controller.readingActive()) << "the second read took over";
    EXPECT_FALSE (f.controller.canChangeLibrary());
    f.scans.last->finish();
    f.controller.libraryTab().pollFolderScan();
    EXPECT_TRUE (f.controller.canChangeLibrary());
    EXPECT_TRUE (f.controller.isIdle()) << "a reading does not make the content busy for exports";
}

TEST (MainContentController, AScanThatDoesNotEndAtQuitIsLeftRunningWithWhatItUses)
{
    // The mark outlives a controller, so it is cleared before and after, or one test's left scan
    // would show in another.
    clearScanThreadLeftBehind();
    {
        Fixture f;
        f.read ("/music/a");
        f.controller.stopScanAtQuit();
        EXPECT_TRUE (f.scans.lastDestroyed);
        EXPECT_FALSE (f.controller.readingActive());
        EXPECT_FALSE (scanThreadLeftBehind());
    }
    // Declared outside the block because this scan must survive the fixture that made it.
    FakeScan* leftBehind = nullptr;
    {
        Fixture f;
        f.scans.endsAtQuit = false;
        f.read ("/music/a");
        leftBehind = f.scans.last;
        f.controller.stopScanAtQuit();
        EXPECT_EQ (leftBehind->waited, 5000);
        EXPECT_FALSE (f.scans.lastDestroyed) << "the thread's objects must outlive it";
        EXPECT_TRUE (scanThreadLeftBehind());
        // A poll after the stop must cope with a scan the controller has given up, and the reading
        // stays ended.
        f.controller.libraryTab().pollFolderScan();
        EXPECT_FALSE (f.controller.readingActive());
    }
    // The scan would report its end through this pointer, whose target went with the fixture. It
    // has to be cleared before the delete.
    leftBehind->destroyed = nullptr;
    // The controller let go of the scan without destroying it, so the test has to free it.
    delete leftBehind;
    clearScanThreadLeftBehind();
}
} // namespace sarnik
