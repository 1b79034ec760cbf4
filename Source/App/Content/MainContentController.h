#pragma once

// The logic of the main content without its views: the first screen after the
// library start, the main tab and its setting, the interface state and options
// read at construction, the busy timer's rule, the guards, and the stop of a
// scan at quit. The main content calls it and applies the results to its views.

#include "App/Content/Library/LibraryPort.h"
#include "App/Content/Library/LibraryTabController.h"
#include "App/Shell/PlatformShell.h"
#include "App/Shell/UiStateSettings.h"

#include <functional>
#include <memory>
#include <optional>

namespace sarnik
{
/** What keeps the main content's 10 ms timer running. */
struct BusyWork
{
    bool readingActive = false;
    bool sampleProbeBusy = false;
    bool studioWaveformsBusy = false;
    bool similarClipsBusy = false;
    bool similarSoundsBusy = false;
    bool exportRunExists = false;
    bool renderWaiting = false;

    bool any() const
    {
        return readingActive || sampleProbeBusy || studioWaveformsBusy || similarClipsBusy || similarSoundsBusy ||
               exportRunExists || renderWaiting;
    }
};

class MainContentController
{
public:
    MainContentController (LibraryPort& library, PlatformShell& shell, std::function<double()> clockMs,
                           ScanFactory scans = nullptr);

    /** The first screen: the start view's texts when the library did not open. */
    std::optional<StartTexts> startTexts();

    /** Reads the four options (tooltips, typing, motion) at construction. */
    InterfaceOptions interfaceOptions();

    /** Reads the interface state in its order; while it runs, guarded writers write nothing. */
    RestoredUiState restoreUiState();
    bool isRestoring() const { return restoring; }

    /** The main tab shown; writes "main_tab" unless the tour runs. */
    void showMainTab (int index);
    int mainTab() const { return currentTab; }

    /** Whether the import dialog opens by itself: library open, no project, no reading, no tour. */
    bool shouldOpenImportDialog (int projectCount);

    /** Whether the timer must run for the work, and whether it must start or stop now. */
    enum class TimerChange
    {
        none,
        start,
        stop
    };
    static TimerChange busyTimerChange (const BusyWork& work, bool timerRunning);

    /** No export run exists (a library reading does not count). */
    bool isIdle() const { return !exportRunning; }
    void setExportRunning (bool running) { exportRunning = running; }

    /** No scan runs, none waits and the writer has nothing queued. */
    bool canChangeLibrary();

    /** The library tab's controller: project list, search, panel and the reading of folders. */
    LibraryTabController& libraryTab() { return libraryController; }
    bool readingActive() const { return libraryController.readingActive(); }

    /** Stops the read for the quit (see LibraryTabController::stopScanAtQuit). */
    void stopScanAtQuit() { libraryController.stopScanAtQuit(); }

    bool tourActive = false;

    LibraryPort& library;
    PlatformShell& shell;

private:
    std::function<double()> clock;
    LibraryTabController libraryController;
    bool restoring = false;
    bool exportRunning = false;
    int currentTab = 0;
};
} // namespace sarnik
