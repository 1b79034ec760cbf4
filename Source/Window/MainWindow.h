#pragma once

// The program's one top-level window: it applies the interface language and
// scale before anything shows, builds the main content, restores its size and
// place and remembers them, zooms the interface with Ctrl and +, - and 0, and
// opens the folder chooser for import folders.

#include "App/Shell/PlatformShell.h"
#include "Core/Database/AppConfig.h"
#include "Window/MainContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class MainWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    /** onCloseRequest is the application's quit request; onAppeared runs the steps after the
        window has appeared (posted once, skipped when the content is gone by then). */
    MainWindow (const juce::String& title, LibraryStore& store, PlatformShell& shell, bool lastRunUnclean,
                std::function<void()> onCloseRequest, std::function<void (MainContent&)> onAppeared);
    ~MainWindow() override;

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void moved() override;
    void resized() override;

    void applyUiScale (double requested);
    void nextUiScaleStep (int direction);
    void chooseImportFolders();
    void saveWindowState();

    MainContent* content() const { return mainContent; }
    bool isChooserOpen() const { return chooserOpen; }

    static constexpr int minimumWidth = 640;
    static constexpr int minimumHeight = 400;

private:
    void timerCallback() override { saveWindowState(); }
    void startSaveTimer();

    AppConfig settings;
    PlatformShell& shell;
    MainContent* mainContent = nullptr;
    bool chooserOpen = false;
    bool restoring = true;
    std::function<void()> closeRequest;
};
} // namespace sarnik
