// The main content's logic without its views: the first screen, the main tab's
// setting, the automatic import dialog, the busy timer's rule, and the stop of a
// library read at quit.

#include "App/Content/MainContentController.h"
#include "App/Shell/QuitProtocol.h"

#include <gtest/gtest.h>

#include <map>

namespace sarnik
{
namespace
{
class FakeLibrary : public LibraryPort
{
public:
    LibraryOutcome outcome() override { return state; }
    int projectCount() override { return projects; }
    int pendingWrites() override { return pending; }
    juce::String read (const juce::String& key) override { return values[key]; }
    void write (const juce::String& key, const juce::String& value) override
    {
        values[key] = value;
        writes.add (key);
    }

    LibraryOutcome state{true, 0, {}, juce::File ("/data/Sarnik")};
    int projects = 0;
    int pending = 0;
    std::map<juce::String, juce::String> values;
    juce::StringArray writes;
};

/** A read the test ends by hand; it tells the fixture when it is destroyed. */
class FakeScan : public ScanThreadHandle
{
public:
    FakeScan (bool endsInTime, bool* destroyedFlag) : ends (endsInTime), destroyed (destroyedFlag) {}
    ~FakeScan() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }
    bool finished() override { return done; }
    bool stopForQuit (int timeoutMs) override
    {
        waited = timeoutMs;
        return ends;
    }
    bool ends;
    bool* destroyed;
    bool done = false;
    int waited = 0;
};

struct Fixture
{
    FakeLibrary library;
    RecordingPlatformShell shell;
    juce::StringArray scanned;
    bool scanEndsAtQuit = true;
    bool scanDestroyed = false;
    FakeScan* lastScan = nullptr;
    MainContentController controller{library, shell, [] { return 0.0; },
                                     [this] (const juce::File& folder) -> std::unique_ptr<ScanThreadHandle>
                                     {
                                         scanned.add (folder.getFullPathName());
                                         auto scan = std::make_unique<FakeScan> (scanEndsAtQuit, &scanDestroyed);
                                         lastScan = scan.get();
                                         return scan;
                                     }};
};
} // namespace

TEST (MainContentController, TheFirstScreenNamesWhyTheLibraryDidNotOpen)
{
    const struct
    {
        LibraryOutcome outcome;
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

TEST (MainContentController, TheMainTabIsWrittenUnlessTheTourRuns)
{
    Fixture f;
    f.library.values["main_tab"] = "9";
    EXPECT_EQ (f.controller.restoreUiState().mainTab, 3);
    f.controller.showMainTab (1);
    EXPECT_EQ (f.library.values["main_tab"], "1");
    f.controller.tourActive = true;
    f.controller.showMainTab (2);
    EXPECT_EQ (f.library.values["main_tab"], "1");
    EXPECT_EQ (f.controller.mainTab(), 2);
}

TEST (MainContentController, TheImportDialogOpensByItselfOnlyForAnEmptyIdleLibrary)
{
    const struct
    {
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
        f.controller.readingActive = c.reading;
        f.controller.tourActive = c.tour;
        EXPECT_EQ (f.controller.shouldOpenImportDialog (c.projects), c.expected);
    }
}

TEST (MainContentController, TheBusyTimerRunsExactlyWhileWorkIsBusy)
{
    using Change = MainContentController::TimerChange;
    BusyWork idle, reading, export_;
    reading.readingActive = true;
    export_.exportRunExists = true;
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
    f.library.pending = 1;
    EXPECT_FALSE (f.controller.canChangeLibrary());
    f.library.pending = 0;
    f.controller.waitingReads = 1;
    EXPECT_FALSE (f.controller.canChangeLibrary());
    EXPECT_TRUE (f.controller.isIdle()) << "a reading does not make the content busy for exports";
}

TEST (MainContentController, OneReadRunsAtATimeAndItsEndIsSeenOnce)
{
    Fixture f;
    EXPECT_TRUE (f.controller.startFolderScan (juce::File ("/music/a")));
    EXPECT_TRUE (f.controller.readingActive);
    EXPECT_FALSE (f.controller.startFolderScan (juce::File ("/music/b")));
    EXPECT_FALSE (f.controller.canChangeLibrary());
    EXPECT_FALSE (f.controller.pollFolderScan());
    f.lastScan->done = true;
    EXPECT_TRUE (f.controller.pollFolderScan());
    EXPECT_FALSE (f.controller.pollFolderScan());
    EXPECT_FALSE (f.controller.readingActive);
    EXPECT_TRUE (f.scanDestroyed);
    EXPECT_EQ (f.scanned, (juce::StringArray{"/music/a"}));

    Fixture closed;
    closed.library.state.open = false;
    EXPECT_FALSE (closed.controller.startFolderScan (juce::File ("/music/a")));
    EXPECT_TRUE (closed.scanned.isEmpty());
}

TEST (MainContentController, AScanThatDoesNotEndAtQuitIsLeftRunningWithWhatItUses)
{
    clearScanThreadLeftBehind();
    {
        Fixture f;
        f.controller.startFolderScan (juce::File ("/music/a"));
        f.controller.stopScanAtQuit();
        EXPECT_TRUE (f.scanDestroyed);
        EXPECT_FALSE (f.controller.readingActive);
        EXPECT_FALSE (scanThreadLeftBehind());
    }
    FakeScan* leftBehind = nullptr;
    {
        Fixture f;
        f.scanEndsAtQuit = false;
        f.controller.startFolderScan (juce::File ("/music/a"));
        leftBehind = f.lastScan;
        f.controller.stopScanAtQuit();
        EXPECT_EQ (leftBehind->waited, 5000);
        EXPECT_FALSE (f.scanDestroyed) << "the thread's objects must outlive it";
        EXPECT_TRUE (scanThreadLeftBehind());
        EXPECT_FALSE (f.controller.pollFolderScan());
    }
    leftBehind->destroyed = nullptr;
    delete leftBehind;
    clearScanThreadLeftBehind();
}
} // namespace sarnik
