#include "App/Content/MainContentController.h"

#include "App/Shell/QuitProtocol.h"

namespace sarnik
{
MainContentController::MainContentController (LibraryPort& libraryPort, PlatformShell& platformShell,
                                              std::function<double()> clockMs)
    : library (libraryPort), shell (platformShell), clock (std::move (clockMs))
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
    currentTab = state.mainTab;
    restoring = false;
    return state;
}

void MainContentController::showMainTab (int index)
{
    currentTab = index;
    if (!tourActive)
        library.write ("main_tab", juce::String (index));
}

bool MainContentController::shouldOpenImportDialog (int projectCount) const
{
    return library.isOpen() && projectCount == 0 && !readingActive && !tourActive;
}

MainContentController::TimerChange MainContentController::busyTimerChange (const BusyWork& work, bool timerRunning)
{
    if (work.any() && !timerRunning)
        return TimerChange::start;
    if (!work.any() && timerRunning)
        return TimerChange::stop;
    return TimerChange::none;
}

bool MainContentController::canChangeLibrary()
{
    return !readingActive && waitingReads == 0 && library.pendingWrites() == 0;
}

void MainContentController::stopScanAtQuit (std::unique_ptr<ScanThreadHandle>& scan)
{
    if (scan == nullptr)
        return;
    if (scan->stopForQuit (scanQuitWaitMs))
    {
        scan.reset();
        return;
    }
    // The thread still runs: nothing it uses may be freed. The handle is left to the
    // process's end, and the shut-down keeps the library holder and its writer alive.
    setScanThreadLeftBehind();
    juce::ignoreUnused (scan.release());
}
} // namespace sarnik
