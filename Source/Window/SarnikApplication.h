#pragma once

// The application object: what happens between the start of the process and
// the first window, how a request to quit is honoured without losing a queued
// write, and the fixed order in which everything is taken down.

#include "App/Shell/PlatformShell.h"
#include "App/Shell/QuitProtocol.h"
#include "App/Shell/RunMarker.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/SarnikLog.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "Window/LibraryStart.h"
#include "Window/MainWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace sarnik
{
class SarnikApplication : public juce::JUCEApplication, private juce::Timer
{
public:
    SarnikApplication();
    ~SarnikApplication() override;

    const juce::String getApplicationName() override { return "Sarnik"; }
    const juce::String getApplicationVersion() override { return "1.4.2"; }
    /** One instance per data folder is kept by the process entry's own lock. */
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String&) override {}

private:
    void timerCallback() override;
    void onLibraryReady (const juce::String& error);
    QuitProtocol::State quitState() const;
    /** A second start asked for the window: to the front, and the asker is told so. Before the
        window exists the askers wait for it. */
    void showRequested (int requester);
    void answerShowRequests();
    /** Stops the writer; when its thread outlives the stop, the process ends here. */
    void stopWriterOrExit();
    [[noreturn]] void endProcessNow (const juce::String& line);

    juce::File dataFolder;
    std::unique_ptr<SarnikLog> log;
    std::unique_ptr<RunMarker> runMarker;
    SarnikLookAndFeel lookAndFeel;
    std::unique_ptr<PlatformShell> shell;
    std::unique_ptr<LibraryStore> library;
    std::unique_ptr<LibraryStart> libraryStart;
    std::unique_ptr<MainWindow> mainWindow;
    QuitProtocol quitProtocol;
    bool lastRunUnclean = false;
    double startTime = 0.0;
    std::vector<int> showRequesters;
};
} // namespace sarnik
