#pragma once

// The strip of workstation chips above the project tree: "All" with the number
// of projects, then one chip per workstation with its badge and count. A click
// asks the controller to toggle a workstation in the filter or to clear it.

#include "App/Content/Library/DawNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sarnik
{
class DawFilterBar : public juce::Component, public juce::TooltipClient
{
public:
    DawFilterBar();

    std::function<void (juce::String)> onDawClicked;
    std::function<void()> onAllClicked;

    void setEntries (std::vector<DawFilterEntry> entries, int total);
    int preferredHeight (int width) const;
    /** The chips at a width: "All" first, then one per entry; none without entries. */
    std::vector<juce::Rectangle<int>> chipBounds (int width) const;
    /** 0 "All", i >= 1 entry i - 1, -1 none. */
    int chipAt (juce::Point<int> point) const;
    int hoveredChip() const { return hoverChip; }
    const std::vector<DawFilterEntry>& entries() const { return chips; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;

private:
    std::vector<DawFilterEntry> chips;
    int total = 0;
    int hoverChip = -1;
};
} // namespace sarnik
