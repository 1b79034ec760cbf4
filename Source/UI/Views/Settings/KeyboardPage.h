#pragma once

// The settings window's Shortcuts page: a button that opens the shortcut editor
// and the switch for playing what the arrow keys select. It keeps no setting of
// its own: both go out as events, and its owner sets the switch.

#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SettingsControls.h"
#include "UI/Controls/SmallControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class KeyboardPage : public juce::Component
{
public:
    KeyboardPage();

    std::function<void()> onEditShortcuts;
    std::function<void (bool)> onArrowKeyPlaybackChanged;

    /** Shows the state without animation and raises no event. */
    void setArrowKeyPlayback (bool on);

    SarnikButton& editButton() { return edit; }
    SarnikToggle& arrowKeySwitch() { return arrowKeys; }
    SettingRow& editRow() { return shortcutsRow; }
    SettingRow& arrowKeyRow() { return playRow; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    SarnikButton edit;
    SarnikToggle arrowKeys;
    SettingRow shortcutsRow;
    SettingRow playRow;
};
} // namespace sarnik
