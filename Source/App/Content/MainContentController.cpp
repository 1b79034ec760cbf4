#include "App/Content/MainContentController.h"

#include "App/Shell/QuitProtocol.h"

namespace sarnik
{
MainContentController::MainContentController (LibraryPort& libraryPort, PlatformShell& platformShell,
                                              std::function<double()> clockMs, ScanFactory scans)
    : library (libraryPort), shell (platformShell), clock (std::move (clockMs)), scanFactory (std::move (scans))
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

bool MainContentController::startFolderScan (const juce::File& folder)
{
    if (!library.isOpen() || scanThread != nullptr || !scanFactory)
        return false;
    scanThread = scanFactory (folder);
    readingActive = scanThread != nullptr;
    return readingActive;
}

bool MainContentController::pollFolderScan()
{
    if (scanThread == nullptr || !scanThread->finished())
        return false;
    scanThread.reset();
    readingActive = false;
    return true;
}

void MainContentController::stopScanAtQuit()
{
    readingActive = false;
    if (scanThread == nullptr)
        return;
    if (scanThread->stopForQuit (scanQuitWaitMs))
    {
        scanThread.reset();
        return;
    }
    // The thread still runs: nothing it uses may be freed. The handle is left to the
    // process's end, and the shut-down keeps the library holder and its writer alive.
    setScanThreadLeftBehind();
    juce::ignoreUnused (scanThread.release());
}
} // namespace sarnik
