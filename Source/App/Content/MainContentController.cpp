/*
 * Decides for the main content from the library, the library tab's controller and a few flags, and
 * leaves acting on the answers to the caller. The current tab is held here and mirrored to the
 * settings, except while a tour is active.
 */
#include "App/Content/MainContentController.h"

#include "App/Shell/QuitProtocol.h"

namespace sarnik
{
// The library controller gets the member clock, not the parameter, which is already moved from;
// this relies on clock being declared before it.
MainContentController::MainContentController (LibraryPort& libraryPort, PlatformShell& platformShell,
                                              std::function<double()> clockMs, ScanFactory scans)
    : library (libraryPort), shell (platformShell), clock (std::move (clockMs)),
      libraryController (libraryPort, platformShell, clock, std::move (scans))
{
}

std::optional<StartTexts> MainContentController::startTexts()
{
    return failureStartTexts (library.outcome());
}

InterfaceOptions MainContentController::interfaceOptions()
{
    return readInterfaceOptions (library);
}

RestoredUiState MainContentController::restoreUiState()
{
    restoring = true;
    auto state = sarnik::restoreUiState (library);
    // Set directly, since showMainTab would write the value just read back to the settings.
    currentTab = state.mainTab;
    libraryController.restoreState (state);
    restoring = false;
    return state;
}

void MainContentController::showMainTab (int index)
{
    currentTab = index;
    if (!tourActive)
        library.write ("main_tab", juce::String (index));
}

bool MainContentController::shouldOpenImportDialog (int projectCount)
{
    return library.isOpen() && projectCount == 0 && !libraryController.readingActive() && !tourActive;
}

MainContentController::TimerChange MainContentController::busyTimerChange (const BusyWork& work, bool timerRunning)
{
    // Answers only on a change, so a running timer is not started again while work goes on.
    if (work.any() && !timerRunning)
        return TimerChange::start;
    if (!work.any() && timerRunning)
        return TimerChange::stop;
    return TimerChange::none;
}

bool MainContentController::canChangeLibrary()
{
    return !libraryController.isScanning() && libraryController.waitingRequests() == 0 && library.pendingWrites() == 0;
}
} // namespace sarnik
