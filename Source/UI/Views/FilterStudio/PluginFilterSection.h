#pragma once

// The "Plugins" section of the studio filter panel: a header that opens and
// closes it (and starts the panel's section drag), role buttons, a search over
// plugin names and the list of plugins. It keeps the current choice only to
// show it; every change is reported and the controller answers with new rows.

#include "UI/Views/PluginFilter.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/FilterStudio/StudioLabels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sarnik
{
class PluginFilterSection : public juce::Component
{
public:
    static constexpr int openHeight = 350;
    static constexpr int closedHeight = 34;

    PluginFilterSection();
    ~PluginFilterSection() override;

    std::function<void (const juce::String& pluginKey, int role, bool missing)> onPluginFilter;
    std::function<void()> onLayoutChanged;
    std::function<void (const juce::MouseEvent&)> onHeaderMouseDown;
    std::function<void (const juce::MouseEvent&)> onHeaderMouseDrag;
    std::function<void (const juce::MouseEvent&)> onHeaderMouseUp;
    std::function<bool()> isPanelDragging;

    void setPlugins (std::vector<PluginChoice> plugins);
    void setSelection (const juce::String& pluginKey, int role, bool missing);
    void setOpen (bool open);
    bool isOpen() const noexcept { return open; }
    int preferredHeight() const noexcept { return open ? openHeight : closedHeight; }

    const juce::String& pluginKey() const noexcept { return chosenKey; }
    int role() const noexcept { return chosenRole; }
    bool missing() const noexcept { return onlyMissing; }
    /** The rows the list shows after the zero-count and search rules. */
    const std::vector<PluginChoice>& shownPlugins() const noexcept { return shown; }
    /** The right side of the header: the chosen plugin's name or "Any". */
    juce::String headerChoiceText() const;
    /** The header's title and choice and the role buttons' names, each in the box it is drawn in. */
    std::vector<StudioLabel> fixedLabels() const;

    juce::TextButton& roleButton (int index) { return *buttons[(size_t) index]; }
    juce::TextEditor& searchBox() { return search; }
    PluginChoiceList& list() { return choiceList; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

private:
    void refreshList();
    void colourButtons();
    void fire();
    void chooseRole (int role, bool missing);

    std::vector<PluginChoice> plugins;
    std::vector<PluginChoice> shown;
    juce::String chosenKey;
    int chosenRole = 0;
    bool onlyMissing = false;
    bool open = true;
    bool headerPressed = false;

    /** The role buttons' look: a name that would not fit even squeezed is drawn smaller. */
    class RoleButtonLook : public SarnikLookAndFeel
    {
    public:
        juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    };

    mutable RoleButtonLook roleLook;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    juce::TextEditor search;
    PluginChoiceList choiceList;
};
} // namespace sarnik
