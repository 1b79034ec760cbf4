#pragma once

// The window in which the user sees and changes the keys of every command: one
// list grouped by section, a side list to show one section, a search, refused
// keys, a confirmation when a key belongs to another command, and resets. Every
// change goes into the shortcut map at once and the changed callback stores it.

#include "App/Commands/ShortcutMap.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SettingsControls.h"
#include "UI/Controls/ShortcutList.h"
#include "UI/Controls/SmallControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sarnik
{
class ShortcutsWindow : public juce::DocumentWindow
{
public:
    class Body : public juce::Component
    {
    public:
        /** The map must outlive the body. */
        Body (ShortcutMap& map, std::function<void()> changed);

        std::function<void()> onChanged;
        std::function<void()> onDone;

        /** A key pressed on the cap of a row's column. */
        void assignKey (int row, int column, const CommandKey& key);
        void removeKeyAt (int row, int column);
        void replaceConflict();
        void cancelConflict();
        void resetCommands (const std::vector<int>& commandIds);
        void resetSection();
        void resetAll();
        void rebuildRows();

        /** The command of each row handed to the list, 0 for a header row. */
        const std::vector<int>& rowCommands() const { return commands; }
        /** The row of a command, -1 when it is not listed. */
        int rowOf (int commandId) const;
        int pendingCommand() const { return pending.command; }

        SettingsSidebar& sideList() { return sidebar; }
        SarnikTextField& searchField() { return search; }
        ShortcutList& list() { return shortcutList; }
        SarnikButton& resetSectionButton() { return resetSectionItself; }
        SarnikButton& resetAllButton() { return resetAllItself; }
        SarnikButton& doneButton() { return done; }

        /** The window's own tooltips, switched as the main window's: the main window's tooltip
            window shows the tips of its own window only. */
        void setTooltipsShown (bool on);
        /** The tooltip window over the body; none while tooltips are off. */
        juce::TooltipWindow* tooltipWindow() const { return tooltips.get(); }

        void paint (juce::Graphics& g) override;
        void resized() override;

        static constexpr int headerHeight = 52;
        static constexpr int footerHeight = 52;
        static constexpr int sideListWidth = 150;

    private:
        struct PendingConflict
        {
            int command = 0;
            int column = 0;
            CommandKey key;
            int holder = 0;
        };
        void changed();

        ShortcutMap& map;
        PendingConflict pending;
        std::vector<int> commands;
        SettingsSidebar sidebar;
        SarnikTextField search;
        ShortcutList shortcutList;
        SarnikButton resetSectionItself;
        SarnikButton resetAllItself;
        SarnikButton done;
        // Last, so that it goes before the rest of the body.
        std::unique_ptr<juce::TooltipWindow> tooltips;
    };

    ShortcutsWindow (ShortcutMap& map, std::function<void()> changed);
    ~ShortcutsWindow() override;

    /** The close button, "Done" and Escape; the owner deletes the window later. */
    std::function<void()> onClose;

    Body& body() { return *bodyComponent; }

    /** The body's tooltips, switched as the main window's. */
    void setTooltipsShown (bool on) { bodyComponent->setTooltipsShown (on); }

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    std::unique_ptr<Body> bodyComponent;
};
} // namespace sarnik
