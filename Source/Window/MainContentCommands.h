#pragma once

// The main content's keyboard commands: the user's keys, which command a key
// press names and whether it is active now, what each command does in the
// current tab, the arrow keys' target (table or folder tree), play while moving,
// the shortcuts window and the settings window's Shortcuts page.

#include "App/Commands/CommandActivity.h"
#include "App/Commands/ShortcutMap.h"
#include "Core/Database/AppConfig.h"
#include "UI/Views/Settings/ShortcutsWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sarnik
{
class CommandsHost;
class SettingsWindow;

class MainContentCommands : public juce::MouseListener, private juce::Timer
{
public:
    /** After every view of the content exists; goes before them. */
    explicit MainContentCommands (CommandsHost& content);
    ~MainContentCommands() override;

    /** Runs the command of the key when it is active; whether the key was used. */
    bool keyPressed (const juce::KeyPress& key);
    /** Runs the command when it is active now; whether it ran. */
    bool invoke (int commandId);
    CommandState currentState();

    bool isAutoplay() const { return autoplay; }
    void setAutoplay (bool on);
    /** Sets the Shortcuts page's switch and takes its two events. */
    void connectSettingsWindow (SettingsWindow& window);
    /** Opens the shortcuts window or brings it to the front. */
    void showShortcutsWindow();
    ShortcutsWindow* shortcutsWindow() const { return window.get(); }
    ShortcutMap& shortcuts() { return map; }
    int navigationTarget() const { return target; }

    void mouseDown (const juce::MouseEvent& event) override;

    static constexpr int autoplayDelayMs = 150;

private:
    void perform (int id);
    bool stopAllPlayback();
    void playOrStop();
    void moveSelection (int dx, int dy);
    void focusSearch();
    /** The table's chosen row, or the tree's current project when the arrows move in the tree. */
    void openCurrentProject();
    void performProjectCommand (int id);
    juce::String currentProjectKey();
    juce::File currentProjectFile();
    void timerCallback() override;

    CommandsHost& content;
    AppConfig& settings;
    ShortcutMap map;
    bool autoplay = false;
    int target = 0;
    std::unique_ptr<ShortcutsWindow> window;
};
} // namespace sarnik
