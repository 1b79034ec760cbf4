#pragma once

// The grip of a detail table's drag column: six dots that, dragged, ask the
// table to start a drag-out of the row's item.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class DragGripCell : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** The row's item and whether it can be dragged; a new key forgets the mouse state. */
    void setItem (const juce::String& key, bool enabled);

    const juce::String& itemKey() const { return key; }
    bool isItemEnabled() const { return enabled; }
    bool isHovered() const { return hover; }
    bool isPressed() const { return pressed; }

    /** The table's drag request with the item key; at most once a press. */
    std::function<void (const juce::String&)> onDrag;
    /** Optional, at mouse-down while enabled. */
    std::function<void (const juce::MouseEvent&)> onPress;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    juce::String key;
    bool enabled = false;
    bool hover = false;
    bool pressed = false;
    bool dragStarted = false;
};
} // namespace sarnik
